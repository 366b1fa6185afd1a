
  // menu: native menus over the "menu" plug-in. Menus and items live in the application as
  // resources; each object here holds its resource id (rid), its id and its kind. An item's
  // `action` runs, with the item's id, when the user picks the item.
  (function () {
    const call = (command, args = {}) => pluginInvoke('menu', command, args);

    // The objects for items that the native side describes as {rid, id, kind}.
    const classes = {};
    const wrap = (item) => (item ? new classes[item.kind](item.rid, item.id) : null);
    const reference = (item) => [item.rid, item.kind];
    // Items given as objects or as plain options; options become items of their kind first.
    const toItems = async (items) => {
      const out = [];
      for (const item of items || []) {
        if (item && typeof item.rid === 'number') out.push(reference(item));
        else if (item && item.items) out.push(reference(await Submenu.new(item)));
        else if (item && item.item) out.push(reference(await PredefinedMenuItem.new(item)));
        else if (item && 'checked' in item) out.push(reference(await CheckMenuItem.new(item)));
        else if (item && 'icon' in item) out.push(reference(await IconMenuItem.new(item)));
        else out.push(reference(await MenuItem.new(item)));
      }
      return out;
    };
    const create = async (Class, kind, options = {}) => {
      const args = { kind, options: Object.assign({}, options) };
      if (typeof options.action === 'function') args.handler = api.core.transformCallback(options.action);
      delete args.options.action;
      if (options.items) args.options.items = await toItems(options.items);
      const made = await call('new', args);
      return new Class(made.rid, made.id);
    };

    class MenuItemBase {
      constructor(rid, id, kind) {
        this.rid = rid;
        this.id = id;
        this.kind = kind;
      }
      args(extra) { return Object.assign({ rid: this.rid, kind: this.kind }, extra); }
      // Gives up the native item (the "resources" plug-in's close); menus that hold it keep it.
      close() { return api.core.invoke('plugin:resources|close', { rid: this.rid }); }
    }

    // Items and menus that hold items: Menu and Submenu.
    const containerMethods = {
      append(items) { return toItems([].concat(items)).then((list) => call('append', this.args({ items: list }))); },
      prepend(items) { return toItems([].concat(items)).then((list) => call('prepend', this.args({ items: list }))); },
      insert(items, position) {
        return toItems([].concat(items)).then((list) => call('insert', this.args({ items: list, position })));
      },
      remove(item) { return call('remove', this.args({ item: reference(item) })); },
      removeAt(position) { return call('remove_at', this.args({ position })).then(wrap); },
      items() { return call('items', this.args()).then((list) => list.map(wrap)); },
      get(id) { return call('get', this.args({ id })).then(wrap); },
      // Pops the menu up in the caller's window, at the cursor or at a position in the window.
      popup(at, window) {
        const position = at && { [at.type === 'Physical' ? 'Physical' : 'Logical']: { x: at.x, y: at.y } };
        return call('popup', this.args({ at: position || null, window: window ? window.label || window : null }));
      },
    };
    const textMethods = {
      text() { return call('text', this.args()); },
      setText(text) { return call('set_text', this.args({ text })); },
    };
    const enabledMethods = {
      isEnabled() { return call('is_enabled', this.args()); },
      setEnabled(enabled) { return call('set_enabled', this.args({ enabled })); },
    };
    const acceleratorMethods = {
      setAccelerator(accelerator) { return call('set_accelerator', this.args({ accelerator })); },
    };

    class Menu extends MenuItemBase {
      constructor(rid, id) { super(rid, id, 'Menu'); }
      static new(options) { return create(Menu, 'Menu', options); }
      // File, Edit, View, Window and Help with the usual items.
      static default() { return call('create_default').then(wrap); }
      setAsAppMenu() { return call('set_as_app_menu', { rid: this.rid }).then(wrap); }
      setAsWindowMenu(window) {
        return call('set_as_window_menu', { rid: this.rid, window: window ? window.label || window : null }).then(wrap);
      }
    }
    class Submenu extends MenuItemBase {
      constructor(rid, id) { super(rid, id, 'Submenu'); }
      static new(options) { return create(Submenu, 'Submenu', options); }
      // macOS only: answered that this platform has no such menu.
      setAsWindowsMenuForNSApp() { return call('set_as_windows_menu_for_nsapp', { rid: this.rid }); }
      setAsHelpMenuForNSApp() { return call('set_as_help_menu_for_nsapp', { rid: this.rid }); }
    }
    class MenuItem extends MenuItemBase {
      constructor(rid, id) { super(rid, id, 'MenuItem'); }
      static new(options) { return create(MenuItem, 'MenuItem', options); }
    }
    class CheckMenuItem extends MenuItemBase {
      constructor(rid, id) { super(rid, id, 'Check'); }
      static new(options) { return create(CheckMenuItem, 'Check', options); }
      isChecked() { return call('is_checked', this.args()); }
      setChecked(checked) { return call('set_checked', this.args({ checked })); }
    }
    class IconMenuItem extends MenuItemBase {
      constructor(rid, id) { super(rid, id, 'Icon'); }
      static new(options = {}) {
        const icon = options.icon && typeof options.icon.rid === 'number' ? options.icon.rid : options.icon;
        return create(IconMenuItem, 'Icon', Object.assign({}, options, icon === undefined ? {} : { icon }));
      }
      // An image (or its resource id), an icon name of the desktop's theme, or null for none.
      setIcon(icon) { return call('set_icon', this.args({ icon: icon && typeof icon.rid === 'number' ? icon.rid : icon })); }
    }
    class PredefinedMenuItem extends MenuItemBase {
      constructor(rid, id) { super(rid, id, 'Predefined'); }
      static new(options) { return create(PredefinedMenuItem, 'Predefined', options); }
    }

    Object.assign(Menu.prototype, containerMethods);
    Object.assign(Submenu.prototype, containerMethods, textMethods, enabledMethods);
    Object.assign(MenuItem.prototype, textMethods, enabledMethods, acceleratorMethods);
    Object.assign(CheckMenuItem.prototype, textMethods, enabledMethods, acceleratorMethods);
    Object.assign(IconMenuItem.prototype, textMethods, enabledMethods, acceleratorMethods);
    Object.assign(PredefinedMenuItem.prototype, textMethods);
    Object.assign(classes, { Menu, Submenu, MenuItem, Check: CheckMenuItem, Icon: IconMenuItem, Predefined: PredefinedMenuItem });

    api.menu = Object.freeze({ Menu, Submenu, MenuItem, CheckMenuItem, IconMenuItem, PredefinedMenuItem });
  })();
