// Runs work on the main thread, from any thread.
#pragma once

#include <functional>

namespace vireo::gtk {

// Runs `work` on the thread of the default main context: at once when called there, otherwise as
// soon as the main loop gets to it.
void run_on_main_thread(std::function<void()> work);

}  // namespace vireo::gtk
