// The "image" plug-in's commands:
//
//   new        {rgba: number[], width, height} -> rid
//   from_bytes {bytes: number[]}, or the file's bytes as a binary payload -> rid
//   from_path  {path}                          -> rid (a path relative to the program's current
//                                                directory works, as with any file call)
//   rgba       {rid}                           -> the RGBA pixels as a binary answer (ArrayBuffer)
//   size       {rid}                           -> {width, height}
// Images are closed with "plugin:resources|close".
#include "plugins/image/image_plugin.hpp"

#include <array>

#include "core/argument_lists.hpp"
#include "plugins/image/image_resource.hpp"
#include "plugins/plugin_request.hpp"

namespace vireo::plugins {
namespace {

// A failed build or decode becomes a failure answer with the error's debug text. Otherwise the
// image is moved into a new ImageResource, and the id that the host's resource table returns for
// it is the answer. In the test, the first image made is 1 and the next is 2.
PluginAnswer new_image_answer(const PluginRequest& request, Result<RgbaImage> image) {
  if (!image) return failure(image.error().debug);
  return nlohmann::json(
      request.host.resources().add(std::make_shared<ImageResource>(std::move(image).value())));
}

// A handler over the image under the argument "rid".
template <class Body>
PluginAnswer with_image(const PluginRequest& request, Body body) {
  // A missing or mistyped "rid" fails with read's own error text, before the table is looked at.
  auto rid = request.read<std::uint32_t>("rid");
  if (!rid) return failure(std::move(rid).error());
  auto image = request.host.resources().get_as<ImageResource>(*rid);
  // Fails when get_as finds no ImageResource under the id. For example, rid 99 gives "no image
  // with id 99".
  if (!image) return failure("no image with id " + std::to_string(*rid));
  return body(image->image());
}

class ImagePlugin final : public Plugin {
 public:
  explicit ImagePlugin(std::unique_ptr<ImageBackend> backend) : backend_(std::move(backend)) {}

  std::string_view name() const override { return "image"; }
  Status initialize(PluginHost&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, PluginHost& host) override {
    using Command = CommandEntry<PluginAnswer (ImagePlugin::*)(const PluginRequest&)>;
    // Built once, as a static constexpr table, mapping each command name to the member function
    // that answers it.
    static constexpr std::array kCommands{
        Command{"new", &ImagePlugin::new_image},       Command{"from_bytes", &ImagePlugin::from_bytes},
        Command{"from_path", &ImagePlugin::from_path}, Command{"rgba", &ImagePlugin::rgba},
        Command{"size", &ImagePlugin::size},
    };
    // The request bundles this plug-in's name, the command, the call and the host, so each handler
    // reads its arguments and reaches the resource table through one object.
    return answer_from_table(kCommands, PluginRequest{name(), command, call, host}, *this);
  }

 private:
  // The arguments are read in the order rgba, width, height, and the first one missing or mistyped
  // is the error returned. make_rgba_image then checks the size and the byte count; a 2 × 1 image
  // needs exactly 8 bytes.
  PluginAnswer new_image(const PluginRequest& request) {
    auto rgba = request.read<std::vector<std::uint8_t>>("rgba");
    if (!rgba) return failure(std::move(rgba).error());
    auto width = request.read<std::uint32_t>("width");
    if (!width) return failure(std::move(width).error());
    auto height = request.read<std::uint32_t>("height");
    if (!height) return failure(std::move(height).error());
    return new_image_answer(request, make_rgba_image(std::move(rgba).value(), *width, *height));
  }

  PluginAnswer from_bytes(const PluginRequest& request) {
    // A binary payload is used first; the "bytes" array is read only when the call carries no
    // payload.
    if (const auto* payload = request.bytes_payload()) {
      return new_image_answer(request, backend_->decode_bytes(*payload));
    }
    auto bytes = request.read<std::vector<std::uint8_t>>("bytes");
    if (!bytes) return failure(std::move(bytes).error());
    return new_image_answer(request, backend_->decode_bytes(*bytes));
  }

  PluginAnswer from_path(const PluginRequest& request) {
    auto path = request.read<std::string>("path");
    if (!path) return failure(std::move(path).error());
    // ImageBackend::decode_file expects a path that is not empty and holds no NUL, so both are
    // refused here, before the backend is called.
    if (path->empty()) return failure("the image path is empty");
    if (path->find('\0') != std::string::npos) return failure("the image path holds a NUL character");
    return new_image_answer(request, backend_->decode_file(*path));
  }

  // The pixels go back as a binary answer rather than as a JSON array of numbers.
  PluginAnswer rgba(const PluginRequest& request) {
    return with_image(request,
                      [](const RgbaImage& image) -> PluginAnswer { return bytes_answer(image.pixels); });
  }

  PluginAnswer size(const PluginRequest& request) {
    return with_image(request, [](const RgbaImage& image) -> PluginAnswer {
      return nlohmann::json{{"width", image.width}, {"height", image.height}};
    });
  }

  // Used only by from_bytes and from_path; "new" builds its image without it.
  std::unique_ptr<ImageBackend> backend_;
};

}  // namespace

std::unique_ptr<Plugin> make_image_plugin(std::unique_ptr<ImageBackend> backend) {
  return std::make_unique<ImagePlugin>(std::move(backend));
}

}  // namespace vireo::plugins
