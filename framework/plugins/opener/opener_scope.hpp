// The opener's scope: which addresses and files the "opener" plug-in may open, read from the scope
// values the access table grants it. Portable: no GIO or GTK here, so the rules are unit-tested.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/result.hpp"

namespace vireo::opener {

// A pattern over a whole text: "*" matches any run of characters ("/" included, and the empty
// run), "?" any one character; everything else matches itself, case-sensitively. No escapes, no
// classes. Characters are UTF-8 code points.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view source);
  bool matches(std::string_view text) const;
  const std::string& source() const { return source_; }

 private:
  struct Token {
    enum class Kind { Literal, AnyChar, AnyRun };
    Kind kind = Kind::Literal;
    std::string text;  // Literal only
  };
  std::string source_;
  std::vector<Token> tokens_;
};

// The member "app" of an entry: which calls, by the program they name, the entry concerns.
struct ProgramRule {
  enum class Kind {
    Unset,      // member absent
    NoProgram,  // false
    Any,        // true
    One,        // a program's name
  };
  Kind kind = Kind::Unset;
  std::string program;  // Kind::One
};

// One scope value read as an entry: {"url": pattern} or {"path": pattern}, with an optional "app"
// (true, false, or a program's name). The pattern is compiled when the entry is read.
struct ScopeEntry {
  enum class Target { Url, Path };
  Target target = Target::Url;
  WildcardPattern pattern{""};
  ProgramRule app;
};

// Reads one scope value. A value that is not such an object (not an object, both or neither of
// "url" and "path", a pattern that is not a text, an "app" that is neither a boolean nor a text) is
// an error naming the value: a scope the opener cannot read refuses everything rather than being
// half-applied.
Result<ScopeEntry, std::string> read_scope_entry(const nlohmann::json& value);

struct OpenerScope {
  std::vector<ScopeEntry> allowed;
  std::vector<ScopeEntry> denied;
};

// Reads a call's scope values: the command's own and the plug-in's global ones, each pair of lists
// taken together.
Result<OpenerScope, std::string> read_opener_scope(const std::vector<nlohmann::json>& allowed,
                                                   const std::vector<nlohmann::json>& denied);

// One request to open something: an address or a path, and the program the call names, if any.
struct OpenRequest {
  ScopeEntry::Target target = ScopeEntry::Target::Url;
  std::string_view subject;  // the address or path, exactly as tested
  std::optional<std::string_view> with;
};

// Whether an allow entry admits a call: without "app" (or with false) only a call that names no
// program; with true any call; with a name a call that names that program or none.
bool allow_entry_admits(const ProgramRule& app, std::optional<std::string_view> with);
// Whether a deny entry applies to a call: with a program's name only to a call naming that
// program; otherwise to every call, whatever program it names.
bool deny_entry_applies(const ProgramRule& app, std::optional<std::string_view> with);

// Deny entries first, then allow entries, of the request's own kind (url entries for addresses, path
// entries for paths). True when the request may be opened.
bool scope_admits(const OpenerScope& scope, const OpenRequest& request);

// "Not allowed to open url <address>" / "Not allowed to open path <path>", then " with <program>"
// when the call named one.
std::string refusal_text(const OpenRequest& request);

}  // namespace vireo::opener
