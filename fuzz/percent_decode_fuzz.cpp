// Percent-decoding and the lossy UTF-8 reading: decoding undoes encoding, text without "%" is kept,
// the lossy reading is valid UTF-8, keeps valid text as it is, is idempotent, and agrees with
// GLib's validator on what valid UTF-8 is.
#include <glib.h>

#include <string>

#include "core/ipc_admission.hpp"
#include "core/percent_decode.hpp"
#include "percent_encode.hpp"
#include "property.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Lower-case hex digits: the upper-case ones are what the other targets' encodings use.
  const std::string encoded = fuzz::percent_encode_all(text, {.lower_case = true});
  PROPERTY(vireo::percent_decode(encoded) == text, "decoding does not undo encoding");
  if (text.find('%') == std::string_view::npos)
    PROPERTY(vireo::percent_decode(text) == text, "text without % changed");
  PROPERTY(vireo::percent_decode(text).size() <= text.size(), "decoding made the text longer");

  const bool valid = vireo::is_valid_utf8(text);
  if (text.find('\0') == std::string_view::npos) {
    PROPERTY(valid == static_cast<bool>(g_utf8_validate_len(text.data(), text.size(), nullptr)),
             "is_valid_utf8 disagrees with GLib");
  }
  const std::string lossy = vireo::utf8_lossy(text);
  PROPERTY(vireo::is_valid_utf8(lossy), "the lossy reading is not valid UTF-8");
  PROPERTY(vireo::utf8_lossy(lossy) == lossy, "the lossy reading is not idempotent");
  if (valid) PROPERTY(lossy == text, "valid UTF-8 was changed by the lossy reading");
  return 0;
}
