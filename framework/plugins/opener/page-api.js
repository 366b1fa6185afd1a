// The opener's page API: window.__VIREO__.opener, when the page API is there.
(function () {
  'use strict';
  const api = window.__VIREO__;
  if (!api || !Object.isExtensible(api) || 'opener' in api) return;
  const invoke = (command, args) => window.__VIREO_INTERNALS__.invoke(command, args);
  const opener = Object.freeze({
    openUrl: (url, app) => invoke('plugin:opener|open_url', { url, with: app }),
    openPath: (path, app) => invoke('plugin:opener|open_path', { path, with: app }),
    revealItemInDir: (paths) =>
      invoke('plugin:opener|reveal_item_in_dir', { paths: typeof paths === 'string' ? [paths] : paths }),
  });
  Object.defineProperty(api, 'opener', { value: opener, enumerable: true, writable: false, configurable: false });
})();
