// The path plug-in's portable part against the stand-in backend: arguments read, answers shaped (the
// path rules themselves are tested in posix_path_test and base_directory_test).
#include <glib.h>
#include <gtest/gtest.h>

#include "core/gobject_ptr.hpp"
#include "fake_host.hpp"
#include "plugins/path/path_plugin.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;

// The expected answers for resolve and Home come from the process's real current and home
// directories, so they follow whatever environment runs the test.
TEST(PathCommands, ArgumentsAndAnswers) {
  fake::FakeHost host;
  host.add_window("main");
  // This identifier is only used by the App* directories; the rows here use Home, which ignores
  // it.
  host.manifest_data.configuration.identifier = "app.velmora.test";
  auto plugin = vireo::plugins::make_path_plugin();
  ASSERT_TRUE(plugin->initialize(host, nullptr).ok());
  const vireo::GCharPtr cwd(g_get_current_dir());
  const std::string home = g_get_home_dir();

  const struct {
    const char* command;
    json args;
    fake::Answer expected;
  } rows[] = {
      {"normalize", {{"path", "/a/./b/../c/"}}, ok("/a/c/")},
      {"join", {{"paths", {"a", "/b", "../c"}}}, ok("a/c")},
      {"dirname", {{"path", "/a/b.txt"}}, ok("/a")},
      {"extname", {{"path", "/a/b.txt"}}, ok(".txt")},
      {"basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}, ok("b")},
      {"basename", {{"path", "/a/b.txt"}}, ok("b.txt")},
      {"is_absolute", {{"path", "a"}}, ok(false)},
      {"resolve", {{"paths", {"x", "y"}}}, ok(std::string(cwd.get()) + "/x/y")},
      {"resolve_directory", {{"directory", "Home"}}, ok(home)},
      {"resolve_directory", {{"directory", "Home"}, {"path", "notes.txt"}}, ok(home + "/notes.txt")},
      {"resolve_directory", {{"directory", "Home"}, {"path", ""}}, ok(home)},
      {"normalize",
       {{"path", 3}},
       error("invalid args `path` for command `normalize`: invalid type: integer `3`, expected a string")},
      {"join",
       {{"paths", "a"}},
       error("invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence")},
  };
  // Each row calls the command through the fake host and compares both the success flag and the
  // value.
  for (const auto& row : rows) {
    EXPECT_EQ(fake::call(*plugin, host, row.command, row.args), row.expected)
        << row.command << row.args.dump();
  }
  // Only the prefix is checked, because the list of expected names that follows it comes from
  // base_directory_names.
  const auto unknown = fake::call(*plugin, host, "resolve_directory", {{"directory", "Attic"}});
  EXPECT_FALSE(unknown.success);
  EXPECT_TRUE(unknown.value.get<std::string>().starts_with(
      "invalid args `directory` for command `resolve_directory`: unknown variant `Attic`, expected one of `"))
      << unknown;
}

}  // namespace
