// Content sniffing and the served content type: sniffing looks at a bounded start of the file (the
// furthest signature, or the leading white space and the longest document tag), so bytes after it
// never change the type; a suffix that settles the type ignores the bytes; every type is "a/b".
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "core/content_type.hpp"
#include "property.hpp"

namespace {

// The ISO 9660 signature "CD001" at offset 32769 is the furthest any matcher reads.
constexpr std::size_t kFurthestSignatureEnd = 32769 + 5;
// "<!DOCTYPE HTML" and the byte after it, past the leading white space.
constexpr std::size_t kLongestTag = 15;

std::size_t leading_space(const std::vector<std::uint8_t>& bytes) {
  std::size_t i = 0;
  while (i < bytes.size() &&
         (bytes[i] == 0x09 || bytes[i] == 0x0a || bytes[i] == 0x0c || bytes[i] == 0x0d || bytes[i] == 0x20))
    ++i;
  return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string path = input.ConsumeRandomLengthString(32);
  const std::vector<std::uint8_t> tail =
      input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 64));
  std::vector<std::uint8_t> content = input.ConsumeRemainingBytes<std::uint8_t>();

  const auto type = vireo::sniff_content_type(content);
  if (type)
    PROPERTY(type->find('/') != std::string_view::npos, "a sniffed type without /: " + std::string(*type));
  const std::string_view served = vireo::content_type_for(path, content);
  PROPERTY(served.find('/') != std::string_view::npos, "a served type without /");
  PROPERTY(served == type || served == vireo::content_type_for(path, {}),
           "a served type that neither the suffix nor the bytes name: " + std::string(served));

  // Pad the file to the bounded start (zero bytes are no white space), then add bytes after it.
  const std::size_t bound = std::max(kFurthestSignatureEnd, leading_space(content) + kLongestTag);
  if (content.size() < bound) content.resize(bound, 0);
  const auto padded = vireo::sniff_content_type(content);
  content.insert(content.end(), tail.begin(), tail.end());
  PROPERTY(vireo::sniff_content_type(content) == padded, "bytes past the sniffed start changed the type");
  return 0;
}
