// The eleven permission manifests: their keys, sizes and order, the command permission pair rule,
// and their agreement with the resolved access table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_manifest.hpp"

namespace {

using manifest_test::app_manifest;

// Iterating this map follows the OrderedMap's sorted key order, not insertion order, which the row
// and neighbour tests below depend on.
const vireo::OrderedMap<std::string, vireo::PermissionManifest>& manifests() {
  return app_manifest().permission_manifests;
}

// A missing key throws with the key in the message, so a misspelt manifest name fails the test
// instead of dereferencing null.
const vireo::PermissionManifest& manifest(std::string_view key) {
  const vireo::PermissionManifest* found = manifests().find(key);
  if (found == nullptr) throw std::runtime_error("no manifest " + std::string(key));
  return *found;
}

// Collects the permission keys in the map's iteration order, so an index into the result is a
// position in that sorted order.
std::vector<std::string> keys_of(const vireo::PermissionManifest& m) {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : m.permissions) keys.push_back(key);
  return keys;
}

// One expected line per manifest: its key, how many permissions it has with the first and last of
// them, and the size, first and last identifier of its default set.
struct ManifestRow {
  std::string key;
  std::size_t permissions;
  std::string first_key;
  std::string last_key;
  std::size_t default_size;
  std::string default_first;
  std::string default_last;
};

// Walks the manifests and the expected rows in step, so the map must yield the keys in exactly the
// listed order.
TEST(PermissionManifests, OneRowPerManifestInKeyOrder) {
  const std::vector<ManifestRow> expected{
      {"core", 0, "", "", 9, "core:path:default", "core:tray:default"},
      {"core:app", 32, "allow-app-hide", "deny-vireo-version", 8, "allow-version",
       "allow-supports-multiple-windows"},
      {"core:event", 8, "allow-emit", "deny-unlisten", 4, "allow-listen", "allow-emit-to"},
      {"core:image", 10, "allow-from-bytes", "deny-size", 5, "allow-new", "allow-size"},
      {"core:menu", 44, "allow-append", "deny-text", 22, "allow-new", "allow-set-icon"},
      {"core:path", 16, "allow-basename", "deny-resolve-directory", 8, "allow-resolve-directory",
       "allow-is-absolute"},
      {"core:resources", 2, "allow-close", "deny-close", 1, "allow-close", "allow-close"},
      {"core:tray", 24, "allow-get-by-id", "deny-set-visible", 12, "allow-new",
       "allow-set-show-menu-on-left-click"},
      {"core:webview", 36, "allow-clear-all-browsing-data", "deny-webview-size", 4, "allow-get-all-webviews",
       "allow-internal-toggle-devtools"},
      {"core:window", 158, "allow-activity-name", "deny-unminimize", 28, "allow-get-all-windows",
       "allow-internal-toggle-maximize"},
      {"opener", 7, "allow-default-urls", "deny-reveal-item-in-dir", 3, "allow-open-url",
       "allow-default-urls"},
  };
  // Checked fatally first so that ++row can never step past expected.end() inside the loop.
  ASSERT_EQ(manifests().size(), expected.size());
  std::size_t total = 0;
  auto row = expected.begin();
  for (const auto& [key, m] : manifests()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(key, row->key);
    EXPECT_EQ(m.permissions.size(), row->permissions);
    const std::vector<std::string> keys = keys_of(m);
    // Only "core" has no permissions of its own (count 0), and front() or back() on its empty key
    // list would be undefined.
    if (!keys.empty()) {
      EXPECT_EQ(keys.front(), row->first_key);
      EXPECT_EQ(keys.back(), row->last_key);
    }
    // Every manifest must carry a default set named "default" with an empty description, and
    // neither named permission sets nor a global scope schema.
    ASSERT_TRUE(m.default_set.has_value());
    EXPECT_EQ(m.default_set->identifier, "default");
    EXPECT_EQ(m.default_set->description, "");
    // Fatal because front() and back() below would be undefined on an empty default set.
    ASSERT_EQ(m.default_set->permissions.size(), row->default_size);
    EXPECT_EQ(m.default_set->permissions.front(), row->default_first);
    EXPECT_EQ(m.default_set->permissions.back(), row->default_last);
    EXPECT_TRUE(m.permission_sets.empty());
    EXPECT_FALSE(m.global_scope_schema.has_value());
    total += m.permissions.size();
    ++row;
  }
  // The row counts sum to it: 0+32+8+10+44+16+2+24+36+158+7 = 337.
  EXPECT_EQ(total, 337U);
}

