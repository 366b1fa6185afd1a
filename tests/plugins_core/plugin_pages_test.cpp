// The built-in plug-ins "path", "event", "app", "resources" and "image", and the page API bundle,
// called from real pages in real WebKitGTK views under Xvfb: a local page (vireo://localhost) in
// the window "main" gets exact answers, a remote page (a loopback site) is refused every call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.hpp"
#include "loopback_server.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

enum class Origin { Local, Remote };

// Reads the whole file in binary mode, so the bytes of an image come through unchanged both for
// the site and for byte arguments.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pages and fixtures all come from PLUGIN_PAGES_DIR, the same directory the host is given with
// --pages.
std::string page_file(const std::string& name) {
  return read_file(std::string(PLUGIN_PAGES_DIR) + "/" + name);
}

// Turns a file into a JSON array with one number from 0 to 255 per byte, the form the image calls
// take. The cast through unsigned char keeps bytes above 127 from turning negative where char is
// signed.
json file_bytes(const std::string& name) {
  const std::string text = page_file(name);
  json bytes = json::array();
  for (char c : text) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// A home of its own for the program: XDG directories under a fresh directory, and user
// directories where "Pictures" lies outside the home and "Videos" is switched off.
struct Desktop {
  // Owns the fresh directory that every path below is built from; root must stay declared first,
  // because members are initialized in declaration order.
  e2e::TempDir root;
  std::string home = root.path() + "/home";
  std::string data = root.path() + "/data";
  std::string config = root.path() + "/config";
  std::string cache = root.path() + "/cache";
  std::string state = root.path() + "/state";
  std::string runtime = root.path() + "/runtime";
  std::string temp = root.path() + "/tmp";

  // Makes every directory before any host starts, then writes the user-dirs file that the host's
  // user directories come from.
  Desktop() {
    for (const auto& dir : {home, data, config, cache, state, runtime, temp})
      std::filesystem::create_directories(dir);
    // XDG_RUNTIME_DIR gets owner-only rights, 0700, as the XDG base directory rules ask of it.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // Desktop is named Desk, so the expected answer shows that this file was read. Pictures lies
    // outside the home and is expected back unchanged. Videos is just the home directory, which
    // the path plug-in answers with the error that no Video directory is defined.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                 "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                 "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
                                                 "XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                                 "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
                                                 "XDG_PICTURES_DIR=\"/srv/pictures\"\n"
                                                 "XDG_VIDEOS_DIR=\"$HOME/\"\n";
  }
  // The child's environment points every base directory into this desktop, so no directory answer
  // depends on the machine that runs the test.
  e2e::ChildOptions options() const {
    e2e::ChildOptions o;
    o.set_env = {{"HOME", home},
                 {"XDG_DATA_HOME", data},
                 {"XDG_CONFIG_HOME", config},
                 {"XDG_CACHE_HOME", cache},
                 {"XDG_STATE_HOME", state},
                 {"XDG_RUNTIME_DIR", runtime},
                 {"TMPDIR", temp}};
    // With XDG_BIN_HOME unset, the Executable directory is expected to be home + /.local/bin.
    o.unset_env = {"XDG_BIN_HOME"};
    return o;
  }
};

// Extra settings for run_probe; the defaults run one window and check nothing on the site.
struct HostOptions {
  bool two_windows = false;  // a second window "second", granted like "main", and the native echo
  // Looks at the requests the site got, once the page has reported.
  std::function<void(const e2e::LoopbackServer&)> inspect_site = nullptr;
};

// Starts the test host on the probe page with `probe` as its case and returns the page's report.
json run_probe(const Desktop& desktop, Origin origin, const std::string& probe,
               const json& calls = json::array(), HostOptions host = {}) {
  // Each run gets its own loopback site. It serves the probe page, its script, the call table and
  // an empty 204 answer, and it receives the page's report.
  e2e::LoopbackServer site;
  const std::vector<std::pair<std::string, std::string>> cors = {{"Access-Control-Allow-Origin", "*"}};
  site.serve("/plugin-probe.html", {200, "text/html", {}, page_file("plugin-probe.html")});
  site.serve("/plugin-probe.js", {200, "text/javascript", {}, page_file("plugin-probe.js")});
  site.serve("/calls.json", {200, "application/json", cors, calls.dump()});
  // A 204 answer has no content, so a load of it starts but never replaces the page; the
  // unreplaced case depends on that.
  site.serve("/no-content", {204, "text/html", {}, ""});
  // The query tells the page which case to run and where to post its report; a local page reports
  // to this site as well.
  const std::string page = "plugin-probe.html?case=" + probe + "&report=" + site.origin();
  // Only the origin of the URL differs between Local and Remote; the path and the query are the
  // same.
  const std::string url = origin == Origin::Local ? "vireo://localhost/" + page : site.origin() + "/" + page;
  std::vector<std::string> args = {url, "--pages", PLUGIN_PAGES_DIR};
  // two_windows adds a second local window running the listener case, grants it as main is
  // granted, and turns on the native echo whose native-pong the emitter test expects.
  if (host.two_windows) {
    const std::string second = "vireo://localhost/plugin-probe.html?case=listener&report=" + site.origin();
    args.insert(args.end(), {"--second-window", second, "--grant-window", "second", "--native-echo"});
  }
  // The host runs with this desktop's environment, so every directory answer comes from it.
  e2e::ChildProcess app(VIREO_TEST_HOST, args, desktop.options());
  // The wait ends when the page posts to /report/<probe>, or after 90 seconds with no report.
  auto report = site.wait_for("/report/" + probe, 90s);
  EXPECT_TRUE(report) << "no report from the page; stderr:\n" << app.standard_error();
  // The host must still be running once the wait ends, so a crash during the calls fails the test
  // even when a report came.
  EXPECT_TRUE(app.running()) << app.standard_error();
  // inspect_site runs after the wait, report or not, so the site's record of requests already
  // holds what the page asked for before it reported.
  if (host.inspect_site) host.inspect_site(site);
  // Without a report the result is null JSON. A body that is not JSON is parsed with exceptions
  // off into a discarded value, so the callers' checks fail instead of throwing.
  if (!report) return nullptr;
  return json::parse(report->body, nullptr, false);
}

// The shape the page reports for each call, {ok, value}; a success carries the answer as its
// value.
json ok(json value) {
  return {{"ok", true}, {"value", std::move(value)}};
}
// A refusal carries its error text as the value: failed("no image with id 1") is {ok: false,
// value: "no image with id 1"}.
json failed(const std::string& text) {
  return {{"ok", false}, {"value", text}};
}
// Byte answers come back wrapped as {bytes: [...]}, as the image rgba calls expect.
json bytes(json values) {
  return {{"bytes", std::move(values)}};
}

// One row of the call table: the command, its arguments and the answer a local page in main must
// get. The answer a remote page must get is derived in expect_answers.
struct Call {
  std::string command;
  json args;
  json expected;  // from a local page in "main"
};

// Builds the router's wording of an argument error: args_error("path", "dirname", "invalid type:
// integer `5`, expected a string") gives "invalid args `path` for command `dirname`: invalid type:
// integer `5`, expected a string".
std::string args_error(const std::string& key, const std::string& command, const std::string& inner) {
  return "invalid args `" + key + "` for command `" + command + "`: " + inner;
}

// A missing key names the key and the command twice: missing("path", "normalize") gives "invalid
// args `path` for command `normalize`: command normalize missing required key path".
std::string missing(const std::string& key, const std::string& command) {
  return args_error(key, command, "command " + command + " missing required key " + key);
}

// The 3 x 2 picture in pages/pixels.png, row by row: opaque red, half-transparent green, fully
// transparent blue; then (10, 20, 30, 40), opaque white, (1, 2, 3, 4).
const json kPixels = {255, 0,  0,  255, 0,   255, 0,   128, 0, 0, 255, 0,
                      10,  20, 30, 40,  255, 255, 255, 255, 1, 2, 3,   4};

// Resolve answers for relative paths are built on the test's working directory, and the Resource
// directory is expected to be the one holding the host executable.
std::vector<Call> path_calls(const Desktop& d) {
  const std::string cwd = std::filesystem::current_path().string();
  const std::string resource = std::filesystem::path(VIREO_TEST_HOST).parent_path().string();
  const std::string id = "dev.vireo.testhost";
  // normalize keeps a trailing slash, turns an empty path into ".", keeps a ".." that climbs above
  // a relative start (a/../../b gives ../b) and drops one at the root (/../x/./ gives /x/).
  // resolve starts over at each absolute part, so x, /y, z/ gives /y/z. An ext equal to the whole
  // name, .txt of .txt, is not stripped. A $bytes payload is refused where a path value is
  // expected.
  std::vector<Call> calls = {
      {"plugin:path|normalize", {{"path", "a//b/"}}, ok("a/b/")},
      {"plugin:path|normalize", {{"path", ""}}, ok(".")},
      {"plugin:path|normalize", {{"path", "a/../../b"}}, ok("../b")},
      {"plugin:path|normalize", {{"path", "/../x/./"}}, ok("/x/")},
      {"plugin:path|join", {{"paths", {"a", "", "/b/"}}}, ok("a/b/")},
      {"plugin:path|join", {{"paths", json::array()}}, ok(".")},
      {"plugin:path|join", {{"paths", {"/", ".."}}}, ok("/")},
      {"plugin:path|resolve", {{"paths", {"/a/b/", ".."}}}, ok("/a")},
      {"plugin:path|resolve", {{"paths", {"x", "/y", "z/"}}}, ok("/y/z")},
      {"plugin:path|resolve", {{"paths", {"a"}}}, ok(cwd + "/a")},
      {"plugin:path|resolve", {{"paths", json::array()}}, ok(cwd)},
      {"plugin:path|dirname", {{"path", "/a/b/"}}, ok("/a")},
      {"plugin:path|dirname", {{"path", ""}}, ok(".")},
      {"plugin:path|dirname", {{"path", "/"}}, ok("/")},
      {"plugin:path|extname", {{"path", ".bashrc"}}, ok("")},
      {"plugin:path|extname", {{"path", "a.tar.gz"}}, ok(".gz")},
      {"plugin:path|extname", {{"path", "a."}}, ok(".")},
      {"plugin:path|basename", {{"path", "/x/a.txt"}, {"ext", ".txt"}}, ok("a")},
      {"plugin:path|basename", {{"path", "/x/a.txt"}, {"ext", nullptr}}, ok("a.txt")},
      {"plugin:path|basename", {{"path", "a/b/"}}, ok("b")},
      {"plugin:path|basename", {{"path", ".txt"}, {"ext", ".txt"}}, ok(".txt")},
      {"plugin:path|is_absolute", {{"path", "/a"}}, ok(true)},
      {"plugin:path|is_absolute", {{"path", "a/b"}}, ok(false)},
      {"plugin:path|is_absolute", {{"path", ""}}, ok(false)},
      // Argument errors, as the router words them.
      {"plugin:path|normalize", json::object(), failed(missing("path", "normalize"))},
      {"plugin:path|dirname",
       {{"path", 5}},
       failed(args_error("path", "dirname", "invalid type: integer `5`, expected a string"))},
      {"plugin:path|join",
       {{"paths", "a"}},
       failed(args_error("paths", "join", "invalid type: string \"a\", expected a sequence"))},
      {"plugin:path|resolve",
       {{"paths", {"a", nullptr}}},
       failed(args_error("paths", "resolve", "invalid type: null, expected a string"))},
      {"plugin:path|basename",
       {{"path", "a"}, {"ext", 1}},
       failed(args_error("ext", "basename", "invalid type: integer `1`, expected a string"))},
      {"plugin:path|is_absolute",
       {{"$bytes", {47}}},
       failed(args_error(
           "path", "is_absolute",
           "command is_absolute expected a value for key path but the IPC call used a bytes payload"))},
      // Base directories of this desktop.
      {"plugin:path|resolve_directory", {{"directory", "Home"}}, ok(d.home)},
      {"plugin:path|resolve_directory", {{"directory", "AppData"}}, ok(d.data + "/" + id)},
      {"plugin:path|resolve_directory",
       {{"directory", "AppData"}, {"path", "logs//today.txt"}},
       ok(d.data + "/" + id + "/logs/today.txt")},
      {"plugin:path|resolve_directory", {{"directory", "AppData"}, {"path", ""}}, ok(d.data + "/" + id)},
      {"plugin:path|resolve_directory", {{"directory", "AppLocalData"}}, ok(d.data + "/" + id)},
      {"plugin:path|resolve_directory", {{"directory", "AppConfig"}}, ok(d.config + "/" + id)},
      {"plugin:path|resolve_directory", {{"directory", "AppCache"}}, ok(d.cache + "/" + id)},
      {"plugin:path|resolve_directory", {{"directory", "AppLog"}}, ok(d.state + "/" + id + "/logs")},
      {"plugin:path|resolve_directory", {{"directory", "Data"}}, ok(d.data)},
      {"plugin:path|resolve_directory", {{"directory", "LocalData"}}, ok(d.data)},
      {"plugin:path|resolve_directory", {{"directory", "Config"}}, ok(d.config)},
      {"plugin:path|resolve_directory", {{"directory", "Cache"}}, ok(d.cache)},
      {"plugin:path|resolve_directory", {{"directory", "Runtime"}}, ok(d.runtime)},
      {"plugin:path|resolve_directory", {{"directory", "Temp"}}, ok(d.temp)},
      {"plugin:path|resolve_directory", {{"directory", "Font"}}, ok(d.data + "/fonts")},
      {"plugin:path|resolve_directory", {{"directory", "Executable"}}, ok(d.home + "/.local/bin")},
      {"plugin:path|resolve_directory", {{"directory", "Resource"}}, ok(resource)},
      {"plugin:path|resolve_directory", {{"directory", "Desktop"}}, ok(d.home + "/Desk")},
      {"plugin:path|resolve_directory", {{"directory", "Download"}}, ok(d.home + "/Downloads")},
      {"plugin:path|resolve_directory", {{"directory", "Document"}}, ok(d.home + "/Documents")},
      {"plugin:path|resolve_directory", {{"directory", "Audio"}}, ok(d.home + "/Music")},
      {"plugin:path|resolve_directory", {{"directory", "Picture"}}, ok("/srv/pictures")},
      {"plugin:path|resolve_directory", {{"directory", "Public"}}, ok(d.home + "/Public")},
      {"plugin:path|resolve_directory", {{"directory", "Template"}}, ok(d.home + "/Templates")},
      {"plugin:path|resolve_directory",
       {{"directory", "Video"}},
       failed("this desktop defines no Video directory")},
      {"plugin:path|resolve_directory",
       {{"directory", "Videos"}},
       failed(args_error(
           "directory", "resolve_directory",
           "unknown variant `Videos`, expected one of `Audio`, `Cache`, `Config`, `Data`, `LocalData`, "
           "`Document`, `Download`, `Picture`, `Public`, `Video`, `Resource`, `Temp`, `AppConfig`, "
           "`AppData`, `AppLocalData`, `AppCache`, `AppLog`, `Desktop`, `Executable`, `Font`, `Home`, "
           "`Runtime`, `Template`"))},
      {"plugin:path|resolve_directory", {{"path", "x"}}, failed(missing("directory", "resolve_directory"))},
  };
  return calls;
}

// register_listener hands out 1 and 2, and listen again starts at 1, so the two plug-ins count
// their ids apart. Removing an id a second time, or one never handed out, still answers null.
// Emitting an event nobody listens to, or to a target that does not exist, is no error.
std::vector<Call> app_and_event_calls() {
  // The refusal for a name with a space; the same rule refuses the empty name and "x y" further
  // down.
  const std::string bad_name =
      "invalid event name \"a b\": an event name is made of ASCII letters, digits, '-', '/', ':' and '_'";
  return {
      {"plugin:app|version", json::object(), ok("1.0.0")},
      {"plugin:app|name", json::object(), ok("Velmora")},
      {"plugin:app|identifier", json::object(), ok("dev.vireo.testhost")},
      {"plugin:app|vireo_version", json::object(), ok("1.0.0")},
      {"plugin:app|bundle_type", json::object(), ok(nullptr)},
      {"plugin:app|supports_multiple_windows", json::object(), ok(true)},
      {"plugin:app|register_listener", {{"event", "back-button"}, {"handler", 7}}, ok(1)},
      {"plugin:app|register_listener", {{"event", "back-button"}, {"handler", 8}}, ok(2)},
      {"plugin:app|remove_listener", {{"event", "back-button"}, {"id", 1}}, ok(nullptr)},
      {"plugin:app|remove_listener", {{"event", "back-button"}, {"id", 1}}, ok(nullptr)},
      {"plugin:app|register_listener", {{"event", "a b"}, {"handler", 1}}, failed(bad_name)},
      {"plugin:app|register_listener", {{"event", "x"}}, failed(missing("handler", "register_listener"))},
      {"plugin:app|remove_listener",
       {{"event", "x"}, {"id", -1}},
       failed(args_error("id", "remove_listener", "invalid value: integer `-1`, expected u32"))},
      {"plugin:event|listen", {{"event", "tick"}, {"handler", 5}}, ok(1)},
      {"plugin:event|listen", {{"event", "tick"}, {"handler", 6}}, ok(2)},
      {"plugin:event|unlisten", {{"event", "tick"}, {"eventId", 1}}, ok(nullptr)},
      {"plugin:event|unlisten", {{"event", "tick"}, {"eventId", 999}}, ok(nullptr)},
      {"plugin:event|listen", {{"event", "a b"}, {"handler", 1}}, failed(bad_name)},
      {"plugin:event|listen",
       {{"event", "x"}, {"handler", 1.5}},
       failed(args_error("handler", "listen", "invalid type: floating point `1.5`, expected u32"))},
      {"plugin:event|listen", {{"handler", 1}}, failed(missing("event", "listen"))},
      {"plugin:event|emit",
       {{"event", "tick"}, {"payload", {{"deep", {1, 2, {{"x", nullptr}}}}}}},
       ok(nullptr)},
      {"plugin:event|emit", {{"event", "nobody-listens"}}, ok(nullptr)},
      {"plugin:event|emit",
       {{"event", ""}},
       failed(
           "invalid event name \"\": an event name is made of ASCII letters, digits, '-', '/', ':' and '_'")},
      {"plugin:event|emit_to", {{"target", "nowhere"}, {"event", "tick"}, {"payload", 1}}, ok(nullptr)},
      {"plugin:event|emit_to", {{"event", "tick"}}, failed(missing("target", "emit_to"))},
      {"plugin:event|emit_to",
       {{"target", "main"}, {"event", "x y"}},
       failed("invalid event name \"x y\": an event name is made of ASCII letters, digits, '-', '/', ':' and "
              "'_'")},
  };
}

// Resource ids count from 1 in a fresh program; the calls run in this order.
std::vector<Call> image_calls() {
  // from_path calls get absolute paths, to pixels.png and to plugin-probe.js, which is not an
  // image.
  const std::string pages = PLUGIN_PAGES_DIR;
  // pixels.png goes out as a JSON byte array, once as the raw $bytes payload and once under the
  // key bytes; both are expected to decode to kPixels.
  const json png = file_bytes("pixels.png");
  return {
      {"plugin:image|new", {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}}, ok(1)},
      {"plugin:image|size", {{"rid", 1}}, ok({{"width", 2}, {"height", 1}})},
      {"plugin:image|rgba", {{"rid", 1}}, ok(bytes({1, 2, 3, 4, 5, 6, 7, 8}))},
      {"plugin:image|from_bytes", {{"$bytes", png}}, ok(2)},
      {"plugin:image|size", {{"rid", 2}}, ok({{"width", 3}, {"height", 2}})},
      {"plugin:image|rgba", {{"rid", 2}}, ok(bytes(kPixels))},
      {"plugin:image|from_bytes", {{"bytes", png}}, ok(3)},
      {"plugin:image|rgba", {{"rid", 3}}, ok(bytes(kPixels))},
      {"plugin:image|from_path", {{"path", pages + "/pixels.png"}}, ok(4)},
      {"plugin:image|rgba", {{"rid", 4}}, ok(bytes(kPixels))},
      {"plugin:resources|close", {{"rid", 1}}, ok(nullptr)},
      {"plugin:resources|close", {{"rid", 1}}, failed("no resource with id 1")},
      {"plugin:image|size", {{"rid", 1}}, failed("no image with id 1")},
      {"plugin:image|rgba", {{"rid", 99}}, failed("no image with id 99")},
      {"plugin:resources|close",
       {{"rid", "1"}},
       failed(args_error("rid", "close", "invalid type: string \"1\", expected u32"))},
      {"plugin:image|new",
       {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
       failed("a 1 x 1 image takes 4 bytes of RGBA, not 3")},
      {"plugin:image|new",
       {{"rgba", json::array()}, {"width", 0}, {"height", 0}},
       failed("an image must be at least 1 pixel wide and high")},
      {"plugin:image|new",
       {{"rgba", {1, 2, 300}}, {"width", 1}, {"height", 1}},
       failed(args_error("rgba", "new", "invalid value: integer `300`, expected u8"))},
      {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}}, failed(missing("height", "new"))},
      {"plugin:image|from_bytes",
       {{"$bytes", file_bytes("oversized.png")}},
       failed("a 100000 x 100000 image is larger than 67108864 pixels")},
      {"plugin:image|from_bytes",
       {{"bytes", {1, 2, 3}}},
       failed("the bytes are not an image in a format that can be read: Unrecognized image file format")},
      {"plugin:image|from_bytes", {{"bytes", json::array()}}, failed("the bytes are empty: not an image")},
      {"plugin:image|from_bytes", json::object(), failed(missing("bytes", "from_bytes"))},
      {"plugin:image|from_path",
       {{"path", "/nonexistent/x.png"}},
       failed("cannot read the image /nonexistent/x.png: Error opening file /nonexistent/x.png: No such file "
              "or directory")},
      {"plugin:image|from_path",
       {{"path", pages + "/plugin-probe.js"}},
       failed(
           "the file " + pages +
           "/plugin-probe.js is not an image in a format that can be read: Unrecognized image file format")},
      {"plugin:image|from_path",
       {{"path", std::string("a\0b", 3)}},
       failed("the image path holds a NUL character")},
      {"plugin:image|from_path", {{"path", ""}}, failed("the image path is empty")},
      // Still there after the failures.
      {"plugin:image|size", {{"rid", 4}}, ok({{"width", 3}, {"height", 2}})},
  };
}

