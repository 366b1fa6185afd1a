// Brotli decoding of the asset streams, both ways: any bytes encoded (at a quality the input picks)
// decode to themselves; any stream that decodes agrees with Brotli's own one-call decoder and, encoded
// again, decodes to the same bytes. A stream that is cut short never decodes.
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <vector>

#include "property.hpp"
#include "vireo/assets.hpp"

namespace {

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> bytes, int quality) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  std::size_t size = out.size();
  const bool done = BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                          bytes.data(), &size, out.data());
  PROPERTY(done, "the encoder failed");
  out.resize(size);
  return out;
}

// Brotli's decoder in one call into a buffer of `limit` bytes; nothing when the stream is not
// complete and correct within it.
std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> stored,
                                                          std::size_t limit) {
  std::vector<std::uint8_t> out(limit);
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(stored.size(), stored.data(), &size, out.data()) !=
      BROTLI_DECODER_RESULT_SUCCESS)
    return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const int quality = size > 0 ? data[0] % 12 : 5;

  const auto stream = encode(input, quality);
  const auto decoded_back = vireo::brotli_decode(stream);
  PROPERTY(decoded_back && std::equal(decoded_back->begin(), decoded_back->end(), input.begin(), input.end()),
           "encoded bytes do not decode to themselves");
  if (!input.empty()) {
    PROPERTY(!vireo::brotli_decode(std::span(stream).first(stream.size() - 1)), "a stream cut short decoded");
  }

  const auto decoded = vireo::brotli_decode(input);
  if (!decoded) return 0;
  const auto reference = reference_decode(input, decoded->size() + 1);
  PROPERTY(reference && *reference == *decoded, "the decoder disagrees with Brotli's one-call decoder");
  const auto again = vireo::brotli_decode(encode(*decoded, 1));
  PROPERTY(again && *again == *decoded, "a decoded stream does not re-encode and decode to itself");
  return 0;
}
