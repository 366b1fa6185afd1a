// POSIX path texts: a normalised path normalises to itself and keeps whether it is absolute; joins
// and resolutions are normalised; a resolution is absolute; a path is its directory joined with its
// last segment; the extension is a suffix of the last segment.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "plugins/path/posix_path.hpp"
#include "property.hpp"

namespace path = vireo::posix_path;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> parts;
  while (input.remaining_bytes() > 0 && parts.size() < 8)
    parts.push_back(input.ConsumeRandomLengthString(64));
  if (parts.empty()) parts.emplace_back();

  for (const auto& part : parts) {
    const std::string normal = path::normalize(part);
    PROPERTY(path::normalize(normal) == normal, "normalising is not idempotent: " + part + " -> " + normal);
    PROPERTY(path::is_absolute(normal) == path::is_absolute(part),
             "normalising changed absoluteness: " + part);
    PROPERTY(!normal.empty(), "normalising gave an empty path: " + part);
    PROPERTY(normal.find("//") == std::string::npos, "a normalised path keeps an empty segment: " + normal);

    const std::string base = path::basename(normal);
    const std::string ext = path::extname(normal);
    PROPERTY(base.ends_with(ext), "the extension is not a suffix of the last segment: " + normal);
    if (!normal.ends_with('/') && normal != "/") {
      const std::vector<std::string> halves{path::dirname(normal), base};
      PROPERTY(path::join(halves) == normal, "dirname + basename do not join to the path: " + normal);
    }
  }
  const std::string joined = path::join(parts);
  PROPERTY(path::normalize(joined) == joined, "a join is not normalised: " + joined);
  const std::string resolved = path::resolve(parts, "/work/current");
  PROPERTY(path::is_absolute(resolved), "a resolution is not absolute: " + resolved);
  PROPERTY(path::normalize(resolved) == resolved, "a resolution is not normalised: " + resolved);
  PROPERTY(resolved == "/" || !resolved.ends_with('/'), "a resolution ends with /: " + resolved);
  return 0;
}
