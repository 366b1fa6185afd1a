
  // Publishes window.__VIREO__. Its members cannot be replaced or removed, and the global cannot be
  // reassigned; the object itself stays open so that plug-ins' own page APIs (loaded after this
  // bundle, such as the opener's) can add their member the same way.
  const root = {};
  for (const name of Object.keys(api).sort()) {
    Object.defineProperty(root, name, { value: api[name], enumerable: true, writable: false, configurable: false });
  }
  Object.defineProperty(window, '__VIREO__', {
    value: root,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
