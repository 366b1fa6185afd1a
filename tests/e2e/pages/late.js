// Reloads itself while hundreds of asset fetches and calls answered from other threads are in
// flight, then leaves calls held by the native side and reports to the loopback site:
//   late.html?report=<loopback origin>&reloads=<n>&held=<n>
// The round number rides in the address's fragment, which a reload keeps.
(async function () {
  const params = new URLSearchParams(location.search);
  const reloads = Number(params.get('reloads'));
  const heldWanted = Number(params.get('held'));
  const round = Number(location.hash.slice(1) || '0');
  const invoke = (command) => window.__VIREO_INTERNALS__.invoke(command, {});
  const report = (result) =>
    fetch(params.get('report') + '/report?result=' + encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });

  const inFlight = [];
  for (let i = 0; i < 300; ++i) inFlight.push(fetch('late.html?' + round + '-' + i).then((r) => r.text()));
  for (let i = 0; i < 200; ++i) inFlight.push(invoke('answer_on_thread'));
  if (round < reloads) {
    // Give the first requests a varying head start, so that reloads meet them at different stages.
    await new Promise((resolve) => setTimeout(resolve, round * 3));
    location.hash = String(round + 1);
    location.reload();
    return;
  }
  const settled = await Promise.allSettled(inFlight);
  const answered = settled.filter((s) => s.status === 'fulfilled').length;
  for (let i = 0; i < heldWanted; ++i) invoke('answer_later').catch(() => {});
  let held = 0;
  while (held < heldWanted) held = await invoke('held_count');
  report({ round, answered, held });
})();