// Turns a command name into key form by swapping every underscore for a hyphen, e.g. "set_title"
// becomes "set-title", giving the key "deny-set-title".
std::string hyphenated(std::string command) {
  std::replace(command.begin(), command.end(), '_', '-');
  return command;
}

// Every permission but the opener's "allow-default-urls" is one half of a command pair; all "allow-"
// entries come before all "deny-" entries, and every command has both halves.
TEST(PermissionManifests, EveryPermissionFollowsThePairRule) {
  // Counts every permission visited, so the final 337 shows this loop saw the same total as the
  // row test.
  std::size_t checked = 0;
  for (const auto& [manifest_key, m] : manifests()) {
    // Reset per manifest; it turns true at the first deny- entry, after which any allow- entry
    // fails the order check.
    bool seen_deny = false;
    // Multisets rather than sets, so a command granted twice on one side shows up as a mismatch
    // instead of collapsing.
    std::multiset<std::string> allowed, denied;
    for (const auto& [key, p] : m.permissions) {
      SCOPED_TRACE(manifest_key + " " + key);
      ++checked;
      EXPECT_EQ(p.identifier, key);
      // No entry may carry a description, a denied scope, a platform list or a version.
      EXPECT_FALSE(p.description || p.scope_denied || p.platforms || p.version);
      // The single exception: it names no command and grants only four url scope objects, checked
      // in order.
      if (manifest_key == "opener" && key == "allow-default-urls") {
        EXPECT_TRUE(p.commands_allowed.empty());
        EXPECT_TRUE(p.commands_denied.empty());
        ASSERT_TRUE(p.scope_allowed.has_value());
        const std::vector<std::string> patterns{"mailto:*", "tel:*", "http://*", "https://*"};
        ASSERT_EQ(p.scope_allowed->size(), patterns.size());
        for (std::size_t i = 0; i < patterns.size(); ++i) {
          const nlohmann::json& value = (*p.scope_allowed)[i];
          ASSERT_TRUE(value.is_object());
          EXPECT_EQ(value.size(), 1U);
          ASSERT_TRUE(value.contains("url") && value["url"].is_string());
          EXPECT_EQ(value["url"], patterns[i]);
        }
        continue;
      }
      EXPECT_FALSE(p.scope_allowed.has_value());
      // An entry must name exactly one command on exactly one side; one with both sides or neither
      // fails the assertion.
      const bool allow = p.commands_allowed.size() == 1 && p.commands_denied.empty();
      const bool deny = p.commands_denied.size() == 1 && p.commands_allowed.empty();
      ASSERT_TRUE(allow || deny);
      const std::string& command = allow ? p.commands_allowed[0] : p.commands_denied[0];
      EXPECT_EQ(key, (allow ? "allow-" : "deny-") + hyphenated(command));
      EXPECT_FALSE(allow && seen_deny) << "an allow- entry after a deny- entry";
      seen_deny = seen_deny || deny;
      (allow ? allowed : denied).insert(command);
    }
    // Equal multisets mean each command has one allow- and one deny- entry; core:window's 158
    // entries thus hold 79 commands.
    EXPECT_EQ(allowed, denied) << manifest_key;
  }
  EXPECT_EQ(checked, 337U);
}

