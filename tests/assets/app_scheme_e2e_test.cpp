// The welcome page in a real WebKitGTK view on the "vireo" scheme: what it shows, what its requests
// get back, and its colours in the light and the dark scheme. Each case runs in its own process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "embedded_assets.hpp"
#include "page_script.hpp"
#include "webkit_app_scheme.hpp"

namespace {

using nlohmann::json;

// unique_ptr deleter that drops one GObject reference instead of deleting.
template <class T>
struct UnrefDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
// unique_ptr deleter for cairo surfaces, which are reference-counted and must be destroyed through
// cairo.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A window with one web view on its own web context, on which the "vireo" scheme serves the
// embedded asset map.
class WelcomeView {
 public:
  // The dark preference goes on the process-wide default GTK settings before the view exists, so
  // the page sees it from its first style pass. The scheme is registered on the fresh context
  // before any view is created on it.
  explicit WelcomeView(bool dark,
                       std::shared_ptr<const vireo::AssetSource> assets =
                           std::make_shared<vireo::EmbeddedAssetSource>(velmora::embedded_asset_map())) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE,
                 nullptr);
    context_.reset(webkit_web_context_new());
    vireo::register_app_scheme(context_.get(), std::move(assets));
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_.get()));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 1000, 700);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }
  // Destroying the window also destroys the view it contains; context_ is unreferenced afterwards,
  // by its member destructor.
  ~WelcomeView() { gtk_widget_destroy(window_); }
  // Copying is deleted because the object owns raw widget pointers that a copy would destroy
  // twice.
  WelcomeView(const WelcomeView&) = delete;
  WelcomeView& operator=(const WelcomeView&) = delete;

  // False when the navigation fails or the document never reaches readyState "complete".
  bool load(const char* uri) {
    if (!e2e::load_and_wait(view_, [&] { webkit_web_view_load_uri(view_, uri); })) return false;
    // WebKit reports the load finished once the document has arrived, which can be before its module
    // script has run and "DOMContentLoaded" has fired: wait for the page's own load event.
    return call(R"js(
      if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, {once: true}));
      return document.readyState;
    )js") == "complete";
  }

  // Runs `body` as an async function in the page and returns what it returns, through JSON.
  json call(const std::string& body) { return e2e::call_page_function(view_, body); }

  // The callback writes into the stack Outcome, which stays alive because the main loop runs until
  // the callback sets done. The surface can be null when the snapshot fails, which callers check.
  Surface snapshot() {
    struct Outcome {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } outcome;
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Outcome*>(data);
          out->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          out->done = true;
        },
        &outcome);
    e2e::run_main_loop_until([&] { return outcome.done; });
    return Surface(outcome.surface);
  }

 private:
  std::unique_ptr<WebKitWebContext, UnrefDeleter<WebKitWebContext>> context_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

class AppScheme : public testing::Test {
 protected:
  // gtk_init_check fails without a display, so every case stops at once rather than crashing in
  // GTK.
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under Xvfb"; }
};

// Waits for the logos to decode, then reports what the page shows.
constexpr char kDescribePage[] = R"js(
  const logos = [...document.querySelectorAll('img.logo')];
  await Promise.all(logos.map((img) => img.decode().catch(() => null)));
  return {
    title: document.title,
    heading: document.querySelector('h1')?.textContent,
    logos: logos.map((img) => ({
      className: img.className, alt: img.alt, width: img.naturalWidth, dataUri: img.src.startsWith('data:image/svg+xml,'),
      href: img.parentElement.href, target: img.parentElement.target })),
    paragraph: document.querySelector('main > p')?.textContent,
    placeholder: document.querySelector('#greet-input')?.placeholder,
    button: document.querySelector('#greet-form button[type=submit]')?.textContent,
    rowDisplay: getComputedStyle(document.querySelector('.row')).display,
    dark: matchMedia('(prefers-color-scheme: dark)').matches,
    background: getComputedStyle(document.documentElement).backgroundColor,
  };
)js";

