/*
 * Gathers what an application is built from into one Parts block held by pointer. It starts with a
 * freshly generated invoke key, the built-in plug-ins, a router that declines every call and a
 * setup step that succeeds, and each chained setter replaces one of these.
 */
#include <algorithm>

#include "app/builder_parts.hpp"
#include "app/builtin_plugins.hpp"
#include "core/invoke_key.hpp"
#include "vireo/app.hpp"

namespace vireo {

bool DecliningRouter::route(CommandCall call) {
  discard_command_call(std::move(call));
  return false;
}

Builder::Builder() : parts_(std::make_unique<Parts>()) {
  parts_->invoke_key = generate_invoke_key();
  parts_->builtin = make_builtin_plugins();
  parts_->router = std::make_unique<DecliningRouter>();
  parts_->setup = [](AppHandle&) { return ok_status(); };
}

Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  auto& list = parts_->plugins;
  const std::string_view name = plugin->name();
  // An earlier plug-in with the same name is dropped and the new one appended, so names stay
  // unique and the latest one takes the last place.
  std::erase_if(list, [name](const std::unique_ptr<Plugin>& p) { return p->name() == name; });
  list.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::command_router(std::unique_ptr<CommandRouter> router) {
  parts_->router = std::move(router);
  return *this;
}

Builder& Builder::setup(SetupStep step) {
  parts_->setup = std::move(step);
  return *this;
}

const std::string& Builder::invoke_key() const {
  return parts_->invoke_key;
}
Builder::Parts& Builder::parts() {
  return *parts_;
}

}  // namespace vireo
