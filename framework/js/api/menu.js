
  // menu: placeholder until this member is written.
  api.menu = Object.freeze({});
