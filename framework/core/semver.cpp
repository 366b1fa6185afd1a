/*
 * Parses and prints versions of the form major.minor.patch[-pre-release][+build]. parse moves one
 * cursor through the text, reading three numbers with read_number and then identifier lists with
 * read_identifiers. Each failure becomes an Error whose text names the part, the reason and the
 * whole input. to_string writes the fields back in the same layout, so an accepted text prints as
 * itself.
 */
#include "vireo/semver.hpp"

#include <charconv>
#include <optional>

namespace vireo {
namespace {

Error semver_error(std::string_view part, std::string_view why, std::string_view text) {
  return Error{"Semver", "SemverError { part: \"" + std::string(part) + "\", reason: \"" + std::string(why) +
                             "\", input: \"" + std::string(text) + "\" }"};
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Reads one numeric component at `pos`; leading zeros are refused unless the number is "0".
Result<std::uint64_t> read_number(std::string_view text, std::size_t& pos, std::string_view part) {
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  // Handles the case where no digit is at the cursor; for example, "1..2" fails here while reading
  // minor.
  if (pos == start) return semver_error(part, "expected a number", text);
  // For example, "01" is refused and "0" is accepted.
  if (pos - start > 1 && text[start] == '0') return semver_error(part, "leading zero", text);
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + pos, value);
  // from_chars reports out of range above 2^64 - 1, for example for 18446744073709551616.
  if (ec != std::errc()) return semver_error(part, "number too large", text);
  return value;
}

// Reads dot-separated identifiers up to the end or up to `stop` when there is one; numeric
// pre-release identifiers must not have leading zeros.
Result<std::vector<std::string>> read_identifiers(std::string_view text, std::size_t& pos,
                                                  std::optional<char> stop, std::string_view part,
                                                  bool numeric_rule) {
  std::vector<std::string> ids;
  while (true) {
    const std::size_t start = pos;
    while (pos < text.size() && is_identifier_char(text[pos])) ++pos;
    // Catches "1.0.0-", "1.0.0-a..b" and "1.0.0+".
    if (pos == start) return semver_error(part, "empty identifier", text);
    std::string_view id = text.substr(start, pos - start);
    bool numeric = true;
    for (char c : id) numeric = numeric && is_digit(c);
    // Applies only to all-digit identifiers: "01" fails, while "0a" and "-01" pass. Build metadata
    // passes false, so "+01" is allowed.
    if (numeric_rule && numeric && id.size() > 1 && id[0] == '0') {
      return semver_error(part, "leading zero", text);
    }
    ids.emplace_back(id);
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      continue;
    }
    // Comparing a char with an empty optional is false, so build metadata must run to the end of
    // the text. In a pre-release, '+' ends the list and is left for parse to consume.
    if (pos == text.size() || text[pos] == stop) return ids;
    // For example, "1.0.0-a_b" stops at '_'.
    return semver_error(part, "unexpected character", text);
  }
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion v;
  std::size_t pos = 0;
  // The table lets one loop read major, minor and patch with the right part name in errors.
  const struct {
    std::uint64_t* field;
    const char* name;
  } numbers[] = {{&v.major, "major"}, {&v.minor, "minor"}, {&v.patch, "patch"}};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = read_number(text, pos, numbers[i].name);
    if (!n) return n.error();
    *numbers[i].field = *n;
    // Only the first two numbers need a following dot; after patch, the cursor may sit on '-', '+'
    // or the end.
    if (i < 2) {
      if (pos >= text.size() || text[pos] != '.') return semver_error(numbers[i].name, "expected '.'", text);
      ++pos;
    }
  }
  if (pos < text.size() && text[pos] == '-') {
    ++pos;
    auto ids = read_identifiers(text, pos, '+', "pre-release", true);
    if (!ids) return ids.error();
    v.pre_release = std::move(ids).value();
  }
  if (pos < text.size() && text[pos] == '+') {
    ++pos;
    auto ids = read_identifiers(text, pos, std::nullopt, "build metadata", false);
    if (!ids) return ids.error();
    v.build_metadata = std::move(ids).value();
  }
  if (pos != text.size()) return semver_error("patch", "unexpected character after version", text);
  return v;
}

std::string SemanticVersion::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // The first identifier gets the separator and later ones a dot; an empty list adds nothing.
  auto append = [&out](char sep, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      out += (i == 0 ? sep : '.');
      out += ids[i];
    }
  };
  append('-', pre_release);
  append('+', build_metadata);
  return out;
}

}  // namespace vireo
