// The script texts native code runs in pages, run in JavaScriptCore (no display) beside a stand-in
// bridge that records each callback's argument: whatever the texts hold, the page gets exactly the
// values native code meant, and nothing else runs.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "core/gobject_ptr.hpp"
#include "core/page_script.hpp"

namespace {

using nlohmann::json;

// Runs `script` after a bridge whose runCallback records [id, argument]; returns the records as the
// page saw them (JSON.stringify), or the exception's text.
json run_in_page(const std::string& script, bool with_bridge = true) {
  auto context = vireo::GObjectPtr<JSCContext>::adopt(jsc_context_new());
  const std::string prelude =
      "var window = globalThis; var calls = [];" +
      std::string(
          with_bridge
              ? "window.__VIREO_INTERNALS__ = {runCallback(id, data) {"
                " calls.push([id, data, data === null || typeof data !== 'object' || Array.isArray(data)"
                " || Object.getPrototypeOf(data) === Object.prototype]); }};"
              : "");
  vireo::GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context.get(), prelude.c_str(), -1));
  vireo::GObjectPtr<JSCValue>::adopt(
      jsc_context_evaluate(context.get(), script.c_str(), static_cast<gssize>(script.size())));
  if (JSCException* exception = jsc_context_get_exception(context.get())) {
    return json{{"exception", jsc_exception_get_message(exception)}};
  }
  auto result =
      vireo::GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context.get(), "JSON.stringify(calls)", -1));
  const vireo::GCharPtr text(jsc_value_to_string(result.get()));
  return json::parse(text.get());
}

// Values whose text could break out of a string or object literal, or change meaning on the way.
const std::vector<json> kValues = {
    json(nullptr),
    json("plain"),
    json("quote \" apostrophe ' backslash \\ slash /"),
    json("</script><script>calls.push('injected')</script>"),
    json("line\nbreak\r\ttab \u2028 \u2029 end"),
    json(std::string("nul \0 and \x1f", 12)),
    json("'); calls.push('injected'); ('"),
    json("emoji 🦜 and é"),
    json{{"__proto__", {{"polluted", true}}}, {"constructor", "x"}},
    json{{"nested", {1, 2.5, true, nullptr, "${template}"}}},
    json::array({"`backtick`", "${1+1}"}),
};

TEST(PageScript, ACallbackGetsExactlyTheValue) {
  for (const json& value : kValues) {
    const json calls = run_in_page(vireo::callback_script(4294967295u, value));
    ASSERT_TRUE(calls.is_array()) << calls;
    ASSERT_EQ(calls.size(), 1u) << value.dump();
    EXPECT_EQ(calls[0][0], 4294967295u);
    EXPECT_EQ(calls[0][1], value) << value.dump();
  }
}

TEST(PageScript, AnEventReachesEachListenerWithThePayloadAsPlainJson) {
  const std::vector<vireo::PageEventListener> listeners{{7, 1}, {9, 42}};
  for (const json& payload : kValues) {
    for (const std::string event : {"ready", "app/x:y_z-1"}) {
      const json calls = run_in_page(vireo::event_delivery_script(event, payload, listeners));
      ASSERT_EQ(calls.size(), 2u) << payload.dump();
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i][0], listeners[i].callback);
        EXPECT_EQ(calls[i][1], (json{{"event", event}, {"id", listeners[i].id}, {"payload", payload}}))
            << payload.dump();
        EXPECT_EQ(calls[i][2], true);  // a plain object: "__proto__" stayed a member
      }
    }
  }
}

TEST(PageScript, TextThatIsNotUtf8ArrivesAsReplacementCharacters) {
  const json value = std::string("bad \xff byte");
  EXPECT_EQ(run_in_page(vireo::callback_script(1, value)), json::array({{1, "bad \uFFFD byte", true}}));
  const std::vector<vireo::PageEventListener> one{{1, 1}};
  const json calls = run_in_page(vireo::event_delivery_script("e", value, one));
  EXPECT_EQ(calls[0][1]["payload"], "bad \uFFFD byte");
}

TEST(PageScript, APageWithoutTheBridgeRunsNoEvent) {
  const std::vector<vireo::PageEventListener> one{{1, 1}};
  EXPECT_EQ(run_in_page(vireo::event_delivery_script("e", 1, one), false), json::array());
}

}  // namespace
