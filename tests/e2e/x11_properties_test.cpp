// The tests' own readers of X window properties: each reads only properties of the format it
// understands, so that a text property is never read as 32-bit values past the end of its bytes.
// GoogleTest comes before Xlib, whose macros (None, Bool, ...) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "private_display.hpp"
#include "x11_properties.hpp"

namespace {

class X11Properties : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(display_, nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void set(const char* name, Atom type, int format, const void* data, int count) {
    XChangeProperty(display_, window_, XInternAtom(display_, name, False), type, format, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
    XSync(display_, False);
  }

  e2e::PrivateDisplay server_{false};
  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(X11Properties, ReadEachFormatOnlyAsWhatItHolds) {
  const char title[] = "Velmora window title";
  set("_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False), 8, title,
      static_cast<int>(std::strlen(title)));
  const long values[] = {7, 8, 9};  // Xlib takes and gives 32-bit values as longs
  set("_NET_FRAME_EXTENTS", XA_CARDINAL, 32, values, 3);
  const short pairs[] = {1, 2};
  set("VELMORA_TEST_16", XA_INTEGER, 16, pairs, 2);

  EXPECT_EQ(e2e::text_property(display_, window_, "_NET_WM_NAME"), title);
  EXPECT_EQ(e2e::long_property(display_, window_, "_NET_WM_NAME"), std::vector<long>());
  EXPECT_EQ(e2e::first_long_property(display_, window_, "_NET_WM_NAME"), std::nullopt);

  EXPECT_EQ(e2e::long_property(display_, window_, "_NET_FRAME_EXTENTS"), std::vector<long>({7, 8, 9}));
  EXPECT_EQ(e2e::first_long_property(display_, window_, "_NET_FRAME_EXTENTS"), 7);
  EXPECT_EQ(e2e::text_property(display_, window_, "_NET_FRAME_EXTENTS"), std::nullopt);

  EXPECT_EQ(e2e::long_property(display_, window_, "VELMORA_TEST_16"), std::vector<long>());
  EXPECT_EQ(e2e::text_property(display_, window_, "VELMORA_TEST_16"), std::nullopt);

  EXPECT_EQ(e2e::long_property(display_, window_, "VELMORA_ABSENT"), std::vector<long>());
  EXPECT_EQ(e2e::text_property(display_, window_, "VELMORA_ABSENT"), std::nullopt);
}

}  // namespace
