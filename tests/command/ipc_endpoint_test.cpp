// One IPC request from headers to its single answer, as the transport hands it over: the invoke
// key, malformed requests, the access test with its answer texts, the body, and dispatch to the
// registered plug-ins and the application's router.
#include "core/ipc_endpoint.hpp"

#include <gtest/gtest.h>

#include "core/ipc_response.hpp"
#include "fake_host.hpp"
#include "fixture.hpp"
#include "route_command.hpp"

namespace {

using command_test::application_access;
using command_test::webview;

// The invoke key that send and decide_admission give the endpoint. Requests carry it in
// Vireo-Invoke-Key unless Request::key is cleared. The wrong-key test checks that no
// four-character piece of it reaches the dropped-call line.
constexpr char kKey[] = "Xk3.n9-QzR&b1Lw^7yPe";

// A built-in plug-in stand-in: "app" answers "version"; the channel plug-in answers "fetch"; the
// others know no command yet, like the real ones before they get theirs.
class FakePlugin final : public vireo::Plugin {
 public:
  explicit FakePlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  vireo::Status initialize(vireo::PluginHost&, const nlohmann::json&) override { return vireo::ok_status(); }
  // Returns true only after answering through call.replier. Returning false leaves it to the
  // dispatcher to answer with the "plugin app has no command …" text.
  bool handle(std::string_view command, vireo::CommandCall& call, vireo::PluginHost& app) override {
    if (name_ == "app" && command == "version") {
      // Absent grants count as zero. For "plugin:app|version" from the local "main" window the
      // table holds one grant, so the endpoint tests expect "grants" to be 1.
      const std::size_t grants = call.grants ? call.grants->size() : 0;
      // Scopes come from the host, which asks the access table. The table has a global scope only
      // for "opener", so "scopes" is 0 here.
      const auto scopes = app.call_scopes(name_, call.grants);
      vireo::respond_with_json(
          std::move(call.replier),
          {{"version", "1.0.0"}, {"grants", grants}, {"scopes", scopes.global_allowed.size()}});
      return true;
    }
    if (name_ == "opener" && command == "open_url") {
      // Echoes the opener's global allowed entries, in the order application_access inserted them;
      // PluginCommandsGetTheirScopes checks exactly that list.
      const auto scopes = app.call_scopes(name_, call.grants);
      vireo::respond_with_json(std::move(call.replier), scopes.global_allowed);
      return true;
    }
    if (name_ == "__VIREO_CHANNEL__" && command == "fetch") {
      vireo::respond_with_result(std::move(call.replier), "channel data");
      return true;
    }
    // The exception lets the dispatcher test check that a throwing handler becomes one failure
    // answer, "command plugin:app|boom failed: exploded".
    if (name_ == "app" && command == "boom") throw std::runtime_error("exploded");
    return false;
  }

 private:
  std::string name_;
};

// Host whose only own behaviour is forwarding call_scopes to an access table; the plugin list
// comes from FakeHost.
class FakeApp final : public fake::FakeHost {
 public:
  explicit FakeApp(const vireo::AccessTable& table) : table_(table) {}
  vireo::CallScopes call_scopes(
      std::string_view key, const std::optional<std::vector<vireo::CommandGrant>>& grants) const override {
    return table_.call_scopes(key, grants);
  }

