// The opener plug-in against a fake backend half: what the web views' new-window requests hand to
// the desktop, decided by the opener's global scope, for as long as the view lives.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_host.hpp"
#include "plugins/opener/opener_backend.hpp"

namespace {

// What the fake backend was asked to do, kept by the test past the plug-in.
struct Record {
  std::vector<std::string> opened;
  vireo::opener::NewWindowRequests requests;
};

class FakeOpenerBackend final : public vireo::opener::OpenerBackend {
 public:
  explicit FakeOpenerBackend(Record& record) : record_(record) {}
  void open_default(const std::string& uri, vireo::opener::LaunchDone done) override {
    record_.opened.push_back(uri);
    done(std::nullopt);
  }
  void open_with(const std::string&, const vireo::opener::LaunchTarget&, vireo::opener::LaunchDone) override {
    ADD_FAILURE() << "a new window never names a program";
  }
  void reveal(const std::vector<std::string>&, vireo::opener::LaunchDone) override {
    ADD_FAILURE() << "a new window reveals nothing";
  }
  void follow_new_windows(vireo::Webview&, vireo::opener::NewWindowRequests requests) override {
    record_.requests = std::move(requests);
  }

 private:
  Record& record_;
};

// The opener's global scope admits web addresses only.
class WebScopeHost final : public fake::FakeHost {
 public:
  vireo::CallScopes call_scopes(std::string_view key,
                                const std::optional<std::vector<vireo::CommandGrant>>&) const override {
    vireo::CallScopes scopes;
    if (key == "opener") scopes.global_allowed = {{{"url", "https://*"}}};
    return scopes;
  }
};

TEST(OpenerNewWindows, TheScopeDecidesAndTheRequestsOutliveThePlugin) {
  WebScopeHost host;
  Record record;
  auto plugin = vireo::opener::make_plugin(std::make_unique<FakeOpenerBackend>(record));
  ASSERT_TRUE(plugin->initialize(host, nullptr).ok());
  plugin->webview_created(host, host.add_window("main").webview());
  ASSERT_TRUE(record.requests);

  struct Case {
    const char* what;
    std::string address;
    bool taken;
    bool opened;
  };
  const Case cases[] = {
      {"admitted", "https://velmora.app/docs", true, true},
      {"outside the scope: the view goes on", "ftp://example.com/file", false, false},
      {"admitted but too long to hand over", "https://velmora.app/" + std::string(33 * 1024, 'a'), true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    record.opened.clear();
    EXPECT_EQ(record.requests(c.address), c.taken);
    EXPECT_EQ(record.opened, c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{});
  }

  // A view's handlers may go after the plug-in: they still reach the backend.
  plugin.reset();
  record.opened.clear();
  EXPECT_TRUE(record.requests("https://velmora.app/later"));
  EXPECT_EQ(record.opened, std::vector<std::string>{"https://velmora.app/later"});
}

}  // namespace
