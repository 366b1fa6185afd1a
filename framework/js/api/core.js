
  // core: the command bridge for page code.
  //   invoke(command, args = {}, options) -> Promise of the native answer; `args` is an object sent
  //     as JSON, or an ArrayBuffer / typed array / Blob sent as raw bytes. Binary answers arrive as
  //     ArrayBuffers. A refusal or an error rejects with the native error (usually a string).
  //   transformCallback(callback, once = false) -> id: registers a page function that native code
  //     can call (events are delivered this way); `once` removes it after its first call.
  //   unregisterCallback(id): removes it.
  //   Resource: base of page objects that stand for native ones held by id (images, menus): `rid`,
  //     and close() releasing the native object ("plugin:resources|close").
  // `mocks` replaces the transport in page tests; everything in window.__VIREO__ goes through it.
  let transport = (command, args, options) => internals.invoke(command, args, options);

  class Resource {
    #rid;
    constructor(rid) {
      this.#rid = rid;
    }
    get rid() {
      return this.#rid;
    }
    close() {
      return api.core.invoke('plugin:resources|close', { rid: this.#rid });
    }
  }

  api.core = Object.freeze({
    invoke: (command, args = {}, options) => transport(command, args, options),
    transformCallback: (callback, once = false) => internals.transformCallback(callback, once),
    unregisterCallback: (id) => internals.unregisterCallback(id),
    isVireo: () => true,
    Resource,
    // Used by `mocks` to put a page-test stand-in in place of the native side, and to restore it.
    _setTransport: (replacement) => {
      transport = replacement || ((command, args, options) => internals.invoke(command, args, options));
    },
  });
