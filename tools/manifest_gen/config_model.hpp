// The application's configuration file, read and checked at build time into the records that the
// generated code will build at start-up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vireo/manifest.hpp"

namespace manifest_gen {

// The settings that the configuration gives for one window; everything else keeps the window-settings
// reader's defaults.
struct WindowModel {
  std::optional<std::string> label;
  std::optional<vireo::WindowUrl> url;
  std::optional<std::string> title;
  std::optional<double> width;
  std::optional<double> height;
};

struct PackageModel {
  std::string display_name;
  std::string version;  // parsed at start-up
  std::string authors;
  std::string description;
  std::string package_name;
};

struct ConfigModel {
  vireo::AppConfiguration configuration;  // `windows` is left empty: see `windows`
  std::vector<WindowModel> windows;
  PackageModel package;
};

// Reads the configuration; `app_url`, when given, replaces the url of the window "main".
ConfigModel read_config(const std::filesystem::path& file, const std::optional<std::string>& app_url);

}  // namespace manifest_gen
