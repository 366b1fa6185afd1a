// The build-time tools as processes: the dump tool prints the manifest, and the generator refuses bad
// definitions with a message that names the fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "file_text.hpp"

namespace {

using namespace std::chrono_literals;

// The time limit for each tool run. If wait gives no status, or a status that did not exit, the
// ASSERTs treat it as failure.
constexpr auto kToolDeadline = 60s;

TEST(ManifestDump, PrintsTheManifestAsJson) {
  e2e::ChildProcess tool(MANIFEST_DUMP_PATH, {});
  const auto status = tool.wait(kToolDeadline);
  ASSERT_TRUE(status && status->exited) << tool.standard_error();
  ASSERT_EQ(status->code, 0) << tool.standard_error();
  // With no callback and exceptions turned off, parse returns a discarded value instead of
  // throwing on bad input. The next line checks for that value.
  const auto dump = nlohmann::ordered_json::parse(tool.standard_output(), nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << "not JSON";
  std::vector<std::string> members;
  // ordered_json keeps members in the order the tool printed them, so this list checks the tool's
  // member order as well as the set of members.
  for (const auto& [key, value] : dump.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"configuration", "package", "default_window_icon",
                                               "permission_manifests", "resolved_access", "assets",
                                               "page_api_scripts"}));

  const auto& window = dump["configuration"]["windows"][0];
  EXPECT_EQ(window["label"], "main");
  EXPECT_EQ(window["title"], "Velmora");
  EXPECT_EQ(window["width"], 1280.0);
  EXPECT_FALSE(window.contains("x"));  // absent optional settings are left out
  EXPECT_EQ(dump["package"]["version"]["major"], 1);
  EXPECT_EQ(dump["page_api_scripts"].size(), 2U);
  EXPECT_TRUE(dump["assets"].is_object());

  const auto& manifests = dump["permission_manifests"];
  ASSERT_EQ(manifests.size(), 11U);
  // begin and prev(end) on an ordered object give the first and last manifests as printed.
  EXPECT_EQ(manifests.begin().key(), "core");
  EXPECT_EQ(std::prev(manifests.end()).key(), "opener");
  const auto& urls = manifests["opener"]["permissions"]["allow-default-urls"];
  EXPECT_EQ(urls["scope_allowed"].size(), 4U);
  EXPECT_FALSE(urls.contains("scope_denied"));
  // These contains checks pin down which scope members the tool leaves out for these particular
  // permissions.
  EXPECT_FALSE(manifests["opener"]["permissions"]["allow-open-url"].contains("scope_allowed"));
  EXPECT_FALSE(manifests["core"].contains("global_scope_schema"));

  const auto& access = dump["resolved_access"];
  ASSERT_EQ(access["allowed_commands"].size(), 94U);
  EXPECT_EQ(access["allowed_commands"].begin().key(), "plugin:app|bundle_type");
  // Each command maps to a list of grants. The first grant for plugin:app|version must equal the
  // object below.
  const auto& grant = access["allowed_commands"]["plugin:app|version"][0];
  EXPECT_EQ(grant, nlohmann::ordered_json::parse(
                       R"({"window_patterns": ["main"], "webview_patterns": [], "context": "local"})"));
  EXPECT_EQ(access["global_scopes"]["opener"]["allowed"][0]["url"], "mailto:*");
  EXPECT_EQ(access["app_permissions_declared"], false);
}

