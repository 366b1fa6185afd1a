/*
 * Parses shortcut text into an Accelerator of four modifier flags and a keysym name, and writes
 * one back in toolkit form. parse_accelerator first splits off a trailing plus key, then cuts the
 * rest at each "+", trims spaces and lower-cases every part. It looks each part up first in
 * kModifiers and then through key_name, which tries single characters, named keys, DOM codes and
 * function keys in turn. Every failure goes through accelerator_error, quoting the text as given.
 */
#include "core/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace vireo {
namespace {

// Passes each byte through unsigned char, since std::tolower on a negative char is undefined.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

enum class Modifier { Control, Shift, Alt, Super };

// Modifier names, lower case, and what each means on this platform.
constexpr std::array<std::pair<std::string_view, Modifier>, 11> kModifiers{{
    {"ctrl", Modifier::Control},
    {"control", Modifier::Control},
    {"cmdorctrl", Modifier::Control},
    {"commandorcontrol", Modifier::Control},
    {"shift", Modifier::Shift},
    {"alt", Modifier::Alt},
    {"option", Modifier::Alt},
    {"super", Modifier::Super},
    {"meta", Modifier::Super},
    {"cmd", Modifier::Super},
    {"command", Modifier::Super},
}};

// Named keys, lower case, with their keysym names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 53> kNamedKeys{{
    {"space", "space"},
    {"tab", "Tab"},
    {"enter", "Return"},
    {"return", "Return"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"arrowup", "Up"},
    {"arrowdown", "Down"},
    {"arrowleft", "Left"},
    {"arrowright", "Right"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"equal", "equal"},
    {"comma", "comma"},
    {"period", "period"},
    {"slash", "slash"},
    {"backslash", "backslash"},
    {"semicolon", "semicolon"},
    {"quote", "apostrophe"},
    {"backquote", "grave"},
    {"bracketleft", "bracketleft"},
    {"bracketright", "bracketright"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
    {"scrolllock", "Scroll_Lock"},
    {"printscreen", "Print"},
    {"pause", "Pause"},
    {"contextmenu", "Menu"},
    {"numpadadd", "KP_Add"},
    {"numpadsubtract", "KP_Subtract"},
    {"numpadmultiply", "KP_Multiply"},
    {"numpaddivide", "KP_Divide"},
    {"numpaddecimal", "KP_Decimal"},
    {"numpadenter", "KP_Enter"},
    {"numpadequal", "KP_Equal"},
    {"audiovolumeup", "XF86AudioRaiseVolume"},
    {"audiovolumedown", "XF86AudioLowerVolume"},
    {"audiovolumemute", "XF86AudioMute"},
    {"mediaplaypause", "XF86AudioPlay"},
    {"mediatracknext", "XF86AudioNext"},
    {"mediatrackprevious", "XF86AudioPrev"},
}};

// Single punctuation characters and their keysym names.
constexpr std::array<std::pair<char, std::string_view>, 11> kPunctuation{{
    {',', "comma"},
    {'.', "period"},
    {'/', "slash"},
    {'\\', "backslash"},
    {'-', "minus"},
    {'=', "equal"},
    {';', "semicolon"},
    {'\'', "apostrophe"},
    {'`', "grave"},
    {'[', "bracketleft"},
    {']', "bracketright"},
}};

// Empty text is not all digits, so "f" alone cannot pass as a function key.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The keysym name of a key part (already lower case), or nothing.
std::optional<std::string> key_name(std::string_view part) {
  // A single character is a letter or digit, used as its own keysym, or one of kPunctuation; any
  // other single character is unknown without trying the longer forms.
  if (part.size() == 1) {
    const auto c = static_cast<unsigned char>(part.front());
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    for (const auto& [character, name] : kPunctuation) {
      if (character == part.front()) return std::string(name);
    }
    return std::nullopt;
  }
  for (const auto& [name, keysym] : kNamedKeys) {
    if (name == part) return std::string(keysym);
  }
  // DOM key codes: "KeyS", "Digit1", "Numpad0".
  if (part.size() == 4 && part.starts_with("key") && std::isalpha(static_cast<unsigned char>(part[3]))) {
    // The part is already lower case, so "KeyS" arrives as "keys" and yields "s".
    return std::string(1, part[3]);
  }
  if (part.size() == 6 && part.starts_with("digit") && std::isdigit(static_cast<unsigned char>(part[5]))) {
    return std::string(1, part[5]);
  }
  if (part.size() == 7 && part.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(part[6]))) {
    // "Numpad0" arrives as "numpad0" and gives "KP_0".
    return "KP_" + std::string(1, part[6]);
  }
  // One or two digits after "f": "f5" gives "F5", while "f0" and "f25" fail the range check and
  // fall through to nothing.
  if (part.front() == 'f' && part.size() <= 3 && all_digits(part.substr(1))) {
    const int number = std::stoi(std::string(part.substr(1)));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  return std::nullopt;
}

