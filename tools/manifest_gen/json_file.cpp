/*
 * Reads a file as raw bytes and parses it as JSON. While parsing, a callback keeps a stack of key
 * sets, one set per open object, and records the first key repeated within the same object. That
 * key is reported only after parsing succeeds, so syntax errors take precedence.
 */
#include "json_file.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "definition_error.hpp"

namespace manifest_gen {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DefinitionError(path.string() + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw DefinitionError(path.string() + ": cannot be read");
  return std::move(bytes).str();
}

nlohmann::json read_json_file(const std::filesystem::path& path) {
  const std::string text = read_file(path);
  // Sets are per object, so {"a":{"a":1}} passes while {"a":1,"a":2} reports "a".
  std::vector<std::set<std::string>> open_objects;
  std::string repeated;
  auto watch_keys = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& value) {
    switch (event) {
      case nlohmann::json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case nlohmann::json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case nlohmann::json::parse_event_t::key:
        if (!open_objects.empty() && !open_objects.back().insert(value.get<std::string>()).second &&
            repeated.empty()) {
          repeated = value.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text, watch_keys);
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(path.string() + ": not valid JSON: " + e.what());
  }
  if (!repeated.empty())
    throw DefinitionError(path.string() + ": the key \"" + repeated + "\" is given twice");
  return value;
}

}  // namespace manifest_gen
