
  // path: POSIX path operations on texts and the desktop's base directories ("plugin:path|...").
  // The operations follow Node.js's path.posix: normalize, join(...paths), resolve(...paths)
  // (against the program's current directory), dirname, extname, basename(path, ext),
  // isAbsolute. They read no file system.
  //   BaseDirectory: the names of the base directories ("AppData", "Home", ...).
  //   resolveDirectory(directory, path): the directory with `path` joined to it; rejects when the
  //     desktop defines no such directory. appDataDir(), homeDir(), ... one per base directory.
  //   resolveResource(path): resolveDirectory("Resource", path).
  //   sep, delimiter: "/" and ":" (on Windows "\\" and ";").
  const pathCall = (command, args) => pluginInvoke('path', command, args);
  const directoryNames = ['Audio', 'Cache', 'Config', 'Data', 'LocalData', 'Document', 'Download', 'Picture',
    'Public', 'Video', 'Resource', 'Temp', 'AppConfig', 'AppData', 'AppLocalData', 'AppCache', 'AppLog',
    'Desktop', 'Executable', 'Font', 'Home', 'Runtime', 'Template'];
  const BaseDirectory = Object.freeze(Object.fromEntries(directoryNames.map((name) => [name, name])));
  const resolveDirectory = (directory, path) => pathCall('resolve_directory', { directory, path });
  const windows = internals.metadata && internals.metadata.osName === 'windows';

  const pathApi = {
    BaseDirectory,
    sep: windows ? '\\' : '/',
    delimiter: windows ? ';' : ':',
    resolveDirectory,
    resolveResource: (path) => resolveDirectory('Resource', path),
    resolve: (...paths) => pathCall('resolve', { paths }),
    normalize: (path) => pathCall('normalize', { path }),
    join: (...paths) => pathCall('join', { paths }),
    dirname: (path) => pathCall('dirname', { path }),
    extname: (path) => pathCall('extname', { path }),
    basename: (path, ext) => pathCall('basename', { path, ext }),
    isAbsolute: (path) => pathCall('is_absolute', { path }),
  };
  // appDataDir(), homeDir(), pictureDir(), tempDir(), ...
  for (const name of directoryNames) {
    pathApi[name[0].toLowerCase() + name.slice(1) + 'Dir'] = () => resolveDirectory(name);
  }
  api.path = Object.freeze(pathApi);
