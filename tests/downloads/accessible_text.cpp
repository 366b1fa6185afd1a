/*
 * Collects the accessible names an application exposes over AT-SPI. The search starts at the
 * desktop and visits each application whose process id matches `pid`. It drops that application's
 * cached tree and then walks it depth-first, appending non-empty names in visiting order and
 * pruning web document subtrees. wait_for_name repeats the whole scan every 200 ms until the
 * predicate accepts a name or the deadline passes.
 */
#include "accessible_text.hpp"

#include <atspi/atspi.h>

#include <thread>

namespace downloads_test {
namespace {

void collect(AtspiAccessible* node, std::vector<std::string>& names, int depth) {
  // Stops descending below depth 40, so recursion stays bounded whatever shape the tree has.
  if (depth > 40) return;
  GError* error = nullptr;
  const AtspiRole role = atspi_accessible_get_role(node, &error);
  g_clear_error(&error);
  // The page's own tree is left out by pruning at the web document node, so none of its
  // descendants are visited.
  if (role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_DOCUMENT_FRAME) return;
  if (gchar* name = atspi_accessible_get_name(node, &error)) {
    if (*name != '\0') names.emplace_back(name);
    g_free(name);
  }
  g_clear_error(&error);
  const gint count = atspi_accessible_get_child_count(node, &error);
  g_clear_error(&error);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    g_clear_error(&error);
    if (child == nullptr) continue;
    collect(child, names, depth + 1);
    // Each child reference is released only after its whole subtree has been walked.
    g_object_unref(child);
  }
}

}  // namespace

std::vector<std::string> accessible_names(pid_t pid) {
  // A function-local static runs atspi_init once per process, however many scans follow.
  static const int initialised = atspi_init();
  (void)initialised;
  std::vector<std::string> names;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  GError* error = nullptr;
  const gint apps = atspi_accessible_get_child_count(desktop, &error);
  g_clear_error(&error);
  for (gint i = 0; i < apps; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    g_clear_error(&error);
    if (app == nullptr) continue;
    const guint app_pid = atspi_accessible_get_process_id(app, &error);
    g_clear_error(&error);
    // Every desktop child with a matching process id is walked, so several windows' names end up
    // in one list.
    if (static_cast<pid_t>(app_pid) == pid) {
      // The cache is dropped so that names shown since an earlier scan, such as a new bar line,
      // are read again.
      atspi_accessible_clear_cache(app);
      collect(app, names, 0);
    }
    g_object_unref(app);
  }
  g_object_unref(desktop);
  return names;
}

std::optional<std::string> wait_for_name(pid_t pid, const std::function<bool(const std::string&)>& wanted,
                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    for (const auto& name : accessible_names(pid)) {
      if (wanted(name)) return name;
    }
    // The deadline is checked only after a scan, so even a zero timeout gets one full look.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace downloads_test
