// The opener's page scripts in a real WebKitGTK view, with a stand-in command bridge that records
// what they send: which clicks the external link opener takes over, and what the page API sends.
// Needs a display (run under Xvfb).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "page_script.hpp"
#include "vireo/plugins/opener.hpp"

namespace {

using nlohmann::json;

// Records every invoke() as [command, args] in window.__calls, and answers with null.
constexpr char kRecordingBridge[] = R"js(
  window.__calls = [];
  Object.defineProperty(window, '__VIREO_INTERNALS__', {value: Object.freeze({
    invoke(command, args = {}) {
      window.__calls.push([command, JSON.parse(JSON.stringify(args))]);
      return Promise.resolve(null);
    },
  })});
)js";

// page_api_script adds its API only when this global already exists, as the last test checks.
constexpr char kPageApiGlobal[] = "window.__VIREO__ = {};";

constexpr char kLocalBase[] = "vireo://localhost/dir/";
constexpr char kRemoteBase[] = "https://page.example/dir/";

// One web view whose every page gets `scripts` at document start, in order.
class ScriptedView {
 public:
  // Each script is added in the given order to every frame at document start; the view keeps its
  // own references, so the manager and each script are released here.
  explicit ScriptedView(std::initializer_list<std::string_view> scripts) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (std::string_view source : scripts) {
      const std::string text(source);
      WebKitUserScript* script =
          webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    g_object_unref(content);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }
  // Destroying the window also destroys the view it contains.
  ~ScriptedView() { gtk_widget_destroy(window_); }
  ScriptedView(const ScriptedView&) = delete;
  ScriptedView& operator=(const ScriptedView&) = delete;

  // Shows `html` as a page of the application's own origin, or of a remote one at `base`.
  void load(const std::string& html, const char* base = kLocalBase) {
    // load_and_wait must see the load that this callback starts; a failed load is recorded as a
    // failed expectation.
    EXPECT_TRUE(e2e::load_and_wait(view_, [&] { webkit_web_view_load_html(view_, html.c_str(), base); }));
  }

  // Runs `body` as an async function in the page; returns its result through JSON.
  json call(const std::string& body) { return e2e::call_page_function(view_, body); }

 private:
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

class OpenerScripts : public testing::Test {
 protected:
  // Runs before every test; it fails at once when GTK cannot open a display.
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under Xvfb"; }
};

constexpr char kLinks[] = R"html(<!doctype html><body>
<a id="blank" href="https://velmora.app/docs?x=1" target="_blank"><span id="inner">docs</span></a>
<a id="blank-caps" href="https://velmora.app/" target="_BLANK">caps</a>
<a id="self" href="https://velmora.app/self">self</a>
<a id="relative" href="other.html" target="_blank">relative</a>
<a id="mail" href="mailto:a@b.example" target="_blank">mail</a>
<a id="tel" href="tel:+15551234567">tel</a>
<a id="ftp" href="ftp://files.example/x" target="_blank">ftp</a>
<a id="js" href="javascript:void 0" target="_blank">js</a>
<a id="data" href="data:text/plain,hi" target="_blank">data</a>
<a id="nohref" target="_blank">none</a>
<a id="handled" href="https://velmora.app/handled" target="_blank">handled</a>
<div id="plain">no link</div>
<script>
  document.getElementById('handled').addEventListener('click', (e) => e.preventDefault());
  // Runs after the opener's listeners (added at document start): notes what the opener did, then
  // keeps the page from navigating away for the next click.
  for (const type of ['click', 'auxclick']) {
    window.addEventListener(type, (e) => {
      window.__cancelled = e.defaultPrevented;
      e.preventDefault();
    });
  }
</script></body>)html";

