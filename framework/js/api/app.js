
  // app: placeholder until this member is written.
  api.app = Object.freeze({});
