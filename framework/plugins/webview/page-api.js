
  // webview: the application's web views, over the "webview" plug-in. Position and size are the
  // web view's place in its window's client area, in physical pixels.
  (function () {
    const call = (command, args = {}) => pluginInvoke('webview', command, args);
    const wrap = (value, keys) => {
      const Class = api.dpi && api.dpi[keys[0] === 'x' ? 'PhysicalPosition' : 'PhysicalSize'];
      return Class ? new Class(value[keys[0]], value[keys[1]]) : Object.assign({ type: 'Physical' }, value);
    };

    class Webview {
      constructor(label, windowLabel) {
        this.label = label;
        this.windowLabel = windowLabel;
      }
      position() { return call('webview_position', { label: this.label }).then((p) => wrap(p, ['x', 'y'])); }
      size() { return call('webview_size', { label: this.label }).then((s) => wrap(s, ['width', 'height'])); }
      // Opens the developer tools, or closes them; refused when the web view has them disabled.
      internalToggleDevtools() { return call('internal_toggle_devtools', { label: this.label }); }
      close() { return call('webview_close', { label: this.label }); }
      show() { return call('webview_show', { label: this.label }); }
      hide() { return call('webview_hide', { label: this.label }); }
      setFocus() { return call('set_webview_focus', { label: this.label }); }
      setZoom(value) { return call('set_webview_zoom', { label: this.label, value }); }
      setBackgroundColor(color) { return call('set_webview_background_color', { label: this.label, color }); }
      setAutoResize(value) { return call('set_webview_auto_resize', { label: this.label, value }); }
      setSize(value) { return call('set_webview_size', { label: this.label, value }); }
      setPosition(value) { return call('set_webview_position', { label: this.label, value }); }
      reparent(window) { return call('reparent', { label: this.label, window: typeof window === 'string' ? window : window.label }); }
      print() { return call('print', { label: this.label }); }
      clearAllBrowsingData() { return call('clear_all_browsing_data', { label: this.label }); }
    }

    const current = () => window.__VIREO_WEBVIEW__ || {};

    api.webview = Object.freeze({
      Webview,
      getCurrentWebview: () => new Webview(current().label, current().windowLabel),
      getAllWebviews: () => call('get_all_webviews').then((list) => list.map((w) => new Webview(w.label, w.windowLabel))),
    });
  })();
