// Drives the embedded welcome page as a user would: types each name into the field, submits the
// form, waits for the reply paragraph to change, and reports what it shows to the loopback server
// named in the page's fragment: index.html#report=<origin>.
(function () {
  if (window.top !== window || !location.hash.startsWith('#report=')) return;
  const report = decodeURIComponent(location.hash.slice('#report='.length));
  const names = ['Ada', '', '  <b>bold</b> & "q"  '];

  const nextChange = (element) => new Promise((resolve) => {
    const before = element.textContent;
    const observer = new MutationObserver(() => {
      if (element.textContent !== before) { observer.disconnect(); resolve(); }
    });
    observer.observe(element, { childList: true, characterData: true, subtree: true });
  });

  addEventListener('load', async () => {
    const input = document.querySelector('#greet-input');
    const form = document.querySelector('#greet-form');
    const message = document.querySelector('#greet-msg');
    const shown = [];
    for (const name of names) {
      input.value = name;
      const changed = nextChange(message);
      form.querySelector('button[type=submit]').click();
      await changed;
      shown.push({ text: message.textContent, elements: message.childElementCount });
    }
    const result = {
      shown,
      href: location.href.split('#')[0],
      title: document.title,
      heading: document.querySelector('h1').textContent,
      logos: Array.from(document.querySelectorAll('img.logo')).map((img) => img.naturalWidth > 0),
    };
    fetch(report + '/report?result=' + encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });
  });
})();
