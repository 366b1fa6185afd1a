#include "web_view.hpp"

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "core/page_scripts.hpp"
#include "standard_browsing.hpp"

namespace vireo::gtk {
namespace {

void add_script(WebKitUserContentManager* manager, std::string_view source) {
  const std::string text(source);
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// Which web view and window a page is in, for the page API's getCurrentWindow() and
// getCurrentWebview(): window.__VIREO_WEBVIEW__ = {label, windowLabel}, read-only.
std::string webview_identity_script(const WindowSettings& settings) {
  const nlohmann::json identity{{"label", settings.label}, {"windowLabel", settings.label}};
  return "Object.defineProperty(window, '__VIREO_WEBVIEW__', {value: Object.freeze(" + identity.dump() +
         "), writable: false, configurable: false, enumerable: false});";
}

// The bridge first, the web view's identity, then the page API (when the configuration asks for
// it), then each plug-in's own script, and last the history keys: every frame of every page gets
// them before its own scripts.
void add_page_scripts(WebKitUserContentManager* manager, const Application::State& app,
                      const WindowSettings& settings) {
  const auto& record = app.core.record();
  add_script(manager, record.bridge_script);
  add_script(manager, webview_identity_script(settings));
  if (record.manifest.configuration.global_page_api && record.manifest.page_api_scripts) {
    for (const auto& script : *record.manifest.page_api_scripts) add_script(manager, script);
  }
  for (const auto& plugin : record.plugins) {
    if (auto script = plugin->initialization_script()) add_script(manager, *script);
  }
  // WebKitGTK answers every Left and Right press as handled (it scrolls), so Alt+Left and Alt+Right
  // never come back from the page to the view's key handler (web_view_keys.hpp): this script
  // decides them once the page has seen them.
  add_script(manager, scripts::kHistoryKeys);
}

// Ctrl with +, - or 0 zooms the page, as browsers do.
gboolean on_zoom_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  const double level = webkit_web_view_get_zoom_level(view);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      webkit_web_view_set_zoom_level(view, level * 1.1);
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      webkit_web_view_set_zoom_level(view, level / 1.1);
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      webkit_web_view_set_zoom_level(view, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

void apply_web_settings(WebKitSettings* settings, const WindowSettings& s) {
  webkit_settings_set_enable_developer_extras(settings, s.devtools.value_or(false));
  webkit_settings_set_enable_javascript(settings, !s.javascript_disabled);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  if (s.user_agent) webkit_settings_set_user_agent(settings, s.user_agent->c_str());
}

// A proxy for the web context's network traffic. WebKitGTK sets proxies per context, so the last
// window that names one decides for all.
void apply_proxy(WebKitWebContext* context, const Url& proxy) {
  WebKitNetworkProxySettings* proxy_settings = webkit_network_proxy_settings_new(proxy.text.c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy_settings);
  webkit_network_proxy_settings_free(proxy_settings);
}

}  // namespace

GtkWidget* create_web_view(Application::State& app, const WindowSettings& settings) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  add_page_scripts(content.get(), app, settings);

  // An incognito view keeps its browsing data in memory only, apart from the persistent store.
  GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(),
                                              "user-content-manager", content.get(), "is-ephemeral",
                                              static_cast<gboolean>(settings.incognito), nullptr));
  auto* view = WEBKIT_WEB_VIEW(widget);
  apply_web_settings(webkit_web_view_get_settings(view), settings);

  if (settings.background_color) {
    const auto& c = *settings.background_color;
    const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
    webkit_web_view_set_background_color(view, &rgba);
  } else if (settings.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  if (settings.zoom_hotkeys_enabled) {
    g_signal_connect(widget, "key-press-event", G_CALLBACK(on_zoom_key), nullptr);
  }
  attach_standard_browsing(view);
  if (!settings.drag_drop_enabled) gtk_drag_dest_unset(widget);
  if (settings.proxy_url) apply_proxy(app.web_context.get(), *settings.proxy_url);
  if (settings.theme) {
    // GTK 3 has one colour scheme for the whole application; pages follow it (prefers-color-scheme).
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 static_cast<gboolean>(*settings.theme == Theme::Dark), nullptr);
  }
  return widget;
}

}  // namespace vireo::gtk
