// The baseline of the start-up benchmark: a bare GTK window with one WebKitWebView on the address
// given, its context set up as Vireo's is (persistent data and cookies), nothing else. With
// --sandbox, WebKit runs the web process inside bubblewrap.
//
//   bare_webkit_window [--sandbox] <address>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "bare_context.hpp"

int main(int argc, char** argv) {
  int next = 1;
  bool sandbox = false;
  if (next < argc && std::string_view(argv[next]) == "--sandbox") {
    sandbox = true;
    ++next;
  }
  if (next >= argc || !gtk_init_check(nullptr, nullptr)) return 2;
  WebKitWebContext* context = bench::new_bare_context("bench.bare.window", sandbox);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[next]);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
