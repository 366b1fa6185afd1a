#include "stand_in_desktop.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace opener_test {
namespace {

// id is both the desktop-file name (without ".desktop") and the target in mimeapps.list. role
// becomes the "--as=" argument. An empty defaults_for gives no MimeType line and no default.
struct StandIn {
  const char* id;
  const char* role;
  std::vector<const char*> defaults_for;
};

// A function-local static, built once on first use and shared by every StandInDesktop.
const std::vector<StandIn>& stand_ins() {
  static const std::vector<StandIn> list = {
      {"vireo-stand-in-web", "web", {"x-scheme-handler/http", "x-scheme-handler/https"}},
      {"vireo-stand-in-mail", "mail", {"x-scheme-handler/mailto"}},
      {"vireo-stand-in-tel", "tel", {"x-scheme-handler/tel"}},
      // Handlers for schemes the opener must refuse: a refused address would reach them if it
      // were ever launched.
      {"vireo-stand-in-other",
       "other",
       {"x-scheme-handler/ftp", "x-scheme-handler/javascript", "x-scheme-handler/data",
        "x-scheme-handler/ssh", "x-scheme-handler/smb", "x-scheme-handler/ipc"}},
      {"vireo-stand-in-files", "files", {"inode/directory"}},
      // Files of no more specific type, as downloads are opened.
      {"vireo-stand-in-file", "file", {"application/octet-stream"}},
      {kNamedStandIn, "named", {}},
  };
  return list;
}

// Creates missing parent directories first. It throws when opening or writing the file fails.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

StandInDesktop::StandInDesktop(const std::string& root, const std::string& handler_program) : root_(root) {
  const std::filesystem::path base(root);
  std::string defaults = "[Default Applications]\n";
  for (const auto& stand_in : stand_ins()) {
    std::string mime_types;
    for (const char* type : stand_in.defaults_for) {
      mime_types += std::string(type) + ";";
      defaults += std::string(type) + "=" + stand_in.id + ".desktop\n";
    }
    write_file(base / "data/applications" / (std::string(stand_in.id) + ".desktop"),
               "[Desktop Entry]\nType=Application\nName=Stand-in " + std::string(stand_in.role) +
                   "\nExec=\"" + handler_program + "\" --as=" + stand_in.role + " %u\nNoDisplay=true\n" +
                   (mime_types.empty() ? "" : "MimeType=" + mime_types + "\n"));
  }
  write_file(base / "config/mimeapps.list", defaults);
  // Creates these directories empty so that every path that environment() names exists.
  for (const char* dir : {"system-data", "system-config", "cache"})
    std::filesystem::create_directories(base / dir);
}

// With root "/r" and with_system_data true, XDG_DATA_DIRS becomes
// "/r/system-data:/usr/local/share:/usr/share".
std::map<std::string, std::string> StandInDesktop::environment(int report_port, bool with_system_data) const {
  return {
      {"XDG_DATA_HOME", root_ + "/data"},
      {"XDG_CONFIG_HOME", root_ + "/config"},
      {"XDG_DATA_DIRS", root_ + "/system-data" + (with_system_data ? ":/usr/local/share:/usr/share" : "")},
      {"XDG_CONFIG_DIRS", root_ + "/system-config"},
      {"XDG_CACHE_HOME", root_ + "/cache"},
      {"VIREO_STAND_IN_PORT", std::to_string(report_port)}};
}

std::vector<std::string> StandInDesktop::removed_variables() {
  return {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GIO_USE_PORTALS", "GTK_USE_PORTAL"};
}

}  // namespace opener_test