// Returns a reference so the caller can both detect a repeat and set the flag; Super is the only
// case that leaves the switch.
bool& modifier_flag(Accelerator& accelerator, Modifier modifier) {
  switch (modifier) {
    case Modifier::Control:
      return accelerator.control;
    case Modifier::Shift:
      return accelerator.shift;
    case Modifier::Alt:
      return accelerator.alt;
    case Modifier::Super:
      break;
  }
  return accelerator.super;
}

Error accelerator_error(std::string_view text, std::string_view reason) {
  std::string debug = "invalid accelerator \"";
  debug.append(text).append("\": ").append(reason);
  return Error{"Accelerator", std::move(debug)};
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  // A "+" that ends the text right after a separator (or alone) is the plus key: "Ctrl++".
  std::string_view rest = text;
  bool plus_key = false;
  // A lone "+" is the plus key with no modifiers; "Ctrl++" is cut to "Ctrl", and the plus key is
  // added after the loop.
  if (rest == "+") {
    plus_key = true;
    rest = {};
  } else if (rest.ends_with("++")) {
    plus_key = true;
    rest.remove_suffix(2);
  }
  std::vector<std::string_view> parts;
  // "Ctrl+Shift+S" gives three parts; "Ctrl+" gives "Ctrl" and an empty part, which the next loop
  // refuses; an empty rest gives no parts.
  for (std::size_t start = 0; !rest.empty();) {
    const std::size_t end = std::min(rest.find('+', start), rest.size());
    parts.push_back(rest.substr(start, end - start));
    if (end == rest.size()) break;
    start = end + 1;
  }

  Accelerator accelerator;
  bool have_key = false;
  for (std::string_view raw : parts) {
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    if (raw.empty()) return accelerator_error(text, "an empty part");
    // Any part after a key is an error, so exactly one key is allowed and it comes last.
    if (have_key) return accelerator_error(text, "the key must come last, after the modifiers");
    const std::string part = lower(raw);
    const auto modifier = std::find_if(kModifiers.begin(), kModifiers.end(),
                                       [&](const auto& entry) { return entry.first == part; });
    if (modifier != kModifiers.end()) {
      bool& flag = modifier_flag(accelerator, modifier->second);
      // Two names of one modifier, as in "Ctrl+Control+S", also fail here because both set the
      // same flag.
      if (flag) return accelerator_error(text, "the modifier \"" + std::string(raw) + "\" is given twice");
      flag = true;
    } else if (auto key = key_name(part)) {
      accelerator.key = std::move(*key);
      have_key = true;
    } else {
      return accelerator_error(text, "unknown key \"" + std::string(raw) + "\"");
    }
  }
  // The split-off plus key counts as the last key, so "S++", which already has a key, is refused.
  if (plus_key) {
    if (have_key) return accelerator_error(text, "the key must come last, after the modifiers");
    accelerator.key = "plus";
    have_key = true;
  }
  // Modifiers alone, such as "Ctrl+Shift", or an empty text reach here without a key.
  if (!have_key) return accelerator_error(text, "no key after the modifiers");
  return accelerator;
}

// Modifiers come out in a fixed order whatever order the text used: "Shift+Ctrl+S" gives
// "<Control><Shift>s".
std::string toolkit_accelerator_text(const Accelerator& accelerator) {
  std::string out;
  if (accelerator.control) out += "<Control>";
  if (accelerator.shift) out += "<Shift>";
  if (accelerator.alt) out += "<Alt>";
  if (accelerator.super) out += "<Super>";
  return out + accelerator.key;
}

}  // namespace vireo
