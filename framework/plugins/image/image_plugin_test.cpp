// The image plug-in's portable part against the stand-in backend, with a stand-in image backend.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "plugins/image/image_plugin.hpp"
#include "plugins/image/image_resource.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;

// Decodes any bytes to a 1 × 1 image whose pixel is the first four bytes (fails on fewer); reads
// no file.
class StandInImageBackend final : public vireo::plugins::ImageBackend {
 public:
  // Example: {9, 8, 7, 6, 5} gives a 1 × 1 image of {9, 8, 7, 6}, and an empty array fails.
  vireo::Result<vireo::RgbaImage> decode_bytes(std::span<const std::uint8_t> bytes) const override {
    if (bytes.size() < 4) return vireo::Error{"Image", "the bytes are not an image"};
    return vireo::RgbaImage{{bytes.begin(), bytes.begin() + 4}, 1, 1};
  }
  // Always fails, so the from_path rows test only the refusals and this error text.
  vireo::Result<vireo::RgbaImage> decode_file(const std::string& path) const override {
    return vireo::Error{"Image", "cannot read the image " + path};
  }
};

// All rows share one host and run in order. The rids 1, 2 and 3 are therefore the images the
// earlier rows made, and reordering the rows changes which ids are expected.
TEST(ImageCommands, MadeReadAndRefused) {
  fake::FakeHost host;
  host.add_window("main");
  auto plugin = vireo::plugins::make_image_plugin(std::make_unique<StandInImageBackend>());
  ASSERT_TRUE(plugin->initialize(host, nullptr).ok());

  const struct {
    const char* command;
    vireo::ArgumentBody args;
    fake::Answer expected;
  } rows[] = {
      {"new", json{{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}}, ok(1)},
      {"size", json{{"rid", 1}}, ok({{"width", 2}, {"height", 1}})},
      {"rgba", json{{"rid", 1}}, ok(json::binary({1, 2, 3, 4, 5, 6, 7, 8}))},
      {"from_bytes", json{{"bytes", {9, 8, 7, 6, 5}}}, ok(2)},
      {"rgba", json{{"rid", 2}}, ok(json::binary({9, 8, 7, 6}))},
      {"from_bytes", std::vector<std::uint8_t>{4, 3, 2, 1}, ok(3)},
      {"rgba", json{{"rid", 3}}, ok(json::binary({4, 3, 2, 1}))},
      {"from_bytes", json{{"bytes", json::array()}}, error("the bytes are not an image")},
      {"from_path", json{{"path", "/nowhere.png"}}, error("cannot read the image /nowhere.png")},
      {"from_path", json{{"path", ""}}, error("the image path is empty")},
      {"from_path", json{{"path", std::string("a\0b", 3)}}, error("the image path holds a NUL character")},
      {"new", json{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}, fake::Answer{true, false, nullptr}},
      {"size", json{{"rid", 99}}, error("no image with id 99")},
  };
  for (const auto& row : rows) {
    auto answer = fake::call(*plugin, host, row.command, row.args);
    // A row that expects a failure with a null value checks only that the call failed, not its
    // text. This is used for the 3-byte 1 × 1 image, whose message comes from make_rgba_image.
    if (row.expected.value.is_null() && !row.expected.success) {
      EXPECT_TRUE(answer.answered && !answer.success) << row.command << " " << answer;  // text is the model's
    } else {
      EXPECT_EQ(answer, row.expected) << row.command;
    }
  }
  // No row closes image 1, so it must still be in the table after every later row, failing ones
  // included.
  EXPECT_NE(host.resources().get_as<vireo::ImageResource>(1), nullptr);
}

}  // namespace
