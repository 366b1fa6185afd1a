// Alt+Left and Alt+Right go back and forward in the session history, as in a browser, unless the
// page cancels the key press (preventDefault). Injected into every frame at document start, before
// the page's own scripts, so the functions it uses are the browser's own. WebKitGTK reports every
// Left and Right key press as handled (it scrolls), so the native side never learns whether the page
// wanted the key: the decision is taken here, once the key's dispatch is over.
(function () {
  'use strict';
  const history = window.history;
  const back = History.prototype.back;
  const forward = History.prototype.forward;
  const later = window.setTimeout.bind(window);

  window.addEventListener(
    'keydown',
    (event) => {
      if (!event.isTrusted || !event.altKey || event.ctrlKey || event.shiftKey || event.metaKey) return;
      const step = event.key === 'ArrowLeft' ? back : event.key === 'ArrowRight' ? forward : null;
      if (step === null) return;
      later(() => {
        if (!event.defaultPrevented) step.call(history);
      }, 0);
    },
    true,
  );
})();
