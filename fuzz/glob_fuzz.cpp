// The label glob and the opener's wildcard pattern, on any pattern and text: a pattern without
// wildcards matches exactly its own text; "*" matches everything; a match survives a "*" added at
// either end with anything added to the text there. Matching must not blow up in time (the target
// runs with a timeout). Patterns and texts come from JSON strings and Origin headers, so they are
// valid UTF-8: both matchers step by code points, and where a stray byte of invalid text ends is a
// guess that a character boundary elsewhere in the text can move, so the properties about added
// text hold for valid UTF-8 only.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "core/ipc_admission.hpp"
#include "plugins/opener/opener_scope.hpp"
#include "property.hpp"
#include "vireo/glob.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRandomLengthString(256);
  const std::string extra = input.ConsumeRandomLengthString(16);
  const bool valid =
      vireo::is_valid_utf8(pattern) && vireo::is_valid_utf8(text) && vireo::is_valid_utf8(extra);

  if (auto glob = vireo::GlobPattern::compile(pattern)) {
    const bool matched = glob->matches(text);
    if (!glob->has_wildcard) {
      PROPERTY(matched == (text == pattern), "a pattern without wildcards: " + pattern + " against " + text);
      PROPERTY(glob->matches(pattern), "a pattern without wildcards misses itself: " + pattern);
    }
    if (matched && valid) {
      PROPERTY(vireo::GlobPattern::compile(pattern + "*")->matches(text + extra), "P* misses: " + pattern);
      PROPERTY(vireo::GlobPattern::compile("*" + pattern)->matches(extra + text), "*P misses: " + pattern);
    }
    PROPERTY(*vireo::GlobPattern::compile(pattern) == *glob, "compiling is not deterministic: " + pattern);
  }
  PROPERTY(vireo::GlobPattern::compile("*")->matches(text), "* misses " + text);
  PROPERTY(vireo::GlobPattern::compile("**")->matches(text), "** misses " + text);

  if (!valid) return 0;
  const vireo::opener::WildcardPattern wildcard(pattern);
  const bool matched = wildcard.matches(text);
  if (pattern.find_first_of("*?") == std::string::npos) {
    PROPERTY(matched == (text == pattern), "a wildcard pattern without wildcards: " + pattern);
  }
  if (matched) {
    PROPERTY(vireo::opener::WildcardPattern(pattern + "*").matches(text + extra),
             "opener P* misses: " + pattern);
    PROPERTY(vireo::opener::WildcardPattern("*" + pattern).matches(extra + text),
             "opener *P misses: " + pattern);
  }
  PROPERTY(vireo::opener::WildcardPattern("*").matches(text), "opener * misses " + text);
  return 0;
}
