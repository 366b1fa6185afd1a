
  // core: invoke and the callback helpers of the command bridge. `mocks` may replace the transport.
  let transport = (command, args, options) => internals.invoke(command, args, options);
  api.core = Object.freeze({
    invoke: (command, args = {}, options) => transport(command, args, options),
    transformCallback: (callback, once = false) => internals.transformCallback(callback, once),
    unregisterCallback: (id) => internals.unregisterCallback(id),
    isVireo: () => true,
    // Used by `mocks` to put a page-test stand-in in place of the native side, and to restore it.
    _setTransport: (replacement) => {
      transport = replacement || ((command, args, options) => internals.invoke(command, args, options));
    },
  });