// A directory of fixture files, removed again at the end of the test.
class Fixture {
 public:
  Fixture()
      : dir_(std::filesystem::temp_directory_path() / ("manifest_gen_test_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // The destructor still runs when an ASSERT ends the test early, so the directory is always
  // cleaned up.
  ~Fixture() { std::filesystem::remove_all(dir_); }
  // Copying is deleted because two copies would each remove the same directory.
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  // Returns the full path, so a call can sit directly in the tool's argument list.
  std::string write(const std::string& name, const std::string& text) const {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Gives a path without writing anything. It is used for the output file, whose absence is
  // checked when the tool fails.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// These are the minimal valid definitions. Core's default set includes core:demo:default, which
// allows only do_thing, and the capability grants core:default to window main. So the Valid case
// expects do_thing in the output but not undo_thing.
constexpr const char* kConfig =
    R"({"identifier": "app.demo", "version": "1.0.0", "package": {"packageName": "demo"}})";
constexpr const char* kCore = R"({"key": "core", "commands": [], "default": ["core:demo:default"]})";
constexpr const char* kDemo =
    R"({"key": "core:demo", "commands": ["do_thing", "undo_thing"], "default": ["allow-do-thing"]})";
constexpr const char* kCapability =
    R"({"identifier": "main", "windows": ["main"], "permissions": ["core:default"]})";

struct GeneratorCase {
  std::string name;
  std::string config;
  std::string core;
  std::string demo;
  std::string capability;
  // Matched as a substring of the tool's standard error.
  std::string expected_message;  // empty: the generator succeeds
  friend void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.name; }
};

class Generator : public testing::TestWithParam<GeneratorCase> {};

TEST_P(Generator, ChecksTheDefinitions) {
  const GeneratorCase& c = GetParam();
  const Fixture fixture;
  // Each definition goes into its own file in a fresh fixture. The two --permissions files are
  // passed as core first, then demo.
  e2e::ChildProcess tool(
      MANIFEST_GEN_PATH,
      {"--config", fixture.write("config.json", c.config), "--permissions",
       fixture.write("core.json", c.core), "--permissions", fixture.write("demo.json", c.demo),
       "--capability", fixture.write("main.json", c.capability), "--output", fixture.path("out.cpp")});
  const auto status = tool.wait(kToolDeadline);
  const std::string err = tool.standard_error();
  ASSERT_TRUE(status && status->exited) << err;
  // Success means exit code 0 and an output file that names do_thing's command but not
  // undo_thing's.
  if (c.expected_message.empty()) {
    EXPECT_EQ(status->code, 0) << err;
    const std::string text = manifest_test::file_text(fixture.path("out.cpp"));
    EXPECT_NE(text.find("\"plugin:demo|do_thing\""), std::string::npos);
    EXPECT_EQ(text.find("\"plugin:demo|undo_thing\""), std::string::npos);
    EXPECT_NE(text.find("build_application_manifest"), std::string::npos);
  } else {
    // A refused definition must give exit code 1 and leave no out.cpp behind.
    EXPECT_EQ(status->code, 1);
    EXPECT_NE(err.find(c.expected_message), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(fixture.path("out.cpp")));
  }
}

// Each row changes one file of the valid set, and the lambda names each test instance after its
// row. In CommandTwice, "do_thing" and "do-thing" both give the permission allow-do-thing, hence
// the duplicate. A bare "allow-do-thing" is accepted in demo's own default set but rejected in a
// capability.
INSTANTIATE_TEST_SUITE_P(
    Cases, Generator,
    testing::Values(
        GeneratorCase{"Valid", kConfig, kCore, kDemo, kCapability, ""},
        GeneratorCase{"SetNamesUnknownPermission", kConfig, kCore,
                      R"({"key": "core:demo", "commands": ["do_thing"], "default": ["allow-do-things"]})",
                      kCapability, "\"allow-do-things\" names no permission or set"},
        GeneratorCase{
            "SetNamesUnknownManifest", kConfig,
            R"({"key": "core", "commands": [], "default": ["core:demo:default", "core:nothing:default"]})",
            kDemo, kCapability, "\"core:nothing:default\" names no permission or set"},
        GeneratorCase{
            "CapabilityNamesUnknownPermission", kConfig, kCore, kDemo,
            R"({"identifier": "main", "windows": ["main"], "permissions": ["core:demo:allow-redo"]})",
            "\"core:demo:allow-redo\" names no permission or set"},
        GeneratorCase{"CapabilityNamesOwnIdentifier", kConfig, kCore, kDemo,
                      R"({"identifier": "main", "windows": ["main"], "permissions": ["allow-do-thing"]})",
                      "\"allow-do-thing\" names no permission or set"},
        GeneratorCase{"SetIncludesItself", kConfig, kCore,
                      R"({"key": "core:demo", "commands": ["do_thing"], "default": ["core:demo:default"]})",
                      kCapability, "the set \"core:demo:default\" includes itself"},
        GeneratorCase{"CommandTwice", kConfig, kCore,
                      R"({"key": "core:demo", "commands": ["do_thing", "do-thing"], "default": []})",
                      kCapability, "the permission \"allow-do-thing\" is defined twice"},
        GeneratorCase{"BadWindowPattern", kConfig, kCore, kDemo,
                      R"({"identifier": "main", "windows": ["ma[in"], "permissions": ["core:default"]})",
                      "the label pattern \"ma[in\" does not compile: PatternError"},
        GeneratorCase{
            "UnknownConfigKey",
            R"({"identifier": "a", "version": "1.0.0", "package": {"packageName": "a"}, "productNme": "x"})",
            kCore, kDemo, kCapability, "productNme: unknown key"},
        GeneratorCase{
            "RepeatedConfigKey",
            R"({"identifier": "a", "identifier": "b", "version": "1.0.0", "package": {"packageName": "a"}})",
            kCore, kDemo, kCapability, "the key \"identifier\" is given twice"},
        GeneratorCase{"BadVersion",
                      R"({"identifier": "a", "version": "1.0", "package": {"packageName": "a"}})", kCore,
                      kDemo, kCapability, "\"1.0\" is not a semantic version"},
        GeneratorCase{"WindowSettingNotCarried",
                      R"({"identifier": "a", "version": "1.0.0", "package": {"packageName": "a"},
                          "app": {"windows": [{"label": "main", "resizable": false}]}})",
                      kCore, kDemo, kCapability,
                      "app.windows[0].resizable: is not one of the window settings"}),
    [](const testing::TestParamInfo<GeneratorCase>& param_info) { return param_info.param.name; });

}  // namespace
