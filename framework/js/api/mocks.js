
  // mocks: page tests without the native side.
  //   mockIPC(handler): every call made through window.__VIREO__ goes to handler(command, args,
  //     options) instead; what it returns (or the promise it returns) is the answer, what it throws
  //     the rejection. Callbacks registered with core.transformCallback still work, so a test can
  //     call them itself, e.g. an event listener's handler with window.__VIREO_INTERNALS__.runCallback.
  //   clearMocks(): calls go to the native side again.
  api.mocks = Object.freeze({
    mockIPC: (handler) => {
      if (typeof handler !== 'function') throw new TypeError('mockIPC expects a function');
      api.core._setTransport((command, args, options) =>
        new Promise((resolve) => resolve(handler(command, args, options))));
    },
    clearMocks: () => api.core._setTransport(null),
  });
