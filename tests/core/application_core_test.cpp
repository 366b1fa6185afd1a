// The application core against a stand-in backend, without a display: the plug-ins' start order and
// settings, what the backend reports passed on to the transport and the plug-ins, and work put off
// with run_later, run from the loop or dropped with the core.
#include "core/application_core.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_host.hpp"

namespace {

using Log = std::vector<std::string>;

// A plug-in that writes what happens to it to the test's log, and whose initialise fails when asked.
class RecordingPlugin final : public vireo::Plugin {
 public:
  RecordingPlugin(std::string name, Log& log, std::optional<vireo::Error> failure = std::nullopt)
      : name_(std::move(name)), log_(log), failure_(std::move(failure)) {}
  ~RecordingPlugin() override { log_.push_back(name_ + " destroyed"); }

  std::string_view name() const override { return name_; }
  vireo::Status initialize(vireo::PluginHost& host, const nlohmann::json& settings) override {
    // Which plug-ins this one can already find: those started before it.
    std::string found;
    for (const char* other : {"path", "event", "mine", "theirs"}) {
      if (host.find_plugin(other) != nullptr) found += std::string(found.empty() ? "" : ",") + other;
    }
    log_.push_back(name_ + " init " + settings.dump() + " sees " + found);
    if (failure_) return *failure_;
    return vireo::ok_status();
  }
  bool handle(std::string_view, vireo::CommandCall&, vireo::PluginHost&) override { return false; }
  void page_ended(std::uint64_t webview_id) override {
    log_.push_back(name_ + " page_ended " + std::to_string(webview_id));
  }
  void webview_created(vireo::PluginHost&, vireo::Webview& view) override {
    log_.push_back(name_ + " webview_created " + view.identity().label);
  }

 private:
  std::string name_;
  Log& log_;
  std::optional<vireo::Error> failure_;
};

// The platform side: windows made on request, a loop whose queued work the test runs by hand, and a
// transport that logs the pages it lets go of.
class StandInBackend final : public vireo::ApplicationBackend {
 public:
  explicit StandInBackend(Log& log) : log_(log) {}

  void open_window(const vireo::WindowSettings& settings) override {
    windows_.push_back(std::make_unique<fake::FakeWindow>(windows_.size() + 1, settings.label));
  }
  std::vector<vireo::Window*> windows() override {
    std::vector<vireo::Window*> list;
    for (const auto& window : windows_) list.push_back(window.get());
    return list;
  }
  void end_loop() override { ++loop_ends; }
  void run_from_loop(std::function<void()> work) override { queued_.push_back(std::move(work)); }
  void release_page_calls(std::uint64_t webview_id) override {
    log_.push_back("transport releases " + std::to_string(webview_id));
  }