 private:
  // A reference, so the table must outlive the host. Endpoint declares table_ before app_, which
  // makes the table exist when app_ is built.
  const vireo::AccessTable& table_;
};

// What the page gets back: nothing at all (a dropped call), or one answer.
struct PageOutcome {
  // Stays false when the response sink never ran, which is how a dropped call shows.
  bool answered = false;
  int status = 0;
  nlohmann::json value;  // the JSON body, or the text "<bytes:N>" for a binary answer
  std::string content_type;
  std::string allow_origin;
};

// The defaults make a well-formed local call from window "main": POST, the key, the local origin
// and a JSON body for greet. Each test changes only the fields it is about.
struct Request {
  std::string command_path;
  // std::nullopt sends no Origin header at all.
  std::optional<std::string> origin = "vireo://localhost";
  std::string body = R"({"name": "Ada"})";
  std::string window = "main";
  std::string method = "POST";
  std::optional<std::string> key = kKey;
  std::string content_type = "application/json";
  // Appended after the headers send always sets, so an Origin here becomes a second Origin header.
  vireo::HeaderMap extra_headers = {};
};

class Endpoint : public testing::Test {
 protected:
  // Registers ten plug-ins, but not "tray". That is why the granted key "plugin:tray|set_tooltip"
  // reaches dispatch and answers 400 "plugin tray not found". plugins_ owns them; app_.plugins
  // holds raw pointers.
  Endpoint() {
    for (const char* name : {"path", "event", "window", "webview", "app", "resources", "image", "menu",
                             "__VIREO_CHANNEL__", "opener"}) {
      plugins_.push_back(std::make_unique<FakePlugin>(name));
      app_.plugins.push_back(plugins_.back().get());
    }
  }

  // Runs one request through handle_ipc_request with fixed callback ids 101 and 102. It returns
  // the single answer, or an unanswered PageOutcome when the call was dropped.
  PageOutcome send(const Request& request) {
    vireo::HeaderMap headers = {
        {"Content-Type", request.content_type}, {"Vireo-Callback", "101"}, {"Vireo-Error", "102"}};
    if (request.key) headers.emplace_back("Vireo-Invoke-Key", *request.key);
    if (request.origin) headers.emplace_back("Origin", *request.origin);
    headers.insert(headers.end(), request.extra_headers.begin(), request.extra_headers.end());
    const vireo::IncomingRequest incoming{request.method, request.command_path, headers,
                                          webview(request.window, request.window)};
    // Reset per request so a test can tell whether this request's body was read.
    body_reads_ = 0;
    auto outcomes = std::make_shared<std::vector<PageOutcome>>();
    // The reader expects a limit one byte past the maximum, so an oversized body can be detected.
    // It hands back the request's body whole.
    const vireo::BodyReader read = [&](std::size_t limit) {
      ++body_reads_;
      EXPECT_EQ(limit, vireo::kMaxArgumentBodyBytes + 1);
      return std::optional(std::vector<std::uint8_t>(request.body.begin(), request.body.end()));
    };
    // Keeps the status and the two headers the tests check. An octet-stream body is summarised by
    // its size. Any other body is parsed as JSON, so every non-binary answer must be valid JSON or
    // the parse throws.
    const vireo::ResponseSink finish = [outcomes](vireo::SchemeResponse response) {
      PageOutcome out{true, response.status, {}, {}, {}};
      for (const auto& [name, value] : response.headers) {
        if (name == "Content-Type") out.content_type = value;
        if (name == "Access-Control-Allow-Origin") out.allow_origin = value;
      }
      if (out.content_type == "application/octet-stream") {
        out.value = "<bytes:" + std::to_string(response.body.size()) + ">";
      } else {
        out.value = nlohmann::json::parse(response.body.begin(), response.body.end());
      }
      outcomes->push_back(std::move(out));
    };
    // A dropped call comes back unanswered, and the transport reports it, as here.
    if (auto dropped =
            vireo::handle_ipc_request(incoming, read, finish, {kKey, rules_, table_, {&router_}, app_})) {
      vireo::report_dropped_call(*dropped);
    }
    // More than one answer fails the test; the first one is still returned.
    EXPECT_LE(outcomes->size(), 1u) << "a call was answered more than once";
    return outcomes->empty() ? PageOutcome{} : outcomes->front();
  }

