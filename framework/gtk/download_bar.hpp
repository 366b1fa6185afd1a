// The downloads bar of a window: drawn by GTK below the web view, outside the page, so that no page
// can draw over it or hide it. One line per download (its name, progress, then Open and Show in
// folder, or the failure in plain words; Cancel while it runs) and a line for the downloads a page
// was refused. Standard GTK widgets: it follows the theme, and F6 moves the keyboard focus between
// the page and the bar. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/gobject_ptr.hpp"

namespace vireo::gtk {

// One line of the bar, owned by its widget (download_line_of). The widget may be destroyed while the
// download still reports (its window closed, or the bar dismissed): from then on every setter does
// nothing, since the labels and buttons are gone with it.
class DownloadLine {
 public:
  explicit DownloadLine(GtkWidget* widget);
  DownloadLine(const DownloadLine&) = delete;
  DownloadLine& operator=(const DownloadLine&) = delete;

  void set_name(const std::string& name);
  // While the download runs; `cancel` is called when the user presses Cancel, or when the line goes
  // with its window while the download still runs.
  void set_running(std::function<void()> cancel);
  void set_progress(std::uint64_t received, std::optional<std::uint64_t> total);
  void set_saved(const std::string& path);
  void set_failed(const std::string& reason);
  // A line with words only (the refused downloads).
  void set_message(const std::string& text);
  // True once the line's widget has been destroyed.
  bool gone() const { return name_ == nullptr; }
  // True from set_running until the download ends.
  bool running() const { return static_cast<bool>(cancel_action_); }

 private:
  static void on_cancel(GtkButton*, gpointer self);
  static void on_open(GtkButton*, gpointer self);
  static void on_show(GtkButton*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  void finish();
  void show_bar();
  void report_launch_failure(const std::string& what, const std::optional<std::string>& error);

  GtkWidget* widget_;  // the line's box, which owns this object
  // The line's children: null from the line's destruction on.
  GtkWidget* name_;
  GtkWidget* status_;
  GtkWidget* cancel_;
  GtkWidget* open_;
  GtkWidget* show_;
  std::string name_text_;
  std::string path_;
  std::function<void()> cancel_action_;
};

class DownloadBar {
 public:
  DownloadBar(GtkBox* layout, WebKitWebView* view);
  DownloadBar(const DownloadBar&) = delete;
  DownloadBar& operator=(const DownloadBar&) = delete;

  // A new line at the top of the bar, which is shown. The caller keeps the widget as long as it
  // updates the line. Empty once the bar has been destroyed with its window.
  GObjectPtr<GtkWidget> add_line(const std::string& name);

 private:
  static void on_close(GtkButton*, gpointer self);
  static gboolean on_view_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_bar_key(GtkWidget*, GdkEventKey* event, gpointer self);

  GObjectPtr<GtkWidget> bar_;
  GtkWidget* lines_;  // null once destroyed with the window
  WebKitWebView* view_;
};

// Puts a downloads bar below `view` in the window's vertical box `layout`; it lives as long as the
// view. Once per view.
void attach_download_bar(GtkBox* layout, WebKitWebView* view);

// The view's bar, or null for a view without one.
DownloadBar* download_bar_of(WebKitWebView* view);

// The line object of a widget that add_line made.
DownloadLine* download_line_of(GtkWidget* line);

}  // namespace vireo::gtk
