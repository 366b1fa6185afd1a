/*
 * Reads the opener's scope values into entries and decides requests against them. Each pattern is
 * compiled once into tokens: literal runs, single-character wildcards and collapsed star runs. The
 * tokens are matched over UTF-8 characters by a loop that backtracks to the last star.
 * scope_admits checks deny entries of the request's kind first, and any hit refuses; otherwise it
 * admits only if an allow entry matches. Each entry's "app" rule decides which named programs it
 * concerns, and one unreadable value fails the whole read.
 */
#include "plugins/opener/opener_scope.hpp"

#include <algorithm>

namespace vireo::opener {
namespace {

// Length of the UTF-8 sequence starting at `at`; a stray byte counts as one character.
std::size_t character_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  // Lead bytes 0xF0–0xF7 start four bytes, 0xE0–0xEF three and 0xC0–0xDF two; 0xF8 and above,
  // ASCII and continuation bytes count as one.
  if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // Clamped so a sequence cut off at the end never steps past the text: a lone trailing 0xE2
  // counts as 1.
  return std::min(length, text.size() - at);
}

std::string describe(const nlohmann::json& value) {
  return value.dump();
}

Result<ProgramRule, std::string> read_program_rule(const nlohmann::json& entry) {
  ProgramRule rule;
  auto it = entry.find("app");
  // With no "app" member the rule stays Unset.
  if (it == entry.end()) return rule;
  if (it->is_boolean()) {
    rule.kind = it->get<bool>() ? ProgramRule::Kind::Any : ProgramRule::Kind::NoProgram;
  } else if (it->is_string()) {
    rule.kind = ProgramRule::Kind::One;
    rule.program = it->get<std::string>();
  } else {
    return std::string("its \"app\" must be a boolean or a program's name");
  }
  return rule;
}

}  // namespace

WildcardPattern::WildcardPattern(std::string_view source) : source_(source) {
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '*') {
      // A run of stars matches what one star matches.
      if (tokens_.empty() || tokens_.back().kind != Token::Kind::AnyRun)
        tokens_.push_back({Token::Kind::AnyRun, {}});
      ++i;
    } else if (c == '?') {
      tokens_.push_back({Token::Kind::AnyChar, {}});
      ++i;
    } else {
      const std::size_t end = source.find_first_of("*?", i);
      const std::size_t stop = end == std::string_view::npos ? source.size() : end;
      tokens_.push_back({Token::Kind::Literal, std::string(source.substr(i, stop - i))});
      i = stop;
    }
  }
}

// Left to right, remembering the last "*": on a mismatch that star takes one more character and the
// tokens after it are tried again. Linear in practice, never exponential.
bool WildcardPattern::matches(std::string_view text) const {
  std::size_t token = 0;
  std::size_t at = 0;
  std::optional<std::size_t> star_token;
  std::size_t star_at = 0;
  while (true) {
    if (token < tokens_.size()) {
      const Token& t = tokens_[token];
      if (t.kind == Token::Kind::AnyRun) {
        star_token = token;
        star_at = at;
        ++token;
        continue;
      }
      if (t.kind == Token::Kind::AnyChar && at < text.size()) {
        at += character_length(text, at);
        ++token;
        continue;
      }
      if (t.kind == Token::Kind::Literal && text.substr(at).starts_with(t.text)) {
        at += t.text.size();
        ++token;
        continue;
      }
    } else if (at == text.size()) {
      // All tokens are used and the whole text is consumed. If tokens are done but text is left,
      // control falls through to backtracking.
      return true;
    }
    // Example: pattern "a*c" on "abc". "a" matches and the star is recorded at 1; "c" fails on
    // "b", so the star takes "b" and at becomes 2; "c" then matches and the text ends. Without a
    // star, or with the star already at the end, a mismatch is final.
    if (!star_token || star_at >= text.size()) return false;
    star_at += character_length(text, star_at);
    at = star_at;
    token = *star_token + 1;
  }
}

Result<ScopeEntry, std::string> read_scope_entry(const nlohmann::json& value) {
  const std::string unreadable = "the opener cannot read the scope value " + describe(value) + ": ";
  if (!value.is_object()) return unreadable + "it is not an object";
  const auto url = value.find("url");
  const auto path = value.find("path");
  // The sides are equal when both keys are present or both are absent, and either case is
  // rejected.
  if ((url == value.end()) == (path == value.end())) {
    return unreadable + "it must have exactly one of \"url\" and \"path\"";
  }
  const bool is_url = url != value.end();
  const nlohmann::json& pattern = is_url ? *url : *path;
  if (!pattern.is_string()) return unreadable + "its pattern must be a text";
  auto app = read_program_rule(value);
  if (!app) return unreadable + app.error();
  return ScopeEntry{is_url ? ScopeEntry::Target::Url : ScopeEntry::Target::Path,
                    WildcardPattern(pattern.get_ref<const std::string&>()), std::move(app).value()};
}

Result<OpenerScope, std::string> read_opener_scope(const std::vector<nlohmann::json>& allowed,
                                                   const std::vector<nlohmann::json>& denied) {
  OpenerScope scope;
  // The same loop fills both lists, and the first unreadable value aborts the whole scope.
  for (const auto& [values, entries] :
       {std::pair{&allowed, &scope.allowed}, std::pair{&denied, &scope.denied}}) {
    for (const auto& value : *values) {
      auto entry = read_scope_entry(value);
      if (!entry) return std::move(entry).error();
      entries->push_back(std::move(entry).value());
    }
  }
  return scope;
}

bool allow_entry_admits(const ProgramRule& app, std::optional<std::string_view> with) {
  switch (app.kind) {
    case ProgramRule::Kind::Unset:
    case ProgramRule::Kind::NoProgram:
      return !with;
    case ProgramRule::Kind::Any:
      return true;
    case ProgramRule::Kind::One:
      return !with || *with == app.program;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

bool deny_entry_applies(const ProgramRule& app, std::optional<std::string_view> with) {
  // A deny entry with no program name (Unset, false or true) applies to every call.
  if (app.kind == ProgramRule::Kind::One) return with && *with == app.program;
  return true;
}

bool scope_admits(const OpenerScope& scope, const OpenRequest& request) {
  const auto concerns = [&](const ScopeEntry& entry) {
    return entry.target == request.target && entry.pattern.matches(request.subject);
  };
  for (const auto& entry : scope.denied) {
    // Deny entries are checked before any allow entry, so a matching deny always wins.
    if (concerns(entry) && deny_entry_applies(entry.app, request.with)) return false;
  }
  // With no allow entries, every request is refused.
  return std::any_of(scope.allowed.begin(), scope.allowed.end(), [&](const ScopeEntry& entry) {
    return concerns(entry) && allow_entry_admits(entry.app, request.with);
  });
}

std::string refusal_text(const OpenRequest& request) {
  std::string text =
      request.target == ScopeEntry::Target::Url ? "Not allowed to open url " : "Not allowed to open path ";
  text += request.subject;
  if (request.with) {
    text += " with ";
    text += *request.with;
  }
  return text;
}

}  // namespace vireo::opener
