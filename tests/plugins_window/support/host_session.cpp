/*
 * Starts the test host on the calls page and collects what that page reports. A HostSession serves
 * the page's HTML and script from a loopback server. It then launches the host on its own X
 * display, with the page address carrying both the report origin and the calls to make. Reports
 * are handed out in arrival order. The free helpers build the `calls=` query from steps and
 * compare the returned answer array with each step's expected object.
 */
#include "host_session.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

// Reads a file under PLUGIN_PAGES_DIR whole; a file that cannot be opened gives an empty string
// rather than an error.
std::string read_page(const std::string& name) {
  std::ifstream in(std::string(PLUGIN_PAGES_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps letters, digits and - _ . ~ and percent-encodes every other byte in uppercase hex: a space
// (0x20) becomes %20, and each byte of a multi-byte UTF-8 character is encoded on its own.
std::string url_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string calls_query(const nlohmann::json& calls) {
  return "calls=" + url_encode(calls.dump());
}

nlohmann::json ok(nlohmann::json value) {  // NOLINT: a JSON value of any kind
  return {{"ok", true}, {"value", std::move(value)}};
}

nlohmann::json error(const std::string& text) {
  return {{"ok", false}, {"value", text}};
}

std::string calls_query(const std::vector<CallStep>& steps) {
  nlohmann::json calls = nlohmann::json::array();
  for (const auto& step : steps) calls.push_back(step.call);
  return calls_query(calls);
}

void expect_each_answer(const std::vector<CallStep>& steps, const nlohmann::json& answers) {
  // These ASSERTs end the test before the loop on a non-array or a count mismatch, so answers[i]
  // is always in range.
  ASSERT_TRUE(answers.is_array()) << answers;
  ASSERT_EQ(answers.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(answers[i], steps[i].expected) << "call " << i << ": " << steps[i].call;
  }
}

HostSession::HostSession(const std::string& query, const SessionOptions& options)
    : display_(std::make_unique<PrivateDisplay>(options.window_manager)) {
  site_.serve("/calls.html", {200, "text/html", {}, read_page("calls.html")});
  site_.serve("/calls.js", {200, "text/javascript", {}, read_page("calls.js")});
  if (options.pointer) display_->move_pointer(options.pointer->first, options.pointer->second);
  ChildOptions child;
  child.set_env = xdg_home_under(home_);
  child.set_env["DISPLAY"] = display_->name();
  // options.env is applied last, so a test can replace DISPLAY or any of the XDG variables.
  for (const auto& [name, value] : options.env) child.set_env[name] = value;
  // The `report` parameter holds the loopback origin without encoding. Local pages load over the
  // vireo scheme; Remote ones are fetched from the loopback server itself.
  const std::string page = "calls.html?report=" + site_.origin() + "&" + query;
  const std::string url =
      options.origin == Origin::Local ? "vireo://localhost/" + page : site_.origin() + "/" + page;
  std::vector<std::string> args{url, "--pages", PLUGIN_PAGES_DIR};
  args.insert(args.end(), options.host_args.begin(), options.host_args.end());
  host_ = std::make_unique<ChildProcess>(VIREO_TEST_HOST, args, child);
}

nlohmann::json HostSession::wait_report(const std::string& name, std::chrono::milliseconds timeout) {
  while (true) {
    // next_report_ indexes the first report not yet consumed. Every report read is consumed,
    // whether or not its name matches, so reports under other names are dropped for good.
    auto report = site_.wait_for("/report", timeout, next_report_);
    if (!report) {
      ADD_FAILURE() << "no report \"" << name << "\" from the page; stderr:\n" << host_->standard_error();
      return nullptr;
    }
    ++next_report_;
    // A report with no result parameter parses as JSON null.
    if (report->param("name") == name) return nlohmann::json::parse(report->param("result").value_or("null"));
  }
}

ClientWindow HostSession::window() {
  auto found = display_->wait_for_client(host_->pid(), std::chrono::seconds(30));
  if (!found) {
    ADD_FAILURE() << "the host's window never appeared";
    return {};
  }
  return *found;
}

}  // namespace e2e
