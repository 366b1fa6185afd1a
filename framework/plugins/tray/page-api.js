
  // tray: icons in the system tray, over the "tray" plug-in's commands. This build registers no
  // tray plug-in, so every call is answered "plugin tray not found".
  (function () {
    const call = (command, args = {}) => pluginInvoke('tray', command, args);

    class TrayIcon {
      constructor(rid, id) {
        this.rid = rid;
        this.id = id;
      }
      static new(options = {}) {
        const args = { options: Object.assign({}, options) };
        if (options.menu) args.options.menu = [options.menu.rid, options.menu.kind];
        if (options.action) args.handler = api.core.transformCallback(options.action);
        delete args.options.action;
        return call('new', args).then(([rid, id]) => new TrayIcon(rid, id));
      }
      static getById(id) { return call('get_by_id', { id }).then((rid) => (rid == null ? null : new TrayIcon(rid, id))); }
      static removeById(id) { return call('remove_by_id', { id }); }
      setIcon(icon) { return call('set_icon', { rid: this.rid, icon }); }
      setMenu(menu) { return call('set_menu', { rid: this.rid, menu: menu ? [menu.rid, menu.kind] : null }); }
      setTooltip(tooltip) { return call('set_tooltip', { rid: this.rid, tooltip }); }
      setTitle(title) { return call('set_title', { rid: this.rid, title }); }
      setVisible(visible) { return call('set_visible', { rid: this.rid, visible }); }
      setTempDirPath(path) { return call('set_temp_dir_path', { rid: this.rid, path }); }
      setIconAsTemplate(asTemplate) { return call('set_icon_as_template', { rid: this.rid, asTemplate }); }
      setIconWithAsTemplate(icon, asTemplate) { return call('set_icon_with_as_template', { rid: this.rid, icon, asTemplate }); }
      setShowMenuOnLeftClick(onLeft) { return call('set_show_menu_on_left_click', { rid: this.rid, onLeft }); }
    }

    api.tray = Object.freeze({ TrayIcon });
  })();