  vireo::OriginRules rules_;
  // table_ must precede app_, which keeps a reference to it.
  vireo::AccessTable table_{application_access()};
  FakeApp app_{table_};
  std::vector<std::unique_ptr<vireo::Plugin>> plugins_;
  velmora::RouteCommand router_;
  int body_reads_ = 0;
};

constexpr char kGreeting[] = "Hello, Ada! You've been greeted from C++!";

// Prefixes "/" and percent-encodes only ':' and '|', e.g. "plugin:app|version" becomes
// "/plugin%3Aapp%7Cversion"; other characters pass through unchanged.
std::string encoded(std::string_view command) {
  std::string out = "/";
  for (const char c : command) {
    if (c == ':' || c == '|') {
      out += c == ':' ? "%3A" : "%7C";
    } else {
      out += c;
    }
  }
  return out;
}

// Caller kinds × commands with the exact values pages receive.
TEST_F(Endpoint, CallerKindsAndCommandsGetTheirExactAnswers) {
  struct Caller {
    const char* what;
    const char* window;
    std::optional<std::string> origin;
  };
  // The iframe row sends the same window and Origin as the remote page, because the endpoint sees
  // only those. "MAIN" and "mainx" show that window labels match the grant's "main" exactly.
  const Caller callers[] = {
      {"local page in main", "main", "vireo://localhost"},
      {"local page in another window", "settings", "vireo://localhost"},
      {"label differing in case", "MAIN", "vireo://localhost"},
      {"label with one more character", "mainx", "vireo://localhost"},
      {"remote page", "main", "http://127.0.0.1:8123"},
      {"remote iframe inside a local page", "main", "http://127.0.0.1:8123"},
      {"no Origin (no-cors)", "main", std::nullopt},
      {"Origin null (sandboxed frame)", "main", "null"},
      {"http://vireo.localhost", "main", "http://vireo.localhost"},
      {"https://vireo.localhost:8443", "main", "https://vireo.localhost:8443"},
      {"http://evil.vireo.localhost", "main", "http://evil.vireo.localhost"},
  };
  constexpr std::size_t kFirstRemoteRow = 4;  // callers from here on are remote
  // One grant (the "main" grant) and no global scope for "app", as traced in FakePlugin::handle.
  const nlohmann::json version = {{"version", "1.0.0"}, {"grants", 1}, {"scopes", 0}};
  const auto refused = [](std::string_view command) {
    return nlohmann::json("Command " + std::string(command) + " not allowed by ACL");
  };
  struct Cell {
    int status;
    nlohmann::json value;
  };
  // Only a local page in "main" gets the granted keys. The case-changed keys "plugin:App|version"
  // and "plugin:app|Version" are refused because keys match exactly. The tray key passes the
  // access test but fails in dispatch with 400.
  const auto local_main = [&](std::string_view command) -> Cell {
    if (command == "plugin:app|version") return {200, version};
    if (command == "plugin:tray|set_tooltip") return {400, "plugin tray not found"};
    if (command == "greet") return {200, kGreeting};
    if (command == "plugin:__VIREO_CHANNEL__|fetch") return {200, "channel data"};
    return {403, refused(command)};
  };
  // Any other window label matches no grant, so every plugin command is refused. greet, the
  // application's own command, and the channel fetch are still admitted for any local page.
  const auto local_elsewhere = [&](std::string_view command) -> Cell {
    if (command == "greet") return {200, kGreeting};
    if (command == "plugin:__VIREO_CHANNEL__|fetch") return {200, "channel data"};
    return {403, refused(command)};
  };
  // A remote caller gets only the channel fetch; even greet is refused with 403.
  const auto remote = [&](std::string_view command) -> Cell {
    if (command == "plugin:__VIREO_CHANNEL__|fetch") return {200, "channel data"};
    return {403, refused(command)};
  };
  // One entry per row of callers, in the same order.
  const std::function<Cell(std::string_view)> expected_for[] = {
      local_main, local_elsewhere, local_elsewhere, local_elsewhere, remote, remote,
      remote,     remote,          remote,          remote,          remote,
  };
  const auto& commands = command_test::kCommandsOfEveryKind;
  for (std::size_t row = 0; row < std::size(callers); ++row) {
    for (const char* command : commands) {
      Request request{encoded(command)};
      request.window = callers[row].window;
      request.origin = callers[row].origin;
      const PageOutcome got = send(request);
      const Cell want = expected_for[row](command);
      const std::string where = std::string(callers[row].what) + " calling " + command;
      ASSERT_TRUE(got.answered) << where;
      EXPECT_EQ(got.status, want.status) << where;
      EXPECT_EQ(got.value, want.value) << where;
      // Access-Control-Allow-Origin echoes the Origin text, including "null". It is empty when no
      // Origin was sent.
      EXPECT_EQ(got.allow_origin, callers[row].origin.value_or("")) << where;
      // A refusal never needs the body, and neither does a remote caller's admitted call (the
      // channel fetch): reading a remote page's body can crash WebKit.
      const bool remote_caller = row >= kFirstRemoteRow;
      // For example, local "main" calling the tray key reads the body once even though it ends in
      // 400, because that failure arises after admission.
      EXPECT_EQ(body_reads_, want.status == 403 || remote_caller ? 0 : 1) << where;
    }
  }
}

// The opener's global scope reaches the plug-in through call_scopes in insertion order.
TEST_F(Endpoint, PluginCommandsGetTheirScopes) {
  const PageOutcome got = send({encoded("plugin:opener|open_url")});
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.value, nlohmann::json::parse(R"([{"url": "mailto:*"}, {"url": "tel:*"}, {"url": "http://*"},
                                               {"url": "https://*"}])"));
}

