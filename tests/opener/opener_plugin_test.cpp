// The opener plug-in's commands against a real GIO: stand-in applications registered through the
// process's own XDG directories report what they were started with to a loopback server; a private
// session bus stands in for the desktop's. No display is needed.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "fake_host.hpp"
#include "loopback_server.hpp"
#include "stand_in_desktop.hpp"
#include "vireo/plugins/opener.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Set up once per process in main, before GIO reads any of it.
struct ProcessDesktop {
  e2e::TempDir home;
  std::unique_ptr<opener_test::StandInDesktop> desktop;
  std::unique_ptr<e2e::LoopbackServer> reports;
  // Stays null when gtest only lists tests, since main then starts no private bus.
  GTestDBus* bus = nullptr;
};
// Points at the ProcessDesktop on main's stack and is set just before RUN_ALL_TESTS, so reports()
// and home() may only be used from inside a test.
ProcessDesktop* process_desktop = nullptr;

e2e::LoopbackServer& reports() {
  return *process_desktop->reports;
}
const std::string& home() {
  return process_desktop->home.path();
}

// The manifest's scope values for the opener, as the access table hands them over.
class ScopedApp final : public fake::FakeHost {
 public:
  explicit ScopedApp(vireo::ScopeGrant global, vireo::ScopeGrant command = {})
      : global_(std::move(global)), command_(std::move(command)) {}
  // The command-level grant is returned for every key, while the global grant is added only for
  // the key "opener"; the last two fields are always left empty.
  vireo::CallScopes call_scopes(std::string_view key,
                                const std::optional<std::vector<vireo::CommandGrant>>&) const override {
    vireo::CallScopes scopes{command_.allowed, command_.denied, {}, {}};
    if (key == "opener") {
      scopes.global_allowed = global_.allowed;
      scopes.global_denied = global_.denied;
    }
    return scopes;
  }

 private:
  vireo::ScopeGrant global_;
  vireo::ScopeGrant command_;
};

vireo::ScopeGrant application_grant() {
  vireo::ScopeGrant grant;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"})
    grant.allowed.push_back({{"url", url}});
  return grant;
}

// Shared between the replier and call(), so it lives as long as either holds it.
struct Outcome {
  bool answered = false;
  bool at_once = false;  // answered before handle() returned
  bool success = false;
  json value;
};

// Sends one call to the plug-in and runs the main context until it is answered (or 20 s pass).
class Caller {
 public:
  // Settings are null; a failed initialization is only recorded as a failed expectation, so the
  // test goes on calling.
  explicit Caller(vireo::PluginHost& app) : app_(app) {
    auto init = plugin_->initialize(app_, nullptr);
    EXPECT_TRUE(init.ok());
  }

  // The replier may run inside handle() itself or later on the default main context; the main loop
  // runs only in the second case, and give_up ends it after 20 s if no reply comes.
  Outcome call(const std::string& command, json args) {
    auto outcome = std::make_shared<Outcome>();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    vireo::CommandReplier replier([outcome, loop](vireo::CommandReply reply) {
      outcome->answered = true;
      if (auto* ok = std::get_if<vireo::ReplySuccess>(&reply)) {
        outcome->success = true;
        // A success body arrives as JSON text and is parsed; a failure's error value is stored as
        // it is, which the expect_error helpers compare as a string.
        outcome->value = json::parse(std::get<vireo::JsonText>(ok->body).text);
      } else {
        outcome->value = std::get<vireo::ReplyFailure>(reply).error;
      }
      g_main_loop_quit(loop);
    });
    auto source = std::make_shared<const vireo::WebviewIdentity>(vireo::WebviewIdentity{1, "main", "main"});
    // The command name carries the "plugin:opener|" prefix that the page scripts also send, while
    // handle() below receives the bare name.
    vireo::CommandCall call{vireo::CommandMessage{source, {}, "plugin:opener|" + command, std::move(args)},
                            std::move(replier), std::nullopt};
    // handle() returns true when the plug-in takes the command; an unknown one returns false, as
    // the last test checks.
    EXPECT_TRUE(plugin_->handle(command, call, app_));
    outcome->at_once = outcome->answered;
    if (!outcome->answered) {
      const guint timer = g_timeout_add_seconds(20, give_up, loop);
      g_main_loop_run(loop);
      // The timer is removed only on an answer: if it fired, give_up's G_SOURCE_REMOVE has already
      // destroyed it, and removing it again would act on a source that no longer exists.
      if (outcome->answered) g_source_remove(timer);
    }
    g_main_loop_unref(loop);
    EXPECT_TRUE(outcome->answered) << command << " " << args.dump() << " was not answered";
    return *outcome;
  }

