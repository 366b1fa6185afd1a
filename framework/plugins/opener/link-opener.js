// The opener's external link opener. Injected into every frame of every page at document start. In
// a frame of the application's own origins, a click on a link that would leave the page for another
// window (target "_blank", Ctrl, Shift or Meta held, or the middle button) to an http, https, mailto
// or tel address is cancelled and handed to the opener, which opens it with the desktop's default
// handler when the access table and its scope allow. Other clicks are left alone. Frames of other
// origins are left alone entirely: the access table refuses them the opener's command, and the
// framework sends a user's new-window click there to the default browser from WebKit's own
// navigation instead, so that each click opens at most once.
(function () {
  'use strict';
  const localOrigins = __VIREO_LOCAL_ORIGINS__;
  const externalProtocols = ['http:', 'https:', 'mailto:', 'tel:'];
  const middleButton = 1;

  if (!localOrigins.includes(window.origin)) return;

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

  function takeOver(event) {
    if (event.defaultPrevented) return;
    const link = linkOf(event);
    if (!link || !link.href) return;
    const newWindow =
      event.button === middleButton ||
      link.target.toLowerCase() === '_blank' ||
      event.ctrlKey ||
      event.shiftKey ||
      event.metaKey;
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
  }

  window.addEventListener('click', (event) => {
    if (event.button === 0) takeOver(event);
  });
  // The middle button sends no click, only auxclick; cancelling it keeps WebKit from following the link.
  window.addEventListener('auxclick', (event) => {
    if (event.button === middleButton) takeOver(event);
  });
})();