// A logo with a natural width above zero has decoded; the expected logos are in document order and
// must each be a data URI inside a link that opens in a new target.
TEST_F(AppScheme, WelcomePageRendersWithItsLogos) {
  WelcomeView view(false);
  ASSERT_TRUE(view.load("vireo://localhost/"));
  const json page = view.call(kDescribePage);
  EXPECT_EQ(page["title"], "Vireo App");
  EXPECT_EQ(page["heading"], "Welcome to Vireo");
  EXPECT_EQ(page["paragraph"], "Click on the Vireo logo to learn more about the framework");
  EXPECT_EQ(page["placeholder"], "Enter a name...");
  EXPECT_EQ(page["button"], "Greet");
  EXPECT_EQ(page["rowDisplay"], "flex");  // the stylesheet applied

  const json expected = json::parse(R"([
    {"className": "logo vite", "alt": "Vite logo", "href": "https://vite.dev/"},
    {"className": "logo vireo", "alt": "Vireo logo", "href": "https://vireo.dev/"},
    {"className": "logo typescript", "alt": "typescript logo", "href": "https://www.typescriptlang.org/docs"}
  ])");
  // ASSERT, not EXPECT, so the loop below never indexes past the page's logos.
  ASSERT_EQ(page["logos"].size(), expected.size()) << page.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& logo = page["logos"][i];
    EXPECT_EQ(logo["className"], expected[i]["className"]);
    EXPECT_EQ(logo["alt"], expected[i]["alt"]);
    EXPECT_EQ(logo["href"], expected[i]["href"]);
    EXPECT_EQ(logo["target"], "_blank");
    EXPECT_EQ(logo["dataUri"], true);
    EXPECT_GT(logo["width"].get<int>(), 0) << logo["className"];
  }
}

// Each embedded path is fetched and must come back with exactly the stored size. The two unknown
// paths are expected to get index.html's body with status 200.
TEST_F(AppScheme, ServesTheFilesWithTheirTypes) {
  WelcomeView view(false);
  ASSERT_TRUE(view.load("vireo://localhost/"));
  const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());
  json requests = json::array();
  for (const auto& [path, stored] : source.iterate()) {
    requests.push_back({{"path", std::string(path)}, {"size", source.get(path)->size()}});
  }
  requests.push_back({{"path", "/settings/profile"}, {"size", source.get("/index.html")->size()}});
  requests.push_back({{"path", "/assets/missing.js"}, {"size", source.get("/index.html")->size()}});

  // The request list is dumped as a JSON literal into the script, and the answers come back in the
  // same order.
  const json answers = view.call("const requests = " + requests.dump() + R"js(;
    return Promise.all(requests.map(async ({path}) => {
      const response = await fetch(path);
      const body = await response.arrayBuffer();
      return { status: response.status, type: response.headers.get('Content-Type'),
               origin: response.headers.get('Access-Control-Allow-Origin'), size: body.byteLength };
    }));
  )js");
  ASSERT_EQ(answers.size(), requests.size()) << answers.dump();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string path = requests[i]["path"];
    SCOPED_TRACE(path);
    // The type follows only from the path's ending, so "/assets/missing.js" expects
    // text/javascript even though its expected size is index.html's, and "/settings/profile"
    // expects text/html.
    const std::string type = path.ends_with(".js")    ? "text/javascript"
                             : path.ends_with(".css") ? "text/css"
                                                      : "text/html";
    EXPECT_EQ(answers[i]["status"], 200);
    EXPECT_EQ(answers[i]["type"], type);
    // Every answer, found or fallback, must carry the scheme's own origin in
    // Access-Control-Allow-Origin.
    EXPECT_EQ(answers[i]["origin"], "vireo://localhost");
    EXPECT_EQ(answers[i]["size"], requests[i]["size"]);
  }
}

// The page's script against a stand-in for the framework's invoke bridge: the form sends the name
// as typed, the page does not navigate, and the reply is shown as text.
TEST_F(AppScheme, GreetingFormSendsTheNameAndShowsTheReplyAsText) {
  WelcomeView view(false);
  ASSERT_TRUE(view.load("vireo://localhost/"));
  // The page's invoke bridge is replaced by an object that records each call. The script then
  // waits up to 100 times 10 ms for the message to appear.
  const json result = view.call(R"js(
    const calls = [];
    window.__VIREO_INTERNALS__ = {
      invoke: async (command, args, options) => { calls.push({command, args}); return `<b>${args.name}</b>!`; },
    };
    const input = document.querySelector('#greet-input');
    const message = document.querySelector('#greet-msg');
    input.value = '  <i>Ada</i> ';
    document.querySelector('#greet-form button').click();
    for (let i = 0; i < 100 && message.textContent === ''; ++i) await new Promise((r) => setTimeout(r, 10));
    return { calls, text: message.textContent, children: message.children.length, location: location.href };
  )js");
  ASSERT_EQ(result["calls"].size(), 1u) << result.dump();
  EXPECT_EQ(result["calls"][0]["command"], "greet");
  // The name reaches invoke untrimmed and unescaped, leading and trailing spaces and tags
  // included.
  EXPECT_EQ(result["calls"][0]["args"], json({{"name", "  <i>Ada</i> "}}));
  EXPECT_EQ(result["text"], "<b>  <i>Ada</i> </b>!");
  // With no element children and the tags visible in textContent, the reply was inserted as text,
  // not as markup.
  EXPECT_EQ(result["children"], 0);
  // An unchanged location shows the form submission did not navigate.
  EXPECT_EQ(result["location"], "vireo://localhost/");
}

