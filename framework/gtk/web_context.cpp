#include "web_context.hpp"

#include <glib/gstdio.h>

#include "downloads.hpp"

namespace vireo::gtk {

DataDirectories data_directories_for(const std::string& identifier) {
  GCharPtr data(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  return {data.get(), cache.get()};
}

GObjectPtr<WebKitWebContext> create_persistent_web_context(const DataDirectories& dirs) {
  g_mkdir_with_parents(dirs.data.c_str(), 0700);
  g_mkdir_with_parents(dirs.cache.c_str(), 0700);
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr));
  GCharPtr cookies(g_build_filename(dirs.data.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  auto context =
      GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  // The window shows a remote site: its web processes run inside bubblewrap, without the user's files
  // (website data is kept by the network process, outside the sandbox). Set before any web view.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  attach_downloads(context.get());
  return context;
}

}  // namespace vireo::gtk
