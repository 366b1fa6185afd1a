// manifest_gen: turns the application's configuration, its capabilities and the plug-ins'
// permission definitions into the C++ source of velmora::build_application_manifest.
//
//   manifest_gen --config FILE --output FILE [--app-url URL]
//                [--capability FILE]... [--permissions FILE]... [--page-api-script FILE]...
//
// Bad data (an unknown key, an identifier that names no permission or set, an address that does not
// parse, ...) stops the build with a message that names the file and the value.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_model.hpp"
#include "definition_error.hpp"
#include "json_file.hpp"
#include "manifest_writer.hpp"
#include "permission_definitions.hpp"

namespace {

struct Options {
  std::filesystem::path config;
  std::filesystem::path output;
  std::optional<std::string> app_url;
  std::vector<std::filesystem::path> capabilities;
  std::vector<std::filesystem::path> permissions;
  std::vector<std::filesystem::path> page_api_scripts;
};

Options parse_options(int argc, char** argv) {
  Options options;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (i + 1 >= args.size())
      throw manifest_gen::DefinitionError("the option " + std::string(name) + " needs a value");
    const std::string value(args[++i]);
    if (name == "--config") {
      options.config = value;
    } else if (name == "--output") {
      options.output = value;
    } else if (name == "--app-url") {
      options.app_url = value;
    } else if (name == "--capability") {
      options.capabilities.emplace_back(value);
    } else if (name == "--permissions") {
      options.permissions.emplace_back(value);
    } else if (name == "--page-api-script") {
      options.page_api_scripts.emplace_back(value);
    } else {
      throw manifest_gen::DefinitionError("unknown option " + std::string(name));
    }
  }
  if (options.config.empty() || options.output.empty()) {
    throw manifest_gen::DefinitionError("--config and --output are required");
  }
  return options;
}

// Writes the file only when its content changes, so that an unchanged manifest compiles nothing.
void write_if_changed(const std::filesystem::path& path, const std::string& text) {
  if (std::filesystem::exists(path)) {
    try {
      if (manifest_gen::read_file(path) == text) return;
    } catch (const manifest_gen::DefinitionError&) {
      // Unreadable: write it anew.
    }
  }
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw manifest_gen::DefinitionError(path.string() + ": cannot be written");
}

int run(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  const manifest_gen::ConfigModel config = manifest_gen::read_config(options.config, options.app_url);
  const manifest_gen::Definitions definitions = manifest_gen::read_definitions(options.permissions);
  std::vector<manifest_gen::Capability> capabilities;
  for (const auto& file : options.capabilities) {
    capabilities.push_back(manifest_gen::read_capability(file, definitions));
  }
  const manifest_gen::ResolvedGrants grants = manifest_gen::resolve_capabilities(definitions, capabilities);
  std::vector<std::string> scripts;
  for (const auto& file : options.page_api_scripts) scripts.push_back(manifest_gen::read_file(file));
  write_if_changed(options.output,
                   manifest_gen::write_manifest_source({config, definitions, grants, scripts}));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const manifest_gen::DefinitionError& e) {
    std::cerr << "manifest_gen: error: " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "manifest_gen: error: " << e.what() << "\n";
  }
  return 1;
}
