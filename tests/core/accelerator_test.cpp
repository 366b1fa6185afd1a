// Accelerators as pages write them, in the toolkit's form, and the texts of the ones refused.
#include "core/accelerator.hpp"

#include <gtest/gtest.h>

namespace {

// One table row. When ok is true, toolkit holds the expected toolkit-form text; otherwise it holds
// the expected debug text of the error.
struct Case {
  const char* text;
  const char* toolkit;  // or the error's debug text
  bool ok;
};

class AcceleratorCase : public testing::TestWithParam<Case> {};

// A row that parses is checked by its toolkit form; a refused row is checked by its error kind and
// exact debug text.
TEST_P(AcceleratorCase, ParsesOrRefuses) {
  const Case& c = GetParam();
  auto parsed = vireo::parse_accelerator(c.text);
  if (c.ok) {
    ASSERT_TRUE(parsed) << parsed.error().debug;
    EXPECT_EQ(vireo::toolkit_accelerator_text(*parsed), c.toolkit);
  } else {
    // The streamed text is only evaluated when the assertion fails, that is, when a row meant to
    // be refused parsed after all.
    ASSERT_FALSE(parsed) << vireo::toolkit_accelerator_text(*parsed);
    EXPECT_EQ(parsed.error().kind, "Accelerator");
    EXPECT_EQ(parsed.error().debug, c.toolkit);
  }
}

// Modifiers come out in the fixed order Control, Shift, Alt, Super, whatever order they were given
// in. CmdOrCtrl becomes Control, Cmd and Meta become Super, and Option becomes Alt. Letters are
// lowercased and spaces around + are allowed. A lone or trailing + is the plus key, but an empty
// part between two separators is refused. A repeated modifier is also refused, even when spelt
// differently, as with CmdOrCtrl and Control.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceleratorCase,
    testing::Values(
        Case{"CmdOrCtrl+Shift+S", "<Control><Shift>s", true}, Case{"commandorcontrol+o", "<Control>o", true},
        Case{"Shift+Ctrl+Alt+Super+Delete", "<Control><Shift><Alt><Super>Delete", true},
        Case{"Cmd+Q", "<Super>q", true}, Case{"Option+Meta+F12", "<Alt><Super>F12", true},
        Case{"F24", "F24", true}, Case{"Ctrl + PageDown", "<Control>Page_Down", true},
        Case{"Ctrl+KeyA", "<Control>a", true}, Case{"Alt+Digit7", "<Alt>7", true},
        Case{"Numpad3", "KP_3", true}, Case{"Ctrl+ArrowUp", "<Control>Up", true},
        Case{"Ctrl+Plus", "<Control>plus", true}, Case{"Ctrl++", "<Control>plus", true},
        Case{"+", "plus", true}, Case{"Ctrl+/", "<Control>slash", true},
        Case{"Ctrl+-", "<Control>minus", true}, Case{"Escape", "Escape", true},
        Case{"", "invalid accelerator \"\": no key after the modifiers", false},
        Case{"Ctrl+Shift", "invalid accelerator \"Ctrl+Shift\": no key after the modifiers", false},
        Case{"Ctrl+Ctrl+S", "invalid accelerator \"Ctrl+Ctrl+S\": the modifier \"Ctrl\" is given twice",
             false},
        Case{"CmdOrCtrl+Control+S",
             "invalid accelerator \"CmdOrCtrl+Control+S\": the modifier \"Control\" is given twice", false},
        Case{"S+Ctrl", "invalid accelerator \"S+Ctrl\": the key must come last, after the modifiers", false},
        Case{"A+B", "invalid accelerator \"A+B\": the key must come last, after the modifiers", false},
        Case{"S++", "invalid accelerator \"S++\": the key must come last, after the modifiers", false},
        Case{"Ctrl++S", "invalid accelerator \"Ctrl++S\": an empty part", false},
        Case{"Ctrl+F25", "invalid accelerator \"Ctrl+F25\": unknown key \"F25\"", false},
        Case{"Hyper+S", "invalid accelerator \"Hyper+S\": unknown key \"Hyper\"", false},
        Case{"Ctrl+é", "invalid accelerator \"Ctrl+é\": unknown key \"é\"", false}));

}  // namespace