// The three tables run in one page in this order, so the image ids expected from 1 upward assume
// that the path and event calls made no resource.
std::vector<Call> all_calls(const Desktop& d) {
  std::vector<Call> calls = path_calls(d);
  for (auto list : {app_and_event_calls(), image_calls()})
    calls.insert(calls.end(), list.begin(), list.end());
  return calls;
}

// Only [command, args] pairs go to the page; the expected answers stay in the test.
json wire(const std::vector<Call>& calls) {
  json out = json::array();
  for (const Call& c : calls) out.push_back({c.command, c.args});
  return out;
}

// Compares answer by answer, so that a failure names the call.
void expect_answers(const json& answers, const std::vector<Call>& calls, Origin origin) {
  // Asserting an array of the right length first keeps the loop from indexing into a null or short
  // report.
  ASSERT_TRUE(answers.is_array()) << answers.dump();
  ASSERT_EQ(answers.size(), calls.size()) << answers.dump();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Every call from a remote page is expected to get the ACL refusal, even a call with invalid
    // arguments, so permission is checked before any argument is read.
    const json expected = origin == Origin::Local
                              ? calls[i].expected
                              : failed("Command " + calls[i].command + " not allowed by ACL");
    EXPECT_EQ(answers[i], expected) << calls[i].command << " " << calls[i].args.dump();
  }
}

