// How the application's own origin answers requests: from address to path, path to asset keys, and
// the content type of the answer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/asset_serving.hpp"
#include "embedded_assets.hpp"

namespace {

using namespace std::string_view_literals;
using Bytes = std::vector<std::uint8_t>;

// Copies each character of the view into a byte; the views below are built with the sv suffix or
// an explicit length, so embedded NUL bytes are kept.
Bytes bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// An asset source over plain files, for content that the embedded map does not hold.
class FileSource final : public vireo::AssetSource {
 public:
  // The map uses std::less<> so that find in get can take a string_view key without building a
  // std::string.
  explicit FileSource(std::map<std::string, Bytes, std::less<>> files) : files_(std::move(files)) {}
  void prepare(vireo::AppHandle&) override {}
  // Looks the key up exactly, byte for byte, and returns a copy of the stored bytes, or nullopt
  // when no file has that key.
  std::optional<Bytes> get(std::string_view key) const override {
    const auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  // Serving in these tests only looks files up by key, so listing and script hashes stay empty.
  std::vector<std::pair<std::string_view, vireo::StoredBytes>> iterate() const override { return {}; }
  std::vector<vireo::ScriptHash> script_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, Bytes, std::less<>> files_;
};

// Returns the first header whose name matches exactly (case matters), or nullptr; the pointer
// lives only as long as the response.
const std::string* header(const vireo::SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Passed as the requesting origin, and expected back unchanged in Access-Control-Allow-Origin.
constexpr std::string_view kOrigin = "vireo://localhost";
// The PNG signature lets content sniffing type "/image" and "/image.bin" as image/png even though
// neither has a .png suffix.
constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv;
// The length 8 is given because the text starts with a NUL; building the view from the pointer
// alone would stop there and be empty.
constexpr std::string_view kIco = std::string_view("\0\0\1\0\1\0\x10\x10", 8);
// U+FFFD encoded as UTF-8: what the decoding puts in place of bytes that are not valid UTF-8.
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Built once on first call and shared by every row. Both "/about.html" and "/about/index.html"
// exist, so the candidate order decides which one "/about" reaches.
const FileSource& files() {
  static const FileSource source({
      {"/index.html", bytes_of("<!doctype html><p>home</p>"sv)},
      {"/about.html", bytes_of("<p>about page</p>"sv)},
      {"/about/index.html", bytes_of("<p>about folder</p>"sv)},
      {"/guide/index.html", bytes_of("<p>guide</p>"sv)},
      {"/image", bytes_of(kPng)},
      {"/image.bin", bytes_of(kPng)},
      {"/logo.jpg", bytes_of("\xff\xd8\xff\xe0 JFIF"sv)},
      {"/font.woff2", bytes_of("wOF2\0\1\0\0"sv)},
      {"/bundle.bin", bytes_of("\x1f\x8b\x08\0\0\0\0\0"sv)},
      {"/blob.bin", bytes_of("\x01\x02\x03"sv)},
      {"/favicon.ico", bytes_of(kIco)},
      {"/clip.mp4", bytes_of("\0\0\0\x18"
                             "ftypisom\0\0\0\0"sv)},
      {"/raw.mp4", bytes_of("not a movie"sv)},
      {"/letter.rtf", bytes_of("plain words"sv)},
      {"/feed.atom", bytes_of("  <?xml version=\"1.0\"?><feed/>"sv)},
      {"/setup.sh", bytes_of("#!/bin/sh\necho hi\n"sv)},
      {"/notes.md", bytes_of("# notes"sv)},
      {"/Styles.LESS", bytes_of("a{}"sv)},
      {"/theme.sass", bytes_of("a\n  b: c"sv)},
      {"/theme.styl", bytes_of("a\n  b c"sv)},
      {"/table.csv", bytes_of("a,b"sv)},
      {"/data.json", bytes_of("{}"sv)},
      {"/data.jsonld", bytes_of("{}"sv)},
      {"/icon.svg", bytes_of("<svg/>"sv)},
      {"/read.txt", bytes_of("<html> looks like a page"sv)},
      {"/module.mjs", bytes_of("export {}"sv)},
      {"/caf\xC3\xA9.txt", bytes_of("accented"sv)},
      {"/" + std::string(kUtf8Replacement) + ".txt", bytes_of("replaced"sv)},
      {"/broken.html", bytes_of("a\xff"
                                "b"sv)},
      {"/broken.json", bytes_of("a\xff"
                                "b"sv)},
  });
  return source;
}

// What a row expects in the body: a file's own bytes, the welcome page, or exact text.
struct FileBody {
  // Looked up in the row's own source to get the expected body.
  std::string key;
};
struct WelcomePage {};
struct Text {
  std::string text;
};
using Body = std::variant<FileBody, WelcomePage, Text>;

// One request: the source it is served from, the address asked for, and the expected status,
// Content-Type and body.
struct Case {
  const vireo::AssetSource* source;
  std::string uri;
  int status;
  std::string type;
  Body body;
};

TEST(AssetServing, AnswersEachRequestByTheRules) {
  // The script and stylesheet names carry a build tag, so they are found by suffix rather than
  // named here.
  const vireo::EmbeddedAssetSource app(velmora::embedded_asset_map());
  std::string script;
  std::string style;
  // If several files share a suffix, the last one listed is the one used.
  for (const auto& [path, bytes] : app.iterate()) {
    if (path.ends_with(".js")) script = path;
    if (path.ends_with(".css")) style = path;
  }
  // Stops the test here, because the rows below would otherwise build addresses from an empty
  // name.
  ASSERT_FALSE(script.empty() || style.empty());
  // Keeps the part of the path from its last '/'. For example, "/assets/index-ab12.js" gives
  // "/index-ab12.js". The rows drop the leading slash and join the file name to "assets" with a
  // backslash or "%5C", which is expected to act as a folder separator.
  const std::string script_in_folder = script.substr(script.rfind('/'));  // "/index-<tag>.js"
  // A source with no files, so every candidate misses and the 500 rows apply.
  const FileSource nothing({});

  const std::vector<Case> cases{
      // The welcome page and its files.
      {&app, "vireo://localhost/", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/index.html?x#y", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/index.html#y?x", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/%69ndex.html", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost" + script, 200, "text/javascript", FileBody{script}},
      {&app, "vireo://localhost" + style + "?v=2", 200, "text/css", FileBody{style}},
      {&app, "vireo://localhost/assets\\" + script_in_folder.substr(1), 200, "text/javascript",
       FileBody{script}},
      {&app, "vireo://localhost/assets%5C" + script_in_folder.substr(1), 200, "text/javascript",
       FileBody{script}},
      {&app, "vireo://localhost//assets/./" + style.substr(8) + "/", 200, "text/css", FileBody{style}},
      // A path that names no file gets the welcome page, typed by the path that was asked for.
      {&app, "vireo://localhost/settings", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/assets/missing.js", 200, "text/javascript", WelcomePage{}},
      {&app, "vireo://localhost/assets/MISSING.CSS", 200, "text/css", WelcomePage{}},
      {&app, "vireo://localhost/assets/../index.html", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/%2e%2e/%2e%2e/etc/passwd", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/..\\..\\" + script.substr(1), 200, "text/javascript", WelcomePage{}},
      {&app, "vireo://localhost/%zz%4", 200, "text/html", WelcomePage{}},
      {&app, "vireo://localhost/%ff%fe.js", 200, "text/javascript", WelcomePage{}},
      {&app, "https://example.com" + script, 200, "text/html", WelcomePage{}},
      // The candidate keys, in order: the path, + ".html", + "/index.html", then "index.html".
      {&files(), "vireo://localhost/about", 200, "text/html", FileBody{"/about.html"}},
      {&files(), "vireo://localhost/about/", 200, "text/html", FileBody{"/about.html"}},
      {&files(), "vireo://localhost/guide", 200, "text/html", FileBody{"/guide/index.html"}},
      {&files(), "vireo://localhost/./guide//", 200, "text/html", FileBody{"/guide/index.html"}},
      // Percent-decoding, with U+FFFD for bytes that are not UTF-8.
      {&files(), "vireo://localhost/caf%C3%A9.txt", 200, "text/plain", FileBody{"/caf\xC3\xA9.txt"}},
      {&files(), "vireo://localhost/%FF.txt", 200, "text/plain",
       FileBody{"/" + std::string(kUtf8Replacement) + ".txt"}},
      {&files(), "vireo://localhost/%E2%82.txt", 200, "text/plain",
       FileBody{"/" + std::string(kUtf8Replacement) + ".txt"}},
      // Content types: suffixes that decide at once (in any case), then the sniffed bytes, then the
      // fallback suffixes, then "text/html".
      {&files(), "vireo://localhost/Styles.LESS", 200, "text/css", FileBody{"/Styles.LESS"}},
      {&files(), "vireo://localhost/theme.sass", 200, "text/css", FileBody{"/theme.sass"}},
      {&files(), "vireo://localhost/theme.styl", 200, "text/css", FileBody{"/theme.styl"}},
      {&files(), "vireo://localhost/table.csv", 200, "text/csv", FileBody{"/table.csv"}},
      {&files(), "vireo://localhost/data.json", 200, "application/json", FileBody{"/data.json"}},
      {&files(), "vireo://localhost/data.jsonld", 200, "application/ld+json", FileBody{"/data.jsonld"}},
      {&files(), "vireo://localhost/icon.svg", 200, "image/svg+xml", FileBody{"/icon.svg"}},
      {&files(), "vireo://localhost/read.txt", 200, "text/plain", FileBody{"/read.txt"}},
      {&files(), "vireo://localhost/module.mjs", 200, "text/javascript", FileBody{"/module.mjs"}},
      {&files(), "vireo://localhost/image", 200, "image/png", FileBody{"/image"}},
      {&files(), "vireo://localhost/image.bin", 200, "image/png", FileBody{"/image.bin"}},
      {&files(), "vireo://localhost/logo.jpg", 200, "image/jpeg", FileBody{"/logo.jpg"}},
      {&files(), "vireo://localhost/font.woff2", 200, "font/woff2", FileBody{"/font.woff2"}},
      {&files(), "vireo://localhost/bundle.bin", 200, "application/gzip", FileBody{"/bundle.bin"}},
      {&files(), "vireo://localhost/blob.bin", 200, "application/octet-stream", FileBody{"/blob.bin"}},
      {&files(), "vireo://localhost/favicon.ico", 200, "image/vnd.microsoft.icon", FileBody{"/favicon.ico"}},
      {&files(), "vireo://localhost/clip.mp4", 200, "video/mp4", FileBody{"/clip.mp4"}},
      {&files(), "vireo://localhost/raw.mp4", 200, "video/mp4", FileBody{"/raw.mp4"}},
      {&files(), "vireo://localhost/letter.rtf", 200, "application/rtf", FileBody{"/letter.rtf"}},
      {&files(), "vireo://localhost/feed.atom", 200, "text/xml", FileBody{"/feed.atom"}},
      {&files(), "vireo://localhost/setup.sh", 200, "text/x-shellscript", FileBody{"/setup.sh"}},
      {&files(), "vireo://localhost/notes.md", 200, "text/html", FileBody{"/notes.md"}},
      // Documents go out as valid UTF-8; other files byte for byte.
      {&files(), "vireo://localhost/broken.html", 200, "text/html",
       Text{"a" + std::string(kUtf8Replacement) + "b"}},
      {&files(), "vireo://localhost/broken.json", 200, "application/json",
       Text{"a\xff"
            "b"}},
      // No candidate at all.
      {&nothing, "vireo://localhost/", 500, "text/plain", Text{"asset not found: index.html"}},
      {&nothing, "vireo://localhost/a/b%20c/?q", 500, "text/plain", Text{"asset not found: a/b c"}},
      {&nothing, "vireo://localhost/%ff", 500, "text/plain",
       Text{"asset not found: " + std::string(kUtf8Replacement)}},
  };

  // Read once from the embedded map; value() throws if "/index.html" is missing, ending the test
  // before any row runs.
  const Bytes welcome = app.get("/index.html").value();
  for (const auto& c : cases) {
    // Adds the address to every failure reported in this iteration.
    SCOPED_TRACE(c.uri);
    const auto response = vireo::serve_app_asset(*c.source, c.uri, kOrigin);
    EXPECT_EQ(response.status, c.status);
    // Exactly two headers: the content type and the allowed origin, with nothing else added.
    EXPECT_EQ(response.headers.size(), 2u);
    // ASSERT ends the test before the null pointer would be dereferenced on the next line.
    ASSERT_NE(header(response, "Content-Type"), nullptr);
    EXPECT_EQ(*header(response, "Content-Type"), c.type);
    ASSERT_NE(header(response, "Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*header(response, "Access-Control-Allow-Origin"), kOrigin);

    if (const auto* file = std::get_if<FileBody>(&c.body)) {
      // Compares as optionals, so a FileBody key that the source does not hold yields nullopt and
      // fails the row rather than passing silently.
      EXPECT_EQ(std::optional(response.body), c.source->get(file->key));
    } else if (std::holds_alternative<WelcomePage>(c.body)) {
      EXPECT_EQ(response.body, welcome);
    } else {
      // Text rows give the exact bytes, such as the replacement bytes in "broken.html" or the 500
      // message.
      EXPECT_EQ(response.body, bytes_of(std::get<Text>(c.body).text));
    }
  }
}

// The origin argument is echoed for a found page and for a 500 answer alike, not fixed to one
// value.
TEST(AssetServing, AllowsTheRequestingWindowsOrigin) {
  const vireo::EmbeddedAssetSource app(velmora::embedded_asset_map());
  const FileSource nothing({});
  // The casts give the braced list one element type; the two sources have different pointer types,
  // so it could not be deduced otherwise.
  for (const auto* source :
       {static_cast<const vireo::AssetSource*>(&app), static_cast<const vireo::AssetSource*>(&nothing)}) {
    // The same address goes to both sources: the embedded one answers with the welcome page, the
    // empty one with "asset not found".
    const auto response = vireo::serve_app_asset(*source, "vireo://localhost/", "http://vireo.localhost");
    ASSERT_NE(header(response, "Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*header(response, "Access-Control-Allow-Origin"), "http://vireo.localhost");
  }
}

}  // namespace
