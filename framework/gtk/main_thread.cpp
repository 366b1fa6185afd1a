#include "main_thread.hpp"

#include <glib.h>

#include <memory>

namespace vireo::gtk {
namespace {

gboolean run_once(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void run_on_main_thread(std::function<void()> work) {
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  auto* heap = std::make_unique<std::function<void()>>(std::move(work)).release();
  g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, run_once, heap, nullptr);
}

}  // namespace vireo::gtk
