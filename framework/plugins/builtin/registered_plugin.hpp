// A plug-in registered under a name that knows no command yet: the dispatcher answers each of its
// calls with a clear error naming the plug-in and the command.
#pragma once

#include <string>

#include "vireo/app.hpp"

namespace vireo::plugins {

class RegisteredPlugin final : public Plugin {
 public:
  explicit RegisteredPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view, CommandCall&, AppHandle&) override { return false; }

 private:
  std::string name_;
};

}  // namespace vireo::plugins
