// The one web context of the application: persistent browsing data and the framework's schemes.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/gobject_ptr.hpp"

namespace vireo::gtk {

struct DataDirectories {
  std::string data;   // $XDG_DATA_HOME/<identifier>
  std::string cache;  // $XDG_CACHE_HOME/<identifier>
};

DataDirectories data_directories_for(const std::string& identifier);

// A web context whose website data (cookies in SQLite, local storage, IndexedDB, cache) persists
// under `dirs`. WebKitGTK keeps cookies in memory unless persistent storage is set, so it is set here.
// Its web processes run in WebKit's sandbox (see web_sandbox.hpp for what must be there for that), and
// its downloads are handled by downloads.hpp.
GObjectPtr<WebKitWebContext> create_persistent_web_context(const DataDirectories& dirs);

}  // namespace vireo::gtk
