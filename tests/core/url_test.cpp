#include "vireo/url.hpp"

#include <gtest/gtest.h>

namespace vireo {
namespace {

TEST(Url, ParsesAbsoluteAddresses) {
  struct Case {
    std::string_view input;
    std::string text;
    std::string host;
    std::optional<int> port;
    std::string path;
    std::string origin;
  };
  const Case cases[] = {
      {"https://velmora.app/", "https://velmora.app/", "velmora.app", {}, "/", "https://velmora.app"},
      {"https://velmora.app", "https://velmora.app/", "velmora.app", {}, "/", "https://velmora.app"},
      // Default ports drop out; host names and schemes go to lower case.
      {"HTTPS://Velmora.APP:443/Docs",
       "https://velmora.app/Docs",
       "velmora.app",
       {},
       "/Docs",
       "https://velmora.app"},
      {"http://localhost:80/", "http://localhost/", "localhost", {}, "/", "http://localhost"},
      {"http://127.0.0.1:1420/", "http://127.0.0.1:1420/", "127.0.0.1", 1420, "/", "http://127.0.0.1:1420"},
      {"http://[::1]:8080/x", "http://[::1]:8080/x", "::1", 8080, "/x", "http://[::1]:8080"},
      {"vireo://localhost/index.html",
       "vireo://localhost/index.html",
       "localhost",
       {},
       "/index.html",
       "vireo://localhost"},
      {"ipc://localhost/greet", "ipc://localhost/greet", "localhost", {}, "/greet", "ipc://localhost"},
      {"mailto:someone@example.com", "mailto:someone@example.com", "", {}, "someone@example.com", "null"},
      {"https://velmora.app/a%20b",
       "https://velmora.app/a%20b",
       "velmora.app",
       {},
       "/a%20b",
       "https://velmora.app"},
  };
  for (const Case& c : cases) {
    const auto url = Url::parse(c.input);
    ASSERT_TRUE(url.ok()) << c.input << ": " << url.error().debug;
    EXPECT_EQ(url->text, c.text) << c.input;
    EXPECT_EQ(url->host, c.host) << c.input;
    EXPECT_EQ(url->port, c.port) << c.input;
    EXPECT_EQ(url->path, c.path) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
  }
}

TEST(Url, KeepsQueryAndFragmentApart) {
  const auto url = Url::parse("https://velmora.app/search?q=a&b=c#top");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->path, "/search");
  EXPECT_EQ(url->query, "q=a&b=c");
  EXPECT_EQ(url->fragment, "top");
  const auto bare = Url::parse("https://velmora.app/search");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->query, std::nullopt);
  EXPECT_EQ(bare->fragment, std::nullopt);
}

TEST(Url, RefusesWhatIsNotAnAbsoluteAddress) {
  using namespace std::string_view_literals;
  for (const std::string_view input :
       {"index.html"sv, ""sv, "/index.html"sv, "//velmora.app/"sv, "http://"sv, "https:velmora"sv,
        "https://velmora app/"sv, "https://velmora.app\0.evil/"sv, "1http://x/"sv, "http://[::1/"sv,
        "http://host:99999999/"sv}) {
    const auto url = Url::parse(input);
    ASSERT_FALSE(url.ok()) << input << " parsed as " << url->text;
    EXPECT_EQ(url.error().kind, "Url");
    EXPECT_TRUE(url.error().debug.starts_with("UrlParseError(")) << url.error().debug;
  }
}

}  // namespace
}  // namespace vireo
