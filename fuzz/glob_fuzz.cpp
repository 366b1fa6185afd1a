// The label glob and the opener's wildcard pattern, on any pattern and text: a pattern without
// wildcards matches exactly its own text; "*" matches everything; a match survives a "*" added at
// either end with anything added to the text there. Matching must not blow up in time (the target
// runs with a timeout).
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "property.hpp"
#include "vireo/glob.hpp"
#include "vireo/ipc_admission.hpp"
#include "vireo/opener_scope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRandomLengthString(256);
  const std::string extra = input.ConsumeRandomLengthString(16);

  if (auto glob = vireo::GlobPattern::compile(pattern)) {
    const bool matched = glob->matches(text);
    if (!glob->has_wildcard) {
      PROPERTY(matched == (text == pattern), "a pattern without wildcards: " + pattern + " against " + text);
      PROPERTY(glob->matches(pattern), "a pattern without wildcards misses itself: " + pattern);
    }
    if (matched) {
      PROPERTY(vireo::GlobPattern::compile(pattern + "*")->matches(text + extra), "P* misses: " + pattern);
      PROPERTY(vireo::GlobPattern::compile("*" + pattern)->matches(extra + text), "*P misses: " + pattern);
    }
    PROPERTY(*vireo::GlobPattern::compile(pattern) == *glob, "compiling is not deterministic: " + pattern);
  }
  PROPERTY(vireo::GlobPattern::compile("*")->matches(text), "* misses " + text);
  PROPERTY(vireo::GlobPattern::compile("**")->matches(text), "** misses " + text);

  // The opener's patterns and subjects come from JSON strings, which are valid UTF-8: its "?" and
  // "*" step by code points, and a stray byte's length is a guess that no real input meets.
  if (!vireo::is_valid_utf8(pattern) || !vireo::is_valid_utf8(text) || !vireo::is_valid_utf8(extra)) return 0;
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