// Covers one character changed at each end, an empty key, no key and a trailing space. Every case
// is dropped unanswered and without reading the body, even though the Origin is remote.
TEST_F(Endpoint, WrongOrMissingKeyIsDroppedWithOneLineThatHoldsNoKey) {
  const std::string wrong = "Yk3.n9-QzR&b1Lw^7yPZ";
  for (const std::optional<std::string>& key :
       {std::optional<std::string>(wrong), std::optional<std::string>(""),
        std::optional<std::string>(std::nullopt), std::optional<std::string>(std::string(kKey) + " ")}) {
    Request request{"/greet"};
    request.key = key;
    request.origin = "http://127.0.0.1:8123";
    // Captures stderr around send, where report_dropped_call prints the dropped call.
    testing::internal::CaptureStderr();
    const PageOutcome got = send(request);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(got.answered);
    EXPECT_EQ(body_reads_, 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("Vireo-Invoke-Key"), std::string::npos) << printed;
    EXPECT_NE(printed.find("did not match"), std::string::npos) << printed;
    // Not the key, not the guess, not even a piece of either.
    for (const std::string& secret : {std::string(kKey), wrong}) {
      // Slides a four-character window over both the real key and the wrong one; none of the
      // slices may appear in the printed line.
      for (std::size_t at = 0; at + 4 <= secret.size(); ++at) {
        EXPECT_EQ(printed.find(secret.substr(at, 4)), std::string::npos) << printed;
      }
    }
  }
}

