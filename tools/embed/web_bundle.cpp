/*
 * Collects every regular file under a root folder into a WebBundle and stores each one as a single
 * Brotli stream. read_web_bundle lists the whole tree first, then sorts the files by their
 * root-relative "/"-separated path, so the bundle's order does not depend on the order the
 * directory listing returns. It then reads, compresses and round-trip-checks each file in that
 * order. Script files also get a SHA-256 source expression, appended in the same order. The first
 * listing, read, compression or round-trip failure ends the call with that error and no partial
 * bundle.
 */
#include "web_bundle.hpp"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "vireo/assets.hpp"

namespace vireo::embed {
namespace {

// Brotli's highest quality setting.
constexpr int kQuality = 11;
// 2^22 bytes, the 4 MiB window that the header promises.
constexpr int kWindowBits = 22;

// These deleters let unique_ptr release the GLib checksum and string on every return path.
struct ChecksumDeleter {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

bool is_script(const std::string& path) {
  return path.ends_with(".js") || path.ends_with(".mjs");
}

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"Io", "CannotRead(" + file.string() + ")"};
  // Opening in binary mode and using istreambuf_iterator keep newlines and whitespace exactly as
  // stored.
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Reaching end of file sets eof and fail, which is normal; only bad marks a real read error.
  if (in.bad()) return Error{"Io", "CannotRead(" + file.string() + ")"};
  return bytes;
}

}  // namespace

Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes) {
  // The buffer is sized to Brotli's worst-case bound, so the one-shot call cannot run out of room.
  // It is never smaller than 64 bytes.
  std::vector<std::uint8_t> out(std::max<std::size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 64));
  // size goes in as the buffer capacity and comes back as the number of bytes written, which the
  // resize below trims to.
  std::size_t size = out.size();
  if (BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(), &size,
                            out.data()) == BROTLI_FALSE) {
    return Error{"Brotli", "EncoderFailed"};
  }
  out.resize(size);
  return out;
}

std::string script_hash_source(std::span<const std::uint8_t> script) {
  std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), script.data(), static_cast<gssize>(script.size()));
  // A SHA-256 digest is 32 bytes. digest_size passes that capacity in and receives the written
  // length back.
  std::uint8_t digest[32];
  gsize digest_size = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &digest_size);
  std::unique_ptr<gchar, GFreeDeleter> base64(g_base64_encode(digest, digest_size));
  return "'sha256-" + std::string(base64.get()) + "'";
}

Result<WebBundle> read_web_bundle(const std::filesystem::path& root) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // The error_code overloads report a listing failure through error instead of throwing, and the
  // loop stops at the first one.
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (error) return Error{"Io", "CannotList(" + root.string() + ": " + error.message() + ")"};
  // Sorts by projection, for example "css/a.css" before "js/app.js", regardless of the platform's
  // path separator.
  std::ranges::sort(files, {},
                    [&](const auto& file) { return file.lexically_relative(root).generic_string(); });

  WebBundle bundle;
  for (const auto& file : files) {
    auto bytes = read_file(file);
    if (!bytes) return bytes.error();
    auto stored = brotli_compress(*bytes);
    if (!stored) return stored.error();
    // What the program will decode must be the file, byte for byte.
    if (brotli_decode(*stored) != std::optional(*bytes)) {
      return Error{"Brotli", "RoundTripMismatch(" + file.string() + ")"};
    }
    // For example, root/js/app.js becomes "/js/app.js". decoded_size is the uncompressed length.
    BundledFile bundled{std::string("/").append(file.lexically_relative(root).generic_string()),
                        std::move(*stored), bytes->size()};
    // The hash is taken over the uncompressed bytes, which are what the page will run.
    if (is_script(bundled.path)) bundle.script_hashes.push_back(script_hash_source(*bytes));
    bundle.files.push_back(std::move(bundled));
  }
  return bundle;
}

}  // namespace vireo::embed
