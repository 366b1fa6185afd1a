// Runs command calls from a page and reports their answers to the test's loopback server.
//   calls.html?report=<origin>&calls=<JSON list>   each entry [command, args]; a string "$N.path"
//                                                   in args stands for a value of answer N
//   calls.html?report=<origin>&scenario=<name>     a scripted case below
// Reports go to <report>/report?name=<what>&result=<JSON>.
(function () {
  const params = new URLSearchParams(location.search);
  const report = (name, result) =>
    fetch(params.get('report') + '/report?name=' + name + '&result=' +
          encodeURIComponent(JSON.stringify(result === undefined ? null : result)), { mode: 'no-cors' });
  const settle = (promise) => promise.then(
    (value) => ({ ok: true, value: value === undefined ? null : value }),
    (value) => ({ ok: false, value: String(value && value.message !== undefined ? value.message : value) }));
  const invoke = (command, args) => window.__VIREO_INTERNALS__.invoke(command, args);

  // "$2.rid" → answers[2].value.rid
  const substitute = (value, answers) => {
    if (typeof value === 'string') {
      const m = /^\$(\d+)((?:\.\w+)*)$/.exec(value);
      if (!m) return value;
      let out = answers[Number(m[1])].value;
      for (const key of m[2].split('.').filter(Boolean)) out = out[key];
      return out;
    }
    if (Array.isArray(value)) return value.map((v) => substitute(v, answers));
    if (value && typeof value === 'object') {
      const out = {};
      for (const [k, v] of Object.entries(value)) out[k] = substitute(v, answers);
      return out;
    }
    return value;
  };

  const runCalls = async (calls) => {
    const answers = [];
    for (const [command, args] of calls) answers.push(await settle(invoke(command, substitute(args || {}, answers))));
    return answers;
  };

  // A promise of the next click on a menu item whose handler is `handlerOf(id)`.
  const clicks = [];
  let clickWaiter = null;
  const onClick = (id) => {
    clicks.push(id);
    if (clickWaiter) clickWaiter();
  };
  const nextClick = (count) => new Promise((resolve) => {
    clickWaiter = () => { if (clicks.length >= count) resolve(clicks.slice()); };
    clickWaiter();
  });

  const scenarios = {
    // The page API over the window and webview plug-ins.
    'window-api': async () => {
      const api = window.__VIREO__;
      const current = api.window.getCurrentWindow();
      const all = await api.window.getAllWindows();
      const size = await current.innerSize();
      const logical = size.toLogical ? size.toLogical(await current.scaleFactor()) : null;
      const webview = api.webview.getCurrentWebview();
      const webviewWindow = api.webviewWindow.getCurrentWebviewWindow();
      return {
        label: current.label,
        all: all.map((w) => w.label),
        title: await current.title(),
        innerSize: { width: size.width, height: size.height, type: size.type || null },
        logical: logical && { width: logical.width, height: logical.height },
        outerPosition: await current.outerPosition().then((p) => ({ x: p.x, y: p.y })),
        maximizable: await current.isMaximizable(),
        theme: await current.theme(),
        monitors: (await api.window.availableMonitors()).length,
        primaryName: await api.window.primaryMonitor().then((m) => m && m.name),
        webviewLabel: webview.label,
        webviewSize: await webview.size().then((s) => ({ width: s.width, height: s.height })),
        webviews: (await api.webview.getAllWebviews()).map((w) => w.label),
        combined: { label: webviewWindow.label, title: await webviewWindow.title() },
        activity: await settle(current.activityName()),
        members: Object.keys(api).sort(),
      };
    },
    // The title bar's maximize toggle, each step waited for by the web view's resize.
    'maximize-toggle': async () => {
      const current = window.__VIREO__.window.getCurrentWindow();
      const resized = () => new Promise((resolve) => addEventListener('resize', resolve, { once: true }));
      const before = await current.isMaximized();
      let wait = resized();
      await current.internalToggleMaximize();
      await wait;
      const size = await current.innerSize();
      const maximized = { isMaximized: await current.isMaximized(), innerSize: { width: size.width, height: size.height } };
      wait = resized();
      await current.internalToggleMaximize();
      await wait;
      return { before, maximized, after: await current.isMaximized() };
    },
    // The developer tools toggled open and closed again.
    'devtools': async () => {
      const webview = window.__VIREO__.webview.getCurrentWebview();
      const before = innerHeight;
      const resized = () => new Promise((resolve) => addEventListener('resize', resolve, { once: true }));
      let wait = resized();
      const opened = await settle(webview.internalToggleDevtools());
      await wait;
      const whileOpen = innerHeight;
      wait = resized();
      const closed = await settle(webview.internalToggleDevtools());
      await wait;
      return { opened, closed, shrank: whileOpen < before, restored: innerHeight === before };
    },
    // Menus through the page API: build, read back, change.
    'menu-api': async () => {
      const { Menu, MenuItem, Submenu, CheckMenuItem, PredefinedMenuItem } = window.__VIREO__.menu;
      const open = await MenuItem.new({ id: 'open', text: '&Open', accelerator: 'CmdOrCtrl+O' });
      const check = await CheckMenuItem.new({ id: 'wrap', text: 'Wrap', checked: true });
      const file = await Submenu.new({ id: 'file', text: 'File', items: [open, check] });
      const menu = await Menu.new({ items: [file] });
      await menu.append(await PredefinedMenuItem.new({ item: 'Separator' }));
      const items = await menu.items();
      const fileItems = await file.items();
      await open.setText('Open…');
      await check.setChecked(false);
      const found = await menu.get('wrap');
      return {
        kinds: items.map((i) => i.constructor.name),
        fileIds: fileItems.map((i) => i.id),
        text: await open.text(),
        checked: await check.isChecked(),
        found: found && found.id,
        foundChecked: found && (await found.isChecked()),
        removed: await menu.removeAt(1).then((i) => i && i.constructor.name),
        left: (await menu.items()).length,
        nsapp: await settle(file.setAsWindowsMenuForNSApp()),
      };
    },
    // A window menu whose item is clicked by its accelerator: reports "ready", then the clicks.
    'menu-accelerator': async () => {
      const { Menu, MenuItem, Submenu, CheckMenuItem } = window.__VIREO__.menu;
      const item = await MenuItem.new({ id: 'greet', text: 'Greet', accelerator: 'Ctrl+Shift+G', action: onClick });
      const check = await CheckMenuItem.new({ id: 'wrap', text: 'Wrap', accelerator: 'Ctrl+Shift+W', action: onClick });
      const menu = await Menu.new({ items: [await Submenu.new({ text: 'Tools', items: [item, check] })] });
      await menu.setAsWindowMenu();
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const webview = window.__VIREO__.webview.getCurrentWebview();
      report('ready', { position: await webview.position().then((p) => ({ x: p.x, y: p.y })) });
      const ids = await nextClick(2);
      return { ids, checked: await check.isChecked() };
    },
    // A pop-up menu at the cursor; the test picks its first item with the keyboard.
    'menu-popup': async () => {
      const { Menu, MenuItem } = window.__VIREO__.menu;
      const first = await MenuItem.new({ id: 'first', text: 'First', action: onClick });
      const second = await MenuItem.new({ id: 'second', text: 'Second', action: onClick });
      const menu = await Menu.new({ items: [first, second] });
      const answer = await settle(menu.popup());
      report('ready', answer);
      return { ids: await nextClick(1) };
    },
  };

  addEventListener('DOMContentLoaded', async () => {
    const scenario = params.get('scenario');
    try {
      if (scenario) {
        const run = scenarios[scenario];
        report('result', run ? await run() : { error: 'no such scenario' });
      } else {
        report('result', await runCalls(JSON.parse(params.get('calls'))));
      }
    } catch (error) {
      report('result', { error: String(error && error.stack ? error.stack : error) });
    }
  });
})();
