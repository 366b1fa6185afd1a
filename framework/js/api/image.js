
  // image: placeholder until this member is written.
  api.image = Object.freeze({});
