// Downloads from the product site end to end: the real program built against a loopback copy of the
// site, on an X server of its own with a window manager, a home folder of its own (no XDG user
// folders, so downloads go to ~/Downloads) and stand-in default handlers. Real clicks and keys
// (xdotool); what the downloads bar says once a download has ended is read where the program also
// writes it, on its standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "private_display.hpp"
#include "stand_in_desktop.hpp"
#include "x11_capture.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kSitePort = VELMORA_TEST_SITE_PORT;
constexpr auto kStartDeadline = 60s;
constexpr auto kDownloadDeadline = 30s;

// Bytes no type sniffing takes for text, so that the file's type is application/octet-stream.
std::string file_bytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 256);
  return bytes;
}

e2e::HttpResponse attachment(const std::string& name, std::string body) {
  return {200,
          "application/octet-stream",
          {{"Content-Disposition", "attachment; filename=\"" + name + "\""}},
          std::move(body)};
}

// A page whose links are laid out large, and which reports where they are once laid out.
std::string page_with_links(const std::string& links) {
  return R"html(<!doctype html><html><head><meta charset="utf-8"><title>site</title>
<style>body { margin: 0; } a { display: block; margin: 40px; font-size: 32px; }</style></head><body>)html" +
         links + R"html(<script>
addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
  const places = {};
  for (const a of document.querySelectorAll('a')) {
    const box = a.getBoundingClientRect();
    places[a.id] = [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
  }
  fetch('/laid-out?' + new URLSearchParams({ places: JSON.stringify(places) }));
})));
</script></body></html>)html";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class DownloadSession {
 public:
  // `site` maps paths to answers; "/" is the page the program shows.
  DownloadSession(const std::map<std::string, e2e::HttpResponse>& site, const std::string& gtk_theme = "")
      : desktop_(root_.path(), OPENER_STAND_IN_HANDLER) {
    for (const auto& [path, response] : site) site_.serve(path, response);
    fs::create_directories(home());
    e2e::ChildOptions options;
    options.set_env = desktop_.environment(site_.port(), true);
    options.set_env["HOME"] = home().string();
    options.set_env["DISPLAY"] = display_.name();
    if (!gtk_theme.empty()) options.set_env["GTK_THEME"] = gtk_theme;
    options.unset_env = opener_test::StandInDesktop::removed_variables();
    app_ =
        std::make_unique<e2e::ChildProcess>(VELMORA_SITE_TEST_PROGRAM, std::vector<std::string>{}, options);
    auto window = display_.wait_for_client(app_->pid(), kStartDeadline);
    if (!window) throw std::runtime_error("no window: " + app_->standard_error());
    window_ = *window;
  }

  fs::path home() const { return fs::path(root_.path()) / "home"; }
  fs::path downloads() const { return home() / "Downloads"; }

  // Every entry of the download folder, hidden ones included.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    if (fs::exists(downloads()))
      for (const auto& entry : fs::directory_iterator(downloads())) names.insert(entry.path().filename());
    return names;
  }

  // A real click of mouse `button` (1 left, 3 right) on the page's link `id`, once the page has said
  // where it is.
  void click(const std::string& id, int button = 1) {
    if (!places_) {
      auto report = site_.wait_for("/laid-out", kStartDeadline);
      ASSERT_TRUE(report) << "the page did not report its layout; stderr:\n" << app_->standard_error();
      places_ = json::parse(report->param("places").value_or("{}"));
    }
    const auto [x, y] = (*places_)[id].get<std::pair<int, int>>();
    display_.xdotool({"mousemove", "--window", std::to_string(window_.id), std::to_string(x),
                      std::to_string(y), "click", std::to_string(button)});
  }

  // A right click on the link `id`, then, once the menu is shown, its item that `mnemonic` chooses.
  void choose_from_context_menu(const std::string& id, const std::string& mnemonic) {
    click(id, 3);
    ASSERT_TRUE(e2e::X11Display(display_.name()).wait_for_popup(app_->pid(), kStartDeadline))
        << "no context menu; stderr:\n"
        << app_->standard_error();
    keys(mnemonic);
  }

  void keys(const std::string& keys) { display_.xdotool({"key", "--clearmodifiers", keys}); }

  // The first line of the bar's that holds `part`, waited for until the deadline.
  std::optional<std::string> bar_says(const std::string& part) {
    std::optional<std::string> found;
    wait_until(
        [&] {
          std::istringstream lines(app_->standard_error());
          for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("downloads bar: ") && line.find(part) != std::string::npos) found = line;
          }
          return found.has_value();
        },
        kDownloadDeadline);
    return found;
  }

  // The window once `drawn` holds for its picture (the bar shown a moment ago may not be painted
  // yet), or as it is at the deadline; saved under the test's build folder as `file`.
  std::optional<e2e::Screenshot> screenshot(const std::string& file,
                                            const std::function<bool(const e2e::Screenshot&)>& drawn) {
    std::optional<e2e::Screenshot> shot;
    wait_until(
        [&] {
          shot = e2e::capture_window(display_.name(), window_.id);
          return shot && drawn(*shot);
        },
        kDownloadDeadline);
    if (shot) shot->save_png(std::string(TEST_OUTPUT_DIR) + "/" + file);
    return shot;
  }

  // Whether a download is being written: a private folder in the download folder holding a file
  // that has data.
  bool writing() const {
    if (!fs::exists(downloads())) return false;
    for (const auto& entry : fs::directory_iterator(downloads())) {
      if (!entry.is_directory() || !entry.path().filename().string().starts_with(".download-")) continue;
      for (const auto& file : fs::directory_iterator(entry.path())) {
        std::error_code error;
        if (fs::file_size(file.path(), error) > 0 && !error) return true;
      }
    }
    return false;
  }

  // Asks the window manager to close the program's window, as its close button does.
  void close_window() { e2e::X11Display(display_.name()).request_close(window_.id); }
  void signal(int signal_number) { app_->signal(signal_number); }
  std::optional<e2e::ExitStatus> wait_for_exit() { return app_->wait(kDownloadDeadline); }

  e2e::LoopbackServer& site() { return site_; }
  std::string standard_error() const { return app_->standard_error(); }

 private:
  e2e::PrivateDisplay display_{true};
  e2e::TempDir root_;
  e2e::LoopbackServer site_{kSitePort};
  opener_test::StandInDesktop desktop_;
  std::unique_ptr<e2e::ChildProcess> app_;
  e2e::ClientWindow window_;
  std::optional<json> places_;
};

