
  // window: the application's windows, over the "window" plug-in. Every method sends the window's
  // label; sizes and positions come back in physical pixels (api.dpi's classes when it has them).
  // Which commands a page may call is the access table's decision, not this file's.
  (function () {
    const call = (command, args = {}) => pluginInvoke('window', command, args);
    const dpi = () => api.dpi || {};

    const physicalSize = ({ width, height }) => {
      const Size = dpi().PhysicalSize;
      if (Size) return new Size(width, height);
      return { type: 'Physical', width, height, toLogical: (scale) => ({ type: 'Logical', width: width / scale, height: height / scale }) };
    };
    const physicalPosition = ({ x, y }) => {
      const Position = dpi().PhysicalPosition;
      if (Position) return new Position(x, y);
      return { type: 'Physical', x, y, toLogical: (scale) => ({ type: 'Logical', x: x / scale, y: y / scale }) };
    };
    // A size or position as the plug-in reads it: {"Logical": {...}} or {"Physical": {...}}.
    const tagged = (value, a, b) => {
      const physical = value.type === 'Physical' || (dpi().PhysicalSize && value instanceof dpi().PhysicalSize) ||
        (dpi().PhysicalPosition && value instanceof dpi().PhysicalPosition);
      return { [physical ? 'Physical' : 'Logical']: { [a]: value[a], [b]: value[b] } };
    };
    const monitor = (m) => m && {
      name: m.name,
      size: physicalSize(m.size),
      position: physicalPosition(m.position),
      workArea: { position: physicalPosition(m.workArea.position), size: physicalSize(m.workArea.size) },
      scaleFactor: m.scaleFactor,
    };

    class Window {
      constructor(label) {
        this.label = label;
      }
      static getByLabel(label) {
        return call('get_all_windows').then((labels) => (labels.includes(label) ? new Window(label) : null));
      }
      innerPosition() { return call('inner_position', { label: this.label }).then(physicalPosition); }
      outerPosition() { return call('outer_position', { label: this.label }).then(physicalPosition); }
      innerSize() { return call('inner_size', { label: this.label }).then(physicalSize); }
      outerSize() { return call('outer_size', { label: this.label }).then(physicalSize); }
      setSize(size) { return call('set_size', { label: this.label, value: tagged(size, 'width', 'height') }); }
      setPosition(position) { return call('set_position', { label: this.label, value: tagged(position, 'x', 'y') }); }
      // Toggles maximized the way a title bar's double click does: not for a window that may not be.
      internalToggleMaximize() { return call('internal_toggle_maximize', { label: this.label }); }
    }

    // Methods that send only the label: [method, command].
    const plain = [
      ['scaleFactor', 'scale_factor'], ['isFullscreen', 'is_fullscreen'], ['isMinimized', 'is_minimized'],
      ['isMaximized', 'is_maximized'], ['isFocused', 'is_focused'], ['isDecorated', 'is_decorated'],
      ['isResizable', 'is_resizable'], ['isMaximizable', 'is_maximizable'], ['isMinimizable', 'is_minimizable'],
      ['isClosable', 'is_closable'], ['isVisible', 'is_visible'], ['isEnabled', 'is_enabled'],
      ['isAlwaysOnTop', 'is_always_on_top'], ['title', 'title'], ['theme', 'theme'],
      ['activityName', 'activity_name'], ['sceneIdentifier', 'scene_identifier'], ['center', 'center'],
      ['requestUserAttention', 'request_user_attention'], ['close', 'close'], ['destroy', 'destroy'],
      ['show', 'show'], ['hide', 'hide'], ['maximize', 'maximize'], ['unmaximize', 'unmaximize'],
      ['minimize', 'minimize'], ['unminimize', 'unminimize'], ['toggleMaximize', 'toggle_maximize'],
      ['startDragging', 'start_dragging'], ['setFocus', 'set_focus'],
    ];
    for (const [method, command] of plain) {
      Window.prototype[method] = function () { return call(command, { label: this.label }); };
    }
    // Setters that send one "value": [method, command].
    const setters = [
      ['setTitle', 'set_title'], ['setResizable', 'set_resizable'], ['setMaximizable', 'set_maximizable'],
      ['setMinimizable', 'set_minimizable'], ['setClosable', 'set_closable'], ['setDecorations', 'set_decorations'],
      ['setAlwaysOnTop', 'set_always_on_top'], ['setAlwaysOnBottom', 'set_always_on_bottom'],
      ['setFullscreen', 'set_fullscreen'], ['setSimpleFullscreen', 'set_simple_fullscreen'],
      ['setEnabled', 'set_enabled'], ['setFocusable', 'set_focusable'], ['setSkipTaskbar', 'set_skip_taskbar'],
      ['setVisibleOnAllWorkspaces', 'set_visible_on_all_workspaces'], ['setContentProtected', 'set_content_protected'],
      ['setShadow', 'set_shadow'], ['setTheme', 'set_theme'], ['setTitleBarStyle', 'set_title_bar_style'],
      ['setIcon', 'set_icon'], ['setOverlayIcon', 'set_overlay_icon'], ['setBadgeCount', 'set_badge_count'],
      ['setBadgeLabel', 'set_badge_label'], ['setProgressBar', 'set_progress_bar'],
      ['setBackgroundColor', 'set_background_color'], ['setEffects', 'set_effects'],
      ['setCursorGrab', 'set_cursor_grab'], ['setCursorVisible', 'set_cursor_visible'],
      ['setCursorIcon', 'set_cursor_icon'], ['setIgnoreCursorEvents', 'set_ignore_cursor_events'],
      ['setSizeConstraints', 'set_size_constraints'], ['setFullscreenOnMonitor', 'set_fullscreen_on_monitor'],
      ['startResizeDragging', 'start_resize_dragging'],
    ];
    for (const [method, command] of setters) {
      Window.prototype[method] = function (value) { return call(command, { label: this.label, value }); };
    }
    Window.prototype.setMinSize = function (size) {
      return call('set_min_size', { label: this.label, value: size ? tagged(size, 'width', 'height') : null });
    };
    Window.prototype.setMaxSize = function (size) {
      return call('set_max_size', { label: this.label, value: size ? tagged(size, 'width', 'height') : null });
    };
    Window.prototype.setCursorPosition = function (position) {
      return call('set_cursor_position', { label: this.label, value: tagged(position, 'x', 'y') });
    };

    // The window of the calling page, as the framework tells each page.
    const currentLabel = () => (window.__VIREO_WEBVIEW__ || {}).windowLabel;

    api.window = Object.freeze({
      Window,
      getCurrentWindow: () => new Window(currentLabel()),
      getAllWindows: () => call('get_all_windows').then((labels) => labels.map((label) => new Window(label))),
      currentMonitor: () => call('current_monitor', { label: currentLabel() }).then(monitor),
      primaryMonitor: () => call('primary_monitor').then(monitor),
      monitorFromPoint: (x, y) => call('monitor_from_point', { x, y }).then(monitor),
      availableMonitors: () => call('available_monitors').then((list) => list.map(monitor)),
      cursorPosition: () => call('cursor_position').then(physicalPosition),
    });
  })();
