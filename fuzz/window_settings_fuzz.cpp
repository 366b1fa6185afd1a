// The window-settings reader on any text: settings it accepts, written back as JSON (the manifest
// dump's writer, with the reader's forms for the address and the colours), read back to the same
// settings.
#include <string>

#include "manifest_json.hpp"
#include "property.hpp"
#include "vireo/window_settings.hpp"

namespace {

// The dump writes a colour as {r, g, b, a} and the address as {kind, value}; the reader takes
// [r, g, b, a] and the address text.
void to_reader_forms(nlohmann::ordered_json& window) {
  window["url"] = window["url"]["value"];
  auto colour = [](nlohmann::ordered_json& c) {
    c = nlohmann::ordered_json::array({c["r"], c["g"], c["b"], c["a"]});
  };
  if (window.contains("backgroundColor")) colour(window["backgroundColor"]);
  if (window.contains("windowEffects") && window["windowEffects"].contains("color")) {
    colour(window["windowEffects"]["color"]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto settings = vireo::read_window_settings(text);
  if (!settings) {
    PROPERTY(!settings.error().debug.empty(), "a refusal without a text");
    return 0;
  }
  auto written = manifest_dump::window_json(*settings);
  to_reader_forms(written);
  const std::string again_text = written.dump();
  const auto again = vireo::read_window_settings(again_text);
  PROPERTY(again.ok(),
           "written settings are refused: " + again_text + "\n  " + (again ? "" : again.error().debug));
  PROPERTY(*again == *settings, "written settings read otherwise: " + text + "\n  -> " + again_text);
  return 0;
}
