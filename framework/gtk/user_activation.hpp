// A web view's user activation, as browsers keep it: real input from the user (a mouse button or a
// key pressed on the view, or a context menu item that opens a new window chosen) that no page's
// request to open something outside the view has spent yet. WebKit's own user-gesture flag is no
// measure of it: WebKit flags every window.open of one click, and those of timers started in the
// click within about a second, so a page could turn one click into hundreds of launches. A key held
// down is one input however often it repeats.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/gobject_ptr.hpp"
#include "core/report_budget.hpp"

namespace vireo::gtk {

class UserActivation {
 public:
  // Attaches to `view` for its whole life, watching its input before WebKit handles it. Main thread;
  // once per view, before anything asks for it.
  static void attach(WebKitWebView* view);
  // The activation of `view`, or nullptr for a view without one.
  static UserActivation* of(WebKitWebView* view);

  explicit UserActivation(WebKitWebView* view);
  UserActivation(const UserActivation&) = delete;
  UserActivation& operator=(const UserActivation&) = delete;
  ~UserActivation() = default;

  // The page asks to open something outside the view; `webkit_gesture` is WebKit's user-gesture flag
  // for the request. True, and the activation is spent, when the user gave input since the last
  // request that was granted: a press the flag confirms, or a context menu item for a new window
  // (WebKit flags the window those items ask for as no gesture). Main thread.
  bool consume(bool webkit_gesture);

  // Writes that a page's request for `address` was not followed, and `why`: at most one line between
  // two inputs of the user, within the view's report budget, with the address cut short. Main thread.
  void report_refused(std::string_view address, std::string_view why);

  // How many inputs the user has given the view so far: a change tells that the user acted.
  std::uint64_t inputs() const { return inputs_; }

 private:
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                  gpointer self);
  static void on_new_window_item(GSimpleAction*, GVariant*, gpointer view);

  void user_input();

  SignalConnections signals_;
  bool pressed_ = false;   // input since the last granted request
  bool chosen_ = false;    // a new-window item of the context menu chosen since then
  bool reported_ = false;  // a refusal was reported since the last input
  std::uint64_t inputs_ = 0;
  // The last key press seen: WebKit hands a press the page left alone to the view a second time.
  guint32 last_key_time_ = 0;
  guint16 last_key_code_ = 0;
  // The keys held down on the view (hardware keycodes): a press of one of them is its autorepeat.
  std::vector<guint16> keys_down_;
  ReportBudget reports_;
};

}  // namespace vireo::gtk