// A fresh desktop, so the directories and the user-dirs file are the ones the table was built
// from.
TEST(BuiltinPlugins, LocalPageInMainGetsExactAnswers) {
  Desktop desktop;
  const std::vector<Call> calls = all_calls(desktop);
  expect_answers(run_probe(desktop, Origin::Local, "table", wire(calls)), calls, Origin::Local);
}

// The same table from the remote origin; only the expected answers change.
TEST(BuiltinPlugins, RemotePageIsRefusedEveryCall) {
  Desktop desktop;
  const std::vector<Call> calls = all_calls(desktop);
  expect_answers(run_probe(desktop, Origin::Remote, "table", wire(calls)), calls, Origin::Remote);
}

// The bundle's members in alphabetical order; the names are compared in this order after
// filtering.
const std::vector<std::string> kMembers = {"app",   "core", "dpi",  "event",   "image",         "menu",
                                           "mocks", "path", "tray", "webview", "webviewWindow", "window"};

// The bundle is injected into every page, remote ones too; only the calls are refused there.
TEST(PageApiBundle, DefinesItsTwelveMembersForLocalAndRemotePages) {
  // Each origin gets its own desktop and its own host.
  for (Origin origin : {Origin::Local, Origin::Remote}) {
    Desktop desktop;
    const json result = run_probe(desktop, origin, "members");
    ASSERT_TRUE(result.is_object()) << result;
    EXPECT_EQ(result["defined"], true);
    // Names outside the twelve are dropped before comparing, so extra members pass while a missing
    // or out-of-order member fails.
    std::vector<std::string> names = result["names"];
    // Plug-ins' own page APIs (loaded after the bundle) may add members of their own.
    std::erase_if(names, [](const std::string& n) {
      return std::find(kMembers.begin(), kMembers.end(), n) == kMembers.end();
    });
    EXPECT_EQ(names, kMembers) << result;
    for (const auto& name : kMembers) EXPECT_EQ(result["types"][name], "object") << name;
    EXPECT_EQ(result["kept"], true);
    EXPECT_EQ(result["isVireo"], true);
  }
}

