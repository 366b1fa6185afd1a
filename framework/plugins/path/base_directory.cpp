/*
 * Maps the names pages use for base directories to paths on this desktop. read_desktop_directories
 * gathers the desktop's directories once from GLib, the environment and /proc, and each can be
 * absent. base_directory_path then picks one of them, or builds an application directory by
 * appending the identifier. A directory that cannot be built becomes a "Path" error. Absence
 * carries through under(), so any application directory whose base is missing is absent too.
 */
#include "plugins/path/base_directory.hpp"

#include <glib.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "core/gobject_ptr.hpp"
#include "plugins/path/posix_path.hpp"

namespace vireo {
namespace {

// Indexed by the enumeration's value: the order must match BaseDirectory exactly, because both
// parse and name convert by position.
constexpr std::array<std::string_view, 23> kNames = {
    "Audio",  "Cache",   "Config",     "Data", "LocalData", "Document", "Download",     "Picture",
    "Public", "Video",   "Resource",   "Temp", "AppConfig", "AppData",  "AppLocalData", "AppCache",
    "AppLog", "Desktop", "Executable", "Font", "Home",      "Runtime",  "Template",
};
// Catches a count mismatch when an enumerator is added, but not a reordering within the list.
static_assert(kNames.size() == static_cast<std::size_t>(BaseDirectory::Template) + 1);

// GLib answers may be null or empty, and both are treated as an undefined directory.
std::optional<std::string> text(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// An environment variable that names an absolute path; relative values are ignored, as the XDG
// base directory rules ask.
std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // An empty value fails this test too, because its first character is the terminator and not '/'.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> user_directory(GUserDirectory which, const std::optional<std::string>& home) {
  auto path = text(g_get_user_special_dir(which));
  if (!path) return std::nullopt;
  // xdg-user-dirs switches a directory off by setting it to the home directory.
  if (home && posix_path::normalize(*path + "/") == posix_path::normalize(*home + "/")) return std::nullopt;
  return path;
}

// An absent base gives an absent result, so an application directory is undefined whenever its
// desktop base is. The join also normalizes the result.
std::optional<std::string> under(const std::optional<std::string>& base, std::string_view child) {
  if (!base) return std::nullopt;
  const std::string parts[] = {*base, std::string(child)};
  return posix_path::join(parts);
}

}  // namespace

std::span<const std::string_view> base_directory_names() {
  return kNames;
}

// The lookup is an exact, case-sensitive linear search, so "appData" or "AppData " finds nothing.
std::optional<BaseDirectory> parse_base_directory(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<BaseDirectory>(i);
  }
  return std::nullopt;
}

std::string_view base_directory_name(BaseDirectory directory) {
  // The directory must be a valid enumerator, since the value indexes kNames without a bounds
  // check.
  return kNames[static_cast<std::size_t>(directory)];
}

DesktopDirectories read_desktop_directories() {
  DesktopDirectories d;
  d.home = text(g_get_home_dir());
  d.data = text(g_get_user_data_dir());
  d.config = text(g_get_user_config_dir());
  d.cache = text(g_get_user_cache_dir());
  d.state = text(g_get_user_state_dir());
  // GLib answers the cache directory when XDG_RUNTIME_DIR is unset; that directory has none of the
  // runtime directory's guarantees (owner-only, removed at log-out), so only the variable counts.
  d.runtime = absolute_env("XDG_RUNTIME_DIR");
  d.temp = text(g_get_tmp_dir());
  d.bin = absolute_env("XDG_BIN_HOME");
  // The fallback is used when XDG_BIN_HOME is unset or relative. It stays absent when home is
  // absent as well.
  if (!d.bin) d.bin = under(d.home, ".local/bin");
  // If the link cannot be read, exe is null and executable_dir stays absent, so Resource becomes
  // an error.
  GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
  // For example, "/opt/velmora/velmora" gives "/opt/velmora", the directory holding the running
  // program.
  if (exe) d.executable_dir = posix_path::dirname(exe.get());
  d.music = user_directory(G_USER_DIRECTORY_MUSIC, d.home);
  d.desktop = user_directory(G_USER_DIRECTORY_DESKTOP, d.home);
  d.documents = user_directory(G_USER_DIRECTORY_DOCUMENTS, d.home);
  d.download = user_directory(G_USER_DIRECTORY_DOWNLOAD, d.home);
  d.pictures = user_directory(G_USER_DIRECTORY_PICTURES, d.home);
  d.public_share = user_directory(G_USER_DIRECTORY_PUBLIC_SHARE, d.home);
  d.videos = user_directory(G_USER_DIRECTORY_VIDEOS, d.home);
  d.templates = user_directory(G_USER_DIRECTORY_TEMPLATES, d.home);
  return d;
}

// Each case copies one field or derives one from it. Data and LocalData share the data directory,
// and so do AppData and AppLocalData.
Result<std::string> base_directory_path(BaseDirectory directory, const DesktopDirectories& d,
                                        std::string_view identifier) {
  const auto app = [&](const std::optional<std::string>& base) { return under(base, identifier); };
  std::optional<std::string> path;
  switch (directory) {
    case BaseDirectory::Audio:
      path = d.music;
      break;
    case BaseDirectory::Cache:
      path = d.cache;
      break;
    case BaseDirectory::Config:
      path = d.config;
      break;
    case BaseDirectory::Data:
      path = d.data;
      break;
    case BaseDirectory::LocalData:
      path = d.data;
      break;
    case BaseDirectory::Document:
      path = d.documents;
      break;
    case BaseDirectory::Download:
      path = d.download;
      break;
    case BaseDirectory::Picture:
      path = d.pictures;
      break;
    case BaseDirectory::Public:
      path = d.public_share;
      break;
    case BaseDirectory::Video:
      path = d.videos;
      break;
    case BaseDirectory::Resource:
      path = d.executable_dir;
      break;
    case BaseDirectory::Temp:
      path = d.temp;
      break;
    case BaseDirectory::AppConfig:
      path = app(d.config);
      break;
    case BaseDirectory::AppData:
      path = app(d.data);
      break;
    case BaseDirectory::AppLocalData:
      path = app(d.data);
      break;
    case BaseDirectory::AppCache:
      path = app(d.cache);
      break;
    case BaseDirectory::AppLog:
      // Two levels are appended under state: "/home/ada/.local/state" with "app.velmora" gives
      // "/home/ada/.local/state/app.velmora/logs".
      path = under(app(d.state), "logs");
      break;
    case BaseDirectory::Desktop:
      path = d.desktop;
      break;
    case BaseDirectory::Executable:
      path = d.bin;
      break;
    case BaseDirectory::Font:
      path = under(d.data, "fonts");
      break;
    case BaseDirectory::Home:
      path = d.home;
      break;
    case BaseDirectory::Runtime:
      path = d.runtime;
      break;
    case BaseDirectory::Template:
      path = d.templates;
      break;
  }
  // The error names the requested directory, not the missing desktop field, so AppLog reports
  // "AppLog" even though state is the field that is absent.
  if (!path) {
    return Error{"Path",
                 "this desktop defines no " + std::string(base_directory_name(directory)) + " directory"};
  }
  return *path;
}

}  // namespace vireo
