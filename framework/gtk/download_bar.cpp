#include "download_bar.hpp"

#include <cstdio>
#include <memory>
#include <utility>

#include "core/file_uri.hpp"
#include "core/log_text.hpp"
#include "desktop_launch.hpp"

namespace vireo::gtk {
namespace {

constexpr char kBarKey[] = "vireo-download-bar";
constexpr char kLineKey[] = "vireo-download-line";
constexpr char kBarWidgetKey[] = "vireo-download-bar-widget";

void set_accessible_name(GtkWidget* widget, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

GtkWidget* text_button(const char* label) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(button, TRUE);
  return button;
}

// How much of a name, and of what a line says, one line of standard error carries.
constexpr std::size_t kLoggedNameLength = 120;
constexpr std::size_t kLoggedTextLength = 300;

// What a line says once the download has ended goes to standard error as well, for whoever runs
// the program from a terminal (and for its tests, which read it there). The name is the server's
// choice and the text may quote it: control characters are escaped and both are cut short.
void log_line(const std::string& name, const std::string& text) {
  std::fprintf(stderr, "downloads bar: %s: %s\n", loggable_text(name, kLoggedNameLength).c_str(),
               loggable_text(text, kLoggedTextLength).c_str());
}

std::string size_text(std::uint64_t bytes) {
  GCharPtr text(g_format_size(bytes));
  return text.get();
}

}  // namespace

DownloadLine::DownloadLine(GtkWidget* widget) : widget_(widget) {
  name_ = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(name_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(name_), 0);
  gtk_label_set_max_width_chars(GTK_LABEL(name_), 40);
  status_ = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(status_), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(status_), GTK_STYLE_CLASS_DIM_LABEL);
  gtk_widget_set_hexpand(status_, TRUE);
  cancel_ = text_button("_Cancel");
  open_ = text_button("_Open");
  show_ = text_button("Show in _folder");
  for (GtkWidget* child : {name_, status_, open_, show_, cancel_}) {
    gtk_box_pack_start(GTK_BOX(widget_), child, child == status_, TRUE, 0);
  }
  g_signal_connect(cancel_, "clicked", G_CALLBACK(on_cancel), this);
  g_signal_connect(open_, "clicked", G_CALLBACK(on_open), this);
  g_signal_connect(show_, "clicked", G_CALLBACK(on_show), this);
  g_signal_connect(widget_, "destroy", G_CALLBACK(on_destroy), this);
  gtk_widget_show_all(widget_);
}

void DownloadLine::set_name(const std::string& name) {
  if (gone()) return;
  name_text_ = name;
  gtk_label_set_text(GTK_LABEL(name_), name.c_str());
  gtk_widget_set_tooltip_text(name_, name.c_str());
  set_accessible_name(widget_, name);
  set_accessible_name(cancel_, "Cancel the download of " + name);
  set_accessible_name(open_, "Open " + name);
  set_accessible_name(show_, "Show " + name + " in its folder");
}

void DownloadLine::set_running(std::function<void()> cancel) {
  if (gone()) return;
  cancel_action_ = std::move(cancel);
  gtk_label_set_text(GTK_LABEL(status_), "Starting…");
  gtk_widget_show(cancel_);
}

void DownloadLine::set_progress(std::uint64_t received, std::optional<std::uint64_t> total) {
  if (gone()) return;
  const std::string text =
      total ? size_text(received) + " of " + size_text(*total) : size_text(received) + " so far";
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
}

void DownloadLine::set_saved(const std::string& path) {
  if (gone()) return;
  finish();
  path_ = path;
  GCharPtr base(g_path_get_basename(path.c_str()));
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GCharPtr shown_folder(g_filename_display_name(folder.get()));
  // A name that was taken is saved under another: the line shows the name the file has now.
  set_name(base.get());
  const std::string text = "Saved in " + std::string(shown_folder.get());
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
  gtk_widget_show(open_);
  gtk_widget_show(show_);
  show_bar();
  log_line(name_text_, text);
}

void DownloadLine::set_failed(const std::string& reason) {
  if (gone()) return;
  finish();
  gtk_label_set_text(GTK_LABEL(status_), reason.c_str());
  gtk_widget_set_tooltip_text(status_, reason.c_str());
  show_bar();
  log_line(name_text_, reason);
}

void DownloadLine::set_message(const std::string& text) {
  if (gone()) return;
  gtk_widget_hide(name_);
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
  set_accessible_name(widget_, text);
  show_bar();
  log_line("refused", text);
}

void DownloadLine::finish() {
  cancel_action_ = nullptr;
  gtk_widget_hide(cancel_);
}

void DownloadLine::show_bar() {
  for (GtkWidget* w = widget_; w != nullptr; w = gtk_widget_get_parent(w)) {
    if (g_object_get_data(G_OBJECT(w), kBarWidgetKey) != nullptr) {
      gtk_widget_show(w);
      return;
    }
  }
}

void DownloadLine::report_launch_failure(const std::string& what, const std::optional<std::string>& error) {
  if (!error || gone()) return;
  const std::string text = "Could not " + what + ": " + *error;
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
  log_line(name_text_, text);
}

void DownloadLine::on_cancel(GtkButton*, gpointer self) {
  auto* line = static_cast<DownloadLine*>(self);
  if (auto cancel = std::exchange(line->cancel_action_, nullptr)) cancel();
}

