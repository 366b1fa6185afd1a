
  // window: placeholder until this member is written.
  api.window = Object.freeze({});
