// Which callers count as local: the Origin header a page cannot forge, classified strictly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/access_test.hpp"
#include "core/page_scripts.hpp"

namespace {

// One row of expected classification for an Origin header value.
struct OriginCase {
  const char* origin;  // nullptr: no Origin header
  bool local;
};

TEST(ClassifyOrigin, OnlyTheApplicationsOwnOriginsAreLocal) {
  const OriginCase table[] = {
      {"vireo://localhost", true},
      {"VIREO://LOCALHOST", true},
      // WebKitGTK resolves every "*.localhost" to the loopback address: these are local servers.
      {"http://vireo.localhost", false},
      {"https://vireo.localhost", false},
      {"https://vireo.localhost:8443", false},
      {"http://Vireo.Localhost:1", false},
      {nullptr, false},
      {"", false},
      {"null", false},
      {"vireo://localhost:8080", false},
      {"vireo://localhost/", false},
      {"vireo://evil", false},
      {"vireo://", false},
      {"http://localhost", false},
      {"http://localhost:1420", false},  // the development address is remote
      {"http://127.0.0.1:8123", false},
      {"https://velmora.app", false},
      {"http://evil.vireo.localhost", false},
      {"http://vireo.localhost.evil.com", false},
      {"http://vireo.localhost.", false},
      {"ftp://vireo.localhost", false},
      {"ws://vireo.localhost", false},
      {"http://user@vireo.localhost", false},
      {"http://vireo.localhost:99999", false},
      {"http://vireo.localhost:", false},
      {"http://vireo.localhost/path", false},
      {"http://vireo.localhost?x", false},
      {"http://vireo.localhost#x", false},
      {" http://vireo.localhost", false},
      {"http://vireo.localhost\r\nX: y", false},
      {"vireo.localhost", false},
      {"://vireo.localhost", false},
      {"http://[::1]:8080", false},
  };
  const vireo::OriginRules rules;
  for (const auto& row : table) {
    // A null pointer stands for a missing header, which differs from an empty one.
    const std::string header = row.origin ? row.origin : "";
    const auto caller = vireo::classify_origin(row.origin ? &header : nullptr, rules);
    EXPECT_EQ(caller.local, row.local) << (row.origin ? row.origin : "(no Origin)");
    // address keeps the header text verbatim, and is empty when the header is absent.
    EXPECT_EQ(caller.address, header);
  }
}

TEST(ClassifyOrigin, AFrontendAddressExtendsTheLocalOrigins) {
  vireo::AppConfiguration configuration;
  configuration.build.frontend = vireo::Url::parse("http://localhost:1420/").value();
  const auto rules = vireo::OriginRules::for_configuration(configuration);
  const OriginCase table[] = {
      {"http://localhost:1420", true},
      {"http://LOCALHOST:1420", true},
      {"https://localhost:1420", false},
      {"http://localhost:1421", false},
      {"http://localhost", false},
      {"http://media.localhost", false},
      {"https://media.localhost:3000", false},
      {"media://localhost", false},
      {"http://evil.media.localhost", false},
      {"vireo://localhost", true},
  };
  for (const auto& row : table) {
    const std::string header = row.origin;
    EXPECT_EQ(vireo::classify_origin(&header, rules).local, row.local) << row.origin;
  }
}

// With https, an explicit 443 equals the frontend URL's default port; 444 does not.
TEST(ClassifyOrigin, DefaultPortsOfTheFrontendAddressCompareEqual) {
  vireo::AppConfiguration configuration;
  configuration.build.frontend = vireo::Url::parse("https://app.example").value();
  const auto rules = vireo::OriginRules::for_configuration(configuration);
  const std::string with_port = "https://app.example:443";
  const std::string other_port = "https://app.example:444";
  EXPECT_TRUE(vireo::classify_origin(&with_port, rules).local);
  EXPECT_FALSE(vireo::classify_origin(&other_port, rules).local);
}

// Found by fuzz/url_fuzz: the address's host has no brackets, the Origin header's has.
TEST(ClassifyOrigin, AnIpv6FrontendAddressMatchesTheOriginItsPagesSend) {
  vireo::AppConfiguration configuration;
  configuration.build.frontend = vireo::Url::parse("http://[::1]:1420/").value();
  const auto rules = vireo::OriginRules::for_configuration(configuration);
  const std::string own = "http://[::1]:1420";
  const std::string other = "http://[::2]:1420";
  EXPECT_TRUE(vireo::classify_origin(&own, rules).local);
  EXPECT_FALSE(vireo::classify_origin(&other, rules).local);
}

// The page scripts act in the pages native code takes as local: each origin they are given is one a
// page there reads as window.origin (no default port, host in lower case), and classifies local.
TEST(ClassifyOrigin, ThePageScriptsAreGivenExactlyTheLocalOrigins) {
  const struct {
    std::optional<vireo::Frontend> frontend;
    nlohmann::json origins;
  } table[] = {
      {std::nullopt, {"vireo://localhost"}},
      {vireo::FrontendFolder{"../dist"}, {"vireo://localhost"}},
      {vireo::Url::parse("http://localhost:1420/").value(), {"vireo://localhost", "http://localhost:1420"}},
      {vireo::Url::parse("https://App.Example:443/start").value(),
       {"vireo://localhost", "https://app.example"}},
      {vireo::Url::parse("http://127.0.0.1:80").value(), {"vireo://localhost", "http://127.0.0.1"}},
      {vireo::Url::parse("http://[::1]:1420/").value(), {"vireo://localhost", "http://[::1]:1420"}},
  };
  for (const auto& row : table) {
    vireo::AppConfiguration configuration;
    configuration.build.frontend = row.frontend;
    const auto rules = vireo::OriginRules::for_configuration(configuration);
    const auto origins = nlohmann::json::parse(vireo::local_origins_literal(rules));
    EXPECT_EQ(origins, row.origins);
    for (const auto& origin : origins) {
      const std::string header = origin.get<std::string>();
      EXPECT_TRUE(vireo::classify_origin(&header, rules).local) << header;
    }
    EXPECT_NE(vireo::render_bridge_script("key", rules).find(origins.dump()), std::string::npos);
  }
}

// A folder frontend leaves frontend_address empty, and development_url adds no local origin.
TEST(ClassifyOrigin, AFolderFrontendAddsNothing) {
  vireo::AppConfiguration configuration;
  configuration.build.frontend = vireo::FrontendFolder{"../dist"};
  configuration.build.development_url = vireo::Url::parse("http://localhost:1420/").value();
  const auto rules = vireo::OriginRules::for_configuration(configuration);
  EXPECT_FALSE(rules.frontend_address.has_value());
  const std::string dev = "http://localhost:1420";
  EXPECT_FALSE(vireo::classify_origin(&dev, rules).local);
}

// Scheme and host are lower-cased, IPv6 brackets stay on the host, and the port is optional. An
// unclosed bracket or a scheme beginning with a digit fails.
TEST(ParseWebOrigin, KeepsSchemeHostAndPort) {
  EXPECT_EQ(vireo::parse_web_origin("HTTP://Example.COM:8080"),
            (vireo::WebOrigin{"http", "example.com", 8080}));
  EXPECT_EQ(vireo::parse_web_origin("vireo://localhost"),
            (vireo::WebOrigin{"vireo", "localhost", std::nullopt}));
  EXPECT_EQ(vireo::parse_web_origin("http://[::1]:80"), (vireo::WebOrigin{"http", "[::1]", 80}));
  EXPECT_EQ(vireo::parse_web_origin("http://[::1"), std::nullopt);
  EXPECT_EQ(vireo::parse_web_origin("1http://a"), std::nullopt);
}

}  // namespace
