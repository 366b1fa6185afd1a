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
  const localOrigins = __VIREO_LOCAL_ORIGINS__;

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

  const bytesType = 'application/octet-stream';

  // The caller's headers (a Headers object, a list of pairs or a plain object) as a list of pairs,
  // without those of the bridge's own names: the bridge's headers win, in any letter case.
  const bridgeHeaders = new Set(['content-type', 'vireo-invoke-key', 'vireo-callback', 'vireo-error']);
  function extraHeaders(source) {
    const out = [];
    const add = (name, value) => {
      if (!bridgeHeaders.has(name.toLowerCase())) out.push([name, value]);
    };
    if (typeof Headers !== 'undefined' && source instanceof Headers) {
      source.forEach((value, name) => add(name, value));
    } else if (Array.isArray(source)) {
      for (const [name, value] of source) add(String(name), String(value));
    } else {
      for (const name of Object.keys(source)) add(name, String(source[name]));
    }
    return out;
  }

  // The call's outcome from the native answer: JSON answers are parsed, binary ones arrive as
  // ArrayBuffers; an answer with an error status rejects with its value. (No closure per call.)
  const rejectWith = (value) => {
    throw value;
  };
  const rejectWithJson = (text) => {
    throw JSON.parse(text);
  };
  function readAnswer(response) {
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith(bytesType)) {
      return response.ok ? response.arrayBuffer() : response.arrayBuffer().then(rejectWith);
    }
    return response.text().then(response.ok ? JSON.parse : rejectWithJson);
  }

  // Posts one call. Without the caller's headers, one object literal holds the bridge's; with them, a
  // plain list of pairs, the caller's first. Either way fetch copies them without a Headers object.
  function post(command, body, type, options, successId, errorId) {
    let headers;
    if (options && options.headers) {
      headers = extraHeaders(options.headers);
      headers.push(['Content-Type', type], ['Vireo-Invoke-Key', invokeKey],
                   ['Vireo-Callback', String(successId)], ['Vireo-Error', String(errorId)]);
    } else {
      headers = {
        'Content-Type': type,
        'Vireo-Invoke-Key': invokeKey,
        'Vireo-Callback': String(successId),
        'Vireo-Error': String(errorId),
      };
    }
    const address = 'ipc://localhost/' + encodeURIComponent(command);
    return fetch(address, { method: 'POST', body, headers }).then(readAnswer);
  }

  // Only strings and ArrayBuffers go on the wire: typed arrays and Blobs are copied out first. A call
  // with JSON or byte arguments is posted before invoke() returns; a Blob's bytes are read first.
  // Whatever fails on the way, from the arguments to the answer, rejects the returned promise.
  function invoke(command, args = {}, options) {
    const successId = uid();
    const errorId = uid();
    try {
      if (args instanceof ArrayBuffer) return post(command, args, bytesType, options, successId, errorId);
      if (ArrayBuffer.isView(args)) {
        const copy = args.buffer.slice(args.byteOffset, args.byteOffset + args.byteLength);
        return post(command, copy, bytesType, options, successId, errorId);
      }
      if (typeof Blob !== 'undefined' && args instanceof Blob) {
        const send = (bytes) => post(command, bytes, bytesType, options, successId, errorId);
        return args.arrayBuffer().then(send);
      }
      const body = JSON.stringify(args === undefined ? {} : args);
      return post(command, body, 'application/json', options, successId, errorId);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  // Native code reads the request bodies of the application's own pages, and that read crashes
  // WebKitGTK when the body holds a Blob or a file (framework/gtk/webkit_body_read.hpp). So in frames
  // of the application's own origins, fetch() and XMLHttpRequest bound for the ipc scheme never send
  // such a body: fetch sends its bytes instead, XMLHttpRequest refuses it. A script that deliberately
  // gets past these wrappers (a worker's own fetch, say) can still crash its own program.
  function guardIpcBodies() {
    const isIpcAddress = (address) => {
      try {
        return new URL(String(address), document.baseURI).protocol === 'ipc:';
      } catch (_) {
        return false;
      }
    };
    const holdsForeignBytes = (body) =>
      (typeof Blob !== 'undefined' && body instanceof Blob) ||
      (typeof FormData !== 'undefined' && body instanceof FormData) ||
      (typeof ReadableStream !== 'undefined' && body instanceof ReadableStream);

    const originalFetch = window.fetch;
    window.fetch = function fetch(input, init) {
      const isRequest = typeof Request !== 'undefined' && input instanceof Request;
      if (!isRequest && !(init && holdsForeignBytes(init.body))) return originalFetch.apply(this, arguments);
      if (!isIpcAddress(isRequest ? input.url : input)) return originalFetch.apply(this, arguments);
      let request;
      try {
        request = new Request(input, init);
      } catch (error) {
        return Promise.reject(error);
      }
      const hasBody = request.method !== 'GET' && request.method !== 'HEAD';
      const bytes = hasBody ? request.arrayBuffer() : Promise.resolve(undefined);
      return bytes.catch((error) => {
        throw new TypeError('fetch cannot send this body to ipc:// as bytes (' + error.name + ': ' + error.message +
                            '); send a string or an ArrayBuffer instead');
      }).then((body) =>
        originalFetch.call(window, request.url, {
          method: request.method,
          headers: request.headers,
          body,
          mode: request.mode,
          credentials: request.credentials,
          signal: request.signal,
        }));
    };

    const ipcRequests = new WeakSet();
    const originalOpen = XMLHttpRequest.prototype.open;
    const originalSend = XMLHttpRequest.prototype.send;
    XMLHttpRequest.prototype.open = function open(method, address) {
      if (isIpcAddress(address)) ipcRequests.add(this);
      else ipcRequests.delete(this);
      return originalOpen.apply(this, arguments);
    };
    XMLHttpRequest.prototype.send = function send(body) {
      if (ipcRequests.has(this) && holdsForeignBytes(body)) {
        throw new TypeError('XMLHttpRequest cannot send a Blob, File, FormData or stream body to ipc://; ' +
                            'send its bytes (an ArrayBuffer) instead');
      }
      return originalSend.apply(this, arguments);
    };
  }
  if (localOrigins.includes(window.origin)) guardIpcBodies();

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
