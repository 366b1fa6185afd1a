#include "main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace vireo::gtk {
namespace {

using Work = std::function<void()>;

// Set once at build, read from any thread.
std::atomic<std::thread::id>& main_thread_id() {
  static std::atomic<std::thread::id> id;
  return id;
}

gboolean run_once(gpointer data) {
  (*static_cast<Work*>(data))();
  return G_SOURCE_REMOVE;
}

void free_work(gpointer data) {
  const std::unique_ptr<Work> owner(static_cast<Work*>(data));
}

}  // namespace

void record_main_thread() {
  main_thread_id().store(std::this_thread::get_id());
}

bool on_main_thread() {
  return main_thread_id().load() == std::this_thread::get_id();
}

void run_on_main_thread(Work work) {
  if (on_main_thread()) {
    work();
    return;
  }
  // An idle source only ever runs in the thread that iterates the default context: the main loop.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, std::make_unique<Work>(std::move(work)).release(), free_work);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace vireo::gtk