  vireo::Plugin& plugin() { return *plugin_; }

 private:
  static gboolean give_up(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }

  vireo::PluginHost& app_;
  // This default initializer runs before the constructor body, so initialize() there always has a
  // plug-in to act on.
  std::unique_ptr<vireo::Plugin> plugin_ = vireo::opener::create_plugin();
};

// Every command that succeeds answers with JSON null.
void expect_success(const Outcome& outcome) {
  EXPECT_TRUE(outcome.success) << outcome.value.dump();
  EXPECT_EQ(outcome.value, nullptr);
}

void expect_error(const Outcome& outcome, const std::string& text) {
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.value, text);
}

// Only the start is compared, because the rest of these messages comes from the argument parser or
// from GIO.
void expect_error_starting(const Outcome& outcome, const std::string& start) {
  EXPECT_FALSE(outcome.success);
  ASSERT_TRUE(outcome.value.is_string()) << outcome.value.dump();
  EXPECT_TRUE(outcome.value.get<std::string>().starts_with(start)) << outcome.value.dump();
}

class OpenerPlugin : public testing::Test {
 protected:
  // Launch reports of earlier cases in this process (they share its server) are not this case's.
  void SetUp() override { earlier_reports_ = reports().requests_to("/opened").size(); }

  // What the n-th stand-in started in this case reported: its arguments after argv[0].
  std::vector<std::string> launched(std::size_t index = 0) {
    // Waits up to 20 s for the report at position earlier_reports_ + index among all "/opened"
    // requests of the process; the placeholder makes a missing launch show up clearly in the
    // failed comparison.
    auto request = reports().wait_for("/opened", 20s, earlier_reports_ + index);
    if (!request) return {"<nothing was launched>"};
    return json::parse(request->body).get<std::vector<std::string>>();
  }
  // True if this case gets more than `count` reports within `wait`; with 0 ms only reports that
  // have already arrived count.
  bool launched_more_than(std::size_t count, std::chrono::milliseconds wait) {
    return reports().wait_for("/opened", wait, earlier_reports_ + count).has_value();
  }

  std::size_t earlier_reports_ = 0;
};

