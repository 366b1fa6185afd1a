// The opener's scope entries, read from any JSON value: an entry keeps its pattern and program rule
// as written; an entry that is denied (for every program) admits nothing even when also allowed; an
// entry without wildcards admits its own text for a call that names no program.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "plugins/opener/opener_scope.hpp"
#include "property.hpp"

namespace opener = vireo::opener;

// Consumes the subject, a program name, whether the call names it, and then the rest as the JSON
// entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string subject = input.ConsumeRandomLengthString(64);
  const std::string with = input.ConsumeRandomLengthString(16);
  const bool names_program = input.ConsumeBool();
  const std::string json_text = input.ConsumeRemainingBytesAsString();
  const auto value = nlohmann::json::parse(json_text, nullptr, false);
  // Text that is not JSON is skipped; parsing without exceptions marks it discarded.
  if (value.is_discarded()) return 0;

  const auto entry = opener::read_scope_entry(value);
  // An unreadable entry must give a non-empty reason and make the whole scope fail to read.
  if (!entry) {
    PROPERTY(!entry.error().empty(), "a refusal without a text");
    const auto scope = opener::read_opener_scope({value}, {});
    PROPERTY(!scope, "a scope with an unreadable entry was read");
    return 0;
  }
  // The entry's target decides which member, url or path, must hold exactly the pattern's source
  // text.
  const char* member = entry->target == opener::ScopeEntry::Target::Url ? "url" : "path";
  PROPERTY(value.is_object() && value.contains(member) && value[member].is_string() &&
               value[member].get<std::string>() == entry->pattern.source(),
           "an entry's pattern is not the one written: " + json_text);
  const auto app = value.find("app");
  using Kind = opener::ProgramRule::Kind;
  // No app member means Unset, true means Any, false means NoProgram, and any other value must
  // give One with that name.
  if (app == value.end()) {
    PROPERTY(entry->app.kind == Kind::Unset, "an unset program rule: " + json_text);
  } else if (app->is_boolean()) {
    PROPERTY(entry->app.kind == (app->get<bool>() ? Kind::Any : Kind::NoProgram),
             "a boolean rule: " + json_text);
  } else {
    PROPERTY(entry->app.kind == Kind::One && entry->app.program == app->get<std::string>(),
             "a named rule: " + json_text);
  }

  // The same entry is put in both the allowed and denied lists; unless it names one program, the
  // denial covers every program and must refuse the request.
  const auto scope = opener::read_opener_scope({value}, {value});
  PROPERTY(scope.ok(), "a readable entry fails as a scope: " + json_text);
  const opener::OpenRequest request{entry->target, subject,
                                    names_program ? std::optional<std::string_view>(with) : std::nullopt};
  if (entry->app.kind != Kind::One) {
    PROPERTY(!opener::scope_admits(*scope, request), "a denied entry admits: " + json_text);
  }
  const std::string& source = entry->pattern.source();
  // Only patterns without * or ? are checked against their own text: it must be admitted for the
  // entry's target and refused for the other target.
  if (source.find_first_of("*?") == std::string::npos) {
    const opener::OpenerScope allowed{{*entry}, {}};
    PROPERTY(opener::scope_admits(allowed, {entry->target, source, std::nullopt}),
             "an entry does not admit its own text: " + json_text);
    const auto other = entry->target == opener::ScopeEntry::Target::Url ? opener::ScopeEntry::Target::Path
                                                                        : opener::ScopeEntry::Target::Url;
    PROPERTY(!opener::scope_admits(allowed, {other, source, std::nullopt}), "an entry admits the other kind");
  }
  // Whatever the request, the refusal text must start with the phrase for the entry's target.
  const std::string refusal = opener::refusal_text(request);
  PROPERTY(
      refusal.starts_with(entry->target == opener::ScopeEntry::Target::Url ? "Not allowed to open url "
                                                                           : "Not allowed to open path "),
      "a refusal text in another form: " + refusal);
  return 0;
}
