// Shared pieces of the command-road tests: an access table shaped like the application's (a few of
// its keys, each granted to the window "main" for local pages, and the opener's global scope) and a
// recorder of the answers that calls receive.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vireo/access.hpp"
#include "vireo/glob.hpp"
#include "vireo/ipc.hpp"

namespace command_test {

inline vireo::LabelPattern label(std::string_view text) {
  auto pattern = vireo::GlobPattern::compile(text);
  EXPECT_TRUE(pattern.ok()) << text;
  return std::move(pattern).value();
}

inline vireo::CommandGrant main_window_grant() {
  return vireo::CommandGrant{std::nullopt, {label("main")}, {}, vireo::LocalContext{}};
}

inline vireo::RemoteContext remote(std::string_view pattern) {
  return vireo::RemoteContext{std::string(pattern), std::make_shared<vireo::GlobPattern>(label(pattern))};
}

// Keys as the generated table has them: granted once each to "main", local, no scope id.
inline const std::vector<std::string>& granted_keys() {
  static const std::vector<std::string> keys = {
      "plugin:app|name",         "plugin:app|version",     "plugin:app|vireo_version",
      "plugin:event|listen",     "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
      "plugin:tray|set_tooltip", "plugin:window|title",
  };
  return keys;
}

inline vireo::ResolvedAccess application_access() {
  vireo::ResolvedAccess access;
  for (const auto& key : granted_keys()) access.allowed_commands.insert(key, {main_window_grant()});
  vireo::ScopeGrant opener;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    opener.allowed.push_back(nlohmann::json{{"url", url}});
  }
  access.global_scopes.insert("opener", opener);
  return access;
}

inline vireo::WebviewHandle webview(std::string window_label, std::string webview_label) {
  return std::make_shared<const vireo::WebviewIdentity>(
      vireo::WebviewIdentity{1, std::move(webview_label), std::move(window_label)});
}

// One recorded run of an answer routine.
struct Answer {
  vireo::CommandReply reply;
  std::string command;  // the command of the call whose replier gave it
};

// Collects every answer given through the repliers it makes.
class AnswerLog {
 public:
  // A replier for a call of `command`.
  vireo::CommandReplier replier(std::string command = "") {
    return vireo::CommandReplier(
        [answers = answers_, command = std::move(command)](vireo::CommandReply reply) {
          answers->push_back(Answer{std::move(reply), command});
        });
  }
  const std::vector<Answer>& answers() const { return *answers_; }

  // The single answer's success value or failure value, as JSON; fails the test unless exactly one.
  struct Outcome {
    bool success = false;
    nlohmann::json value;
  };
  Outcome only() const {
    EXPECT_EQ(answers_->size(), 1u);
    if (answers_->empty()) return {};
    const auto& reply = answers_->front().reply;
    if (const auto* ok = std::get_if<vireo::ReplySuccess>(&reply)) {
      const auto* text = std::get_if<vireo::JsonText>(&ok->body);
      return {true, text ? nlohmann::json::parse(text->text) : nlohmann::json("<bytes>")};
    }
    return {false, std::get<vireo::ReplyFailure>(reply).error};
  }

 private:
  std::shared_ptr<std::vector<Answer>> answers_ = std::make_shared<std::vector<Answer>>();
};

inline vireo::CommandCall make_call(std::string command, vireo::ArgumentBody body,
                                    vireo::CommandReplier replier,
                                    vireo::WebviewHandle source = webview("main", "main")) {
  return vireo::CommandCall{vireo::CommandMessage{source, {}, std::move(command), std::move(body)},
                            std::move(replier), std::nullopt};
}

// One command of every kind the access test tells apart: a granted key, the same key with a letter of
// the plug-in or the command in the other case, a declared but ungranted command of a granted plug-in,
// an ungranted one of another, an unknown plug-in, a granted key of an unregistered plug-in, the
// application's own command, and the channel fetch command.
inline constexpr const char* kCommandsOfEveryKind[] = {"plugin:app|version",
                                                       "plugin:App|version",
                                                       "plugin:app|Version",
                                                       "plugin:opener|open_path",
                                                       "plugin:window|close",
                                                       "plugin:nosuch|thing",
                                                       "plugin:tray|set_tooltip",
                                                       "greet",
                                                       "plugin:__VIREO_CHANNEL__|fetch"};

}  // namespace command_test