TEST_F(OpenerPlugin, AnAddressWithSpacesAndShellMetacharactersReachesTheHandlerAsOneArgument) {
  ScopedApp app(application_grant());
  Caller caller(app);
  const std::string marker = home() + "/shell-ran";
  const std::string url = "https://example.com/a b;touch " + marker + "|`touch " + marker + "`&$(touch " +
                          marker + ")>" + marker + "'\"%u\\n";
  expect_success(caller.call("open_url", {{"url", url}}));
  EXPECT_EQ(launched(), (std::vector<std::string>{"--as=web", url}));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(OpenerPlugin, MailAndPhoneAddressesGoToTheirOwnHandlers) {
  ScopedApp app(application_grant());
  Caller caller(app);
  expect_success(caller.call("open_url", {{"url", "mailto:someone@example.com?subject=Hi%20there"}}));
  EXPECT_EQ(launched(0),
            (std::vector<std::string>{"--as=mail", "mailto:someone@example.com?subject=Hi%20there"}));
  // A null "with" is treated as if no program had been named.
  expect_success(caller.call("open_url", {{"url", "tel:+15551234567"}, {"with", nullptr}}));
  EXPECT_EQ(launched(1), (std::vector<std::string>{"--as=tel", "tel:+15551234567"}));
}

TEST_F(OpenerPlugin, RefusedAddressesAreAnsweredAtOnceAndLaunchNothing) {
  ScopedApp app(application_grant());
  Caller caller(app);
  // Each of these fails a scope or size check and must be refused before any launch; the last
  // address is 20 + 204800 = 204820 bytes, over the 32768 limit, and the message shows 20 + 280 =
  // 300 characters of it followed by "…".
  const std::pair<json, std::string> refused[] = {
      {{{"url", "ftp://example.com/file"}}, "Not allowed to open url ftp://example.com/file"},
      {{{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {{{"url", "javascript:alert(1)"}}, "Not allowed to open url javascript:alert(1)"},
      {{{"url", "data:text/html,hi"}}, "Not allowed to open url data:text/html,hi"},
      {{{"url", "HTTPS://example.com/"}}, "Not allowed to open url HTTPS://example.com/"},
      {{{"url", "https://example.com/"}, {"with", opener_test::kNamedStandIn}},
       std::string("Not allowed to open url https://example.com/ with ") + opener_test::kNamedStandIn},
      // Longer than a launch may carry: refused before it, and named by its first 300 characters.
      {{{"url", "https://example.com/" + std::string(200 * 1024, 'a')}},
       "Failed to open url https://example.com/" + std::string(280, 'a') +
           "…: the address is too long to hand to another program (204820 bytes, at most 32768)"},
  };
  // at_once shows that each refusal was answered inside handle(), before anything was started.
  for (const auto& [args, text] : refused) {
    const Outcome outcome = caller.call("open_url", args);
    expect_error(outcome, text);
    EXPECT_TRUE(outcome.at_once) << text;
  }
  // The first launch the stand-ins report is the one admitted afterwards.
  expect_success(caller.call("open_url", {{"url", "https://example.com/after"}}));
  EXPECT_EQ(launched(0), (std::vector<std::string>{"--as=web", "https://example.com/after"}));
}

TEST_F(OpenerPlugin, ArgumentsOfTheWrongShapeAreArgumentErrors) {
  ScopedApp app(application_grant());
  Caller caller(app);
  // Missing "url", a number "url", a boolean "with", a number "paths", an array holding a number,
  // and an empty array are all argument errors; a single string for "paths" is accepted, as the
  // reveal tests show.
  expect_error_starting(caller.call("open_url", json::object()),
                        "invalid args `url` for command `open_url`: ");
  expect_error_starting(caller.call("open_url", {{"url", 5}}), "invalid args `url` for command `open_url`: ");
  expect_error_starting(caller.call("open_url", {{"url", "https://a/"}, {"with", true}}),
                        "invalid args `with` for command `open_url`: ");
  expect_error_starting(caller.call("reveal_item_in_dir", {{"paths", 5}}),
                        "invalid args `paths` for command `reveal_item_in_dir`: ");
  expect_error_starting(caller.call("reveal_item_in_dir", {{"paths", json::array({home(), 5})}}),
                        "invalid args `paths` for command `reveal_item_in_dir`: ");
  expect_error_starting(caller.call("reveal_item_in_dir", {{"paths", json::array()}}),
                        "invalid args `paths` for command `reveal_item_in_dir`: ");
}

TEST_F(OpenerPlugin, AnAddressWithoutAHandlerIsAnsweredWithTheLaunchError) {
  vireo::ScopeGrant grant;
  grant.allowed.push_back({{"url", "vireo-nothing-handles-this:*"}});
  ScopedApp app(grant);
  Caller caller(app);
  expect_error_starting(caller.call("open_url", {{"url", "vireo-nothing-handles-this:x"}}),
                        "Failed to open url vireo-nothing-handles-this:x: ");
}

TEST_F(OpenerPlugin, AProgramIsUsedOnlyWhenAnEntryAdmitsIt) {
  vireo::ScopeGrant grant;
  grant.allowed.push_back({{"url", "https://*"}, {"app", opener_test::kNamedStandIn}});
  grant.allowed.push_back({{"url", "https://direct/*"}, {"app", true}});
  ScopedApp app(grant);
  Caller caller(app);
  // By desktop-file id.
  expect_success(
      caller.call("open_url", {{"url", "https://named/x y"}, {"with", opener_test::kNamedStandIn}}));
  EXPECT_EQ(launched(0), (std::vector<std::string>{"--as=named", "https://named/x y"}));
  // By executable path: started with the address as its only argument.
  expect_success(caller.call("open_url", {{"url", "https://direct/$(id)"}, {"with", STAND_IN_HANDLER}}));
  // Started by executable path there is no "--as=" argument, and "$(id)" arrives literally, so no
  // shell took part.
  EXPECT_EQ(launched(1), (std::vector<std::string>{"https://direct/$(id)"}));
  // A program the entry does not name.
  expect_error(caller.call("open_url", {{"url", "https://named/"}, {"with", "org.example.Other"}}),
               "Not allowed to open url https://named/ with org.example.Other");
  // Admitted, but nothing of that name exists.
  expect_error(caller.call("open_url", {{"url", "https://direct/"}, {"with", "vireo-no-such-program"}}),
               "Failed to open url https://direct/ with vireo-no-such-program: no installed application or "
               "executable is named \"vireo-no-such-program\"");
}

// A deny entry whose url is a number cannot be read, and the whole call is refused instead of that
// entry being skipped.
TEST_F(OpenerPlugin, AScopeValueItCannotReadRefusesTheCall) {
  vireo::ScopeGrant grant = application_grant();
  grant.denied.push_back({{"url", 42}});
  ScopedApp app(grant);
  Caller caller(app);
  expect_error_starting(caller.call("open_url", {{"url", "https://example.com/"}}),
                        "the opener cannot read the scope value {\"url\":42}");
}

// The grant admits only paths beneath `granted`, so the path must be normalised before matching:
// granted/../granted-not resolves to a sibling outside it.
TEST_F(OpenerPlugin, OpenPathTestsPathEntriesOnTheNormalisedPath) {
  const std::string granted = home() + "/granted";
  std::filesystem::create_directories(granted + "/folder");
  vireo::ScopeGrant grant = application_grant();
  grant.allowed.push_back({{"path", granted + "/*"}});
  ScopedApp app(grant);
  Caller caller(app);

  expect_success(caller.call("open_path", {{"path", granted + "/folder"}}));
  // GIO gives applications a local file as its path, even for "%u".
  EXPECT_EQ(launched(0), (std::vector<std::string>{"--as=files", granted + "/folder"}));
  // ".." cannot lead out of the granted folder.
  expect_error(caller.call("open_path", {{"path", granted + "/../granted-not"}}),
               "Not allowed to open path " + granted + "/../granted-not");
  // An address given as a path is refused by the path scope.
  expect_error(caller.call("open_path", {{"path", "https://example.com/"}}),
               "Not allowed to open path https://example.com/");
  // A missing path is admitted by scope and fails only when it is opened.
  expect_error(caller.call("open_path", {{"path", granted + "/missing"}}),
               "Failed to open path " + granted + "/missing: no such file or directory");
}

// Owns org.freedesktop.FileManager1 on the private bus and records ShowItems calls.
class FakeFileManager {
 public:
  // Must be built after main has started the private bus, since the session bus this connects to
  // is that bus; RequestName with flags 0 only has its reply checked for being non-null, not for
  // which owner it reports.
  FakeFileManager() {
    static const char kInterface[] =
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup_id' direction='in'/>"
        "</method></interface></node>";
    info_ = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1",
                                                      info_->interfaces[0], &vtable, this, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.FileManager1", 0u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    EXPECT_NE(reply, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }
  // The registration is dropped before the connection reference it was made on.
  ~FakeFileManager() {
    g_dbus_connection_unregister_object(bus_, registration_);
    g_object_unref(bus_);
    g_dbus_node_info_unref(info_);
  }
  const std::vector<std::vector<std::string>>& calls() const { return calls_; }

 private:
  // Records the URIs of each call and answers with no value; "^a&s" yields a newly allocated array
  // of strings borrowed from `parameters`, so only the array itself is freed.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    const gchar** uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
    std::vector<std::string> list;
    for (auto** uri = uris; uri != nullptr && *uri != nullptr; ++uri) list.emplace_back(*uri);
    g_free(uris);
    static_cast<FakeFileManager*>(self)->calls_.push_back(std::move(list));
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GDBusNodeInfo* info_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  std::vector<std::vector<std::string>> calls_;
};

// The file manager must own its name before the first call, because the plug-in asks over D-Bus
// and, when nobody answers, opens folders instead, as the next test shows.
TEST_F(OpenerPlugin, RevealAsksTheFileManagerToShowTheItems) {
  std::filesystem::create_directories(home() + "/docs/sub");
  { std::ofstream(home() + "/docs/a.txt") << "a"; }
  FakeFileManager file_manager;
  ScopedApp app(application_grant());
  Caller caller(app);
  expect_success(caller.call("reveal_item_in_dir", {{"paths", home() + "/docs/a.txt"}}));
  expect_success(
      caller.call("reveal_item_in_dir", {{"paths", {home() + "/docs/a.txt", home() + "/docs/sub"}}}));
  ASSERT_EQ(file_manager.calls().size(), 2u);
  EXPECT_EQ(file_manager.calls()[0], (std::vector<std::string>{"file://" + home() + "/docs/a.txt"}));
  EXPECT_EQ(file_manager.calls()[1],
            (std::vector<std::string>{"file://" + home() + "/docs/a.txt", "file://" + home() + "/docs/sub"}));
  EXPECT_FALSE(launched_more_than(0, 0ms));
}

// No file manager owns its name on the private bus here, so revealing falls back to opening the
// folders that contain the items: three files in two folders give two launches.
TEST_F(OpenerPlugin, WithoutAFileManagerRevealOpensTheContainingFolders) {
  std::filesystem::create_directories(home() + "/one");
  std::filesystem::create_directories(home() + "/two");
  for (const char* file : {"/one/a", "/one/b", "/two/c"}) std::ofstream(home() + file) << "x";
  ScopedApp app(application_grant());
  Caller caller(app);
  expect_success(caller.call("reveal_item_in_dir",
                             {{"paths", {home() + "/one/a", home() + "/one/b", home() + "/two/c"}}}));
  // Each folder once, in the order of the items.
  std::vector<std::vector<std::string>> opened = {launched(0), launched(1)};
  // Reports come from separate processes in whatever order they arrive, so they are sorted before
  // the comparison.
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"--as=files", home() + "/one"},
                                                           {"--as=files", home() + "/two"}}));
  // Waits one second to make sure no folder is opened twice.
  EXPECT_FALSE(launched_more_than(2, 1s));
}

TEST_F(OpenerPlugin, RevealingAMissingPathIsAnError) {
  ScopedApp app(application_grant());
  Caller caller(app);
  const std::string missing = home() + "/not-here";
  // One missing item fails the whole call, and the error names that item even though the other one
  // exists.
  expect_error(caller.call("reveal_item_in_dir", {{"paths", {home(), missing}}}),
               "Failed to reveal " + missing + " in its folder: no such file or directory");
  // An empty path counts as missing, which leaves two spaces in the message.
  expect_error(caller.call("reveal_item_in_dir", {{"paths", ""}}),
               "Failed to reveal  in its folder: no such file or directory");
}

TEST_F(OpenerPlugin, SettingsAreNullOrEmptyAndTheLinkOpenerIsItsPageScript) {
  ScopedApp app(application_grant());
  auto plugin = vireo::opener::create_plugin();
  EXPECT_EQ(plugin->name(), "opener");
  EXPECT_TRUE(plugin->initialize(app, nullptr).ok());
  EXPECT_TRUE(plugin->initialize(app, json::object()).ok());
  // A number, a string, an array, and an object with an unknown key are all refused, and the debug
  // text names the plug-in and starts with "invalid settings: ".
  for (const json& bad : {json(5), json("x"), json::array(), json{{"requireSomething", true}}}) {
    auto status = plugin->initialize(app, bad);
    ASSERT_FALSE(status.ok()) << bad.dump();
    EXPECT_TRUE(status.error().debug.starts_with("PluginInitialization(\"opener\", \"invalid settings: "))
        << status.error().debug;
  }
  EXPECT_NE(plugin->initialize(app, json{{"requireSomething", true}}).error().debug.find("requireSomething"),
            std::string::npos);
  EXPECT_EQ(plugin->initialization_script(), std::string(vireo::opener::link_opener_script()));
  EXPECT_NE(vireo::opener::link_opener_script().find("plugin:opener|open_url"), std::string::npos);

  // An unknown command is declined with false, so this default-built call is never used.
  vireo::CommandCall untouched{};
  EXPECT_FALSE(plugin->handle("open_folder", untouched, app));
}

}  // namespace

