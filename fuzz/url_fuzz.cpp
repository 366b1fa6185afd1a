// Addresses and Origin header values. A parsed Url is one address: its text parses again to the same
// Url, and a front-end at that address knows its own pages' Origin header. An Origin value that parses is
// written back in its one form and reads the same; whether a caller counts as local depends on that parsed
// origin alone.
#include <string>

#include "core/access_test.hpp"
#include "property.hpp"
#include "vireo/url.hpp"

namespace {

std::string serialise(const vireo::WebOrigin& origin) {
  std::string text = origin.scheme + "://" + origin.host;
  if (origin.port) text += ":" + std::to_string(*origin.port);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (const auto url = vireo::Url::parse(text)) {
    const auto again = vireo::Url::parse(url->text);
    PROPERTY(again.ok(), "a Url's text does not parse: " + text + " -> " + url->text);
    PROPERTY(again->scheme == url->scheme && again->host == url->host && again->port == url->port,
             "a Url's text names another address: " + text + " -> " + url->text + " -> host " + again->host);
    PROPERTY(*again == *url, "a Url's text parses to another Url: " + text + " -> " + url->text);
    // A front-end at this address recognises the Origin header its own pages send.
    if (!url->host.empty() && vireo::parse_web_origin(url->origin())) {
      vireo::AppConfiguration configuration;
      configuration.build.frontend = *url;
      const auto own_rules = vireo::OriginRules::for_configuration(configuration);
      const std::string header = url->origin();
      PROPERTY(vireo::classify_origin(&header, own_rules).local,
               "a front-end's own origin is remote: " + header);
    }
  }

  const vireo::OriginRules rules{vireo::WebOrigin{"http", "127.0.0.1", 1420}};
  if (const auto origin = vireo::parse_web_origin(text)) {
    PROPERTY(!origin->port || (*origin->port >= 0 && *origin->port <= 65535), "a port out of range: " + text);
    const std::string written = serialise(*origin);
    const auto again = vireo::parse_web_origin(written);
    PROPERTY(again && *again == *origin, "an origin does not read back: " + text + " -> " + written);
    PROPERTY(vireo::classify_origin(&text, rules).local == vireo::classify_origin(&written, rules).local,
             "an origin's two forms are classified apart: " + text);
  } else {
    PROPERTY(!vireo::classify_origin(&text, rules).local, "a malformed origin counts as local: " + text);
  }
  return 0;
}
