
  // Each member is read-only and cannot be removed; the object itself stays open so that plug-ins'
  // page APIs (the opener's) can add their own read-only members after it.
  const published = {};
  for (const name of Object.keys(api)) {
    Object.defineProperty(published, name, { value: api[name], writable: false, configurable: false, enumerable: true });
  }
  Object.defineProperty(window, '__VIREO__', {
    value: published,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
