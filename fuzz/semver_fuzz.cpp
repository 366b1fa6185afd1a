// The SemVer parser: SemVer text has one form, so an accepted text is written back exactly, and the
// written text parses to the same version.
#include <string>

#include "property.hpp"
#include "vireo/semver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto version = vireo::SemanticVersion::parse(text);
  if (!version) {
    PROPERTY(version.error().debug.find("SemverError") != std::string::npos, "an error in another form");
    return 0;
  }
  const std::string written = version->to_string();
  PROPERTY(written == text, "an accepted version is written otherwise: " + text + " -> " + written);
  const auto again = vireo::SemanticVersion::parse(written);
  PROPERTY(again && *again == *version, "a written version parses otherwise: " + written);
  return 0;
}
