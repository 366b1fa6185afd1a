
  // app: the application ("plugin:app|...").
  //   getVersion(), getName(), getIdentifier(): from the application's configuration.
  //   getVireoVersion(): the framework's version.
  //   getBundleType(): the kind of installed package, or null when the program runs as built (the
  //     only case here).
  //   supportsMultipleWindows(): true on this platform.
  //   registerListener(event, handler) -> Promise of remove(): app-level events of the platform;
  //     GTK on Linux sends none, so the handler is kept but never called here.
  const appCall = (command, args) => pluginInvoke('app', command, args);

  const registerListener = async (event, handler) => {
    const callback = api.core.transformCallback(handler);
    let id;
    try {
      id = await appCall('register_listener', { event, handler: callback });
    } catch (error) {
      api.core.unregisterCallback(callback);
      throw error;
    }
    return () => {
      api.core.unregisterCallback(callback);
      return appCall('remove_listener', { event, id });
    };
  };

  api.app = Object.freeze({
    getVersion: () => appCall('version'),
    getName: () => appCall('name'),
    getIdentifier: () => appCall('identifier'),
    getVireoVersion: () => appCall('vireo_version'),
    getBundleType: () => appCall('bundle_type'),
    supportsMultipleWindows: () => appCall('supports_multiple_windows'),
    registerListener,
  });
