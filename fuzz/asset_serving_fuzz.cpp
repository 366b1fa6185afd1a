// Serving the application's own files for any request address: the answer is a file of the table
// or "not found", always with the window's origin; a path is percent-decoded exactly once, so the
// fully encoded form of a path is served the same as the path itself; every file stays reachable.
#include <map>
#include <string>
#include <vector>

#include "core/asset_serving.hpp"
#include "core/percent_decode.hpp"
#include "percent_encode.hpp"
#include "property.hpp"

namespace {

constexpr std::string_view kWindowOrigin = "vireo://localhost";

class TableSource final : public vireo::AssetSource {
 public:
  TableSource() {
    add("/index.html", "<!doctype html><title>x</title>");
    add("/assets/app.js", "console.log(1)");
    add("/a b/%41.html", "<p>percent</p>");
    add("/docs/index.html", "<p>docs</p>");
    add("/docs.html", "<p>docs page</p>");
    add("/logo.bin", std::string("\x89PNG\r\n\x1a\n", 8));
  }
  void prepare(vireo::AppHandle&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    const auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::pair<std::string_view, vireo::StoredBytes>> iterate() const override {
    std::vector<std::pair<std::string_view, vireo::StoredBytes>> out;
    for (const auto& [key, bytes] : files_) out.emplace_back(key, bytes);
    return out;
  }
  std::vector<vireo::ScriptHash> script_hashes(std::string_view) const override { return {}; }

 private:
  void add(std::string key, std::string_view text) { files_[std::move(key)] = {text.begin(), text.end()}; }
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files_;
};

std::string header(const vireo::SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<none>";
}

void check_shape(const TableSource& source, const vireo::SchemeResponse& response, std::string_view uri) {
  PROPERTY(response.status == 200 || response.status == 500,
           "an answer that is neither a file nor not found");
  PROPERTY(header(response, "Access-Control-Allow-Origin") == kWindowOrigin,
           "the answer lost the window's origin");
  if (response.status != 200) return;
  bool known = false;
  for (const auto& [key, stored] : source.iterate()) {
    const auto bytes = source.get(key).value();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string lossy = vireo::utf8_lossy(text);
    known = known || response.body == bytes ||
            response.body == std::vector<std::uint8_t>(lossy.begin(), lossy.end());
  }
  PROPERTY(known, "served bytes that are no file of the table: " + std::string(uri));
  PROPERTY(header(response, "Content-Type").find('/') != std::string::npos, "a file without a content type");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TableSource source;
  static const bool reachable = [] {
    for (const auto& [key, stored] : source.iterate()) {
      const auto response = vireo::serve_app_asset(
          source, std::string(kWindowOrigin) + fuzz::percent_encode_all(key, {.keep_slash = true}),
          kWindowOrigin);
      PROPERTY(response.status == 200 && response.body == source.get(key).value(),
               "a file is unreachable: " + std::string(key));
    }
    return true;
  }();
  (void)reachable;

  const std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string uri = std::string(kWindowOrigin) + std::string(rest);
  const auto response = vireo::serve_app_asset(source, uri, kWindowOrigin);
  check_shape(source, response, uri);
  // Any address at all, not only ours, gets an answer of the same shape.
  check_shape(source, vireo::serve_app_asset(source, rest, kWindowOrigin), rest);

  // A path with nothing to decode and no query is served the same in its fully encoded form.
  if (rest.find_first_of("%?#") == std::string_view::npos) {
    const auto encoded = vireo::serve_app_asset(
        source, std::string(kWindowOrigin) + fuzz::percent_encode_all(rest, {.keep_slash = true}),
        kWindowOrigin);
    PROPERTY(encoded.status == response.status && encoded.body == response.body,
             "an encoded path is served unlike the path: " + std::string(rest));
  }
  return 0;
}
