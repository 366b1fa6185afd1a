/*
 * Decides which failed loads get the error page and builds its HTML. The page is a fixed head with
 * styles and a restrictive Content-Security-Policy, then the cut address and the reason as escaped
 * text, then a hint. A Try again button carries the full address in a data attribute, and the tail
 * script reloads that address. Every piece of outside text passes escape_html before it enters the
 * markup.
 */
#include "core/load_error_page.hpp"

#include "core/address_text.hpp"
#include "vireo/url.hpp"

namespace vireo {
namespace {

// Text for an HTML element's content or a quoted attribute value.
std::string escape_html(std::string_view text) {
  // Escapes the five characters that could end an element's text or a quoted attribute, so "a<b"
  // becomes "a&lt;b". Every other byte, UTF-8 included, is copied as it is. The reserve is only a
  // lower bound, since each escape grows the string.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// In the look of the welcome page, light and dark. The policy lets the page run its own inline
// script and styles and nothing else: it loads nothing and can send nothing, whatever runs in it.
constexpr std::string_view kHead = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>Site not reachable</title>
<style>
:root { color: #0f0f0f; background-color: #f6f6f6; font-family: Inter, Avenir, Helvetica, Arial, sans-serif;
  font-size: 16px; font-weight: 400; line-height: 24px; font-synthesis: none; text-rendering: optimizeLegibility;
  -webkit-font-smoothing: antialiased; -webkit-text-size-adjust: 100%; }
.container { margin: 0 auto; max-width: 40em; padding: 10vh 1.5em 0; display: flex; flex-direction: column;
  justify-content: center; text-align: center; }
h1 { text-align: center; }
.address { font-weight: 500; overflow-wrap: anywhere; }
.reason { color: #555; overflow-wrap: anywhere; }
.row { display: flex; justify-content: center; margin-top: 1em; }
button { color: #0f0f0f; background-color: #ffffff; border: 1px solid transparent; border-radius: 8px;
  padding: 0.6em 1.2em; font-family: inherit; font-size: 1em; font-weight: 500; cursor: pointer; outline: none;
  transition: border-color 0.25s; box-shadow: 0 2px 2px rgba(0, 0, 0, 0.2); }
button:hover, button:focus-visible { border-color: #396cd8; }
button:active { background-color: #e8e8e8; border-color: #396cd8; }
@media (prefers-color-scheme: dark) {
  :root { color: #f6f6f6; background-color: #2f2f2f; }
  .reason { color: #b8b8b8; }
  button { color: #ffffff; background-color: #0f0f0f98; }
  button:active { background-color: #0f0f0f69; }
}
</style>
</head>
<body>
<main class="container">
<h1>Can't reach the site</h1>
)html";

constexpr std::string_view kHint =
    "<p>Check the network connection. The site is loaded again by itself as soon as it can be reached.</p>\n";

// The button finds the address in its data attribute: no text of the failure ever becomes script.
constexpr std::string_view kTail = R"html(</main>
<script>
  const button = document.getElementById('try-again');
  button.addEventListener('click', () => location.replace(button.dataset.address));
</script>
</body>
</html>
)html";

}  // namespace

bool shows_load_error_page(LoadFailureKind kind, std::string_view address) {
  if (kind != LoadFailureKind::Unreachable) return false;
  // Only an Unreachable failure qualifies, and only when the address parses with an http or https
  // scheme; an address that does not parse gives false.
  const auto url = Url::parse(address);
  return url && (url->scheme == "http" || url->scheme == "https");
}

std::string render_load_error_page(std::string_view address, std::string_view reason) {
  // The address is cut to kShownAddressLength before escaping, so an entity is never split; the
  // button's data attribute gets the uncut address.
  const std::string shown_address = escape_html(cut_address(address, kShownAddressLength));
  std::string page(kHead);
  page += "<p>The site at <span class=\"address\">" + shown_address + "</span> could not be reached.</p>\n";
  page += "<p class=\"reason\">" + escape_html(reason) + "</p>\n";
  page += kHint;
  // Escaped here too, since a quote in the address would otherwise end the attribute; the browser
  // unescapes it back into dataset.address for location.replace.
  page += "<div class=\"row\"><button id=\"try-again\" type=\"button\" data-address=\"" +
          escape_html(address) + "\">Try again</button></div>\n";
  page += kTail;
  return page;
}

}  // namespace vireo
