// The opener's scope rules: reading entries, the wildcard match, deny before allow, the program a
// call names, and the refusal text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plugins/opener/opener_scope.hpp"

namespace {

using nlohmann::json;
using vireo::opener::OpenerScope;
using vireo::opener::OpenRequest;
using vireo::opener::read_opener_scope;
using vireo::opener::refusal_text;
using vireo::opener::scope_admits;
using vireo::opener::ScopeEntry;
using vireo::opener::WildcardPattern;

// Builds a scope from JSON entries. A read failure is recorded as a non-fatal test failure with
// its error text, and the test continues with a default-constructed OpenerScope.
OpenerScope scope(const std::vector<json>& allowed, const std::vector<json>& denied = {}) {
  auto read = read_opener_scope(allowed, denied);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  return read.ok() ? std::move(read).value() : OpenerScope{};
}

// The application's grant: the opener's global scope.
OpenerScope application_scope() {
  // These are four allow entries with no deny entries and no "app" member. Each pattern ends in
  // "*", so anything after the prefix matches.
  return scope({{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}});
}

// Nothing when admitted, else the refusal text.
std::optional<std::string> decide(const OpenerScope& s, std::string_view url,
                                  std::optional<std::string_view> with = std::nullopt) {
  // Every request built here targets a URL; the tests that need path requests build them directly.
  const OpenRequest request{ScopeEntry::Target::Url, url, with};
  if (scope_admits(s, request)) return std::nullopt;
  return refusal_text(request);
}

// Here `what` labels the failure message, `with` is the program the call names, and `admitted` is
// the expected decision.
struct UrlCase {
  const char* what;
  const char* url;
  std::optional<const char*> with;
  bool admitted;
};

TEST(OpenerScope, TheApplicationsFourUrlEntries) {
  // The shell-metacharacter URL is admitted because the pattern only compares text, and the URL's
  // content is not inspected beyond the match.
  const UrlCase cases[] = {
      {"the scheme alone", "https://", std::nullopt, true},
      {"path and query", "https://velmora.app/docs/start?lang=en&x=1#top", std::nullopt, true},
      {"plain http", "http://127.0.0.1:8080/", std::nullopt, true},
      {"scheme in capitals", "HTTPS://velmora.app/docs/start?lang=en&x=1#top", std::nullopt, false},
      {"mixed-case scheme", "Https://velmora.app/", std::nullopt, false},
      {"ftp", "ftp://example.com/file.txt", std::nullopt, false},
      {"file", "file:///etc/passwd", std::nullopt, false},
      {"javascript", "javascript:alert(document.cookie)", std::nullopt, false},
      {"data", "data:text/html,<script>alert(1)</script>", std::nullopt, false},
      {"mailto", "mailto:someone@example.com?subject=Hi", std::nullopt, true},
      {"tel", "tel:+15551234567", std::nullopt, true},
      {"spaces and shell metacharacters", "https://example.com/a b;rm -rf ~|`id`&$(touch x)>y'\"",
       std::nullopt, true},
      {"no slashes after the scheme", "https:velmora.app", std::nullopt, false},
      {"leading space", " https://velmora.app/", std::nullopt, false},
      {"empty", "", std::nullopt, false},
      {"a named program", "https://velmora.app/", "firefox", false},
      {"a named program with mail", "mailto:someone@example.com", "thunderbird", false},
  };
  const OpenerScope s = application_scope();
  for (const auto& c : cases) {
    const auto refusal = decide(s, c.url, c.with ? std::optional<std::string_view>(*c.with) : std::nullopt);
    if (c.admitted) {
      EXPECT_EQ(refusal, std::nullopt) << c.what;
    } else {
      // Every refusal has the form "Not allowed to open url <url>", with " with <program>"
      // appended when the call names one.
      std::string expected = std::string("Not allowed to open url ") + c.url;
      if (c.with) expected += std::string(" with ") + *c.with;
      EXPECT_EQ(refusal, expected) << c.what;
    }
  }
}

// Here "*" matches any run of characters, including none and including "/". "?" matches exactly
// one UTF-8 character. Brackets and "." are literal.
TEST(OpenerScope, WildcardsMatchTheWholeTextCaseSensitively) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"*", "", true},
      {"*", "a/b/c", true},
      {"https://*", "https://", true},
      {"https://*", "https://a/b/../c", true},
      {"https://*", "https:/", false},
      {"a*b*c", "aXbYbc", true},  // the first "*" must give back what the second needs
      {"a*b*c", "aXbYbcd", false},
      {"*.example.com/*", "https://www.example.com/x", true},
      {"*.example.com/*", "https://example.com/x", false},
      {"?", "", false},
      {"?", "a", true},
      {"?", "ab", false},
      {"?", "é", true},  // one character, two bytes
      {"??", "é", false},
      {"x?z", "x/z", true},
      {"*?", "", false},
      {"**", "anything", true},
      {"Mailto:*", "mailto:a@b", false},
      {"[a]", "a", false},  // no classes: brackets are themselves
      {"[a]", "[a]", true},
      {"a.c", "abc", false},  // no regular expressions either
      {"tel:", "tel:1", false},
  };
  // Each case builds its own pattern, so no state carries over between cases.
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardPattern(c.pattern).matches(c.text), c.matches) << c.pattern << " / " << c.text;
  }
}

