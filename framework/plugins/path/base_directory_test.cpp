// Where each base directory is, from a given set of desktop directories.
#include <gtest/gtest.h>

#include <string>

#include "plugins/path/base_directory.hpp"

namespace {

// Every field is set here, so every base directory resolves; individual tests reset fields to make
// them undefined.
vireo::DesktopDirectories full_desktop() {
  vireo::DesktopDirectories d;
  d.home = "/home/ada";
  d.data = "/home/ada/.local/share";
  d.config = "/home/ada/.config";
  d.cache = "/home/ada/.cache";
  d.state = "/home/ada/.local/state";
  d.runtime = "/run/user/1000";
  d.temp = "/tmp";
  d.bin = "/home/ada/.local/bin";
  d.executable_dir = "/opt/velmora";
  d.music = "/home/ada/Music";
  d.desktop = "/home/ada/Desktop";
  d.documents = "/home/ada/Documents";
  d.download = "/home/ada/Downloads";
  d.pictures = "/home/ada/Pictures";
  d.public_share = "/home/ada/Public";
  d.videos = "/home/ada/Videos";
  d.templates = "/home/ada/Templates";
  return d;
}

TEST(BaseDirectory, EveryNameHasItsPlace) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"Audio", "/home/ada/Music"},
      {"Cache", "/home/ada/.cache"},
      {"Config", "/home/ada/.config"},
      {"Data", "/home/ada/.local/share"},
      {"LocalData", "/home/ada/.local/share"},
      {"Document", "/home/ada/Documents"},
      {"Download", "/home/ada/Downloads"},
      {"Picture", "/home/ada/Pictures"},
      {"Public", "/home/ada/Public"},
      {"Video", "/home/ada/Videos"},
      {"Resource", "/opt/velmora"},
      {"Temp", "/tmp"},
      {"AppConfig", "/home/ada/.config/app.velmora"},
      {"AppData", "/home/ada/.local/share/app.velmora"},
      {"AppLocalData", "/home/ada/.local/share/app.velmora"},
      {"AppCache", "/home/ada/.cache/app.velmora"},
      {"AppLog", "/home/ada/.local/state/app.velmora/logs"},
      {"Desktop", "/home/ada/Desktop"},
      {"Executable", "/home/ada/.local/bin"},
      {"Font", "/home/ada/.local/share/fonts"},
      {"Home", "/home/ada"},
      {"Runtime", "/run/user/1000"},
      {"Template", "/home/ada/Templates"},
  };
  // Having one case per name means that adding a name without a case here fails the test.
  ASSERT_EQ(std::size(cases), vireo::base_directory_names().size());
  for (const auto& c : cases) {
    const auto directory = vireo::parse_base_directory(c.name);
    ASSERT_TRUE(directory) << c.name;
    // Parsing and naming must round-trip exactly to the same text.
    EXPECT_EQ(vireo::base_directory_name(*directory), c.name);
    // The identifier "app.velmora" is appended for the App* directories only; other names ignore
    // it.
    const auto path = vireo::base_directory_path(*directory, full_desktop(), "app.velmora");
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, c.path) << c.name;
  }
}

// Names are case-sensitive, untrimmed and singular: "Pictures" is not an alias for "Picture", and
// the empty string names nothing.
TEST(BaseDirectory, NamesAreExact) {
  EXPECT_FALSE(vireo::parse_base_directory("appData"));
  EXPECT_FALSE(vireo::parse_base_directory("AppData "));
  EXPECT_FALSE(vireo::parse_base_directory(""));
  EXPECT_FALSE(vireo::parse_base_directory("Pictures"));
}

TEST(BaseDirectory, ADirectoryTheDesktopDoesNotDefineIsAnError) {
  vireo::DesktopDirectories d = full_desktop();
  d.videos.reset();
  d.runtime.reset();
  // Resetting state undefines AppLog, whose path is built under state.
  d.state.reset();
  const auto video = vireo::base_directory_path(vireo::BaseDirectory::Video, d, "x");
  ASSERT_FALSE(video);
  EXPECT_EQ(video.error().debug, "this desktop defines no Video directory");
  const auto runtime = vireo::base_directory_path(vireo::BaseDirectory::Runtime, d, "x");
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().debug, "this desktop defines no Runtime directory");
  // The application's own directories need theirs.
  const auto log = vireo::base_directory_path(vireo::BaseDirectory::AppLog, d, "x");
  ASSERT_FALSE(log);
  // The error names the requested AppLog, not the missing state field it depends on.
  EXPECT_EQ(log.error().debug, "this desktop defines no AppLog directory");
}

}  // namespace