// The page API's answers mirror rows of the call table: join gives a/b/ and normalize gives ../b.
// directoryFunctions is 23, one per directory that the resolve_directory error lists.
TEST(PageApiBundle, MembersCallThePlugins) {
  Desktop desktop;
  const json result = run_probe(desktop, Origin::Local, "page-api");
  ASSERT_TRUE(result.is_object()) << result;
  EXPECT_EQ(result["path"], (json{{"join", "a/b/"},
                                  {"normalize", "../b"},
                                  {"resolve", "/x/z"},
                                  {"dirname", "/a"},
                                  {"extname", ".gz"},
                                  {"basename", "a"},
                                  {"basenameNoExt", "a.txt"},
                                  {"isAbsolute", {true, false}},
                                  {"sep", "/"},
                                  {"delimiter", ":"},
                                  {"appData", true},
                                  {"appDataFile", desktop.data + "/dev.vireo.testhost/x/y.txt"},
                                  {"videoDir", failed("this desktop defines no Video directory")},
                                  {"directoryFunctions", 23}}));
  EXPECT_EQ(result["app"], (json{{"name", "Velmora"},
                                 {"version", "1.0.0"},
                                 {"identifier", "dev.vireo.testhost"},
                                 {"vireoVersion", "1.0.0"},
                                 {"bundleType", nullptr},
                                 {"multipleWindows", true},
                                 {"removeListener", nullptr}}));
  // Each self-test event the page heard, with its name and a numeric id. The third payload's
  // __proto__ key is expected back as an ordinary key holding {polluted: true}.
  const json self_event = {{"event", "self-test"}, {"idIsNumber", true}};
  json first = self_event, second = self_event, third = self_event;
  first["payload"] = {{"n", 1}};
  second["payload"] = {2};
  third["payload"] = {{"__proto__", {{"polluted", true}}}, {"n", 3}};
  EXPECT_EQ(
      result["event"],
      (json{{"seen", {first, second, third}},
            {"onceCount", 1},
            {"badName", failed("invalid event name \"no spaces\": an event name is made of ASCII letters, "
                               "digits, '-', '/', ':' and '_'")}}));
  // A 2 x 1 image built from 8 bytes reads back the same 8 bytes. Closing answers null, and a
  // later use gets the same text as the image command would.
  EXPECT_EQ(result["image"], (json{{"isResource", true},
                                   {"size", {{"width", 2}, {"height", 1}}},
                                   {"rgba", {1, 2, 3, 4, 5, 6, 7, 8}},
                                   {"pngSize", {{"width", 3}, {"height", 2}}},
                                   {"pngSame", true},
                                   {"closed", nullptr},
                                   {"afterClose", failed("no image with id 1")}}));
  // For the bad scale the page reports the error class RangeError.
  EXPECT_EQ(result["dpi"], (json{{"toPhysical", {{"type", "Physical"}, {"width", 150}, {"height", 76}}},
                                 {"toLogical", {{"type", "Logical"}, {"x", 1.5}, {"y", 2.5}}},
                                 {"positionToPhysical", {{"type", "Physical"}, {"x", 3}, {"y", 4}}},
                                 {"sameKind", {{"type", "Logical"}, {"width", 100}, {"height", 50.5}}},
                                 {"badScale", "RangeError"}}));
  // mockedCalls records, in order, each command and its args that went to the mock. After
  // clearing, join reaches the real plug-in again and answers p/q.
  EXPECT_EQ(result["mocks"], (json{{"mocked", "mocked"},
                                   {"mockedError", failed("mock refuses plugin:app|name")},
                                   {"mockedCalls",
                                    {{{"command", "plugin:path|join"}, {"args", {{"paths", {"p", "q"}}}}},
                                     {{"command", "plugin:app|name"}, {"args", json::object()}}}},
                                   {"afterClear", "p/q"}}));
}

