
  // path: placeholder until this member is written.
  api.path = Object.freeze({});
