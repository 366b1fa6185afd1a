/*
 * Runs a program as a child with GLib's g_spawn_sync, waiting for it and capturing its standard
 * output and error as text. The captured buffers and any GError are handed at once to unique_ptrs
 * whose deleters call g_free and g_error_free. A spawn failure leaves started false and puts the
 * GError message in err.
 */
#include "run_process.hpp"

#include <glib.h>

#include <memory>

namespace manifest_test {
namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv) {
  std::vector<gchar*> args;
  // g_spawn_sync needs a null-terminated array; the pointers stay valid because argv outlives the
  // call.
  for (const auto& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint wait_status = 0;
  GError* raw_error = nullptr;
  const gboolean spawned = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                        &out, &err, &wait_status, &raw_error);
  std::unique_ptr<gchar, GFreeDeleter> out_owner(out);
  std::unique_ptr<gchar, GFreeDeleter> err_owner(err);
  std::unique_ptr<GError, GErrorDeleter> error(raw_error);
  ProcessResult result;
  if (!spawned) {
    result.err = error ? error->message : "spawn failed";
    return result;
  }
  result.started = true;
  result.out = out ? out : "";
  result.err = err ? err : "";
  // exit_status stays at -1 when the child did not exit normally, e.g. when a signal ended it.
  if (WIFEXITED(wait_status)) result.exit_status = WEXITSTATUS(wait_status);
  return result;
}

}  // namespace manifest_test