// Two windows: "main" emits, "second" listens; emit reaches both, emit_to only its target, an
// unlistened listener nothing more, and the native listener's answer reaches both.
TEST(EventPlugin, EventsTravelBetweenWebViewsAndNativeCode) {
  // One host runs both windows: main runs the emitter case and second runs the listener case.
  Desktop desktop;
  const json result = run_probe(desktop, Origin::Local, "emitter", json::array(), {.two_windows = true});
  // The native echo's answer names main as the sender and is expected in both windows.
  const json pong = json::array({"native-pong", {{"received", {{"from", "main"}}}}});
  const auto event = [](const char* name, json payload) { return json::array({name, std::move(payload)}); };
  EXPECT_EQ(result["main"], json::array({event("ping", {{"n", 1}}), event("targeted", "for main"), pong,
                                         event("ping", {{"n", 2}})}))
      << result;
  // ping with n 2 reaches main but not second, and each window gets only the targeted event meant
  // for it.
  EXPECT_EQ(result["second"], json::array({event("ping", {{"n", 1}}), event("targeted", "for second"), pong}))
      << result;
}

// A load that starts but is answered with no content never replaces the page: the page keeps what
// it registered.
TEST(EventPlugin, ListenersStayWhenALoadDoesNotReplaceThePage) {
  Desktop desktop;
  // Checks that exactly one request reached /no-content, so the kept listener does not just come
  // from a load that never started.
  const auto navigated = [](const e2e::LoopbackServer& site) {
    EXPECT_EQ(site.requests_to("/no-content").size(), 1u) << "the page did not start the load";
  };
  const json result =
      run_probe(desktop, Origin::Local, "unreplaced", json::array(), {.inspect_site = navigated});
  // The page reports that its listener still heard its event after the load.
  EXPECT_EQ(result, (json{{"listener", "heard"}}));
}

}  // namespace
