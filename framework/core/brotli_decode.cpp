// Streaming decode of one complete Brotli stream through fixed 4 KiB buffers.
#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "vireo/assets.hpp"

namespace vireo {
namespace {

constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decode(StoredBytes stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> output;
  output.reserve(stored.size());
  std::array<std::uint8_t, kChunk> buffer;

  std::size_t fed = 0;  // stored bytes handed to the decoder so far
  std::size_t available_in = 0;
  const std::uint8_t* next_in = stored.data();
  std::size_t available_out = buffer.size();
  std::uint8_t* next_out = buffer.data();

  for (;;) {
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: {
        // The decoder has taken every byte it was given; hand it the next chunk, if there is one.
        if (fed == stored.size()) return std::nullopt;  // the stream ends early
        available_in = std::min(kChunk, stored.size() - fed);
        next_in = stored.data() + fed;
        fed += available_in;
        break;
      }
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        output.insert(output.end(), buffer.data(), next_out);
        available_out = buffer.size();
        next_out = buffer.data();
        break;
      case BROTLI_DECODER_RESULT_SUCCESS:
        output.insert(output.end(), buffer.data(), next_out);
        return output;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace vireo
