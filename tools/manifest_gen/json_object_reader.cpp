/*
 * JsonObjectReader holds a reference to one JSON object and a location text. Every typed getter
 * goes through member(), which records the key as read, then checks the type and throws a
 * DefinitionError through fail() with the member's path. finish() must run after all expected keys
 * have been read, and it rejects any present key that no getter asked for. The referenced JSON
 * must outlive the reader.
 */
#include "json_object_reader.hpp"

#include <limits>

#include "definition_error.hpp"

namespace manifest_gen {
namespace {

const nlohmann::json& empty_object() {
  // The reader returned for an absent object member refers to this static value, so the reference
  // stays valid after the call and that reader's finish() finds nothing unread.
  static const nlohmann::json kEmpty = nlohmann::json::object();
  return kEmpty;
}

}  // namespace

JsonObjectReader::JsonObjectReader(const nlohmann::json& object, std::string where)
    : object_(object), where_(std::move(where)) {
  if (!object_.is_object()) throw DefinitionError(where_ + ": expected a JSON object");
}

std::string JsonObjectReader::path(std::string_view key) const {
  // The first key after the file name is joined with ": ", and later keys with "."; for example,
  // "config.json" then "bundle" then "windows" gives "config.json: bundle.windows".
  return where_ + (where_.find(": ") == std::string::npos ? ": " : ".") + std::string(key);
}

void JsonObjectReader::fail(std::string_view key, std::string_view why) const {
  throw DefinitionError(path(key) + ": " + std::string(why));
}

const nlohmann::json* JsonObjectReader::member(std::string_view key) {
  // The key is recorded before the lookup, so absent keys count as read too; finish() only walks
  // keys that are present.
  read_.emplace(key);
  auto it = object_.find(std::string(key));
  return it == object_.end() ? nullptr : &*it;
}

JsonObjectReader JsonObjectReader::object(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) return JsonObjectReader(empty_object(), path(key));
  if (!value->is_object()) fail(key, "expected an object");
  return JsonObjectReader(*value, path(key));
}

std::optional<std::string> JsonObjectReader::optional_string(std::string_view key) {
  const nlohmann::json* value = member(key);
  // Unlike string(), a JSON null here means absent rather than a type error.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) fail(key, "expected a string");
  return value->get<std::string>();
}

std::string JsonObjectReader::string(std::string_view key, std::string_view fallback) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) return std::string(fallback);
  if (!value->is_string()) fail(key, "expected a string");
  return value->get<std::string>();
}

std::string JsonObjectReader::required_string(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) fail(key, "missing");
  if (!value->is_string()) fail(key, "expected a string");
  return value->get<std::string>();
}

bool JsonObjectReader::boolean(std::string_view key, bool fallback) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) fail(key, "expected true or false");
  return value->get<bool>();
}

double JsonObjectReader::number(std::string_view key, double fallback) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) fail(key, "expected a number");
  return value->get<double>();
}

std::uint32_t JsonObjectReader::uint32(std::string_view key, std::uint32_t fallback) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) return fallback;
  // nlohmann::json parses non-negative integers as unsigned, so -1, 2.5 and even 3.0 fail here, as
  // does 4294967296.
  if (!value->is_number_unsigned() ||
      value->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    fail(key, "expected an unsigned 32-bit number");
  }
  return value->get<std::uint32_t>();
}

std::optional<std::vector<std::string>> JsonObjectReader::optional_strings(std::string_view key) {
  const nlohmann::json* value = member(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) fail(key, "expected a list of strings");
  std::vector<std::string> out;
  for (const auto& item : *value) {
    if (!item.is_string()) fail(key, "expected a list of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::string> JsonObjectReader::strings(std::string_view key) {
  // An absent key gives an empty list, but a present value of the wrong type still fails.
  return optional_strings(key).value_or(std::vector<std::string>{});
}

std::vector<std::pair<std::string, std::string>> JsonObjectReader::string_map(std::string_view key) {
  const nlohmann::json* value = member(key);
  std::vector<std::pair<std::string, std::string>> out;
  if (value == nullptr) return out;
  if (!value->is_object()) fail(key, "expected an object of strings");
  // Pairs come in sorted key order, the object's iteration order.
  for (const auto& [name, item] : value->items()) {
    if (!item.is_string()) fail(key, "expected an object of strings");
    out.emplace_back(name, item.get<std::string>());
  }
  return out;
}

void JsonObjectReader::finish(std::string_view why) const {
  // Keys are checked in sorted order, so the unknown key reported is the first in that order.
  for (const auto& [key, value] : object_.items()) {
    if (!read_.contains(key)) fail(key, why);
  }
}

}  // namespace manifest_gen
