// What the application core asks of the platform it runs on: making and listing its windows, its
// event loop (ending it, and running work from it), and its transport of command calls. One backend
// per platform implements it; the core holds every rule of the running application, so a backend
// only carries them out. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/plugin_host.hpp"
#include "vireo/window_settings.hpp"

namespace vireo {

class ApplicationBackend {
 public:
  virtual ~ApplicationBackend() = default;

  // Makes a window and its web view from `settings` and starts loading its url. The backend tells
  // the core of the new web view (ApplicationCore::webview_created) before anything loads in it.
  virtual void open_window(const WindowSettings& settings) = 0;
  // The open windows, in the order they were made.
  virtual std::vector<Window*> windows() = 0;
  // Ends the event loop once the current dispatch is over.
  virtual void end_loop() = 0;
  // Runs `work` from the event loop, on the main thread, once the current call and signal are over.
  // A backend may drop work it has not run when it goes.
  virtual void run_from_loop(std::function<void()> work) = 0;
  // The page in the web view `webview_id` has gone: the calls it sent that are still in flight are
  // let go unanswered, so that nothing waits on a page that will never read the answer.
  virtual void release_page_calls(std::uint64_t webview_id) = 0;
};

}  // namespace vireo
