
  // tray: placeholder until this member is written.
  api.tray = Object.freeze({});
