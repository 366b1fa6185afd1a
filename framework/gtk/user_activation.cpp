#include "user_activation.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "core/address_text.hpp"

namespace vireo::gtk {
namespace {

constexpr char kDataKey[] = "vireo-user-activation";

// The context menu's items that open something in a new window; WebKit asks for that window (the
// "create" signal) right after the item's action is activated.
constexpr std::array kNewWindowItems = {
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW};

bool opens_new_window(WebKitContextMenuItem* item) {
  const auto action = webkit_context_menu_item_get_stock_action(item);
  for (const auto kind : kNewWindowItems) {
    if (action == kind) return true;
  }
  return false;
}

// Refusals a view may report: a few at once, then one every half minute.
constexpr unsigned kReportCapacity = 8;
constexpr auto kReportRefill = std::chrono::seconds(30);

}  // namespace

void UserActivation::attach(WebKitWebView* view) {
  keep_with(view, kDataKey, std::make_unique<UserActivation>(view));
}

UserActivation* UserActivation::of(WebKitWebView* view) {
  return kept_with<UserActivation>(view, kDataKey);
}

UserActivation::UserActivation(WebKitWebView* view)
    : reports_(kReportCapacity, kReportRefill, ReportBudget::Clock::now()) {
  // Connected before WebKit's own handlers (the class's, which run last) see the event.
  signals_.connect(view, "button-press-event", &UserActivation::on_button_press, this);
  signals_.connect(view, "key-press-event", &UserActivation::on_key_press, this);
  signals_.connect(view, "key-release-event", &UserActivation::on_key_release, this);
  signals_.connect(view, "focus-out-event", &UserActivation::on_focus_out, this);
  signals_.connect(view, "context-menu", &UserActivation::on_context_menu, this);
}

gboolean UserActivation::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  // A double click comes as two presses and a GDK_2BUTTON_PRESS besides: one input per press.
  if (event->type == GDK_BUTTON_PRESS) static_cast<UserActivation*>(self)->user_input();
  return FALSE;
}

// A key held down sends a press for each autorepeat (GDK asks X for detectable autorepeat, so no
// release comes in between): one input until the key is let go.
gboolean UserActivation::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* activation = static_cast<UserActivation*>(self);
  const bool again =
      event->time == activation->last_key_time_ && event->hardware_keycode == activation->last_key_code_;
  activation->last_key_time_ = event->time;
  activation->last_key_code_ = event->hardware_keycode;
  if (again) return FALSE;
  auto& down = activation->keys_down_;
  const bool repeat = std::find(down.begin(), down.end(), event->hardware_keycode) != down.end();
  if (!repeat) down.push_back(event->hardware_keycode);
  // Escape dismisses rather than asks for anything, as in browsers.
  if (!repeat && event->keyval != GDK_KEY_Escape) activation->user_input();
  return FALSE;
}

gboolean UserActivation::on_key_release(GtkWidget*, GdkEventKey* event, gpointer self) {
  std::erase(static_cast<UserActivation*>(self)->keys_down_, event->hardware_keycode);
  return FALSE;
}

// A key let go while another window has the focus sends its release there.
gboolean UserActivation::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self) {
  static_cast<UserActivation*>(self)->keys_down_.clear();
  return FALSE;
}

gboolean UserActivation::on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                         WebKitHitTestResult*, gpointer) {
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (!opens_new_window(item)) continue;
    GAction* action = webkit_context_menu_item_get_gaction(item);
    if (action == nullptr || !G_IS_SIMPLE_ACTION(action)) continue;
    // Runs after WebKit's own handler of the item, which only sends the request on to the page's
    // process: the window is asked for later, from the main loop. Disconnected if the view goes.
    g_signal_connect_object(action, "activate", G_CALLBACK(&UserActivation::on_new_window_item), view,
                            static_cast<GConnectFlags>(0));
  }
  return FALSE;
}

void UserActivation::on_new_window_item(GSimpleAction*, GVariant*, gpointer view) {
  if (auto* activation = of(WEBKIT_WEB_VIEW(view))) activation->chosen_ = true;
}

void UserActivation::user_input() {
  ++inputs_;
  pressed_ = true;
  chosen_ = false;
  reported_ = false;
}

bool UserActivation::consume(bool webkit_gesture) {
  const bool granted = chosen_ || (pressed_ && webkit_gesture);
  if (granted) pressed_ = chosen_ = false;
  return granted;
}

void UserActivation::report_refused(std::string_view address, std::string_view why) {
  if (reported_) return;
  reported_ = true;
  switch (reports_.take(ReportBudget::Clock::now())) {
    case ReportBudget::Verdict::Report:
      std::fprintf(stderr, "vireo: %s not opened: %.*s\n", cut_address(address, kLoggedAddressLength).c_str(),
                   static_cast<int>(why.size()), why.data());
      break;
    case ReportBudget::Verdict::Notice:
      std::fprintf(stderr, "vireo: further addresses this web view does not open are not reported\n");
      break;
    case ReportBudget::Verdict::Silent:
      break;
  }
}

}  // namespace vireo::gtk
