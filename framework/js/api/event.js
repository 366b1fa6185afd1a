
  // event: placeholder until this member is written.
  api.event = Object.freeze({});
