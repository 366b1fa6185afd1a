
  // webviewWindow: a window together with the web view that fills it. Window methods act on the
  // window, the web view's own (position, size, developer tools) on the web view.
  (function () {
    const { Window } = api.window;
    const { Webview } = api.webview;

    class WebviewWindow extends Window {
      constructor(label, webviewLabel = label) {
        super(label);
        this.webview = new Webview(webviewLabel, label);
      }
      webviewPosition() { return this.webview.position(); }
      webviewSize() { return this.webview.size(); }
      internalToggleDevtools() { return this.webview.internalToggleDevtools(); }
    }

    api.webviewWindow = Object.freeze({
      WebviewWindow,
      getCurrentWebviewWindow: () => {
        const identity = window.__VIREO_WEBVIEW__ || {};
        return new WebviewWindow(identity.windowLabel, identity.label);
      },
      getAllWebviewWindows: () => api.webview.getAllWebviews().then(
        (list) => list.map((w) => new WebviewWindow(w.windowLabel, w.label))),
    });
  })();