// Pins down byte-wise key comparison: "allow-emit" precedes "allow-emit-to" because a prefix sorts
// first, "allow-is-maximizable" precedes "allow-is-maximized" since 'b' < 'e', and "window-"
// precedes "windows" since '-' < 's'.
TEST(PermissionManifests, NeighbouringKeysInByteOrder) {
  struct Neighbours {
    std::string manifest;
    std::vector<std::string> keys;  // in this order, all present
  };
  const std::vector<Neighbours> rows{
      {"core:app", {"allow-version", "allow-vireo-version"}},
      {"core:event", {"allow-emit", "allow-emit-to"}},
      {"core:menu", {"allow-remove", "allow-remove-at"}},
      {"core:menu", {"allow-is-checked", "allow-is-enabled", "allow-items"}},
      {"core:menu", {"allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"}},
      {"core:tray", {"allow-set-icon", "allow-set-icon-as-template", "allow-set-icon-with-as-template"}},
      {"core:tray", {"allow-set-title", "allow-set-tooltip"}},
      {"core:webview", {"allow-create-webview", "allow-create-webview-window"}},
      {"core:webview", {"allow-set-webview-zoom", "allow-webview-close"}},
      {"core:window", {"allow-set-fullscreen", "allow-set-fullscreen-on-monitor"}},
      {"core:window", {"allow-set-size", "allow-set-size-constraints", "allow-set-skip-taskbar"}},
      {"core:window", {"allow-set-title", "allow-set-title-bar-style"}},
      {"core:window", {"allow-set-focus", "allow-set-focusable"}},
      {"core:window", {"allow-set-max-size", "allow-set-maximizable"}},
      {"core:window", {"allow-is-maximizable", "allow-is-maximized"}},
      {"core:window", {"allow-inner-size", "allow-internal-toggle-maximize", "allow-is-always-on-top"}},
      {"core:window", {"allow-scale-factor", "allow-scene-identifier", "allow-set-always-on-bottom"}},
      {"core:window", {"allow-set-visible-on-all-workspaces", "allow-show"}},
      {"core:window", {"allow-unminimize", "deny-activity-name"}},
  };
  // Each listed key must exist, and each one's index must be exactly one more than the previous
  // key's.
  for (const Neighbours& row : rows) {
    const std::vector<std::string> keys = keys_of(manifest(row.manifest));
    std::vector<std::ptrdiff_t> positions;
    for (const std::string& key : row.keys) {
      const auto it = std::find(keys.begin(), keys.end(), key);
      ASSERT_NE(it, keys.end()) << row.manifest << " lacks " << key;
      positions.push_back(it - keys.begin());
    }
    for (std::size_t i = 1; i < positions.size(); ++i) {
      EXPECT_EQ(positions[i], positions[i - 1] + 1)
          << row.manifest << ": " << row.keys[i - 1] << ", " << row.keys[i];
    }
  }
  // The window's 79th and 80th keys divide the allow- from the deny- entries.
  const std::vector<std::string> window_keys = keys_of(manifest("core:window"));
  // Indices are zero-based: 79 allow- entries occupy 0 to 78 and the 79 deny- entries follow, half
  // of 158 each.
  EXPECT_EQ(window_keys[78], "allow-unminimize");
  EXPECT_EQ(window_keys[79], "deny-activity-name");
}