TEST_F(Endpoint, MalformedRequestsAreRejectedWithClearTexts) {
  struct Case {
    const char* what;
    Request request;
    int status;
    std::string text;
  };
  // Starts from the default greet request and applies one change to it.
  const auto with = [](auto change) {
    Request request{"/greet"};
    change(request);
    return request;
  };
  // 129 levels, one past the 128 the parser allows; BodiesByContentType shows 128 levels are
  // accepted.
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  // The method is checked before the key: GET without a key gets 405 rather than being dropped.
  // The method match is case-sensitive, so "post" is refused. The 100000 '%' path gets 414 rather
  // than 400, so length is checked before percent-decoding.
  const Case table[] = {
      {"GET", with([](Request& r) { r.method = "GET"; }), 405, "IPC requests must use the POST method"},
      {"GET without key", with([](Request& r) {
         r.method = "GET";
         r.key.reset();
       }),
       405, "IPC requests must use the POST method"},
      {"lower-case post", with([](Request& r) { r.method = "post"; }), 405,
       "IPC requests must use the POST method"},
      {"no command", with([](Request& r) { r.command_path = "/"; }), 400, "the IPC address names no command"},
      {"bad escape", with([](Request& r) { r.command_path = "/gr%zzet"; }), 400,
       "the command name in the IPC address is not validly percent-encoded"},
      {"cut escape", with([](Request& r) { r.command_path = "/greet%4"; }), 400,
       "the command name in the IPC address is not validly percent-encoded"},
      {"not UTF-8", with([](Request& r) { r.command_path = "/gr%FFet"; }), 400,
       "the command name is not valid UTF-8"},
      {"overlong UTF-8", with([](Request& r) { r.command_path = "/%C0%AF"; }), 400,
       "the command name is not valid UTF-8"},
      {"surrogate", with([](Request& r) { r.command_path = "/%ED%A0%80"; }), 400,
       "the command name is not valid UTF-8"},
      {"long command", with([](Request& r) { r.command_path = "/" + std::string(1025, 'a'); }), 414,
       "the command name is longer than 1024 bytes"},
      {"very long path", with([](Request& r) { r.command_path = "/" + std::string(100000, '%'); }), 414,
       "the command name is longer than 1024 bytes"},
      {"invalid JSON", with([](Request& r) { r.body = R"({"name": )"; }), 400,
       "invalid JSON arguments for command `greet`: syntax error at byte 10"},
      {"empty body", with([](Request& r) { r.body = ""; }), 400,
       "invalid JSON arguments for command `greet`: the body is empty"},
      {"invalid UTF-8 in JSON", with([](Request& r) { r.body = "{\"name\": \"\xff\"}"; }), 400,
       "invalid JSON arguments for command `greet`: syntax error at byte 11"},
      {"number out of range", with([](Request& r) { r.body = R"({"name": 1e400})"; }), 400,
       "invalid JSON arguments for command `greet`: a number is out of range"},
      {"nested too deep", with([&](Request& r) { r.body = deep; }), 400,
       "invalid JSON arguments for command `greet`: arrays and objects nest deeper than 128 levels"},
      {"very deep", with([](Request& r) { r.body = std::string(1000000, '['); }), 400,
       "invalid JSON arguments for command `greet`: arrays and objects nest deeper than 128 levels"},
      {"text/plain", with([](Request& r) { r.content_type = "text/plain"; }), 415,
       "command arguments must be sent as application/json or application/octet-stream"},
  };
  // Every rejection, whatever its status, is sent as application/json with the message as a JSON
  // string.
  for (const auto& row : table) {
    const PageOutcome got = send(row.request);
    ASSERT_TRUE(got.answered) << row.what;
    EXPECT_EQ(got.status, row.status) << row.what;
    EXPECT_EQ(got.value, row.text) << row.what;
    EXPECT_EQ(got.content_type, "application/json") << row.what;
  }
}

// Rejects an empty id, letters, a sign, 2^32, a trailing space, hex and too many digits, each with
// the same 400 text.
TEST_F(Endpoint, CallbackIdsMustBeUnsigned32BitNumbers) {
  for (const char* id : {"", "abc", "-1", "+1", "4294967296", "1 ", "0x10", "99999999999"}) {
    vireo::HeaderMap headers = {{"Content-Type", "application/json"},
                                {"Vireo-Invoke-Key", kKey},
                                {"Origin", "vireo://localhost"},
                                {"Vireo-Callback", id},
                                {"Vireo-Error", "5"}};
    const vireo::IncomingRequest request{"POST", "/greet", headers, webview("main", "main")};
    const auto admission = vireo::decide_admission(request, {kKey, rules_, table_});
    const auto* rejected = std::get_if<vireo::CallRejected>(&admission);
    ASSERT_NE(rejected, nullptr) << id;
    EXPECT_EQ(rejected->status, 400);
    EXPECT_EQ(rejected->message,
              "the Vireo-Callback header must hold a callback id (an unsigned 32-bit number)");
  }
  // Header names match case-insensitively, 4294967295 is the largest id accepted, and "%65"
  // decodes to 'e', so the command is greet.
  vireo::HeaderMap headers = {
      {"vireo-invoke-key", kKey}, {"vireo-callback", "4294967295"}, {"VIREO-ERROR", "0"}};
  const auto admission =
      vireo::decide_admission({"POST", "/gr%65et", headers, webview("main", "main")}, {kKey, rules_, table_});
  // No Origin: remote, so `greet` is refused, but only after the ids were read.
  ASSERT_TRUE(std::holds_alternative<vireo::CallRefused>(admission));
}

