// The "path" plug-in: POSIX path operations on texts (see vireo/posix_path.hpp for the exact rules)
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

#include "builtin/builtin_plugins.hpp"
#include "builtin/plugin_call.hpp"
#include "vireo/argument_lists.hpp"
#include "vireo/base_directory.hpp"
#include "vireo/posix_path.hpp"

namespace vireo::plugins {
namespace {

using Handler = void (*)(PluginCall&, AppHandle&);

// Reads the string argument `key` and answers with `operation` of it.
template <class Operation>
void on_path(PluginCall& call, Operation operation) {
  auto path = call.argument<std::string>("path");
  if (!path) return call.fail(std::move(path).error());
  call.reply(operation(*path));
}

void resolve_directory(PluginCall& call, AppHandle& app) {
  auto name = call.argument<std::string>("directory");
  if (!name) return call.fail(std::move(name).error());
  auto relative = call.argument<std::optional<std::string>>("path");
  if (!relative) return call.fail(std::move(relative).error());
  const auto directory = parse_base_directory(*name);
  if (!directory) {
    std::string expected;
    for (std::string_view known : base_directory_names()) {
      expected.append(expected.empty() ? "" : ", ").append("`").append(known).append("`");
    }
    return call.fail(wrap_argument_error(call.request("directory"),
                                         "unknown variant `" + *name + "`, expected one of " + expected));
  }
  auto base =
      base_directory_path(*directory, read_desktop_directories(), app.manifest().configuration.identifier);
  if (!base) return call.fail(base.error().debug);
  if (!*relative || (*relative)->empty()) return call.reply(*base);
  const std::string parts[] = {*base, **relative};
  call.reply(posix_path::join(parts));
}

void resolve(PluginCall& call, AppHandle&) {
  auto paths = call.argument<std::vector<std::string>>("paths");
  if (!paths) return call.fail(std::move(paths).error());
  std::unique_ptr<char, decltype(&g_free)> cwd(g_get_current_dir(), &g_free);
  call.reply(posix_path::resolve(*paths, cwd.get()));
}

void join(PluginCall& call, AppHandle&) {
  auto paths = call.argument<std::vector<std::string>>("paths");
  if (!paths) return call.fail(std::move(paths).error());
  call.reply(posix_path::join(*paths));
}

void basename(PluginCall& call, AppHandle&) {
  auto path = call.argument<std::string>("path");
  if (!path) return call.fail(std::move(path).error());
  auto ext = call.argument<std::optional<std::string>>("ext");
  if (!ext) return call.fail(std::move(ext).error());
  call.reply(posix_path::basename(*path, ext->value_or("")));
}

void normalize(PluginCall& call, AppHandle&) {
  on_path(call, posix_path::normalize);
}
void dirname(PluginCall& call, AppHandle&) {
  on_path(call, posix_path::dirname);
}
void extname(PluginCall& call, AppHandle&) {
  on_path(call, posix_path::extname);
}
void is_absolute(PluginCall& call, AppHandle&) {
  on_path(call, posix_path::is_absolute);
}

constexpr std::array<CommandEntry<Handler>, 8> kCommands{{
    {"resolve_directory", &resolve_directory},
    {"resolve", &resolve},
    {"normalize", &normalize},
    {"join", &join},
    {"dirname", &dirname},
    {"extname", &extname},
    {"basename", &basename},
    {"is_absolute", &is_absolute},
}};

class PathPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "path"; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, AppHandle& app) override {
    const Handler* handler = find_command<Handler>(kCommands, command);
    if (handler == nullptr) return false;
    PluginCall plugin_call(name(), command, call);
    (*handler)(plugin_call, app);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_path_plugin() {
  return std::make_unique<PathPlugin>();
}

}  // namespace vireo::plugins
