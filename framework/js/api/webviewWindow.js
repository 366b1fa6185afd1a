
  // webviewWindow: placeholder until this member is written.
  api.webviewWindow = Object.freeze({});
