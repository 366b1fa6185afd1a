// The opener's external link opener. Injected into every frame of every page at document start: a
// click on a link that would leave the page for another window (target "_blank", or Ctrl, Shift or
// Meta held) to an http, https, mailto or tel address is cancelled and handed to the opener, which
// opens it with the desktop's default handler when its scope allows. Other clicks are left alone.
(function () {
  'use strict';
  const externalProtocols = ['http:', 'https:', 'mailto:', 'tel:'];

  function linkOf(event) {
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    for (const node of path) {
      if (node instanceof HTMLAnchorElement) return node;
    }
    for (let node = event.target; node; node = node.parentNode) {
      if (node instanceof HTMLAnchorElement) return node;
    }
    return null;
  }

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = linkOf(event);
    if (!link || !link.href) return;
    const newWindow = link.target.toLowerCase() === '_blank' || event.ctrlKey || event.shiftKey || event.metaKey;
    if (!newWindow) return;
    let protocol;
    try {
      protocol = new URL(link.href).protocol;
    } catch (_) {
      return;
    }
    if (!externalProtocols.includes(protocol)) return;
    const internals = window.__VIREO_INTERNALS__;
    if (!internals) return;
    event.preventDefault();
    internals.invoke('plugin:opener|open_url', { url: link.href }).catch((error) => {
      console.error('the link was not opened:', error);
    });
  });
})();
