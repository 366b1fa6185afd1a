// Vireo's command bridge. Injected into every frame of every page at document start; defines
// window.__VIREO_INTERNALS__, whose invoke() posts a command call to the ipc:// scheme and returns a
// promise of the native answer. Everything here is readable by any page, the invoke key included:
// the native access test, not this script, decides what a page may call.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__VIREO_INTERNALS__')) return;

  const invokeKey = __VIREO_INVOKE_KEY__;
  const osName = __VIREO_OS_NAME__;
  const channelFetchCommand = __VIREO_CHANNEL_FETCH__;
  const processIpcMessage = __VIREO_PROCESS_MESSAGE__;

  const callbacks = new Map();

  // Callback ids come from a pool of random numbers refilled 256 at a time: drawing them one by one
  // costs more than the rest of a call's work in the page.
  const idPool = new Uint32Array(256);
  let idNext = idPool.length;
  function uid() {
    if (idNext >= idPool.length) {
      window.crypto.getRandomValues(idPool);
      idNext = 0;
    }
    return idPool[idNext++];
  }

  // Registers a page-side callback under a fresh id; `once` removes it after its first call.
  function transformCallback(callback, once) {
    const id = uid();
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      if (callback) callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) callback(data);
  }

  // Only strings and ArrayBuffers go on the wire: typed arrays and Blobs are copied out first.
  async function encodeArguments(args) {
    if (args instanceof ArrayBuffer) return { body: args, type: 'application/octet-stream' };
    if (ArrayBuffer.isView(args)) {
      const copy = args.buffer.slice(args.byteOffset, args.byteOffset + args.byteLength);
      return { body: copy, type: 'application/octet-stream' };
    }
    if (typeof Blob !== 'undefined' && args instanceof Blob) {
      return { body: await args.arrayBuffer(), type: 'application/octet-stream' };
    }
    return { body: JSON.stringify(args === undefined ? {} : args), type: 'application/json' };
  }

  function extraHeaders(options) {
    const out = [];
    if (!options || !options.headers) return out;
    const source = options.headers;
    if (typeof Headers !== 'undefined' && source instanceof Headers) {
      source.forEach((value, name) => out.push([name, value]));
    } else if (Array.isArray(source)) {
      for (const [name, value] of source) out.push([String(name), String(value)]);
    } else {
      for (const name of Object.keys(source)) out.push([name, String(source[name])]);
    }
    return out;
  }

  // The bridge's own headers win over a caller's header of the same name, in any letter case.
  const bridgeHeaders = new Set(['content-type', 'vireo-invoke-key', 'vireo-callback', 'vireo-error']);

  function invoke(command, args = {}, options) {
    return new Promise((resolve, reject) => {
      const successId = uid();
      const errorId = uid();
      encodeArguments(args)
        .then(({ body, type }) => {
          // A plain list of pairs: fetch copies it without the cost of a Headers object.
          const headers = extraHeaders(options).filter(([name]) => !bridgeHeaders.has(name.toLowerCase()));
          headers.push(['Content-Type', type], ['Vireo-Invoke-Key', invokeKey],
                       ['Vireo-Callback', String(successId)], ['Vireo-Error', String(errorId)]);
          return fetch('ipc://localhost/' + encodeURIComponent(command), { method: 'POST', body, headers });
        })
        .then(processIpcMessage)
        .then((answer) => (answer.ok ? resolve(answer.value) : reject(answer.value)))
        .catch(reject);
    });
  }

  const internals = Object.freeze({
    invoke,
    transformCallback,
    unregisterCallback,
    runCallback,
    callbacks,
    metadata: Object.freeze({ osName, channelFetchCommand }),
  });
  Object.defineProperty(window, '__VIREO_INTERNALS__', {
    value: internals,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
