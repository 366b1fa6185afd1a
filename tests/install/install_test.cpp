// `cmake --install` into a temporary prefix: the program, its desktop entry (valid, naming the
// program, its icon and the window's WM class) and its icons at every size the source has; and
// the installed program opens its window with the WM class that the entry names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "child_process.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string kEntry = "share/applications/app.velmora.windows.desktop";

std::string file_bytes(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The keys of the entry's [Desktop Entry] group.
std::map<std::string, std::string> desktop_entry(const fs::path& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> keys;
  std::string line;
  bool in_group = false;
  while (std::getline(in, line)) {
    if (line.starts_with('[')) {
      in_group = line == "[Desktop Entry]";
    } else if (const auto equals = line.find('='); in_group && equals != std::string::npos) {
      keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return keys;
}

// The hicolor folder of an icon file of the source, "<n>x<n>.png" or "<n>x<n>@2x.png"; nothing for
// other files.
std::optional<std::string> hicolor_folder(std::string name) {
  if (!name.ends_with(".png")) return std::nullopt;
  name.resize(name.size() - 4);
  const bool doubled = name.ends_with("@2x");
  if (doubled) name.resize(name.size() - 3);
  const std::size_t x = name.find('x');
  if (x == 0 || x == std::string::npos || name.substr(0, x) != name.substr(x + 1) ||
      name.find_first_not_of("0123456789", x + 1) != std::string::npos) {
    return std::nullopt;
  }
  return doubled ? name + "@2" : name;
}

// Installs the build into `prefix`, as `cmake --install <build> --prefix <prefix>` does.
void install_into(const std::string& prefix) {
  e2e::ChildProcess install(CMAKE_COMMAND_PATH, {"--install", VELMORA_BINARY_DIR, "--prefix", prefix});
  const auto status = install.wait(60s);
  ASSERT_TRUE(status && status->exited && status->code == 0)
      << install.standard_output() << install.standard_error();
}

TEST(Install, PutsTheProgramItsDesktopEntryAndItsIconsUnderThePrefix) {
  e2e::TempDir prefix;
  ASSERT_NO_FATAL_FAILURE(install_into(prefix.path()));
  const fs::path root(prefix.path());

  const fs::path program = root / "bin/velmora";
  ASSERT_TRUE(fs::is_regular_file(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);

  ASSERT_TRUE(fs::is_regular_file(root / kEntry));
  e2e::ChildProcess validate(DESKTOP_FILE_VALIDATE, {(root / kEntry).string()});
  const auto validated = validate.wait(30s);
  ASSERT_TRUE(validated && validated->exited);
  EXPECT_EQ(validated->code, 0) << validate.standard_output() << validate.standard_error();
  EXPECT_EQ(validate.standard_output() + validate.standard_error(), "") << "desktop-file-validate warns";

  auto entry = desktop_entry(root / kEntry);
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "Velmora");
  EXPECT_EQ(entry["Exec"], "velmora");
  EXPECT_EQ(entry["StartupWMClass"], "app.velmora.windows");
  EXPECT_FALSE(entry["Categories"].empty());

  // Every <n>x<n>.png of the source is the entry's icon in the hicolor theme at that size.
  int sizes = 0;
  for (const auto& source : fs::directory_iterator(VELMORA_ICONS_DIR)) {
    const std::optional<std::string> folder = hicolor_folder(source.path().filename().string());
    if (!folder) continue;
    const fs::path installed = root / "share/icons/hicolor" / *folder / "apps" / (entry["Icon"] + ".png");
    ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
    EXPECT_EQ(file_bytes(installed), file_bytes(source.path())) << installed;
    ++sizes;
  }
  EXPECT_GE(sizes, 1);
}

TEST(Install, TheInstalledProgramOpensItsWindowWithTheEntrysWmClass) {
  e2e::TempDir prefix;
  ASSERT_NO_FATAL_FAILURE(install_into(prefix.path()));
  const std::string wm_class = desktop_entry(fs::path(prefix.path()) / kEntry)["StartupWMClass"];

  // The installed program shows the product site; whether that loads does not matter here.
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  e2e::ChildProcess app(prefix.path() + "/bin/velmora", {}, options);
  e2e::X11Display x;
  // The class of the window that stays: one seen while the program starts may be gone when read.
  std::vector<e2e::TopLevel> windows;
  std::vector<std::string> classes;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (classes.empty() && std::chrono::steady_clock::now() < deadline) {
    windows = x.wait_for_windows(
        app.pid(), 1,
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    ASSERT_FALSE(windows.empty()) << app.standard_error();
    classes = x.wm_class(windows[0].id);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{wm_class, wm_class}));

  x.request_close(windows[0].id);
  const auto status = app.wait(20s);
  ASSERT_TRUE(status) << "the process did not end after the close request";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

}  // namespace
