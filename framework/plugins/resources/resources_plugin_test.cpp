// The resources plug-in's portable part against the stand-in backend.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "plugins/resources/resources_plugin.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;

// A resource with only a kind, so the test sees nothing but how the host's table adds and closes
// ids.
class Thing final : public vireo::Resource {
 public:
  std::string_view kind() const override { return "thing"; }
};

TEST(ResourcesCommands, CloseReleasesOnce) {
  fake::FakeHost host;
  host.add_window("main");
  auto plugin = vireo::plugins::make_resources_plugin();
  ASSERT_TRUE(plugin->initialize(host, nullptr).ok());
  const std::uint32_t rid = host.resources().add(std::make_shared<Thing>());

  EXPECT_EQ(fake::call(*plugin, host, "close", {{"rid", rid}}), ok(nullptr));
  EXPECT_EQ(host.resources().get(rid), nullptr);
  // A second close of the same id fails, because the first close removed it from the table.
  EXPECT_EQ(fake::call(*plugin, host, "close", {{"rid", rid}}),
            error("no resource with id " + std::to_string(rid)));
  // -1 does not fit the u32 argument, so the argument reader rejects it before the table is
  // consulted, and the message takes the router's argument-error form.
  EXPECT_EQ(fake::call(*plugin, host, "close", {{"rid", -1}}),
            error("invalid args `rid` for command `close`: invalid value: integer `-1`, expected u32"));
}

}  // namespace
