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
      // Dot segments go; a path that still starts with "//" is kept where a host precedes it.
      {"file:///x/..//etc", "file:////etc", "", {}, "//etc", "null"},
      {"https://velmora.app//x", "https://velmora.app//x", "velmora.app", {}, "//x", "https://velmora.app"},
      {"x:/a/../b", "x:/b", "", {}, "/b", "null"},
      // Internationalised names become their ASCII form.
      {"http://b\u00fccher.example/",
       "http://xn--bcher-kva.example/",
       "xn--bcher-kva.example",
       {},
       "/",
       "http://xn--bcher-kva.example"},
      {"https://user%40mail@velmora.app/",
       "https://user%40mail@velmora.app/",
       "velmora.app",
       {},
       "/",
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
    // A Url is one address: its text reads back as the same Url.
    const auto again = Url::parse(url->text);
    ASSERT_TRUE(again.ok()) << url->text << ": " << again.error().debug;
    EXPECT_EQ(*again, *url) << c.input;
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

// Addresses that have no text form, or whose text would name another address than the one parsed.
TEST(Url, RefusesAddressesThatCannotReadBackAsThemselves) {
  struct Case {
    std::string_view input;
    std::string_view why;
  };
  const Case cases[] = {
      // Without a host, a path that starts with "//" after dot segments go would read as a host.
      {"x:/.//y", "a path starting with // in an address without a host"},
      {"a:/b/..//c", "a path starting with // in an address without a host"},
      {"file:/x/..//etc/passwd", "a path starting with // in an address without a host"},
      {"x:y/../..//z", "a path starting with // in an address without a host"},
      // Decoded, these hosts would give texts naming another host (or a host and a port).
      {"http://evil.example%40velmora.app/", "percent-encoded host"},
      {"https://A%2Fb.example/x", "percent-encoded host"},
      {"http://velmora.app%3a8080/", "percent-encoded host"},
      {"http://%41.example/", "percent-encoded host"},
      {"http://[fe80::1%25eth0]/", "percent-encoded host"},
      {"http://user@velmora.app%2F@evil.example/", "percent-encoded host"},
      // GUri ends the user information at the first '@'; a browser at the last.
      {"http://a@evil.example@velmora.app/", "invalid character in host"},
  };
  for (const Case& c : cases) {
    const auto url = Url::parse(c.input);
    ASSERT_FALSE(url.ok()) << c.input << " parsed as " << url->text << " with host " << url->host;
    EXPECT_EQ(url.error().kind, "Url");
    EXPECT_EQ(url.error().debug, "UrlParseError(" + std::string(c.why) + ")") << c.input;
  }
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