// The completion may come after the line has gone: it holds a reference to the line's widget.
void DownloadLine::on_open(GtkButton*, gpointer self) {
  auto* line = static_cast<DownloadLine*>(self);
  auto keep = GObjectPtr<GtkWidget>::retain(line->widget_);
  open_with_default_handler(file_uri(line->path_), [keep](std::optional<std::string> error) {
    if (auto* l = download_line_of(keep.get())) l->report_launch_failure("open the file", error);
  });
}

void DownloadLine::on_show(GtkButton*, gpointer self) {
  auto* line = static_cast<DownloadLine*>(self);
  auto keep = GObjectPtr<GtkWidget>::retain(line->widget_);
  reveal_items({line->path_}, [keep](std::optional<std::string> error) {
    if (auto* l = download_line_of(keep.get())) l->report_launch_failure("show the folder", error);
  });
}

// A download whose line goes with its window is shown nowhere any more: it is cancelled. The
// children go with the line; a download or a launch that reports later finds the line gone.
void DownloadLine::on_destroy(GtkWidget*, gpointer self) {
  auto* line = static_cast<DownloadLine*>(self);
  line->name_ = line->status_ = line->cancel_ = line->open_ = line->show_ = nullptr;
  if (auto cancel = std::exchange(line->cancel_action_, nullptr)) cancel();
}

DownloadBar::DownloadBar(GtkBox* layout, WebKitWebView* view) : view_(view) {
  bar_ = GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  g_object_set_data(G_OBJECT(bar_.get()), kBarWidgetKey, this);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_.get()), "downloads");
  set_accessible_name(bar_.get(), "Downloads");
  gtk_box_pack_start(GTK_BOX(bar_.get()), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(row, 8);
  gtk_widget_set_margin_end(row, 4);
  gtk_widget_set_margin_top(row, 4);
  gtk_widget_set_margin_bottom(row, 4);
  lines_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  g_signal_connect(lines_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<DownloadBar*>(self)->lines_ = nullptr;
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(row), lines_, TRUE, TRUE, 0);
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
  gtk_widget_set_valign(close, GTK_ALIGN_START);
  gtk_widget_set_tooltip_text(close, "Close the downloads bar");
  set_accessible_name(close, "Close the downloads bar");
  gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_.get()), row, FALSE, FALSE, 0);
  // Everything but the bar itself, which shows with its first line.
  gtk_container_foreach(
      GTK_CONTAINER(bar_.get()), [](GtkWidget* child, gpointer) { gtk_widget_show_all(child); }, nullptr);

  g_signal_connect(close, "clicked", G_CALLBACK(on_close), this);
  g_signal_connect(bar_.get(), "key-press-event", G_CALLBACK(on_bar_key), this);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_view_key), this);

  // Below the web view: of the children packed at the end, the first is the lowest.
  gtk_box_pack_end(layout, bar_.get(), FALSE, FALSE, 0);
  gtk_box_reorder_child(layout, bar_.get(), 0);
}

GObjectPtr<GtkWidget> DownloadBar::add_line(const std::string& name) {
  if (lines_ == nullptr || gtk_widget_in_destruction(lines_)) return {};
  auto widget = GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12));
  // The line object is owned by its widget from here on.
  auto* line = keep_with(widget.get(), kLineKey, std::make_unique<DownloadLine>(widget.get()));
  line->set_name(name);
  gtk_box_pack_start(GTK_BOX(lines_), widget.get(), FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(lines_), widget.get(), 0);
  gtk_widget_show(bar_.get());
  return widget;
}

// The bar goes, and with it the lines of downloads that have ended; running ones stay for when it
// is shown again.
void DownloadBar::on_close(GtkButton*, gpointer self) {
  auto* bar = static_cast<DownloadBar*>(self);
  gtk_widget_hide(bar->bar_.get());
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar->lines_));
  for (GList* item = children; item != nullptr; item = item->next) {
    auto* widget = GTK_WIDGET(item->data);
    const auto* line = download_line_of(widget);
    if (line == nullptr || !line->running()) gtk_widget_destroy(widget);
  }
  g_list_free(children);
  gtk_widget_grab_focus(GTK_WIDGET(bar->view_));
}

gboolean DownloadBar::on_view_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* bar = static_cast<DownloadBar*>(self);
  if (event->keyval != GDK_KEY_F6 || bar->lines_ == nullptr || !gtk_widget_get_visible(bar->bar_.get()))
    return FALSE;
  // The newest line first (GTK's tab order would start at the close button, which sits higher).
  if (!gtk_widget_child_focus(bar->lines_, GTK_DIR_TAB_FORWARD)) {
    gtk_widget_child_focus(bar->bar_.get(), GTK_DIR_TAB_FORWARD);
  }
  return TRUE;
}

gboolean DownloadBar::on_bar_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_F6) return FALSE;
  gtk_widget_grab_focus(GTK_WIDGET(static_cast<DownloadBar*>(self)->view_));
  return TRUE;
}

void attach_download_bar(GtkBox* layout, WebKitWebView* view) {
  // The bar object is owned by the view from here on.
  keep_with(view, kBarKey, std::make_unique<DownloadBar>(layout, view));
}

DownloadBar* download_bar_of(WebKitWebView* view) {
  return kept_with<DownloadBar>(view, kBarKey);
}

DownloadLine* download_line_of(GtkWidget* line) {
  return kept_with<DownloadLine>(line, kLineKey);
}

}  // namespace vireo::gtk
