// The base directories that pages name for the path plug-in: the desktop's user directories (XDG
// base directories and user directories) and the application's own ones under them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vireo/result.hpp"

namespace vireo {

enum class BaseDirectory {
  Audio,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

// The names pages use ("AppData", "Home", ...), in the order of the enumeration.
std::span<const std::string_view> base_directory_names();
std::optional<BaseDirectory> parse_base_directory(std::string_view name);
std::string_view base_directory_name(BaseDirectory directory);

// The directories this desktop defines; an absent one is not defined here.
struct DesktopDirectories {
  std::optional<std::string> home;     // $HOME
  std::optional<std::string> data;     // $XDG_DATA_HOME, else ~/.local/share
  std::optional<std::string> config;   // $XDG_CONFIG_HOME, else ~/.config
  std::optional<std::string> cache;    // $XDG_CACHE_HOME, else ~/.cache
  std::optional<std::string> state;    // $XDG_STATE_HOME, else ~/.local/state
  std::optional<std::string> runtime;  // $XDG_RUNTIME_DIR; no fallback (its guarantees cannot be faked)
  std::optional<std::string> temp;     // $TMPDIR, else /tmp
  std::optional<std::string> bin;      // $XDG_BIN_HOME, else ~/.local/bin
  std::optional<std::string> executable_dir;  // the directory of the running program
  // The user directories of xdg-user-dirs (user-dirs.dirs); one set to the home directory is
  // switched off, as that file's convention has it.
  std::optional<std::string> music;
  std::optional<std::string> desktop;
  std::optional<std::string> documents;
  std::optional<std::string> download;
  std::optional<std::string> pictures;
  std::optional<std::string> public_share;
  std::optional<std::string> videos;
  std::optional<std::string> templates;
};

// Reads them through GLib and the environment. GLib reads them once a process.
DesktopDirectories read_desktop_directories();

// The directory's path. The application's own directories are the desktop's with `identifier`
// appended: AppData and AppLocalData under data, AppConfig under config, AppCache under cache,
// AppLog is "<state>/<identifier>/logs". Font is "<data>/fonts" (fontconfig's user directory);
// Executable the user's own programs (bin); Resource the running program's directory (this build
// is not installed as a package, so its resources sit beside it). A directory that the desktop
// does not define is an error of kind "Path" whose debug text is "this desktop defines no <Name>
// directory".
Result<std::string> base_directory_path(BaseDirectory directory, const DesktopDirectories& desktop,
                                        std::string_view identifier);

}  // namespace vireo
