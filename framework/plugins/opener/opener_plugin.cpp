// The "opener" plug-in: its commands read their arguments, test the scope the access table grants
// (deny entries first, then allow entries) and hand what passes to the backend's half (GIO in the GTK
// one); each call is answered with JSON null once the launch has started, or with an error text.
#include <glib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/address_text.hpp"
#include "core/command_arguments.hpp"
#include "core/file_uri.hpp"
#include "core/gobject_ptr.hpp"
#include "core/plugin_host.hpp"
#include "plugins/opener/opener_backend.hpp"
#include "plugins/opener/opener_scope.hpp"
#include "vireo/plugins/opener.hpp"

namespace vireo::opener {
namespace {

constexpr char kPluginName[] = "opener";

// The longest address handed to another program. Linux refuses to start a program with any one
// argument longer than MAX_ARG_STRLEN (128 KiB), and a handler's own wrapper (a script passing the
// address on inside a longer argument, a shell's command line) needs room of its own: a quarter of
// that leaves it, and is far beyond any address a person follows (servers commonly refuse request
// lines over 8 KiB). Longer addresses are refused before any launch.
constexpr std::size_t kLongestLaunchedAddress = 32 * 1024;

// Nothing when `address` may be handed to a program; else why not.
std::optional<std::string> length_refusal(const std::string& address) {
  if (address.size() <= kLongestLaunchedAddress) return std::nullopt;
  return "the address is too long to hand to another program (" + std::to_string(address.size()) +
         " bytes, at most " + std::to_string(kLongestLaunchedAddress) + ")";
}

void answer_null(CommandReplier replier) {
  respond_with_json(std::move(replier), nullptr);
}

void answer_error(CommandReplier replier, const std::string& text) {
  respond_with_error(std::move(replier), text);
}

// Answers the call when the launch has started or failed; a failure names what was opened.
LaunchDone answer_when_launched(CommandReplier replier, std::string what) {
  return [replier = std::move(replier), what = std::move(what)](std::optional<std::string> error) mutable {
    if (error) {
      answer_error(std::move(replier), "Failed to " + what + ": " + *error);
    } else {
      answer_null(std::move(replier));
    }
  };
}

ArgumentRequest argument(std::string_view command, std::string_view key, const CommandCall& call) {
  return ArgumentRequest{command, key, call.message, call.grants, kPluginName};
}

// The lexically normalised absolute form of a path ("." and ".." resolved against the working
// directory), so that a path pattern cannot be left through "..".
std::string absolute_path(const std::string& path) {
  GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
  return absolute.get();
}

bool path_exists(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) != FALSE;
}

std::vector<nlohmann::json> joined(const std::vector<nlohmann::json>& first,
                                   const std::vector<nlohmann::json>& second) {
  std::vector<nlohmann::json> all = first;
  all.insert(all.end(), second.begin(), second.end());
  return all;
}

// The scope values granted for a call with `grants`, the command's own and the global ones, read as
// entries; with no grants, the global ones alone.
Result<OpenerScope, std::string> call_scope(const std::optional<std::vector<CommandGrant>>& grants,
                                            AppHandle& app) {
  const CallScopes scopes = app.call_scopes(kPluginName, grants);
  return read_opener_scope(joined(scopes.command_allowed, scopes.global_allowed),
                           joined(scopes.command_denied, scopes.global_denied));
}

// Nothing when the scope admits the request; else the text the call is refused with.
std::optional<std::string> scope_refusal(const CommandCall& call, AppHandle& app, const OpenRequest& tested,
                                         const OpenRequest& shown) {
  auto scope = call_scope(call.grants, app);
  if (!scope) return std::move(scope).error();
  if (!scope_admits(*scope, tested)) return refusal_text(shown);
  return std::nullopt;
}

void open_url(std::string_view command, CommandCall& call, AppHandle& app, OpenerBackend& backend) {
  auto url = read_argument<std::string>(argument(command, "url", call));
  if (!url) return deliver_reply(std::move(call.replier), ReplyFailure{std::move(url).error()});
  auto with = read_argument<std::optional<std::string>>(argument(command, "with", call));
  if (!with) return deliver_reply(std::move(call.replier), ReplyFailure{std::move(with).error()});

  const std::string what =
      "open url " + cut_address(*url, kLoggedAddressLength) + (*with ? " with " + **with : std::string());
  if (auto refusal = length_refusal(*url)) {
    return answer_error(std::move(call.replier), "Failed to " + what + ": " + *refusal);
  }
  const OpenRequest request{ScopeEntry::Target::Url, *url, *with};
  if (auto refusal = scope_refusal(call, app, request, request)) {
    return answer_error(std::move(call.replier), *refusal);
  }
  auto done = answer_when_launched(std::move(call.replier), what);
  if (*with) {
    backend.open_with(**with, LaunchTarget{*url, *url}, std::move(done));
  } else {
    backend.open_default(*url, std::move(done));
  }
}

void open_path(std::string_view command, CommandCall& call, AppHandle& app, OpenerBackend& backend) {
  auto path = read_argument<std::string>(argument(command, "path", call));
  if (!path) return deliver_reply(std::move(call.replier), ReplyFailure{std::move(path).error()});
  auto with = read_argument<std::optional<std::string>>(argument(command, "with", call));
  if (!with) return deliver_reply(std::move(call.replier), ReplyFailure{std::move(with).error()});

  const std::string absolute = path->empty() ? std::string() : absolute_path(*path);
  const OpenRequest tested{ScopeEntry::Target::Path, absolute, *with};
  const OpenRequest shown{ScopeEntry::Target::Path, *path, *with};
  if (auto refusal = scope_refusal(call, app, tested, shown)) {
    return answer_error(std::move(call.replier), *refusal);
  }
  const std::string what = "open path " + *path + (*with ? " with " + **with : std::string());
  if (absolute.empty() || !path_exists(absolute)) {
    return answer_error(std::move(call.replier), "Failed to " + what + ": no such file or directory");
  }
  auto done = answer_when_launched(std::move(call.replier), what);
  if (*with) {
    backend.open_with(**with, LaunchTarget{file_uri(absolute), absolute}, std::move(done));
  } else {
    backend.open_default(file_uri(absolute), std::move(done));
  }
}

// "paths": one path or a list of paths, at least one.
Result<std::vector<std::string>, CommandError> read_paths(const ArgumentRequest& request) {
  auto found = find_argument_value(request);
  if (!found) return std::move(found).error();
  const nlohmann::json& value = **found;
  if (value.is_string()) return std::vector<std::string>{value.get<std::string>()};
  const auto expected = [&] {
    return wrap_argument_error(
        request, "invalid type: " + describe_json_value(value) + ", expected a path or a list of paths");
  };
  if (!value.is_array()) return expected();
  std::vector<std::string> paths;
  for (const auto& item : value) {
    if (!item.is_string()) {
      return wrap_argument_error(request, "invalid type: " + describe_json_value(item) + ", expected a path");
    }
    paths.push_back(item.get<std::string>());
  }
  if (paths.empty()) return wrap_argument_error(request, "invalid length 0, expected at least one path");
  return paths;
}

void reveal_item_in_dir(std::string_view command, CommandCall& call, OpenerBackend& backend) {
  auto paths = read_paths(argument(command, "paths", call));
  if (!paths) return deliver_reply(std::move(call.replier), ReplyFailure{std::move(paths).error()});
  std::vector<std::string> absolute;
  std::string listed;
  for (const auto& path : *paths) {
    const std::string full = path.empty() ? std::string() : absolute_path(path);
    if (full.empty() || !path_exists(full)) {
      return answer_error(std::move(call.replier),
                          "Failed to reveal " + path + " in its folder: no such file or directory");
    }
    absolute.push_back(full);
    listed += (listed.empty() ? "" : ", ") + path;
  }
  backend.reveal(absolute, answer_when_launched(std::move(call.replier), "reveal " + listed));
}

// Whether a new window's address may go to the desktop's default browser: by the opener's global
// scope in the access table (deny entries first), as for a call that names no program.
bool new_window_admitted(AppHandle& app, const std::string& address) {
  const auto scope = call_scope(std::nullopt, app);
  return scope && scope_admits(*scope, {ScopeEntry::Target::Url, address, std::nullopt});
}

class OpenerPlugin final : public Plugin {
 public:
  explicit OpenerPlugin(std::unique_ptr<OpenerBackend> backend) : backend_(std::move(backend)) {}

