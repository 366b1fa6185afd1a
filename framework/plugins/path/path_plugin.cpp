// The "path" plug-in: POSIX path operations on texts (see plugins/path/posix_path.hpp for the exact rules)
// and the desktop's base directories.
//
//   resolve_directory {directory: "AppData" | "Home" | ..., path?: string} -> the directory, with
//                     `path` joined to it as join() does; an error when the desktop defines none
//   resolve {paths: string[]}  -> absolute path, against the program's current directory
//   normalize {path}, join {paths: string[]}, dirname {path}, extname {path},
//   basename {path, ext?: string}, is_absolute {path} -> boolean
#include <glib.h>

#include <array>
#include <memory>

#include "core/argument_lists.hpp"
#include "core/gobject_ptr.hpp"
#include "plugins/path/base_directory.hpp"
#include "plugins/path/path_plugin.hpp"
#include "plugins/path/posix_path.hpp"
#include "plugins/plugin_request.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

// Reads the string argument "path" and answers with `operation` of it.
template <auto Operation>
PluginAnswer on_path(const PluginRequest& request) {
  auto path = request.read<std::string>("path");
  if (!path) return failure(std::move(path).error());
  return json(Operation(*path));
}

PluginAnswer resolve_directory(const PluginRequest& request) {
  auto name = request.read<std::string>("directory");
  if (!name) return failure(std::move(name).error());
  auto relative = request.read<std::optional<std::string>>("path");
  if (!relative) return failure(std::move(relative).error());
  const auto directory = parse_base_directory(*name);
  if (!directory) {
    std::string expected;
    for (std::string_view known : base_directory_names()) {
      expected.append(expected.empty() ? "" : ", ").append("`").append(known).append("`");
    }
    return failure(wrap_argument_error(request.argument("directory"),
                                       "unknown variant `" + *name + "`, expected one of " + expected));
  }
  auto base = base_directory_path(*directory, read_desktop_directories(),
                                  request.host.manifest().configuration.identifier);
  if (!base) return failure(base.error().debug);
  if (!*relative || (*relative)->empty()) return json(*base);
  const std::string parts[] = {*base, **relative};
  return json(posix_path::join(parts));
}

PluginAnswer resolve(const PluginRequest& request) {
  auto paths = request.read<std::vector<std::string>>("paths");
  if (!paths) return failure(std::move(paths).error());
  GCharPtr cwd(g_get_current_dir());
  return json(posix_path::resolve(*paths, cwd.get()));
}

PluginAnswer join(const PluginRequest& request) {
  auto paths = request.read<std::vector<std::string>>("paths");
  if (!paths) return failure(std::move(paths).error());
  return json(posix_path::join(*paths));
}

PluginAnswer basename(const PluginRequest& request) {
  auto path = request.read<std::string>("path");
  if (!path) return failure(std::move(path).error());
  auto ext = request.read<std::optional<std::string>>("ext");
  if (!ext) return failure(std::move(ext).error());
  return json(posix_path::basename(*path, ext->value_or("")));
}

using Command = CommandEntry<PluginHandler>;

constexpr std::array kCommands{
    Command{"resolve_directory", resolve_directory},
    Command{"resolve", resolve},
    Command{"normalize", on_path<posix_path::normalize>},
    Command{"join", join},
    Command{"dirname", on_path<posix_path::dirname>},
    Command{"extname", on_path<posix_path::extname>},
    Command{"basename", basename},
    Command{"is_absolute", on_path<posix_path::is_absolute>},
};

}  // namespace

std::unique_ptr<Plugin> make_path_plugin() {
  return std::make_unique<TablePlugin>("path", kCommands);
}

}  // namespace vireo::plugins
