// Which addresses a web view shows, which it may hand to the desktop on a user's click, and which
// it refuses outright; and how much of an address reaches a log line or a page.
#include <gtest/gtest.h>

#include <string>

#include "core/address_text.hpp"
#include "core/navigation_target.hpp"

namespace {

using vireo::NavigationTarget;

TEST(NavigationTarget, ShowsTheWebTheAppsPagesAndWhatFramesUseAndNothingElse) {
  struct Case {
    const char* address;
    NavigationTarget target;
  };
  const Case cases[] = {
      {"https://velmora.app/account", NavigationTarget::Shown},
      {"HTTP://127.0.0.1:8080/", NavigationTarget::Shown},
      {"vireo://localhost/index.html", NavigationTarget::Shown},
      {"about:blank", NavigationTarget::Shown},
      {"about:srcdoc", NavigationTarget::Shown},
      {"about:blank#top", NavigationTarget::Shown},
      {"data:text/html,hi", NavigationTarget::Shown},
      {"blob:https://velmora.app/5f1c", NavigationTarget::Shown},
      {"mailto:someone@example.org", NavigationTarget::Outside},
      {"tel:+3312345678", NavigationTarget::Outside},
      {"ssh://host/x", NavigationTarget::Outside},
      {"smb://server/share", NavigationTarget::Outside},
      {"file:///etc/passwd", NavigationTarget::Outside},
      {"x-custom+app.v2:do", NavigationTarget::Outside},
      // The command bridge's transport is never a page, and never another program's either.
      {"ipc://localhost/greet", NavigationTarget::Refused},
      {"IPC://localhost/greet", NavigationTarget::Refused},
      // WebKit shows a PDF in a frame of this scheme without asking; a page's own link to it would
      // start a load that never ends.
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html?file=", NavigationTarget::Refused},
      {"about:config", NavigationTarget::Refused},
      {"about:blankish", NavigationTarget::Refused},
      {"", NavigationTarget::Refused},
      {"no scheme here", NavigationTarget::Refused},
      {"1http://x", NavigationTarget::Refused},
  };
  for (const auto& c : cases) EXPECT_EQ(vireo::navigation_target(c.address), c.target) << c.address;
}

TEST(AddressText, KeepsShortAddressesAndCutsLongOnesAtACharacter) {
  struct Case {
    std::string address;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"https://a.example/", 18, "https://a.example/"},
      {"https://a.example/x", 18, "https://a.example/…"},
      {"mailto:é@example.org", 8, "mailto:é…"},  // two bytes, one character
      {"mailto:\xff\xfe@x", 8, "mailto:\xff…"},  // stray bytes count one each
      {"a\xc3", 1, "a…"},                        // a sequence cut off by the end counts as a byte
      {std::string(200'000, 'a'), vireo::kLoggedAddressLength,
       std::string(vireo::kLoggedAddressLength, 'a') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(vireo::cut_address(c.address, c.limit), c.expected) << c.address;
}

}  // namespace
