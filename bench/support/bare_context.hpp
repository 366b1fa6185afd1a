// The web context of the benchmarks' bare WebKitGTK programs, set up as Vireo sets up its own
// (framework/gtk/web_context.cpp): a persistent website data manager under $XDG_DATA_HOME and
// $XDG_CACHE_HOME, the cookie manager's persistent SQLite storage, the web-browser cache model; and,
// when asked, WebKit's web-process sandbox (bubblewrap). So that "bare" differs from Vireo only in
// Vireo's own work, not in how WebKit stores data.
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

namespace bench {

// A new context; the caller owns it. `sandbox` must be decided before the first web view exists.
inline WebKitWebContext* new_bare_context(const char* identifier, bool sandbox) {
  gchar* data = g_build_filename(g_get_user_data_dir(), identifier, nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), identifier, nullptr);
  g_mkdir_with_parents(data, 0700);
  g_mkdir_with_parents(cache, 0700);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  gchar* cookies = g_build_filename(data, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
  g_free(cookies);
  g_object_unref(manager);
  g_free(cache);
  g_free(data);
  return context;
}

}  // namespace bench