// A source without the welcome page: every request gets the 500 answer, which reaches the page with
// its status, type and text.
TEST_F(AppScheme, MissingFilesAnswerWithAnError) {
  // A copy of the real map with its entries and displacements emptied, so every lookup in the
  // index misses.
  vireo::EmbeddedAssetMap empty = velmora::embedded_asset_map();
  empty.assets.entries = {};
  empty.assets.displacements = {};
  WelcomeView view(false, std::make_shared<vireo::EmbeddedAssetSource>(empty));
  ASSERT_TRUE(view.load("vireo://localhost/"));
  const json answer = view.call(R"js(
    const response = await fetch('/no/such%20file.txt?x=1');
    return { status: response.status, type: response.headers.get('Content-Type'),
             origin: response.headers.get('Access-Control-Allow-Origin'), text: await response.text(),
             shown: document.body.textContent };
  )js");
  EXPECT_EQ(answer["status"], 500);
  EXPECT_EQ(answer["type"], "text/plain");
  EXPECT_EQ(answer["origin"], "vireo://localhost");
  // The message drops the leading slash and the query, and shows %20 decoded as a space.
  EXPECT_EQ(answer["text"], "asset not found: no/such file.txt");
  // The page load for "/" itself got the 500 answer for index.html, and its body text is what the
  // document now shows.
  EXPECT_EQ(answer["shown"], "asset not found: index.html");
}

struct SchemeCase {
  bool dark;
  const char* name;
  // Expected background colour of the page, compared against the low 24 bits of each sampled
  // pixel.
  std::uint32_t background;  // 0xRRGGBB
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SchemeCase& scheme, std::ostream* out) {
  *out << scheme.name;
}

class AppSchemeColours : public AppScheme, public testing::WithParamInterface<SchemeCase> {};

TEST_P(AppSchemeColours, ScreenshotShowsTheSchemesBackground) {
  const SchemeCase& scheme = GetParam();
  WelcomeView view(scheme.dark);
  ASSERT_TRUE(view.load("vireo://localhost/"));
  const json page = view.call(kDescribePage);  // also waits for the logos
  EXPECT_EQ(page["dark"], scheme.dark);

  const Surface shot = view.snapshot();
  ASSERT_TRUE(shot);
  // The PNG is written before any pixel check, so it exists for inspection even when a check
  // fails.
  const std::string file = std::string(VELMORA_SCREENSHOT_DIR) + "/welcome-" + scheme.name + ".png";
  cairo_surface_write_to_png(shot.get(), file.c_str());
  // The 4-byte-per-pixel reads below are only valid for ARGB32.
  ASSERT_EQ(cairo_image_surface_get_format(shot.get()), CAIRO_FORMAT_ARGB32);
  // Flushing finishes any pending drawing before the raw pixel memory is read.
  cairo_surface_flush(shot.get());
  const int stride = cairo_image_surface_get_stride(shot.get());
  const unsigned char* data = cairo_image_surface_get_data(shot.get());
  // Corners and the middle of the left edge: page background, away from the content.
  const int width = cairo_image_surface_get_width(shot.get());
  const int height = cairo_image_surface_get_height(shot.get());
  // Sample points sit 4 pixels in from the edges.
  for (const auto& [x, y] : {std::pair{4, 4}, std::pair{width - 5, 4}, std::pair{4, height / 2},
                             std::pair{width - 5, height - 5}}) {
    std::uint32_t pixel;
    // cairo stores ARGB32 as a native-endian 32-bit word with alpha in the top byte, so masking
    // with 0xffffff leaves RGB; an opaque light pixel 0xfff6f6f6 becomes 0xf6f6f6.
    std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
    EXPECT_EQ(pixel & 0xffffff, scheme.background)
        << file << " at " << x << "," << y << std::hex << " got " << pixel;
  }
}

// The name generator gives test names ending in /light and /dark instead of numeric indices.
INSTANTIATE_TEST_SUITE_P(Schemes, AppSchemeColours,
                         testing::Values(SchemeCase{false, "light", 0xf6f6f6},
                                         SchemeCase{true, "dark", 0x2f2f2f}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
