
  // event: events between pages and native code ("plugin:event|..."). Event names are ASCII
  // letters, digits, '-', '/', ':' and '_'. A handler gets {event, id, payload}.
  //   listen(event, handler) -> Promise of unlisten(): handler runs for every event of that name
  //     that reaches this page, until unlisten() or until the page goes.
  //   once(event, handler) -> the same, for the first event only.
  //   emit(event, payload): to every listener (pages in every web view, and native code).
  //   emitTo(target, event, payload): to the listeners in the web view or window labelled target.
  //   unlisten(event, eventId): removes a listener by the id it was given.
  const unlisten = (event, eventId) => api.core.invoke('plugin:event|unlisten', { event, eventId });

  const listen = async (event, handler) => {
    const callback = api.core.transformCallback(handler);
    let eventId;
    try {
      eventId = await api.core.invoke('plugin:event|listen', { event, handler: callback });
    } catch (error) {
      api.core.unregisterCallback(callback);
      throw error;
    }
    return () => {
      api.core.unregisterCallback(callback);
      return unlisten(event, eventId);
    };
  };

  const once = (event, handler) => {
    let fired = false;
    // The event may arrive before the promise of listen() settles; `pending` is set by then.
    const pending = listen(event, (received) => {
      if (fired) return;
      fired = true;
      pending.then((stop) => stop());
      handler(received);
    });
    return pending;
  };

  api.event = Object.freeze({
    listen,
    once,
    unlisten,
    emit: (event, payload) => api.core.invoke('plugin:event|emit', { event, payload }),
    emitTo: (target, event, payload) => api.core.invoke('plugin:event|emit_to', { target, event, payload }),
  });