  std::string_view name() const override { return kPluginName; }

  // Known once the plug-in is initialised: the application's own pages come from its configuration.
  std::optional<std::string> initialization_script() const override { return link_opener_; }

  // The opener takes no settings: JSON null (no entry in the manifest) or an empty object.
  Status initialize(PluginHost& host, const nlohmann::json& settings) override {
    if (!settings.is_null() && !(settings.is_object() && settings.empty())) {
      const std::string detail =
          settings.is_object()
              ? "unknown setting \"" + settings.begin().key() + "\": the opener takes no settings"
              : "expected null or an object, found " + settings.dump();
      return Error{"PluginInitialization", "PluginInitialization(\"opener\", " +
                                               nlohmann::json("invalid settings: " + detail).dump() + ")"};
    }
    if (!set_up_) set_up();
    link_opener_ = link_opener_script(host.manifest().configuration);
    return ok_status();
  }

  // A user's request for a new window, or click on a link the view cannot show, opens the address
  // with the desktop's default handler where the scope admits it; no page ever gets a window of its
  // own. Log lines carry the address cut short: a page chooses its length.
  void webview_created(PluginHost& host, Webview& view) override {
    // The requests live as long as the view, whose end the plug-in does not see: they share the
    // backend with the plug-in.
    backend_->follow_new_windows(view, [&host, backend = backend_](const std::string& address) {
      if (!new_window_admitted(host, address)) return false;
      std::string shown = cut_address(address, kLoggedAddressLength);
      if (auto refusal = length_refusal(address)) {
        std::fprintf(stderr, "the link %s was not opened: %s\n", shown.c_str(), refusal->c_str());
        return true;
      }
      backend->open_default(address, [shown = std::move(shown)](std::optional<std::string> error) {
        if (error) {
          std::fprintf(stderr, "the link %s was not opened: %s\n", shown.c_str(),
                       cut_address(*error, kLoggedAddressLength).c_str());
        }
      });
      return true;
    });
  }

  bool handle(std::string_view command, CommandCall& call, PluginHost& app) override {
    if (command == "open_url") {
      open_url(command, call, app, *backend_);
    } else if (command == "open_path") {
      open_path(command, call, app, *backend_);
    } else if (command == "reveal_item_in_dir") {
      reveal_item_in_dir(command, call, *backend_);
    } else {
      return false;
    }
    return true;
  }

 private:
  // The set-up step, at the first initialisation only. GIO looks handlers up afresh at every call,
  // so that a handler installed while the program runs is used; there is nothing to keep.
  void set_up() { set_up_ = true; }

  std::shared_ptr<OpenerBackend> backend_;
  bool set_up_ = false;
  std::optional<std::string> link_opener_;
};

}  // namespace

std::unique_ptr<Plugin> make_plugin(std::unique_ptr<OpenerBackend> backend) {
  return std::make_unique<OpenerPlugin>(std::move(backend));
}

}  // namespace vireo::opener
