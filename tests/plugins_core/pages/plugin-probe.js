// Probes of the built-in plug-ins and the page API for end-to-end tests. The page's address names
// the case and the loopback server to talk to:   ...?case=<name>&report=<loopback origin>
// Each case POSTs one JSON result to <report>/report/<name>.
(function () {
  const params = new URLSearchParams(location.search);
  const server = params.get('report');
  const report = (result) =>
    fetch(server + '/report/' + params.get('case'), { method: 'POST', mode: 'no-cors', body: JSON.stringify(result) });
  const vireo = () => window.__VIREO__;
  const errorText = (e) => (e && e.message !== undefined ? e.message : e);
  // Binary answers are reported as {bytes: [...]}.
  const plain = (value) => (value instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(value)) } : value);
  const settle = (promise) => promise.then((value) => ({ ok: true, value: plain(value) }), (e) => ({ ok: false, value: errorText(e) }));
  // {"$bytes": [...]} as the arguments sends those bytes as a binary payload.
  const wireArgs = (args) => (args && args.$bytes ? new Uint8Array(args.$bytes) : args);
  // Listens for `name`; once listening, gives a function that waits for the first such event's payload.
  const waitFor = async (name) => {
    let arrived;
    const first = new Promise((resolve) => { arrived = resolve; });
    await vireo().event.listen(name, (e) => arrived(e.payload));
    return () => first;
  };

  const cases = {
    // Runs the calls that the test serves as /calls.json, one after the other, through the bridge.
    'table': async () => {
      const calls = await (await fetch(server + '/calls.json')).json();
      const answers = [];
      for (const [command, args] of calls) {
        answers.push(await settle(window.__VIREO_INTERNALS__.invoke(command, wireArgs(args))));
      }
      return answers;
    },

    // The global page object: its members, what they are, and that they stay.
    'members': async () => {
      const api = vireo();
      if (!api) return { defined: false };
      const names = Object.getOwnPropertyNames(api).sort();
      const types = {};
      for (const name of names) types[name] = typeof api[name];
      const path = api.path;
      try { api.path = null; } catch (e) { /* read-only */ }
      try { delete api.path; } catch (e) { /* not configurable */ }
      let replaced = false;
      try { window.__VIREO__ = {}; } catch (e) { /* read-only */ }
      replaced = window.__VIREO__ !== api;
      return { defined: true, names, types, kept: api.path === path && !replaced, isVireo: api.core.isVireo() };
    },

    // The page API over the real plug-ins.
    'page-api': async () => {
      const { app, path, event, image, dpi, mocks, core } = vireo();
      const out = {};
      out.path = {
        join: await path.join('a', '', '/b/'),
        normalize: await path.normalize('a/../../b'),
        resolve: await path.resolve('/x/y', '../z'),
        dirname: await path.dirname('/a/b/'),
        extname: await path.extname('a.tar.gz'),
        basename: await path.basename('/x/a.txt', '.txt'),
        basenameNoExt: await path.basename('/x/a.txt'),
        isAbsolute: [await path.isAbsolute('/a'), await path.isAbsolute('a')],
        sep: path.sep,
        delimiter: path.delimiter,
        appData: (await path.appDataDir()) === (await path.resolveDirectory(path.BaseDirectory.AppData)),
        appDataFile: await path.resolveDirectory('AppData', 'x/y.txt'),
        videoDir: await settle(path.videoDir()),
        directoryFunctions: Object.keys(path).filter((k) => k.endsWith('Dir')).length,
      };
      out.app = {
        name: await app.getName(),
        version: await app.getVersion(),
        identifier: await app.getIdentifier(),
        vireoVersion: await app.getVireoVersion(),
        bundleType: await app.getBundleType(),
        multipleWindows: await app.supportsMultipleWindows(),
      };
      const removeAppListener = await app.registerListener('back-button', () => {});
      out.app.removeListener = await removeAppListener();

      // An event this page emits reaches its own listener; once() fires once; unlisten stops it.
      const seen = [];
      const stop = await event.listen('self-test', (e) => seen.push({ event: e.event, payload: e.payload, idIsNumber: typeof e.id === 'number' }));
      let onceCount = 0;
      await event.once('self-test', () => { onceCount += 1; });
      const done = await waitFor('self-test-done');
      await event.emit('self-test', { n: 1 });
      await event.emitTo('main', 'self-test', [2]);
      // A member named "__proto__" arrives as a member, as JSON.parse would give it.
      await event.emitTo('main', 'self-test', JSON.parse('{"__proto__": {"polluted": true}, "n": 3}'));
      await event.emitTo('second', 'self-test', 'not for main');
      await event.emit('self-test-done');
      await done();
      await stop();
      const afterStop = await waitFor('self-test-after');
      await event.emit('self-test', 'after stop');
      await event.emit('self-test-after');
      await afterStop();
      out.event = { seen, onceCount, badName: await settle(event.emit('no spaces')) };

      const img = await image.Image.new(new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]), 2, 1);
      const pngBytes = await (await fetch('pixels.png')).arrayBuffer();
      const fromBinary = await image.Image.fromBytes(pngBytes);
      const fromArray = await image.Image.fromBytes(Array.from(new Uint8Array(pngBytes)));
      out.image = {
        isResource: img instanceof core.Resource,
        size: await img.size(),
        rgba: Array.from(await img.rgba()),
        pngSize: await fromBinary.size(),
        pngSame: JSON.stringify(Array.from(await fromBinary.rgba())) === JSON.stringify(Array.from(await fromArray.rgba())),
        closed: await img.close(),
        afterClose: await settle(img.size()),
      };

      const logical = new dpi.LogicalSize(100, 50.5);
      out.dpi = {
        toPhysical: logical.toPhysical(1.5),
        toLogical: new dpi.PhysicalPosition(3, 5).toLogical(2),
        positionToPhysical: new dpi.LogicalPosition(1.25, 2).toPhysical(2),
        sameKind: logical.toLogical(),
        badScale: (() => { try { logical.toPhysical(0); return 'no error'; } catch (e) { return e.constructor.name; } })(),
      };

      const mockedCalls = [];
      mocks.mockIPC((command, args) => {
        mockedCalls.push({ command, args });
        if (command === 'plugin:path|join') return 'mocked';
        throw 'mock refuses ' + command;
      });
      const mocked = await path.join('p', 'q');
      const mockedError = await settle(app.getName());
      mocks.clearMocks();
      out.mocks = { mocked, mockedError, mockedCalls, afterClear: await path.join('p', 'q') };
      return out;
    },

    // Two windows: this page ("main") emits; the page in the window "second" (case 'listener')
    // records what reaches it. The test host's native listener answers "native-ping".
    'emitter': async () => {
      const { event } = vireo();
      const mine = [];
      await event.listen('ping', (e) => mine.push(['ping', e.payload]));
      await event.listen('targeted', (e) => mine.push(['targeted', e.payload]));
      await event.listen('native-pong', (e) => mine.push(['native-pong', e.payload]));
      const ready = await waitFor('listener-ready');
      // The other page may have been ready before this page listened: ask, too.
      await event.emitTo('second', 'are-you-there');
      await ready();

      await event.emit('ping', { n: 1 });
      await event.emitTo('main', 'targeted', 'for main');
      await event.emitTo('second', 'targeted', 'for second');
      await event.emitTo('nobody', 'targeted', 'for nobody');
      const pong = await waitFor('native-pong');
      await event.emit('native-ping', { from: 'main' });
      await pong();
      const stopped = await waitFor('stopped-ping');
      await event.emitTo('second', 'stop-ping');
      await stopped();
      await event.emit('ping', { n: 2 });
      const collected = await waitFor('collected');
      await event.emit('collect');
      return { main: mine, second: await collected() };
    },

    // A load that starts but never replaces this page (its address answers 204 No Content) leaves
    // the page and its listeners in place.
    'unreplaced': async () => {
      const { event } = vireo();
      let heard;
      const first = new Promise((resolve) => { heard = resolve; });
      await event.listen('still-here', (e) => heard(e.payload));
      location.href = server + '/no-content';
      // Time for that load to start and end: the request and its empty answer stay on this machine.
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await event.emit('still-here', 'heard');
      const nothing = new Promise((resolve) => setTimeout(() => resolve('nothing'), 5000));
      return { listener: await Promise.race([first, nothing]) };
    },

    'listener': async () => {
      const { event } = vireo();
      const mine = [];
      const stopPing = await event.listen('ping', (e) => mine.push(['ping', e.payload]));
      await event.listen('targeted', (e) => mine.push(['targeted', e.payload]));
      await event.listen('native-pong', (e) => mine.push(['native-pong', e.payload]));
      await event.listen('stop-ping', async () => { await stopPing(); await event.emitTo('main', 'stopped-ping'); });
      await event.listen('collect', () => event.emitTo('main', 'collected', mine));
      await event.listen('are-you-there', () => event.emitTo('main', 'listener-ready'));
      await event.emitTo('main', 'listener-ready');
      return { listening: true };
    },
  };

  addEventListener('DOMContentLoaded', async () => {
    const run = cases[params.get('case')];
    let result;
    try {
      result = run ? await run() : { error: 'no such case' };
    } catch (e) {
      result = { thrown: String(errorText(e)) };
    }
    report(result);
  });
})();