TEST(OpenerScope, LongTextsAgainstManyStarsStayFast) {
  // A matcher that backtracks over every "*" takes exponential time here.
  const std::string text(20000, 'a');
  // The text contains no 'b', so no placement of the ten stars can succeed, and the matcher has to
  // conclude that without trying each placement.
  EXPECT_FALSE(WildcardPattern("*a*a*a*a*a*a*a*a*a*a*b").matches(text));
  // The trailing star absorbs whatever the ten a's leave over, so this matches.
  EXPECT_TRUE(WildcardPattern("*a*a*a*a*a*a*a*a*a*a*").matches(text));
}

TEST(OpenerScope, DenyEntriesWinOverAllowEntries) {
  // There are two allow entries: any https URL with no program, and any https URL with
  // org.example.Browser. The deny entries refuse evil.example for every call and *.internal only
  // when the call names that program.
  const OpenerScope s =
      scope({{{"url", "https://*"}}, {{"url", "https://*"}, {"app", "org.example.Browser"}}},
            {{{"url", "https://evil.example/*"}},
             {{"url", "https://*.internal/*"}, {"app", "org.example.Browser"}}});
  struct Case {
    const char* url;
    std::optional<const char*> with;
    bool admitted;
  };
  const Case cases[] = {
      {"https://velmora.app/", std::nullopt, true},
      {"https://evil.example/login", std::nullopt, false},
      // A deny entry without "app" refuses the address whatever program the call names.
      {"https://evil.example/login", "org.example.Browser", false},
      {"https://velmora.app/", "org.example.Browser", true},
      // A deny entry naming a program refuses only calls naming that program.
      {"https://wiki.internal/page", "org.example.Browser", false},
      {"https://wiki.internal/page", std::nullopt, true},
      {"https://velmora.app/", "org.example.Other", false},
  };
  for (const auto& c : cases) {
    const auto with = c.with ? std::optional<std::string_view>(*c.with) : std::nullopt;
    // A call is admitted exactly when decide returns no refusal text.
    EXPECT_EQ(!decide(s, c.url, with).has_value(), c.admitted) << c.url << " with " << c.with.value_or("-");
  }
}

// With "app" set to true, any program or none is allowed. With false, only calls that name no
// program are allowed. A string allows no program or exactly that program.
TEST(OpenerScope, TheAppMemberWidensWhatAnAllowEntryAdmits) {
  const OpenerScope any = scope({{{"url", "https://*"}, {"app", true}}});
  EXPECT_FALSE(decide(any, "https://a/"));
  EXPECT_FALSE(decide(any, "https://a/", "whatever"));
  const OpenerScope none = scope({{{"url", "https://*"}, {"app", false}}});
  EXPECT_FALSE(decide(none, "https://a/"));
  EXPECT_EQ(decide(none, "https://a/", "firefox"), "Not allowed to open url https://a/ with firefox");
  const OpenerScope one = scope({{{"url", "https://*"}, {"app", "firefox"}}});
  EXPECT_FALSE(decide(one, "https://a/"));
  EXPECT_FALSE(decide(one, "https://a/", "firefox"));
  // The program name is compared case-sensitively, so "Firefox" does not match "firefox" and is
  // refused.
  EXPECT_TRUE(decide(one, "https://a/", "Firefox"));
}

// An entry's key, "url" or "path", decides which request target it applies to, for allowing and
// for denying alike.
TEST(OpenerScope, UrlAndPathEntriesServeOnlyTheirOwnKind) {
  const OpenerScope paths = scope({{{"path", "*"}}});
  EXPECT_EQ(decide(paths, "https://a/"), "Not allowed to open url https://a/");
  EXPECT_TRUE(scope_admits(paths, {ScopeEntry::Target::Path, "/home/user/notes.txt", std::nullopt}));

  // The allow entry "url": "*" admits every URL but no path, and the deny entry for paths has no
  // effect on URL requests.
  const OpenerScope urls = scope({{{"url", "*"}}}, {{{"path", "*"}}});
  EXPECT_FALSE(decide(urls, "https://a/"));  // the path deny entry plays no part
  const OpenRequest path{ScopeEntry::Target::Path, "/tmp/x", "gedit"};
  EXPECT_FALSE(scope_admits(urls, path));
  // The refusal text names the target kind, "path" here, followed by the value and the program.
  EXPECT_EQ(refusal_text(path), "Not allowed to open path /tmp/x with gedit");
}

// The cases are a bare string, an array, an empty object, both "url" and "path" together, a
// non-string url, a null path, and an "app" that is neither a boolean nor a string.
TEST(OpenerScope, ValuesThatAreNoEntryAreErrorsNamingTheValue) {
  const json bad[] = {
      "https://*",
      json::array({"url", "https://*"}),
      json::object(),
      {{"url", "https://*"}, {"path", "/tmp/*"}},
      {{"url", 5}},
      {{"path", nullptr}},
      {{"url", "https://*"}, {"app", 1}},
      {{"url", "https://*"}, {"app", nullptr}},
  };
  for (const auto& value : bad) {
    for (bool as_deny : {false, true}) {
      // In the deny case the allow list holds a valid entry, so only the bad value can cause the
      // error.
      auto read = as_deny ? read_opener_scope({{{"url", "*"}}}, {value}) : read_opener_scope({value}, {});
      ASSERT_FALSE(read.ok()) << value.dump();
      // The message must quote the offending value as its JSON dump.
      EXPECT_NE(read.error().find("cannot read the scope value " + value.dump()), std::string::npos)
          << read.error();
    }
  }
}

}  // namespace
