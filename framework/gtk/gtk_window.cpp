/*
 * Builds the GTK backend's window. The constructor turns WindowSettings into GTK window properties
 * and stacks the web view and the downloads bar in one vertical box; set_menu_bar later adds a
 * menu bar to the same box. It then registers the web view with the IPC layer and the core, and
 * loads the window's url. Signal handlers keep WindowFlags in step with the window manager, send
 * the window-manager functions once the window is realized, and tell the core a page ended on each
 * committed load and on destroy. GtkWebview forwards its calls to its WindowHost's widgets, and
 * the free functions at the end downcast the generic Window and Webview to these types.
 */
#include "gtk_window.hpp"

#include "download_bar.hpp"
#include "native.hpp"
#include "web_view.hpp"
#include "webkit_ipc_scheme.hpp"

namespace vireo::gtk {
namespace {

// Sends only the hints that were asked for. A missing minimum side becomes 0 and a missing maximum
// side becomes G_MAXINT, so max_width = 800 alone limits the window to 800 × G_MAXINT. With no
// bound at all, mask stays 0 and no hints are sent.
void apply_size_constraints(GtkWindow* window, const WindowSettings& s) {
  GdkGeometry geometry{};
  int mask = 0;
  if (s.min_width || s.min_height) {
    geometry.min_width = static_cast<int>(s.min_width.value_or(0));
    geometry.min_height = static_cast<int>(s.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (s.max_width || s.max_height) {
    geometry.max_width = s.max_width ? static_cast<int>(*s.max_width) : G_MAXINT;
    geometry.max_height = s.max_height ? static_cast<int>(*s.max_height) : G_MAXINT;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

// Window settings that GTK 3 has a counterpart for. Sizes are logical pixels, as GTK's are.
void apply_window_settings(GtkWindow* window, const WindowSettings& s) {
  gtk_window_set_title(window, s.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(s.width), static_cast<int>(s.height));
  gtk_window_set_resizable(window, s.resizable);
  gtk_window_set_deletable(window, s.closable);
  gtk_window_set_decorated(window, s.decorations);
  gtk_window_set_accept_focus(window, s.focusable);
  // Focus on map is asked for only when the window can take focus at all.
  gtk_window_set_focus_on_map(window, s.focus && s.focusable);
  gtk_window_set_keep_above(window, s.always_on_top);
  gtk_window_set_keep_below(window, s.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, s.skip_taskbar);
  // Both hints follow skip_taskbar, so the window also leaves the pager.
  gtk_window_set_skip_pager_hint(window, s.skip_taskbar);
  if (s.visible_on_all_workspaces) gtk_window_stick(window);
  if (s.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A position is applied only when both coordinates are given; x or y alone is ignored.
  if (s.x && s.y) gtk_window_move(window, static_cast<int>(*s.x), static_cast<int>(*s.y));
  apply_size_constraints(window, s);
  // Without an RGBA visual from the screen, the window keeps its default visual but is still made
  // app-paintable.
  if (s.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
      gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }
  if (s.maximized) gtk_window_maximize(window);
  if (s.fullscreen) gtk_window_fullscreen(window);
  if (s.window_classname) gtk_widget_set_name(GTK_WIDGET(window), s.window_classname->c_str());
}

}  // namespace

// Leading slashes are dropped so that the path joins the origin with exactly one slash: both
// "//index.html" and "index.html" give kAppOrigin + "/index.html", and an empty path gives the
// origin followed by "/".
std::string resolve_window_url(const WindowUrl& url) {
  if (url.kind == WindowUrl::Kind::External) return url.value;
  std::string_view path = url.value;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(kAppOrigin) + "/" + std::string(path);
}

void apply_window_functions(GtkWindow* window, const WindowFlags& flags) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // Before realize there is no GdkWindow to hint; on_realize calls this again once one exists.
  if (gdk_window == nullptr) return;
  // With GDK_FUNC_ALL set, the other bits name the functions taken away.
  int removed = 0;
  if (!gtk_window_get_deletable(window)) removed |= GDK_FUNC_CLOSE;
  if (!flags.maximizable) removed |= GDK_FUNC_MAXIMIZE;
  if (!flags.minimizable) removed |= GDK_FUNC_MINIMIZE;
  // For example, a window that is not maximizable sends ALL | MAXIMIZE, which leaves close and
  // minimize offered.
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(GDK_FUNC_ALL | removed));
}

WindowHost::WindowHost(Application::State& app, const WindowSettings& settings) : app_(app) {
  // Both labels of the identity come from settings.label, and the id is taken from the core before
  // the web view is registered anywhere.
  identity_ = std::make_shared<const WebviewIdentity>(
      WebviewIdentity{app.core.take_webview_id(), settings.label, settings.label});
  flags_ = WindowFlags{settings.maximizable, settings.minimizable, settings.always_on_top,
                       settings.always_on_bottom, settings.theme};
  window_ = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  apply_window_settings(window(), settings);

  layout_ = GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  web_view_ = GObjectPtr<GtkWidget>::retain(create_web_view(app, settings));
  // The web view is packed at the end, which keeps it apart from the start-packed menu bar that
  // set_menu_bar adds or swaps later.
  gtk_box_pack_end(GTK_BOX(layout_.get()), web_view_.get(), TRUE, TRUE, 0);
  attach_download_bar(GTK_BOX(layout_.get()), web_view());
  gtk_container_add(GTK_CONTAINER(window_.get()), layout_.get());
  gtk_widget_show(layout_.get());
  // Registration with the IPC layer and the core happens before load_uri below, so the first page
  // already has an identity.
  app.ipc->add_web_view(web_view(), identity_);
  app.core.webview_created(webview_);
  // Connections go through signals_ so that the destructor and on_destroy can cut all of them at
  // once.
  signals_.connect(window_.get(), "destroy", &WindowHost::on_destroy, this);
  signals_.connect(window_.get(), "window-state-event", &WindowHost::on_window_state, this);
  signals_.connect(window_.get(), "realize", &WindowHost::on_realize, this);
  signals_.connect(web_view_.get(), "load-changed", &WindowHost::on_load_changed, this);

  // Loading starts after the signals are connected, so the first commit reaches on_load_changed.
  webkit_web_view_load_uri(web_view(), resolve_window_url(settings.url).c_str());
  gtk_widget_show(web_view_.get());
  if (settings.visible) {
    gtk_widget_show(window_.get());
    // Presenting is gated on focusable as well, as in apply_window_settings.
    if (settings.focus && settings.focusable) gtk_window_present(window());
  }
}

// Disconnects first so that destroying the widget does not run on_destroy again. The widget is
// destroyed only if GTK is not already destroying it, as when the destroy signal started the
// teardown.
WindowHost::~WindowHost() {
  signals_.disconnect_all();
  if (window_ && !gtk_widget_in_destruction(window_.get())) gtk_widget_destroy(window_.get());
}

// Either argument may be null, which removes that part. The old bar and group leave the layout and
// the window before the new ones are taken, so a second call leaves a single bar.
void WindowHost::set_menu_bar(GtkWidget* bar, GtkAccelGroup* accelerators) {
  if (menu_bar_) gtk_container_remove(GTK_CONTAINER(layout_.get()), menu_bar_.get());
  if (accelerators_) gtk_window_remove_accel_group(window(), accelerators_.get());
  menu_bar_ = GObjectPtr<GtkWidget>::retain(bar);
  accelerators_ = GObjectPtr<GtkAccelGroup>::retain(accelerators);
  if (menu_bar_) {
    gtk_box_pack_start(GTK_BOX(layout_.get()), menu_bar_.get(), FALSE, FALSE, 0);
    gtk_widget_show_all(menu_bar_.get());
  }
  if (accelerators_) gtk_window_add_accel_group(window(), accelerators_.get());
}

// Only bits set in changed_mask are copied, so an event that reports, for example, a maximize
// leaves the stored keep-above and keep-below values alone. Returning FALSE lets other handlers
// see the event too.
gboolean WindowHost::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto& flags = static_cast<WindowHost*>(self)->flags_;
  if ((event->changed_mask & GDK_WINDOW_STATE_ABOVE) != 0) {
    flags.always_on_top = (event->new_window_state & GDK_WINDOW_STATE_ABOVE) != 0;
  }
  if ((event->changed_mask & GDK_WINDOW_STATE_BELOW) != 0) {
    flags.always_on_bottom = (event->new_window_state & GDK_WINDOW_STATE_BELOW) != 0;
  }
  return FALSE;
}

void WindowHost::on_realize(GtkWidget*, gpointer self) {
  auto* host = static_cast<WindowHost*>(self);
  apply_window_functions(host->window(), host->flags_);
}

void WindowHost::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A new document has replaced the page that was there; it starts without what that page
  // registered. A load that never commits (it is stopped, turns into a download, or fails while the
  // old page stays) leaves the old page running with all it registered.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* host = static_cast<WindowHost*>(self);
  host->app_.core.page_ended(host->identity_->id);
}

// Disconnects first so that no handler reaches this host afterwards, then ends the page in the
// core. It hands the host to the app last and does not touch it after that.
void WindowHost::on_destroy(GtkWidget*, gpointer self) {
  auto* host = static_cast<WindowHost*>(self);
  host->signals_.disconnect_all();
  host->app_.core.page_ended(host->identity_->id);
  host->app_.window_destroyed(host);
}

const WebviewHandle& GtkWebview::handle() const {
  return host_.identity();
}

// The web view's offset inside the window and its size, in logical pixels, times the scale factor.
// For example, an offset of (0, 24) and a size of 800×576 at scale 2 give (0, 48, 1600, 1152). If
// the translation fails, the origin is reported as 0,0.
PixelRect GtkWebview::bounds() const {
  GtkWidget* view = GTK_WIDGET(host_.web_view());
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(host_.window()), 0, 0, &x, &y)) x = y = 0;
  const int scale = gtk_widget_get_scale_factor(view);
  return PixelRect{x * scale, y * scale, gtk_widget_get_allocated_width(view) * scale,
                   gtk_widget_get_allocated_height(view) * scale};
}

bool GtkWebview::devtools_enabled() const {
  return webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(host_.web_view())) != FALSE;
}

void GtkWebview::toggle_devtools() {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(host_.web_view());
  // An inspector that has its own web view is taken to be open.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

WebKitWebView* GtkWebview::web_view() const {
  return host_.web_view();
}

void GtkWebview::run_script(const std::string& script) {
  // Result callback and cancellable are null, so the script's value and any error are not reported
  // back.
  webkit_web_view_evaluate_javascript(host_.web_view(), script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Every window and web view of this backend is a WindowHost and its GtkWebview.
GtkWindow* native_window(Window& window) {
  return static_cast<WindowHost&>(window).window();
}

WebKitWebView* native_web_view(Webview& view) {
  return static_cast<GtkWebview&>(view).web_view();
}

void set_menu_bar(Window& window, GtkWidget* bar, GtkAccelGroup* accelerators) {
  static_cast<WindowHost&>(window).set_menu_bar(bar, accelerators);
}

}  // namespace vireo::gtk