// The mean brightness of the window's lowest rows, where the downloads bar is.
int bar_brightness(const e2e::Screenshot& shot) {
  long sum = 0, count = 0;
  for (int y = shot.height - 8; y < shot.height - 2; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const auto p = shot.at(x, y);
      sum += (p.r + p.g + p.b) / 3;
      ++count;
    }
  }
  return count == 0 ? -1 : static_cast<int>(sum / count);
}

TEST(SiteDownloads, TwoClicksGiveTwoFilesTheFirstUntouchedAndOpenReachesTheDefaultHandler) {
  const std::string bytes = file_bytes(300 * 1024, 1);
  DownloadSession session(
      {{"/", {200, "text/html", {}, page_with_links(R"(<a id="report" href="/report.bin">Report</a>)")}},
       {"/report.bin", attachment("report.bin", bytes)}});
  const fs::path first = session.downloads() / "report.bin";
  const fs::path second = session.downloads() / "report (1).bin";

  session.click("report");
  ASSERT_TRUE(wait_until([&] { return fs::exists(first); }, kDownloadDeadline)) << session.standard_error();
  EXPECT_EQ(read_file(first), bytes) << "the file showed up before it was complete";
  struct stat before {};
  ASSERT_EQ(stat(first.c_str(), &before), 0);

  session.click("report");
  ASSERT_TRUE(wait_until([&] { return fs::exists(second); }, kDownloadDeadline)) << session.standard_error();
  EXPECT_EQ(read_file(second), bytes);
  struct stat after {};
  ASSERT_EQ(stat(first.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the first file was replaced";
  EXPECT_EQ(read_file(first), bytes);
  EXPECT_EQ(session.entries(), (std::set<std::string>{"report.bin", "report (1).bin"}));
  EXPECT_TRUE(session.bar_says("report (1).bin: Saved in")) << session.standard_error();

  auto shot = session.screenshot("downloads-bar-light.png", [](const e2e::Screenshot& picture) {
    return bar_brightness(picture) > 150;
  });
  ASSERT_TRUE(shot);
  EXPECT_GT(bar_brightness(*shot), 150) << "the bar is drawn in the light theme";

  // F6 takes the keyboard to the bar's newest line, whose first button is Open.
  session.keys("F6");
  session.keys("Return");
  auto opened = session.site().wait_for("/opened", kDownloadDeadline);
  ASSERT_TRUE(opened) << session.standard_error();
  const auto args = json::parse(opened->body).get<std::vector<std::string>>();
  ASSERT_EQ(args.size(), 2u) << opened->body;
  EXPECT_EQ(args[0], "--as=file");
  // The bar launches the file's file:// address; GIO hands a local file to the handler's %u as its
  // path, as it does for the opener's files.
  EXPECT_EQ(args[1], second.string());
}

TEST(SiteDownloads, ADroppedConnectionLeavesNoPartialFileAndTheBarSaysItFailed) {
  const std::string bytes = file_bytes(400 * 1024, 2);
  DownloadSession session(
      {{"/", {200, "text/html", {}, page_with_links(R"(<a id="get" href="/statement">Statement</a>)")}},
       {"/statement", attachment("statement.pdf", bytes)}});
  session.site().cut_body("/statement", bytes.size() / 2);
  fs::create_directories(session.downloads());
  std::ofstream(session.downloads() / "statement.pdf") << "last month's statement";

  session.click("get");
  auto failed = session.bar_says("Failed");
  ASSERT_TRUE(failed) << session.standard_error();
  EXPECT_NE(failed->find("Nothing was saved"), std::string::npos) << *failed;
  EXPECT_EQ(session.entries(), std::set<std::string>{"statement.pdf"});
  EXPECT_EQ(read_file(session.downloads() / "statement.pdf"), "last month's statement");
}

// Whichever way the program ends while a download is being written, the download folder is left as
// it was: no file under the download's name, no private folder, and the user's file of that name
// untouched.
TEST(SiteDownloads, EndingTheProgramMidDownloadLeavesNoPartialFile) {
  struct Case {
    const char* how;
    std::function<void(DownloadSession&)> end;
  };
  const Case cases[] = {
      {"the window closed", [](DownloadSession& session) { session.close_window(); }},
      {"SIGTERM", [](DownloadSession& session) { session.signal(SIGTERM); }},
  };
  const std::string bytes = file_bytes(4 * 1024 * 1024, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    DownloadSession session(
        {{"/", {200, "text/html", {}, page_with_links(R"(<a id="get" href="/big">Big file</a>)")}},
         {"/big", attachment("big.bin", bytes)}});
    session.site().stall_body("/big", 256 * 1024);
    fs::create_directories(session.downloads());
    std::ofstream(session.downloads() / "big.bin") << "the user's own";

    session.click("get");
    ASSERT_TRUE(wait_until([&] { return session.writing(); }, kDownloadDeadline)) << session.standard_error();
    c.end(session);
    auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << "the program did not end; stderr:\n" << session.standard_error();
    EXPECT_TRUE(status->exited) << "signal " << status->code << "; stderr:\n" << session.standard_error();
    EXPECT_EQ(session.entries(), std::set<std::string>{"big.bin"}) << session.standard_error();
    EXPECT_EQ(read_file(session.downloads() / "big.bin"), "the user's own");
  }
}

// A page gets one unasked download per load the user asked for: reloading itself gives it no new
// one. One click gives one download as the user's, however many the click's handler starts: the
// others count as unasked, and with the allowance spent they are refused and shown. A load after
// the user's click renews the allowance.
TEST(SiteDownloads, APageRenewsNoAllowanceByItselfAndOneClickGivesOneUserDownload) {
  std::map<std::string, e2e::HttpResponse> site;
  site["/"] = {200, "text/html", {}, page_with_links(R"html(<a id="three" href="#">Three files</a><script>
const load = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', load);
// Each load, with no click, starts one download in a hidden frame.
const frame = document.createElement('iframe');
frame.style.display = 'none';
frame.src = '/auto/' + load;
document.body.appendChild(frame);
// The page reloads itself once the site says so for this load.
const poll = setInterval(async () => {
  if (await (await fetch('/step')).text() !== String(load)) return;
  clearInterval(poll);
  location.reload();
}, 200);
// One click starts three downloads, each in a frame of its own (in one frame, each navigation
// would cancel the one before).
for (let i = 1; i <= 3; ++i) {
  const target = document.createElement('iframe');
  target.name = 'target-' + i;
  target.style.display = 'none';
  document.body.appendChild(target);
}
document.getElementById('three').addEventListener('click', event => {
  event.preventDefault();
  for (let i = 1; i <= 3; ++i) {
    const a = document.createElement('a');
    a.href = '/multi/' + i;
    a.target = 'target-' + i;
    a.click();
  }
});
</script>)html")};
  for (int i = 1; i <= 3; ++i) {
    site["/auto/" + std::to_string(i)] =
        attachment("auto-" + std::to_string(i) + ".bin", file_bytes(1024, i));
    site["/multi/" + std::to_string(i)] =
        attachment("multi-" + std::to_string(i) + ".bin", file_bytes(1024, 10 + i));
  }
  DownloadSession session(site);

  ASSERT_TRUE(session.bar_says("auto-1.bin: Saved in")) << session.standard_error();
  session.site().serve("/step", {200, "text/plain", {}, "1"});
  ASSERT_TRUE(session.bar_says("tried to download 1 more file")) << session.standard_error();
  ASSERT_TRUE(session.site().wait_for("/auto/2", kDownloadDeadline));

  session.click("three");
  ASSERT_TRUE(session.bar_says("tried to download 3 more files")) << session.standard_error();
  ASSERT_TRUE(session.bar_says("bar: multi-")) << session.standard_error();
  const auto after_click = session.entries();
  EXPECT_EQ(after_click.size(), 2u) << "one click, one download";
  EXPECT_TRUE(after_click.contains("auto-1.bin"));

  session.site().serve("/step", {200, "text/plain", {}, "2"});
  ASSERT_TRUE(session.bar_says("auto-3.bin: Saved in")) << session.standard_error();
  auto expected = after_click;
  expected.insert("auto-3.bin");
  EXPECT_EQ(session.entries(), expected);
  for (const auto& name : after_click)
    EXPECT_TRUE(name == "auto-1.bin" || name.starts_with("multi-")) << name;
}

// The page's one unasked download is used up by hidden frames at load; the user's clicks on a link
// that redirects to the file (as download links on a content network do), and the context menu's
// "Download Linked File" on it, still go through, each under a free name, while frames that follow
// the same link unasked, after the clicks, are refused.
TEST(SiteDownloads, HiddenFramesGetOneDownloadPerPageLoadWhileTheUsersDownloadsGoThrough) {
  const std::string report = file_bytes(200 * 1024, 9);
  std::map<std::string, e2e::HttpResponse> site;
  site["/"] = {
      200, "text/html", {}, page_with_links(R"html(<a id="go" href="/go">This month's report</a><script>
function hiddenFrame(src) {
  const frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = src;
  document.body.appendChild(frame);
}
for (let i = 1; i <= 5; ++i) hiddenFrame('/auto/' + i);
// Once the site says so, with no click, two more frames follow the link.
const poll = setInterval(async () => {
  if (await (await fetch('/follow-unasked')).text() !== 'now') return;
  clearInterval(poll);
  hiddenFrame('/go');
  hiddenFrame('/go');
}, 200);
</script>)html")};
  for (int i = 1; i <= 5; ++i)
    site["/auto/" + std::to_string(i)] =
        attachment("auto-" + std::to_string(i) + ".bin", file_bytes(1024, i));
  site["/go"] = {302, "text/plain", {{"Location", "/files/report.bin"}}, "moved"};
  site["/files/report.bin"] = attachment("report.bin", report);
  DownloadSession session(site, "Adwaita:dark");

  auto blocked = session.bar_says("tried to download 4 more files");
  ASSERT_TRUE(blocked) << session.standard_error();
  EXPECT_NE(blocked->find("127.0.0.1"), std::string::npos) << *blocked;
  ASSERT_TRUE(session.bar_says("Saved in")) << session.standard_error();
  const auto entries = session.entries();
  ASSERT_EQ(entries.size(), 1u) << "more than one unasked download, or a partial file left";
  EXPECT_TRUE(entries.begin()->starts_with("auto-")) << *entries.begin();

  auto shot = session.screenshot(
      "downloads-bar-dark.png", [](const e2e::Screenshot& picture) { return bar_brightness(picture) < 100; });
  ASSERT_TRUE(shot);
  EXPECT_LT(bar_brightness(*shot), 100) << "the bar is drawn in the dark theme";

  const std::vector<std::string> saved = {"report.bin", "report (1).bin", "report (2).bin"};
  for (std::size_t i = 0; i < 2; ++i) {
    session.click("go");
    ASSERT_TRUE(wait_until([&] { return fs::exists(session.downloads() / saved[i]); }, kDownloadDeadline))
        << "click " << i + 1 << " on the redirecting link saved nothing\n"
        << session.standard_error();
  }

  session.site().serve("/follow-unasked", {200, "text/plain", {}, "now"});
  ASSERT_TRUE(session.bar_says("tried to download 6 more files")) << session.standard_error();

  // "Download Linked File" on the link the frames followed unasked is still the user's choice.
  session.choose_from_context_menu("go", "d");
  ASSERT_TRUE(wait_until([&] { return fs::exists(session.downloads() / saved[2]); }, kDownloadDeadline))
      << session.standard_error();
  for (const auto& name : saved) EXPECT_EQ(read_file(session.downloads() / name), report) << name;
  EXPECT_EQ(session.entries(), (std::set<std::string>{*entries.begin(), saved[0], saved[1], saved[2]}));
}

}  // namespace
