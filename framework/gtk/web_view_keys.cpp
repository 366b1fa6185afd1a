#include "web_view_keys.hpp"

#include <gtk/gtk.h>

#include "core/navigation_keys.hpp"

namespace vireo::gtk {
namespace {

// WebKitGTK hands each key press to the page first and stops its emission there; a press that the
// page (and WebKit's own default actions) left alone is dispatched to the window a second time, and
// only then runs the handlers connected after the view's own. So a handler connected "after" sees
// exactly the presses the page did not cancel.
gboolean on_key_released_by_page(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const auto held = [event](int mask) {
    return (event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask() & mask)) != 0;
  };
  const gchar* name = gdk_keyval_name(gdk_keyval_to_lower(event->keyval));
  if (name == nullptr) return FALSE;
  const Accelerator pressed{held(GDK_CONTROL_MASK), held(GDK_SHIFT_MASK), held(GDK_MOD1_MASK),
                            held(GDK_SUPER_MASK | GDK_META_MASK | GDK_HYPER_MASK), name};
  const auto action = navigation_key_action(pressed);
  if (!action) return FALSE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  switch (*action) {
    case NavigationAction::Reload:
      webkit_web_view_reload(view);
      break;
    case NavigationAction::ReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view);
      break;
  }
  return TRUE;
}

}  // namespace

void attach_web_view_keys(WebKitWebView* view) {
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_key_released_by_page), nullptr);
}

}  // namespace vireo::gtk