  void close_window(std::size_t index) {
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  fake::FakeWindow& window(std::size_t index) { return *windows_.at(index); }
  // Runs the queued work, as the loop would, including work queued meanwhile.
  void run_queued() {
    while (!queued_.empty()) {
      auto work = std::move(queued_.front());
      queued_.pop_front();
      work();
    }
  }

  int loop_ends = 0;

 private:
  Log& log_;
  std::vector<std::unique_ptr<fake::FakeWindow>> windows_;
  std::deque<std::function<void()>> queued_;
};

// The builder's parts: built-in plug-ins "path" and "event" (in that order), then the application's
// "mine" and "theirs". `failing` names a plug-in whose initialise fails.
vireo::Builder::Parts parts_with_plugins(Log& log, const std::string& failing = "") {
  vireo::Builder::Parts parts;
  auto make = [&](const char* name) {
    std::optional<vireo::Error> failure;
    if (failing == name) failure = vireo::Error{"PluginInitialization", std::string(name) + " cannot start"};
    return std::make_unique<RecordingPlugin>(name, log, failure);
  };
  parts.builtin.push_back(make("path"));
  parts.builtin.push_back(make("event"));
  parts.plugins.push_back(make("mine"));
  parts.plugins.push_back(make("theirs"));
  parts.setup = [](vireo::AppHandle&) { return vireo::ok_status(); };
  return parts;
}

// Settings for two of the plug-ins, one of them built in: built-in plug-ins are given none.
vireo::ApplicationManifest manifest_with_settings() {
  vireo::ApplicationManifest manifest;
  manifest.configuration.plugin_settings = {{"event", {{"ignored", true}}}, {"theirs", {{"level", 2}}}};
  return manifest;
}

TEST(ApplicationCore, StartsBuiltInPluginsFirstThenTheBuildersWithTheirSettings) {
  Log log;
  StandInBackend backend(log);
  vireo::ApplicationCore core(backend, manifest_with_settings(), parts_with_plugins(log), {});
  EXPECT_EQ(core.find_plugin("path"), nullptr) << "no plug-in is found before it has started";

  ASSERT_TRUE(core.start_plugins().ok());
  EXPECT_EQ(log, (Log{"path init null sees ", "event init null sees path", "mine init null sees path,event",
                      R"(theirs init {"level":2} sees path,event,mine)"}));
  for (const char* name : {"path", "event", "mine", "theirs"}) {
    ASSERT_NE(core.find_plugin(name), nullptr) << name;
    EXPECT_EQ(core.find_plugin(name)->name(), name);
  }
  EXPECT_EQ(core.find_plugin("missing"), nullptr);
}

TEST(ApplicationCore, AFailingInitialiseStopsTheStartWithItsError) {
  const struct {
    const char* failing;
    Log started;            // found afterwards
    Log destroyed_at_once;  // in any order
  } rows[] = {
      {"event", {"path"}, {"event destroyed", "mine destroyed", "theirs destroyed"}},
      {"mine", {"path", "event"}, {"mine destroyed", "theirs destroyed"}},
  };
  for (const auto& row : rows) {
    Log log;
    StandInBackend backend(log);
    vireo::ApplicationCore core(backend, manifest_with_settings(), parts_with_plugins(log, row.failing), {});
    const vireo::Status status = core.start_plugins();
    ASSERT_FALSE(status.ok()) << row.failing;
    EXPECT_EQ(status.error().kind, "PluginInitialization");
    EXPECT_EQ(status.error().debug, std::string(row.failing) + " cannot start");

    Log destroyed;
    for (const auto& line : log) {
      if (line.ends_with(" destroyed")) destroyed.push_back(line);
    }
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, row.destroyed_at_once) << row.failing;
    for (const char* name : {"path", "event", "mine", "theirs"}) {
      const bool started = std::find(row.started.begin(), row.started.end(), name) != row.started.end();
      EXPECT_EQ(core.find_plugin(name) != nullptr, started) << row.failing << ": " << name;
    }
  }
}

TEST(ApplicationCore, PassesPagesAndWebViewsOnToTheTransportAndEveryPlugin) {
  Log log;
  StandInBackend backend(log);
  vireo::ApplicationCore core(backend, manifest_with_settings(), parts_with_plugins(log), {});
  ASSERT_TRUE(core.start_plugins().ok());
  backend.open_window(vireo::WindowSettings{});
  log.clear();

  core.webview_created(backend.window(0).webview());
  core.page_ended(7);
  EXPECT_EQ(log, (Log{"path webview_created main", "event webview_created main", "mine webview_created main",
                      "theirs webview_created main", "transport releases 7", "path page_ended 7",
                      "event page_ended 7", "mine page_ended 7", "theirs page_ended 7"}));
}

TEST(ApplicationCore, RunsPutOffWorkFromTheLoopAndDropsWhatIsLeftBeforeThePlugins) {
  Log log;
  auto backend = std::make_unique<StandInBackend>(log);
  auto core = std::make_unique<vireo::ApplicationCore>(*backend, manifest_with_settings(),
                                                       parts_with_plugins(log), std::vector<std::string>{});
  ASSERT_TRUE(core->start_plugins().ok());
  log.clear();

  // Run from the loop, never in place; work put off by work runs too.
  core->run_later([&] {
    log.push_back("first ran");
    core->run_later([&] { log.push_back("second ran"); });
  });
  EXPECT_TRUE(log.empty());
  backend->run_queued();
  EXPECT_EQ(log, (Log{"first ran", "second ran"}));
  log.clear();

  // Left when the core goes: dropped (what it holds freed) before any plug-in is destroyed, and
  // never run, even when the loop runs what it had queued.
  class Held {
   public:
    explicit Held(Log& log) : log_(log) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { log_.push_back("held work dropped"); }

   private:
    Log& log_;
  };
  core->run_later([&log, held = std::make_shared<Held>(log)] { log.push_back("left work ran"); });
  core.reset();
  backend->run_queued();
  EXPECT_EQ(log, (Log{"held work dropped", "path destroyed", "event destroyed", "mine destroyed",
                      "theirs destroyed"}));
}

TEST(ApplicationCore, StartOpensTheWindowsToMakeAndEndsTheLoopWhenNoneIsOpen) {
  Log log;
  StandInBackend backend(log);
  auto manifest = manifest_with_settings();
  vireo::WindowSettings later_window;
  later_window.label = "later";
  later_window.create = false;
  vireo::WindowSettings main_window;
  vireo::WindowSettings second_window;
  second_window.label = "second";
  manifest.configuration.windows = {main_window, later_window, second_window};
  auto parts = parts_with_plugins(log);
  parts.setup = [&](vireo::AppHandle& app) {
    log.push_back("setup sees " + std::to_string(backend.windows().size()) + " windows and " +
                  std::string(app.find_plugin("theirs") != nullptr ? "the plug-ins" : "no plug-ins"));
    return vireo::ok_status();
  };
  vireo::ApplicationCore core(backend, std::move(manifest), std::move(parts), {});
  ASSERT_TRUE(core.start_plugins().ok());
  log.clear();

  core.start();
  EXPECT_EQ(log, Log{"setup sees 2 windows and the plug-ins"});
  ASSERT_EQ(core.windows().size(), 2U);
  EXPECT_EQ(core.windows()[0]->label(), "main");
  EXPECT_EQ(core.windows()[1]->label(), "second");
  EXPECT_EQ(backend.loop_ends, 0);

  core.quit(3);
  EXPECT_EQ(backend.loop_ends, 1);
  EXPECT_EQ(core.exit_code(), 3);
  // The last window's going ends the loop with 0; an earlier one's does not.
  backend.close_window(0);
  core.window_destroyed();
  EXPECT_EQ(backend.loop_ends, 1);
  backend.close_window(0);
  core.window_destroyed();
  EXPECT_EQ(backend.loop_ends, 2);
  EXPECT_EQ(core.exit_code(), 0);

  // With no window to make at start-up, the loop ends at once.
  Log other_log;
  StandInBackend empty_backend(other_log);
  vireo::ApplicationCore empty(empty_backend, vireo::ApplicationManifest{}, parts_with_plugins(other_log),
                               {});
  ASSERT_TRUE(empty.start_plugins().ok());
  empty.start();
  EXPECT_EQ(empty_backend.loop_ends, 1);
  EXPECT_EQ(empty.exit_code(), 0);
}

}  // namespace
