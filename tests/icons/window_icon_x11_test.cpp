// The default window icon on a real X window: GTK puts it into _NET_WM_ICON unchanged, as read back
// by tests/icons/net-wm-icon (the helper for end-to-end checks of the application's window).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vireo/window_icon.hpp"

// Last: Xlib defines macros (None, Status, Bool) that clash with names in the headers above.
#include <gdk/gdkx.h>

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// Runs the helper on `window` and returns its output lines.
std::vector<std::string> net_wm_icon_lines(unsigned long window) {
  const std::string command =
      std::string(VELMORA_SOURCE_DIR) + "/tests/icons/net-wm-icon --pixels " + std::to_string(window);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {};
  }
  EXPECT_EQ(status, 0);
  std::istringstream stream(out);
  g_free(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(WindowIconX11, WindowCarriesTheDefaultIconInNetWmIcon) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no X display";
  const auto icon = vireo::load_default_window_icon();
  ASSERT_TRUE(icon.has_value());

  GBytes* bytes = g_bytes_new(icon->pixels.data(), icon->pixels.size());
  std::unique_ptr<GdkPixbuf, GObjectUnref> pixbuf(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                static_cast<int>(icon->height), static_cast<int>(icon->width * 4)));
  g_bytes_unref(bytes);
  gtk_window_set_default_icon(pixbuf.get());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(window);
  gdk_display_sync(gdk_display_get_default());
  const auto lines = net_wm_icon_lines(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  gtk_widget_destroy(window);

  ASSERT_EQ(lines.size(), 1 + std::size_t{icon->width} * icon->height);
  EXPECT_EQ(lines[0], "32x32");
  // _NET_WM_ICON holds ARGB values; GTK hands RGBA over without premultiplying.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::uint8_t* p = &icon->pixels[i * 4];
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%02x%02x%02x%02x", p[3], p[0], p[1], p[2]);
    ASSERT_EQ(lines[i + 1], expected) << "pixel " << i;
  }
}

}  // namespace