// Default sets keep the order in which they are listed; every identifier of a plug-in's own set is
// an "allow-" key of the same manifest.
TEST(PermissionManifests, DefaultSetsReadBackInListedOrder) {
  // Whole vectors are compared, so order counts: "allow-resolve-directory" leading core:path's set
  // shows the default set is not re-sorted like the permissions map.
  EXPECT_EQ(manifest("opener").default_set->permissions,
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  EXPECT_EQ(
      manifest("core:path").default_set->permissions,
      (std::vector<std::string>{"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
                                "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}));
  EXPECT_EQ(manifest("core:app").default_set->permissions,
            (std::vector<std::string>{"allow-version", "allow-name", "allow-vireo-version",
                                      "allow-identifier", "allow-bundle-type", "allow-register-listener",
                                      "allow-remove-listener", "allow-supports-multiple-windows"}));
  // "core" lists the other manifests' default sets as "core:<name>:default" rather than keys of
  // its own, which is why the loop below skips it.
  EXPECT_EQ(manifest("core").default_set->permissions,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  for (const auto& [key, m] : manifests()) {
    if (key == "core") continue;
    for (const std::string& identifier : m.default_set->permissions) {
      EXPECT_TRUE(identifier.starts_with("allow-") && m.permissions.contains(identifier))
          << key << " " << identifier;
    }
  }
  // The window's set: all "is_" tests, no "set_" command, and only the internal maximize toggle.
  const auto& window_set = manifest("core:window").default_set->permissions;
  // 12 of the window set's 28 identifiers begin with "allow-is-".
  EXPECT_EQ(std::count_if(window_set.begin(), window_set.end(),
                          [](const std::string& id) { return id.starts_with("allow-is-"); }),
            12);
  EXPECT_EQ(std::count_if(window_set.begin(), window_set.end(),
                          [](const std::string& id) { return id.starts_with("allow-set-"); }),
            0);
  EXPECT_EQ(std::count(window_set.begin(), window_set.end(), "allow-toggle-maximize"), 0);
  // The key exists in the manifest although it is absent from the opener's default set checked
  // above.
  EXPECT_TRUE(manifest("opener").permissions.contains("allow-open-path"));
}

// Following "core:default" through the nine default sets, and "opener:default", reaches exactly the
// commands of the resolved access table, and the opener's url values are its global scope.
TEST(PermissionManifests, DefaultSetsAgreeWithTheResolvedAccessTable) {
  // Keys are built in the access table's form, e.g. manifest "core:app" with command "version"
  // gives "plugin:app|version".
  std::set<std::string> reached_keys;
  std::vector<nlohmann::json> reached_scope;
  // Strips the five characters of "core:" so "core:path" becomes plugin "path", while "opener" is
  // used as it stands.
  auto follow_set = [&](const std::string& manifest_key) {
    const vireo::PermissionManifest& m = manifest(manifest_key);
    const std::string plugin = manifest_key.starts_with("core:") ? manifest_key.substr(5) : manifest_key;
    for (const std::string& identifier : m.default_set->permissions) {
      const vireo::PermissionEntry* p = m.permissions.find(identifier);
      // An ASSERT inside the lambda returns only from the lambda, so later identifiers in the set
      // are skipped but the test goes on.
      ASSERT_NE(p, nullptr) << identifier;
      EXPECT_TRUE(p->commands_denied.empty());
      EXPECT_FALSE(p->scope_denied.has_value());
      for (const std::string& command : p->commands_allowed)
        reached_keys.insert("plugin:" + plugin + "|" + command);
      if (p->scope_allowed)
        reached_scope.insert(reached_scope.end(), p->scope_allowed->begin(), p->scope_allowed->end());
    }
  };
  std::size_t core_sets = 0;
  for (const std::string& qualified : manifest("core").default_set->permissions) {
    ASSERT_TRUE(qualified.ends_with(":default")) << qualified;
    // "core:path:default" loses ":default" to name the manifest "core:path".
    follow_set(qualified.substr(0, qualified.size() - std::string(":default").size()));
    ++core_sets;
  }
  EXPECT_EQ(core_sets, 9U);
  // The nine core default sets hold 8+4+5+22+8+1+12+4+28 = 92 identifiers, each granting one
  // distinct command.
  EXPECT_EQ(reached_keys.size(), 92U);
  // The opener adds its three defaults, but "allow-default-urls" grants no command, so the table
  // is expected to have 94 keys.
  follow_set("opener");

  std::set<std::string> table_keys;
  // Only the keys are compared here; the grants behind them are checked in the resolved access
  // tests.
  for (const auto& [key, grants] : app_manifest().resolved_access.allowed_commands) table_keys.insert(key);
  EXPECT_EQ(reached_keys, table_keys);
  EXPECT_EQ(table_keys.size(), 94U);

  const vireo::ScopeGrant* opener_scope = app_manifest().resolved_access.global_scopes.find("opener");
  ASSERT_NE(opener_scope, nullptr);
  // A vector comparison, so the four url objects must match in the manifest's order.
  EXPECT_EQ(reached_scope, opener_scope->allowed);
  EXPECT_TRUE(opener_scope->denied.empty());
}

// Inserting under a new key yields an empty optional; under an existing key it replaces the value
// and returns the old one, leaving the size unchanged.
TEST(OrderedMap, InsertUnderAnExistingKeyReturnsTheOldValue) {
  auto entry = [](std::string identifier, std::vector<std::string> commands) {
    vireo::PermissionEntry e;
    e.identifier = std::move(identifier);
    e.commands_allowed = std::move(commands);
    return e;
  };
  vireo::OrderedMap<std::string, vireo::PermissionEntry> map;
  EXPECT_FALSE(map.insert("allow-emit-to", entry("allow-emit-to", {"emit_to"})).has_value());
  EXPECT_FALSE(map.insert("allow-emit", entry("allow-emit", {"emit"})).has_value());
  auto old = map.insert("allow-emit", entry("allow-emit", {"emit", "again"}));
  ASSERT_TRUE(old.has_value());
  EXPECT_EQ(old->commands_allowed, std::vector<std::string>{"emit"});
  EXPECT_EQ(map.size(), 2U);
  EXPECT_EQ(map.find("allow-emit")->commands_allowed, (std::vector<std::string>{"emit", "again"}));
  EXPECT_EQ(map.begin()->first, "allow-emit");  // a prefix comes first
}

}  // namespace
