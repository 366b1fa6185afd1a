#include "core/asset_serving.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/content_type.hpp"
#include "core/percent_decode.hpp"
#include "vireo/app.hpp"

namespace vireo {
namespace {

constexpr std::string_view kOriginPrefix = kAppOrigin;  // "vireo://localhost", 17 characters
constexpr std::string_view kIndex = "index.html";

// The path that the request names, ready for key forming: no query or fragment, no origin, no one
// trailing "/", percent-decoded, "index.html" for the root, without a leading "/".
std::string request_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string_view path =
      uri.starts_with(kOriginPrefix) ? uri.substr(kOriginPrefix.size()) : std::string_view{};
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (decoded.empty()) return std::string(kIndex);
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

// The asset key of a relative path: "/" and "\" both separate components, empty and "." components
// vanish, and each remaining component is written after a "/". A ".." is kept as an ordinary
// component, so a key never reaches above the root; it simply names no file.
std::string asset_key(std::string_view relative) {
  std::string key;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of("/\\", start), relative.size());
    const std::string_view component = relative.substr(start, end - start);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key;
}

struct Found {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

std::optional<Found> find_asset(const AssetSource& assets, const std::string& path) {
  const std::array candidates{path, path + ".html", path + "/index.html", std::string(kIndex)};
  for (const auto& candidate : candidates) {
    std::string key = asset_key(candidate);
    if (auto bytes = assets.get(key)) return Found{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

std::vector<std::uint8_t> to_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

SchemeResponse serve_app_asset(const AssetSource& assets, std::string_view request_uri,
                               std::string_view window_origin) {
  const std::string path = request_path(request_uri);
  auto found = find_asset(assets, path);
  SchemeResponse response;
  if (!found) {
    response.status = 500;
    response.headers = {{"Content-Type", "text/plain"},
                        {"Access-Control-Allow-Origin", std::string(window_origin)}};
    response.body = to_bytes("asset not found: " + path);
    return response;
  }

  if (found->key.ends_with(".html")) {
    // Documents go out as valid UTF-8 text.
    const std::string_view raw(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size());
    found->bytes = to_bytes(utf8_lossy(raw));
  }
  response.status = 200;
  response.headers = {{"Access-Control-Allow-Origin", std::string(window_origin)},
                      {"Content-Type", std::string(content_type_for(path, found->bytes))}};
  response.body = std::move(found->bytes);
  return response;
}

}  // namespace vireo
