// Keyboard shortcuts of menu items, written as pages write them ("CmdOrCtrl+Shift+S", "Alt+F4",
// "Ctrl+Plus") and turned into the form the toolkit parses ("<Control><Shift>s").
#pragma once

#include <string>
#include <string_view>

#include "vireo/result.hpp"

namespace vireo {

struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;  // the key's X keysym name: "s", "F5", "Page_Up", "plus"
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Parts are separated by "+" and compared without regard to case: any number of modifiers, then
// exactly one key. Modifiers: "Ctrl"/"Control", "Shift", "Alt"/"Option", "Super"/"Meta"/"Cmd"/
// "Command" (the Super key here), and "CmdOrCtrl"/"CommandOrControl" (Control here). Keys: letters,
// digits, "F1" to "F24", DOM key codes ("KeyS", "Digit1", "ArrowUp", "Numpad0"), names such as
// "Space", "Enter", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
// "Plus", "Minus", "Comma", "Period", and one punctuation character ("/", ",", "-", "=", ...).
// An empty part, a repeated modifier, no key or a second key is an error of kind "Accelerator"
// whose debug text reads "invalid accelerator \"<text>\": <reason>".
Result<Accelerator> parse_accelerator(std::string_view text);

// "<Control><Shift><Alt><Super>" as set, then the key: what gtk_accelerator_parse reads.
std::string toolkit_accelerator_text(const Accelerator& accelerator);

}  // namespace vireo