// A lower-case "%3a" and an upper-case "%7C" both decode. The table's single grant for the key,
// and both callback ids, are carried on the admitted call.
TEST_F(Endpoint, AdmittedCallCarriesDecodedCommandGrantsAndCallbackIds) {
  vireo::HeaderMap headers = {{"Vireo-Invoke-Key", kKey},
                              {"Vireo-Callback", "4294967295"},
                              {"Vireo-Error", "7"},
                              {"Origin", "vireo://localhost"}};
  const auto admission = vireo::decide_admission(
      {"POST", "/plugin%3aapp%7Cversion", headers, webview("main", "main")}, {kKey, rules_, table_});
  const auto& admitted = std::get<vireo::CallAdmitted>(admission);
  EXPECT_EQ(admitted.command, "plugin:app|version");
  ASSERT_TRUE(admitted.grants.has_value());
  EXPECT_EQ(admitted.grants->size(), 1u);
  EXPECT_EQ(admitted.success_callback, 4294967295u);
  EXPECT_EQ(admitted.error_callback, 7u);
}

// Combined with send's own Origin, this gives two Origin headers. They count as none, so the
// caller is remote and greet is refused.
TEST_F(Endpoint, ARepeatedOriginCountsAsMissing) {
  Request request{"/greet"};
  request.extra_headers = {{"Origin", "vireo://localhost"}};
  const PageOutcome got = send(request);
  EXPECT_EQ(got.status, 403);
  EXPECT_EQ(got.value, "Command greet not allowed by ACL");
}

// An octet-stream body reaches greet as bytes, and the router's argument error names the key it
// wanted.
TEST_F(Endpoint, BodiesByContentType) {
  Request bytes{"/greet"};
  bytes.content_type = "application/octet-stream";
  bytes.body = "Ada";
  EXPECT_EQ(send(bytes).value,
            "invalid args `name` for command `greet`: command greet expected a value for key "
            "name but the IPC call used a bytes payload");
  // Parameters, upper case, surrounding spaces and an empty Content-Type are all read as JSON.
  for (const char* type : {"application/json; charset=utf-8", "APPLICATION/JSON", " application/json ", ""}) {
    Request json{"/greet"};
    json.content_type = type;
    const PageOutcome got = send(json);
    EXPECT_EQ(got.status, 200) << type;
    EXPECT_EQ(got.value, kGreeting) << type;
  }
  Request nested{"/greet"};
  // 127 brackets inside the outer object make 128 levels, the most allowed.
  nested.body = R"({"name": "Ada", "x": )" + std::string(127, '[') + std::string(127, ']') + "}";
  EXPECT_EQ(send(nested).value, kGreeting);
}

