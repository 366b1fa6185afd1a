
  Object.defineProperty(window, '__VIREO__', {
    value: Object.freeze(api),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
