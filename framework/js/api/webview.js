
  // webview: placeholder until this member is written.
  api.webview = Object.freeze({});
