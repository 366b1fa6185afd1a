// The access test over the resolved access table: resolution, enforcement, command forms and scope
// values at a call.
#include <gtest/gtest.h>

#include "core/access_test.hpp"
#include "fixture.hpp"

namespace {

using command_test::application_access;
using command_test::label;
using command_test::main_window_grant;
using command_test::remote;

const vireo::CallerOrigin kLocal{true, "vireo://localhost"};
const vireo::CallerOrigin kRemote{false, "http://127.0.0.1:8123"};

// Refused, or admitted with this many grants (-1: admitted untested, with no grant list).
constexpr int kRefused = -2;
// A grant count is never negative, so both sentinels stay apart from every count, and one int per
// table cell can hold all three outcomes.
constexpr int kUntested = -1;

// Folds a decision into one int. A refusal also checks the exact message, so a wrong text fails
// even where kRefused is expected. An admission with no grant list gives kUntested, and one with a
// list gives its length, zero included.
int outcome(const vireo::AccessDecision& decision, std::string_view command) {
  if (const auto* refused = std::get_if<vireo::AccessRefused>(&decision)) {
    EXPECT_EQ(refused->message, "Command " + std::string(command) + " not allowed by ACL");
    return kRefused;
  }
  const auto& grants = std::get<vireo::AccessAdmitted>(decision).grants;
  return grants ? static_cast<int>(grants->size()) : kUntested;
}

TEST(ParseCommandTarget, SplitsPluginCommandsAtTheBars) {
  using vireo::AppCommand;
  using vireo::PluginCommand;
  EXPECT_EQ(vireo::parse_command_target("plugin:app|version"),
            vireo::CommandTarget(PluginCommand{"app", "version"}));
  // Only the text between the first and second bar is the command, and anything after a second bar
  // is dropped.
  EXPECT_EQ(vireo::parse_command_target("plugin:a|b|c"), vireo::CommandTarget(PluginCommand{"a", "b"}));
  // With no bar the command is empty, and with nothing before the bar the plugin name is empty.
  EXPECT_EQ(vireo::parse_command_target("plugin:a"), vireo::CommandTarget(PluginCommand{"a", ""}));
  EXPECT_EQ(vireo::parse_command_target("plugin:|x"), vireo::CommandTarget(PluginCommand{"", "x"}));
  EXPECT_EQ(vireo::parse_command_target("plugin:__VIREO_CHANNEL__|fetch"),
            vireo::CommandTarget(PluginCommand{"__VIREO_CHANNEL__", "fetch"}));
  EXPECT_EQ(vireo::parse_command_target("greet"), vireo::CommandTarget(AppCommand{"greet"}));
  // The plugin: prefix matches only in lower case and only with its colon; anything else, a bare
  // "plugin" included, is an app command with its text unchanged.
  EXPECT_EQ(vireo::parse_command_target("Plugin:app|version"),
            vireo::CommandTarget(AppCommand{"Plugin:app|version"}));
  EXPECT_EQ(vireo::parse_command_target("plugin"), vireo::CommandTarget(AppCommand{"plugin"}));
}

// One row of the table: a description for failure messages, the window and web view labels, and
// which shared origin the caller has.
struct CallerKind {
  const char* what;
  const char* window;
  const char* webview;
  const vireo::CallerOrigin* origin;
};

// The application's table: callers × commands, each cell refused or admitted with N grants.
TEST(AccessCheck, ApplicationTableOverCallerKindsAndCommands) {
  const vireo::AccessTable table(application_access());
  const CallerKind callers[] = {
      {"local page in main", "main", "main", &kLocal},
      {"local page in another window", "settings", "settings", &kLocal},
      {"local page, web view labelled main in another window", "other", "main", &kLocal},
      {"label differing in case", "Main", "Main", &kLocal},
      {"label with one more character", "main2", "main2", &kLocal},
      {"label with one less character", "mai", "mai", &kLocal},
      {"remote page in main", "main", "main", &kRemote},
      {"remote iframe inside a local page in main", "main", "main", &kRemote},
  };
  // The rows have nine columns, one per entry of kCommandsOfEveryKind as the loop walks it. Only
  // window main with web view main on the local origin is admitted in the first and seventh
  // columns. Labels differing in case or by one character are refused, and so is a main web view
  // in another window. The eighth column is admitted untested for every local caller and refused
  // for remote ones, and the ninth is admitted with zero grants for every caller.
  const auto& commands = command_test::kCommandsOfEveryKind;
  // Expected outcomes, one row per caller kind, one column per command.
  const int expected[][9] = {
      {1, kRefused, kRefused, kRefused, kRefused, kRefused, 1, kUntested, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kUntested, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kUntested, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kUntested, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kUntested, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kUntested, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, 0},
      {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, 0},
  };
  for (std::size_t row = 0; row < std::size(callers); ++row) {
    const auto& kind = callers[row];
    // Caller takes the window label, then the web view label, then the origin.
    const vireo::Caller caller{kind.window, kind.webview, *kind.origin};
    for (std::size_t column = 0; column < std::size(commands); ++column) {
      EXPECT_EQ(outcome(table.check(commands[column], caller), commands[column]), expected[row][column])
          << kind.what << " calling " << commands[column];
    }
  }
}

TEST(AccessCheck, AdmittingGrantIsHandedOn) {
  const vireo::AccessTable table(application_access());
  const vireo::Caller caller{"main", "main", kLocal};
  // The grant that admits main's local page to plugin:app|version comes back in the decision,
  // equal to main_window_grant.
  const auto decision = table.check("plugin:app|version", caller);
  const auto& grants = std::get<vireo::AccessAdmitted>(decision).grants;
  ASSERT_TRUE(grants.has_value());
  ASSERT_EQ(grants->size(), 1u);
  EXPECT_EQ(grants->front(), main_window_grant());
}

// Builds a grant with the given scope id and context; each window and web view string becomes a
// pattern through label.
vireo::CommandGrant grant(std::vector<const char*> windows, std::vector<const char*> webviews,
                          vireo::ExecutionContext context,
                          std::optional<std::uint64_t> scope_id = std::nullopt) {
  vireo::CommandGrant out{scope_id, {}, {}, std::move(context)};
  for (const char* w : windows) out.window_patterns.push_back(label(w));
  for (const char* w : webviews) out.webview_patterns.push_back(label(w));
  return out;
}

TEST(AccessResolve, DeniedGrantsWinByContextAloneAndLabelsDoNotMatter) {
  vireo::ResolvedAccess access = application_access();
  // The window pattern nowhere matches no caller, yet this local denial still leaves main's local
  // caller no grant, because denials are matched by context alone.
  access.denied_commands.insert("plugin:app|version", {grant({"nowhere"}, {}, vireo::LocalContext{})});
  // This denial applies to remote loopback origins, so main's local grant for plugin:app|name
  // survives.
  access.denied_commands.insert("plugin:app|name", {grant({"main"}, {}, remote("http://127.0.0.1:*"))});
  const vireo::AccessTable table(std::move(access));
  const vireo::Caller local_main{"main", "main", kLocal};
  EXPECT_TRUE(table.resolve("plugin:app|version", local_main).empty());
  // A remote denial does not touch local callers.
  EXPECT_EQ(table.resolve("plugin:app|name", local_main).size(), 1u);
}

TEST(AccessResolve, GrantsAdmitByContextThenWebviewOrWindowLabel) {
  vireo::ResolvedAccess access;
  // Four grants: local by window main; local by window other or web view panel-*; remote loopback
  // in main; and remote under *.example.com in any window.
  access.allowed_commands.insert("plugin:event|emit", {grant({"main"}, {}, vireo::LocalContext{}),
                                                       grant({"other"}, {"panel-*"}, vireo::LocalContext{}),
                                                       grant({"main"}, {}, remote("http://127.0.0.1:*")),
                                                       grant({"**"}, {}, remote("https://*.example.com"))});
  const vireo::AccessTable table(std::move(access));
  const auto count = [&](const char* window, const char* webview, const vireo::CallerOrigin& origin) {
    return table.resolve("plugin:event|emit", vireo::Caller{window, webview, origin}).size();
  };
  EXPECT_EQ(count("main", "main", kLocal), 1u);
  EXPECT_EQ(count("elsewhere", "panel-3", kLocal), 1u);  // by web view label
  EXPECT_EQ(count("other", "x", kLocal), 1u);            // by window label, failing the web view's
  EXPECT_EQ(count("elsewhere", "x", kLocal), 0u);
  EXPECT_EQ(count("main", "main", kRemote), 1u);  // only the remote grant whose pattern matches
  const vireo::CallerOrigin site{false, "https://app.example.com"};
  EXPECT_EQ(count("any", "any", site), 1u);
  const vireo::CallerOrigin elsewhere{false, "https://example.org"};
  EXPECT_EQ(count("main", "main", elsewhere), 0u);
}

TEST(AccessCheck, DeclaredApplicationPermissionsHoldLocalAppCommandsToo) {
  vireo::ResolvedAccess access = application_access();
  // Once app permissions are declared, a local app command needs its own grant: greet has one only
  // for main, and other, with no entry, is refused even from main.
  access.app_permissions_declared = true;
  access.allowed_commands.insert("greet", {main_window_grant()});
  const vireo::AccessTable table(std::move(access));
  EXPECT_EQ(outcome(table.check("greet", {"main", "main", kLocal}), "greet"), 1);
  EXPECT_EQ(outcome(table.check("greet", {"settings", "settings", kLocal}), "greet"), kRefused);
  EXPECT_EQ(outcome(table.check("other", {"main", "main", kLocal}), "other"), kRefused);
}

TEST(CallScopes, CommandScopesByScopeIdAndGlobalScopesByName) {
  vireo::ResolvedAccess access = application_access();
  // Scope id 7 carries one allowed and one denied value, and 8 carries one allowed value. Id 99
  // below has no entry and adds nothing.
  access.command_scopes.insert(7, vireo::ScopeGrant{{nlohmann::json{{"path", "$HOME/*"}}}, {"deny-me"}});
  access.command_scopes.insert(8, vireo::ScopeGrant{{"second"}, {}});
  access.global_scopes.insert(vireo::kAppAclKey, vireo::ScopeGrant{{"app-wide"}, {}});
  const vireo::AccessTable table(std::move(access));

  const auto opener = table.call_scopes("opener", std::vector<vireo::CommandGrant>{main_window_grant()});
  EXPECT_TRUE(opener.command_allowed.empty());
  EXPECT_TRUE(opener.command_denied.empty());
  ASSERT_EQ(opener.global_allowed.size(), 4u);
  EXPECT_EQ(opener.global_allowed[0], (nlohmann::json{{"url", "mailto:*"}}));
  EXPECT_EQ(opener.global_allowed[3], (nlohmann::json{{"url", "https://*"}}));
  EXPECT_TRUE(opener.global_denied.empty());

  std::vector<vireo::CommandGrant> grants = {grant({"main"}, {}, vireo::LocalContext{}, 7),
                                             grant({"main"}, {}, vireo::LocalContext{}, 8),
                                             grant({"main"}, {}, vireo::LocalContext{}, 99)};
  // Values are gathered in grant order, 7 then 8, with allowed and denied values kept apart. The
  // window command has no global scope here.
  const auto scoped = table.call_scopes("window", grants);
  EXPECT_EQ(scoped.command_allowed,
            (std::vector<nlohmann::json>{nlohmann::json{{"path", "$HOME/*"}}, "second"}));
  EXPECT_EQ(scoped.command_denied, (std::vector<nlohmann::json>{"deny-me"}));
  EXPECT_TRUE(scoped.global_allowed.empty());

  // With no grant list, only the global scopes for the name are read; here that is the app-wide
  // value stored under kAppAclKey.
  EXPECT_EQ(table.call_scopes(vireo::kAppAclKey, std::nullopt).global_allowed,
            (std::vector<nlohmann::json>{"app-wide"}));
}

}  // namespace
