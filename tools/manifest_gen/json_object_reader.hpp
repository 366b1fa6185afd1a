// Reads the members of one JSON object by name, with errors that give the member's path, and
// refuses members that nobody asked for (a misspelt key is an error, not a silent default).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace manifest_gen {

class JsonObjectReader {
 public:
  // `where` names the object in messages, e.g. "manifest/config.json: bundle.windows".
  JsonObjectReader(const nlohmann::json& object, std::string where);

  // The member, or nothing when absent; marks it as read.
  const nlohmann::json* member(std::string_view key);
  // An object member read by a reader of its own (an empty object when absent).
  JsonObjectReader object(std::string_view key);

  std::optional<std::string> optional_string(std::string_view key);  // null counts as absent
  std::string string(std::string_view key, std::string_view fallback);
  std::string required_string(std::string_view key);
  bool boolean(std::string_view key, bool fallback);
  double number(std::string_view key, double fallback);
  std::uint32_t uint32(std::string_view key, std::uint32_t fallback);
  std::optional<std::vector<std::string>> optional_strings(std::string_view key);
  std::vector<std::string> strings(std::string_view key);  // empty when absent
  std::vector<std::pair<std::string, std::string>> string_map(std::string_view key);

  // Fails on the first member that was never read, with `why` as the reason.
  void finish(std::string_view why = "unknown key") const;

  std::string path(std::string_view key) const;
  [[noreturn]] void fail(std::string_view key, std::string_view why) const;

 private:
  const nlohmann::json& object_;
  std::string where_;
  std::set<std::string, std::less<>> read_;
};

}  // namespace manifest_gen