// Flags are parsed first, because list_tests decides below whether a bus is started; the server
// must run before the environment is built, as the environment needs its port; and every variable
// must be set before the first GIO call reads it.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ProcessDesktop desktop;
  desktop.reports = std::make_unique<e2e::LoopbackServer>();
  desktop.reports->serve("/opened", {200, "text/plain", {}, "ok"});
  desktop.desktop = std::make_unique<opener_test::StandInDesktop>(desktop.home.path(), STAND_IN_HANDLER);
  for (const auto& [name, value] : desktop.desktop->environment(desktop.reports->port(), false)) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  // These variables, along with DISPLAY, are removed so that nothing of the real desktop takes
  // part in the tests.
  for (const auto& name : opener_test::StandInDesktop::removed_variables()) unsetenv(name.c_str());
  unsetenv("DISPLAY");
  // A private session bus, so that no real file manager answers.
  const bool listing = GTEST_FLAG_GET(list_tests);
  if (!listing) {
    desktop.bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(desktop.bus);
  }
  // `desktop` lives on this stack frame until main returns, which outlasts every test.
  process_desktop = &desktop;
  const int result = RUN_ALL_TESTS();
  // The bus is stopped and released only if it was started.
  if (!listing) {
    g_test_dbus_down(desktop.bus);
    g_object_unref(desktop.bus);
  }
  return result;
}
