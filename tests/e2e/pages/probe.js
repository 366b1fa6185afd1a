// Command-road probes for end-to-end tests. The page's address names the case and where to report:
//   ...?case=<name>&report=<loopback origin>
// Each case reports one JSON result to <report>/report.
(function () {
  const params = new URLSearchParams(location.search);
  const report = (result) =>
    fetch(params.get('report') + '/report?case=' + params.get('case') + '&result=' +
          encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });
  const bridge = () => window.__VIREO_INTERNALS__;
  const settle = (promise) => promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value: String(value && value.message !== undefined ? value.message : value) }));
  const rawCall = (command, init) => fetch('ipc://localhost/' + encodeURIComponent(command), Object.assign({ method: 'POST' }, init));

  // Any page can read the invoke key by wrapping fetch around one bridge call.
  const captureKey = async () => {
    const original = window.fetch;
    let key = '';
    window.fetch = (url, init) => { key = new Headers(init.headers).get('Vireo-Invoke-Key'); return original(url, init); };
    await bridge().invoke('greet', { name: 'k' }).catch(() => {});
    window.fetch = original;
    return key;
  };

  const cases = {
    // One call each, reported as {ok, value}.
    'greet': () => settle(bridge().invoke('greet', { name: 'Ada' })),
    'greet-spaces': () => settle(bridge().invoke('greet', { name: '  <b>x</b> "q" \\ ' })),
    'greet-missing': () => settle(bridge().invoke('greet', {})),
    'greet-bytes': () => settle(bridge().invoke('greet', new Uint8Array([1, 2, 3]))),
    'greet-case': () => settle(bridge().invoke('Greet', { name: 'Ada' })),
    'app-version': () => settle(bridge().invoke('plugin:app|version')),
    'opener-open-path': () => settle(bridge().invoke('plugin:opener|open_path', { path: '/tmp' })),
    'tray': () => settle(bridge().invoke('plugin:tray|set_title', { title: 'x' })),
    // A call with another key is dropped: it fails as a plain load failure, and the call after it
    // is answered.
    'wrong-key': async () => {
      const first = await settle(rawCall('greet', { body: '{"name":"x"}', headers: { 'Content-Type': 'application/json', 'Vireo-Invoke-Key': 'wrong-key-0123456789' } }));
      const second = await settle(bridge().invoke('greet', { name: 'after' }));
      return { first, second };
    },
    // A page that names its own Origin and invoke key gains nothing: WebKit drops the Origin it sets.
    'forged-origin': () => settle(bridge().invoke('greet', { name: 'x' }, { headers: { 'Origin': 'vireo://localhost' } })),
    // A caller's own headers go out with the call, in each form a caller may give them; the bridge's
    // own names keep the bridge's values, in any letter case. Reports what the bridge hands to fetch
    // (ids and the key as "id" and "key") and the answers.
    'extra-headers': async () => {
      const original = window.fetch;
      const seen = [];
      const shown = (name, value) =>
        name === 'vireo-invoke-key' ? 'key' : /^vireo-(callback|error)$/.test(name) && /^\d+$/.test(value) && value !== '7' ? 'id' : value;
      window.fetch = (url, init) => {
        seen.push([...new Headers(init.headers)].map(([name, value]) => [name, shown(name, value)]));
        return original(url, init);
      };
      const mine = { 'content-type': 'text/plain', 'VIREO-CALLBACK': '7', 'X-Extra': 'a' };
      const answers = [];
      try {
        for (const headers of [mine, Object.entries(mine), new Headers(mine)]) {
          answers.push(await settle(bridge().invoke('greet', { name: 'h' }, { headers })));
        }
      } finally {
        window.fetch = original;
      }
      return { seen, answers };
    },
    // no-cors sends neither the key nor the Origin: the call is dropped (it ends as a plain load failure), nothing runs.
    'no-cors': async () => {
      rawCall('greet', { mode: 'no-cors', body: '{"name":"x"}' }).catch(() => {});
      return settle(bridge().invoke('greet', { name: 'still-here' }));
    },
    // Blob bodies crash WebKit when read: a call carrying one must be decided without reading it.
    // The key is anybody's who wraps fetch, so the Blob goes out with the right key too.
    'blob': async () => {
      const key = await captureKey();
      const blob = new Blob(['{"name":"blob"}'], { type: 'application/json' });
      const cors = await rawCall('greet', { body: blob, headers: { 'Content-Type': 'application/json', 'Vireo-Invoke-Key': key, 'Vireo-Callback': '1', 'Vireo-Error': '2' } })
        .then((r) => r.text(), (e) => String(e));
      rawCall('greet', { mode: 'no-cors', body: blob }).catch(() => {});
      const after = await settle(bridge().invoke('greet', { name: 'alive' }));
      return { cors, after };
    },
    // Blob, File, FormData and stream bodies bound for ipc:// with the right key and headers: in the
    // application's own pages the bridge sends their bytes (XMLHttpRequest refuses them), elsewhere
    // fetch and XMLHttpRequest stay the browser's own.
    'bodies': async () => {
      const key = await captureKey();
      const headers = { 'Content-Type': 'application/json', 'Vireo-Invoke-Key': key, 'Vireo-Callback': '1', 'Vireo-Error': '2' };
      const json = '{"name":"blob"}';
      const text = (call) => call.then((r) => r.text(), (e) => 'rejected: ' + e.name + ': ' + e.message);
      const form = new FormData();
      form.append('file', new File([json], 'x.json'));
      const stream = () => new ReadableStream({ start(c) { c.enqueue(new TextEncoder().encode(json)); c.close(); } });
      const out = {
        nativeFetch: /\[native code\]/.test(Function.prototype.toString.call(window.fetch)),
        blob: await text(rawCall('greet', { body: new Blob([json]), headers })),
        file: await text(rawCall('greet', { body: new File([json], 'x.json'), headers })),
        request: await text(fetch(new Request('ipc://localhost/greet', { method: 'POST', body: new Blob([json]), headers }))),
        form: await text(rawCall('greet', { body: form, headers })),
        stream: await text(rawCall('greet', { body: stream(), headers, duplex: 'half' })),
      };
      const xhr = new XMLHttpRequest();
      xhr.open('POST', 'ipc://localhost/greet');
      try {
        xhr.send(new Blob([json]));
        out.xhr = 'sent';
      } catch (e) {
        out.xhr = e.name + ': ' + e.message;
      }
      out.after = await settle(bridge().invoke('greet', { name: 'alive' }));
      return out;
    },
    // The channel fetch passes the access test for every caller; its body must still not be read for
    // a remote one (Blob and File bodies crash WebKit when read).
    'channel-blob': async () => {
      const key = await captureKey();
      const headers = { 'Vireo-Invoke-Key': key, 'Vireo-Callback': '1', 'Vireo-Error': '2' };
      const form = new FormData();
      form.append('file', new File(['x'], 'x.txt'));
      const answers = [];
      for (const body of [new Blob(['x']), form]) {
        answers.push(await rawCall('plugin:__VIREO_CHANNEL__|fetch', { body, headers }).then((r) => r.status, (e) => String(e)));
      }
      const after = await settle(bridge().invoke('greet', { name: 'alive' }));
      return { answers, after };
    },
    // A flood of dropped calls: each fails as a plain load failure, and the page goes on working.
    'drop-flood': async () => {
      const calls = Array.from({ length: 40 }, () => settle(rawCall('greet', { mode: 'no-cors', body: 'x'.repeat(1000) })));
      const failures = new Set((await Promise.all(calls)).map((c) => JSON.stringify(c)));
      const after = await settle(bridge().invoke('greet', { name: 'after' }));
      return { failures: [...failures], after };
    },
    // A page that reloads itself 40 times, making one dropped call on each load.
    'reload-flood': async () => {
      const load = Number(params.get('load') || '0');
      rawCall('greet', { mode: 'no-cors', body: 'x' }).catch(() => {});
      // Answered only after the dropped call before it has been decided.
      await settle(bridge().invoke('greet', { name: 'x' }));
      if (load < 40) {
        params.set('load', String(load + 1));
        location.replace('?' + params.toString());
        return new Promise(() => {});  // this load never reports
      }
      return { loads: load + 1 };
    },
    // 1,000 calls in flight at once, each answered once, with its own name.
    'many': async () => {
      const names = Array.from({ length: 1000 }, (_, i) => 'n' + i);
      const answers = await Promise.all(names.map((name) => settle(bridge().invoke('greet', { name }))));
      const wrong = answers.filter((a, i) => !a.ok || a.value !== 'Hello, ' + names[i] + "! You've been greeted from C++!");
      return { count: answers.length, wrong: wrong.length };
    },
  };

  addEventListener('DOMContentLoaded', async () => {
    const run = cases[params.get('case')];
    report(run ? await run() : { error: 'no such case' });
  });
})();
