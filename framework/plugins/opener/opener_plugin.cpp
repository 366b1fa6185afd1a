#include "vireo/plugins/opener.hpp"

namespace vireo::opener {
namespace {

// Registered under its name; its commands come with the opener's own work.
class OpenerPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }
  Status initialize(AppHandle&, const nlohmann::json& settings) override {
    if (!settings.is_null() && !settings.is_object()) {
      return Error{"PluginInitialization",
                   "PluginInitialization(\"opener\", \"invalid settings: expected null or an object\")"};
    }
    return ok_status();
  }
  bool handle(std::string_view, CommandCall&, AppHandle&) override { return false; }
};

}  // namespace

std::unique_ptr<Plugin> create_plugin() {
  return std::make_unique<OpenerPlugin>();
}

}  // namespace vireo::opener
