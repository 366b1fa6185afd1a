
  // dpi: placeholder until this member is written.
  api.dpi = Object.freeze({});