// Dispatches a click (or, with `type` "auxclick", a click of another button) on `id`; reports whether
// the opener cancelled it and what it sent.
std::string click(const char* id, const char* init = "{}", const char* type = "click") {
  // Clears what the previous click left, then dispatches a synthetic event whose defaults
  // (bubbling, cancelable, button 0) are overridden by `init`; `id` and `init` are pasted into the
  // source unchanged, and `cancelled` is what the page's own window listener saw.
  return std::string(R"js(
    window.__calls.length = 0;
    window.__cancelled = undefined;
    const target = document.getElementById(')js") +
         id + R"js(');
    const event = new MouseEvent(')js" +
         type + R"js(', Object.assign({bubbles: true, cancelable: true, composed: true, button: 0}, )js" +
         init +
         R"js());
    target.dispatchEvent(event);
    return {cancelled: window.__cancelled, calls: window.__calls};
  )js";
}

// `opened` is the address the opener must send; nullopt means it must send nothing.
struct ClickCase {
  const char* id;
  const char* init;
  std::optional<const char*> opened;
  const char* type = "click";
};

// Taken over: a target of "_blank" in either case, a click with Ctrl, Shift or Meta, and a
// middle-button auxclick. Left alone: Alt, the right button, a plain same-window click, a click
// event of another button, same-origin, ftp, javascript and data links, no href, and clicks the
// page has already cancelled.
const ClickCase kClickCases[] = {
    {"blank", "{}", "https://velmora.app/docs?x=1"},
    {"inner", "{}", "https://velmora.app/docs?x=1"},  // the click lands on the link's content
    {"blank-caps", "{}", "https://velmora.app/"},
    {"mail", "{}", "mailto:a@b.example"},
    {"self", "{ctrlKey: true}", "https://velmora.app/self"},
    {"self", "{shiftKey: true}", "https://velmora.app/self"},
    {"self", "{metaKey: true}", "https://velmora.app/self"},
    {"self", "{button: 1}", "https://velmora.app/self", "auxclick"},  // the middle button
    {"tel", "{ctrlKey: true}", "tel:+15551234567"},
    {"self", "{}", std::nullopt},
    {"self", "{altKey: true}", std::nullopt},
    {"self", "{button: 2}", std::nullopt, "auxclick"},  // the right button
    {"tel", "{}", std::nullopt},
    {"blank", "{button: 1}", std::nullopt},  // a click event of another button
    {"relative", "{}", std::nullopt},        // the app's own origin, not an external address
    {"ftp", "{}", std::nullopt},
    {"js", "{}", std::nullopt},
    {"data", "{ctrlKey: true}", std::nullopt},
    {"nohref", "{}", std::nullopt},
    {"handled", "{}", std::nullopt},  // the page cancelled it first
    {"plain", "{ctrlKey: true}", std::nullopt},
};

// The origin is checked first because "relative" is expected to resolve to the application's own
// origin.
TEST_F(OpenerScripts, TheLinkOpenerTakesOverNewWindowLinksToExternalAddressesOnly) {
  ScriptedView view({kRecordingBridge, vireo::opener::link_opener_script()});
  view.load(kLinks);
  ASSERT_EQ(view.call("return window.origin;"), "vireo://localhost");
  for (const auto& c : kClickCases) {
    const json outcome = view.call(click(c.id, c.init, c.type));
    const std::string label = std::string(c.type) + " " + c.id + " " + c.init;
    if (c.opened) {
      EXPECT_EQ(outcome["calls"],
                json::array({json::array({"plugin:opener|open_url", {{"url", *c.opened}}})}))
          << label;
      EXPECT_EQ(outcome["cancelled"], true) << label;
    } else {
      // Only the calls are checked here, since "handled" is cancelled by the page itself, so the
      // flag does not say what the opener did.
      EXPECT_EQ(outcome["calls"], json::array()) << label;
    }
  }
}

// A remote page cannot have the opener's command: its clicks stay WebKit's, whose new-window
// navigation the framework hands to the default browser itself.
TEST_F(OpenerScripts, TheLinkOpenerLeavesEveryClickOfARemotePageAlone) {
  ScriptedView view({kRecordingBridge, vireo::opener::link_opener_script()});
  view.load(kLinks, kRemoteBase);
  for (const auto& c : kClickCases) {
    // Skipped because the page's own handler cancels it, which would make `cancelled` true.
    if (std::string_view(c.id) == "handled") continue;
    const json outcome = view.call(click(c.id, c.init, c.type));
    const std::string label = std::string(c.type) + " " + c.id + " " + c.init;
    EXPECT_EQ(outcome["calls"], json::array()) << label;
    EXPECT_EQ(outcome["cancelled"], false) << label;
  }
}

// With the front-end given as an address, its pages are the application's own too.
TEST_F(OpenerScripts, TheLinkOpenerActsInPagesOfTheFrontendAddress) {
  vireo::AppConfiguration configuration;
  // A page counts as the application's own when its origin matches this address, so "page.example"
  // is acted on and "other.example" is not.
  configuration.build.frontend = vireo::Url::parse("https://page.example/").value();
  ScriptedView view({kRecordingBridge, vireo::opener::link_opener_script(configuration)});
  view.load(kLinks, kRemoteBase);
  json outcome = view.call(click("blank"));
  EXPECT_EQ(
      outcome["calls"],
      json::array({json::array({"plugin:opener|open_url", {{"url", "https://velmora.app/docs?x=1"}}})}));
  EXPECT_EQ(outcome["cancelled"], true);

  view.load(kLinks, "https://other.example/dir/");
  outcome = view.call(click("blank"));
  EXPECT_EQ(outcome["calls"], json::array());
  EXPECT_EQ(outcome["cancelled"], false);
}

// Without __VIREO_INTERNALS__ the opener has nothing to send through and must not cancel the click
// either; the test's listener is added after the opener's, so it sees the opener's decision.
TEST_F(OpenerScripts, ALinkOpenerWithoutTheBridgeLeavesClicksAlone) {
  ScriptedView view({vireo::opener::link_opener_script()});
  view.load(R"html(<a id="blank" href="https://velmora.app/" target="_blank">x</a>)html");
  EXPECT_EQ(view.call(R"js(
    const event = new MouseEvent('click', {bubbles: true, cancelable: true});
    let prevented = null;
    window.addEventListener('click', (e) => { prevented = e.defaultPrevented; e.preventDefault(); }, {once: true});
    document.getElementById('blank').dispatchEvent(event);
    return prevented;
  )js"),
            false);
}

TEST_F(OpenerScripts, ThePageApiSendsTheOpenersCommands) {
  ScriptedView view({kRecordingBridge, kPageApiGlobal, vireo::opener::page_api_script()});
  view.load("<!doctype html><p>api</p>");
  const json sent = view.call(R"js(
    const opener = window.__VIREO__.opener;
    const answers = [
      await opener.openUrl('https://velmora.app/'),
      await opener.openUrl('https://velmora.app/', 'firefox'),
      await opener.openPath('/tmp/a b'),
      await opener.openPath('/tmp/x', 'gedit'),
      await opener.revealItemInDir('/tmp/one'),
      await opener.revealItemInDir(['/tmp/one', '/tmp/two']),
    ];
    return {answers, calls: window.__calls};
  )js");
  // The recording bridge resolves every call with null, and each answer is passed back unchanged.
  EXPECT_EQ(sent["answers"], json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}));
  // A single path is wrapped in an array, and "with" is sent only when a program is given.
  EXPECT_EQ(sent["calls"], json::parse(R"([
    ["plugin:opener|open_url", {"url": "https://velmora.app/"}],
    ["plugin:opener|open_url", {"url": "https://velmora.app/", "with": "firefox"}],
    ["plugin:opener|open_path", {"path": "/tmp/a b"}],
    ["plugin:opener|open_path", {"path": "/tmp/x", "with": "gedit"}],
    ["plugin:opener|reveal_item_in_dir", {"paths": ["/tmp/one"]}],
    ["plugin:opener|reveal_item_in_dir", {"paths": ["/tmp/one", "/tmp/two"]}]
  ])"));

  // The opener property can be neither replaced nor deleted, and its methods cannot be
  // overwritten: the assignment either throws or is ignored, so it sits inside try.
  EXPECT_EQ(view.call(R"js(
    const before = window.__VIREO__.opener;
    window.__VIREO__.opener = null;
    delete window.__VIREO__.opener;
    try { window.__VIREO__.opener.openUrl = null; } catch (_) {}
    return [window.__VIREO__.opener === before, typeof before.openUrl,
            Object.keys(window.__VIREO__), Object.keys(before).sort()];
  )js"),
            json::parse(R"([true, "function", ["opener"], ["openPath", "openUrl", "revealItemInDir"]])"));
}

// Without window.__VIREO__ the script must create nothing, not even that global.
TEST_F(OpenerScripts, ThePageApiAddsNothingWithoutThePageApiGlobal) {
  ScriptedView view({kRecordingBridge, vireo::opener::page_api_script()});
  view.load("<!doctype html><p>no api</p>");
  EXPECT_EQ(view.call("return typeof window.__VIREO__;"), "undefined");
}

}  // namespace
