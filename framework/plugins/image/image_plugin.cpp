// The "image" plug-in: images held as resources (vireo/image_resource.hpp), made from RGBA pixels
// or decoded from an image file's bytes.
//
//   new        {rgba: number[], width, height} -> rid
//   from_bytes {bytes: number[]}, or the file's bytes as a binary payload -> rid
//   from_path  {path}                          -> rid (a path relative to the program's current
//                                                directory works, as with any file call)
//   rgba       {rid}                           -> the RGBA pixels as a binary answer (ArrayBuffer)
//   size       {rid}                           -> {width, height}
// Images are closed with "plugin:resources|close".
#include <array>
#include <memory>

#include "app_state.hpp"
#include "builtin/builtin_plugins.hpp"
#include "builtin/plugin_call.hpp"
#include "image/pixbuf_decode.hpp"
#include "vireo/argument_lists.hpp"
#include "vireo/image_resource.hpp"

namespace vireo::plugins {
namespace {

using Handler = void (*)(PluginCall&, ResourceTable&);

void reply_with_new_image(PluginCall& call, ResourceTable& table, Result<RgbaImage> image) {
  if (!image) return call.fail(image.error().debug);
  call.reply(table.add(std::make_shared<ImageResource>(std::move(image).value())));
}

void new_image(PluginCall& call, ResourceTable& table) {
  auto rgba = call.argument<std::vector<std::uint8_t>>("rgba");
  if (!rgba) return call.fail(std::move(rgba).error());
  auto width = call.argument<std::uint32_t>("width");
  if (!width) return call.fail(std::move(width).error());
  auto height = call.argument<std::uint32_t>("height");
  if (!height) return call.fail(std::move(height).error());
  reply_with_new_image(call, table, make_rgba_image(std::move(rgba).value(), *width, *height));
}

void from_bytes(PluginCall& call, ResourceTable& table) {
  if (const auto* payload = call.bytes_payload()) {
    return reply_with_new_image(call, table, decode_image_bytes(*payload));
  }
  auto bytes = call.argument<std::vector<std::uint8_t>>("bytes");
  if (!bytes) return call.fail(std::move(bytes).error());
  reply_with_new_image(call, table, decode_image_bytes(*bytes));
}

void from_path(PluginCall& call, ResourceTable& table) {
  auto path = call.argument<std::string>("path");
  if (!path) return call.fail(std::move(path).error());
  if (path->empty()) return call.fail("the image path is empty");
  if (path->find('\0') != std::string::npos) return call.fail("the image path holds a NUL character");
  reply_with_new_image(call, table, decode_image_file(*path));
}

// The image under the argument `rid`, or the call's failure answered.
std::shared_ptr<ImageResource> image_argument(PluginCall& call, ResourceTable& table) {
  auto rid = call.argument<std::uint32_t>("rid");
  if (!rid) {
    call.fail(std::move(rid).error());
    return nullptr;
  }
  auto image = table.get_as<ImageResource>(*rid);
  if (!image) call.fail("no image with id " + std::to_string(*rid));
  return image;
}

void rgba(PluginCall& call, ResourceTable& table) {
  if (auto image = image_argument(call, table)) call.reply_bytes(image->image().pixels);
}

void size(PluginCall& call, ResourceTable& table) {
  if (auto image = image_argument(call, table)) {
    call.reply({{"width", image->image().width}, {"height", image->image().height}});
  }
}

constexpr std::array<CommandEntry<Handler>, 5> kCommands{{
    {"new", &new_image},
    {"from_bytes", &from_bytes},
    {"from_path", &from_path},
    {"rgba", &rgba},
    {"size", &size},
}};

class ImagePlugin final : public Plugin {
 public:
  std::string_view name() const override { return "image"; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, AppHandle& app) override {
    const Handler* handler = find_command<Handler>(kCommands, command);
    if (handler == nullptr) return false;
    PluginCall plugin_call(name(), command, call);
    (*handler)(plugin_call, state_of(app).record.resources);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_image_plugin() {
  return std::make_unique<ImagePlugin>();
}

}  // namespace vireo::plugins