// parse_argument_body enforces the size limit on its own: one byte over it gives 413.
TEST(ArgumentBody, OversizedBodiesAreRejected) {
  const std::vector<std::uint8_t> body(vireo::kMaxArgumentBodyBytes + 1, '0');
  const auto result = vireo::parse_argument_body({{"Content-Type", "application/octet-stream"}}, body, "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().status, 413);
  EXPECT_EQ(result.error().message, "the arguments of command `x` are larger than 64 MiB");
}

// "Greet" is not found because router command names match case-sensitively. Unknown commands are
// answered once with 400.
TEST_F(Endpoint, DispatchAnswersMissingHandlersAndFailuresOnce) {
  const struct {
    const char* command;
    int status;
    nlohmann::json value;
  } table[] = {
      {"plugin:app|version", 200, {{"version", "1.0.0"}, {"grants", 1}, {"scopes", 0}}},
      {"nope", 400, "Command nope not found"},
      {"Greet", 400, "Command Greet not found"},
  };
  for (const auto& row : table) {
    const PageOutcome got = send({encoded(row.command)});
    EXPECT_EQ(got.status, row.status) << row.command;
    EXPECT_EQ(got.value, row.value) << row.command;
  }
}

// The dispatcher alone, with tables that admit what the endpoint's table does not.
TEST(DispatchCommand, NotFoundTextsAndHandlerFailures) {
  FakePlugin plugin("app");
  const vireo::AccessTable table{vireo::ResolvedAccess{}};
  FakeApp app(table);
  app.plugins.push_back(&plugin);
  velmora::RouteCommand router;
  const struct {
    const char* command;
    vireo::CommandRouter* router;
    nlohmann::json value;
  } cases[] = {
      {"plugin:app|nope", &router, "plugin app has no command nope"},
      {"plugin:app|boom", &router, "command plugin:app|boom failed: exploded"},
      {"plugin:tray|set_title", &router, "plugin tray not found"},
      {"plugin:app", &router, "plugin app has no command "},
      {"greet", nullptr, "Command greet not found"},
      {"other", &router, "Command other not found"},
  };
  for (const auto& row : cases) {
    command_test::AnswerLog log;
    vireo::dispatch_command(
        command_test::make_call(row.command, nlohmann::json::object(), log.replier(row.command)),
        {row.router}, app);
    const auto outcome = log.only();
    EXPECT_FALSE(outcome.success) << row.command;
    EXPECT_EQ(outcome.value, row.value) << row.command;
  }
}

// A router that breaks the contract (answers, then says it did not) still yields one answer.
TEST(DispatchCommand, ARouterThatAnswersAndDeclinesGivesOneAnswer) {
  // Answers, then claims it did not. dispatch_command must not add a not-found answer after that.
  struct Confused final : vireo::CommandRouter {
    bool route(vireo::CommandCall call) override {
      vireo::respond_with_result(std::move(call.replier), "mine");
      return false;
    }
  } confused;
  const vireo::AccessTable table{vireo::ResolvedAccess{}};
  FakeApp app(table);
  command_test::AnswerLog log;
  vireo::dispatch_command(command_test::make_call("x", nlohmann::json::object(), log.replier("x")),
                          {&confused}, app);
  const auto outcome = log.only();
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.value, "mine");
}

// Successful JSON gets 200 and three headers. Bytes get octet-stream and no Allow-Origin when the
// origin pointer is null. A failure gets 400 with its error as a JSON string.
TEST(ReplyResponse, StatusesContentTypesAndOriginEcho) {
  const std::string origin = "http://127.0.0.1:8123";
  const auto json = vireo::reply_response(vireo::ReplySuccess{vireo::JsonText{"[1]"}}, &origin);
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.headers,
            (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"},
                                                              {"Cache-Control", "no-store"},
                                                              {"Access-Control-Allow-Origin", origin}}));
  EXPECT_EQ(std::string(json.body.begin(), json.body.end()), "[1]");

  const auto bytes = vireo::reply_response(vireo::ReplySuccess{std::vector<std::uint8_t>{0, 255}}, nullptr);
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.headers.front().second, "application/octet-stream");
  EXPECT_EQ(bytes.headers.size(), 2u);  // no Origin, nothing to echo
  EXPECT_EQ(bytes.body, (std::vector<std::uint8_t>{0, 255}));

  const auto failure = vireo::reply_response(vireo::ReplyFailure{"no \"luck\""}, &origin);
  EXPECT_EQ(failure.status, 400);
  EXPECT_EQ(std::string(failure.body.begin(), failure.body.end()), R"("no \"luck\"")");

  // An Origin holding CR LF is not echoed, leaving only the two fixed headers.
  const std::string split = "vireo://localhost\r\nSet-Cookie: x";
  const auto refused = vireo::rejection_response(403, "Command greet not allowed by ACL", &split);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.headers.size(), 2u);
}

}  // namespace
