
  // mocks: placeholder until this member is written.
  api.mocks = Object.freeze({});
