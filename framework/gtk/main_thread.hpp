// Runs work on the main thread, from any thread.
#pragma once

#include <functional>

namespace vireo::gtk {

// Records the calling thread as the main thread: the one that initialises GTK and runs the default
// main context's loop. Called by the application's build, before any web view or worker exists.
void record_main_thread();

// True on the recorded main thread (false everywhere before one is recorded).
bool on_main_thread();

// Runs `work` on the main thread: at once when called there; from any other thread it is always
// queued on the default main context, to run when the main loop gets to it. Never in place off the
// main thread, not even once the main loop has ended (when GLib would let a worker take the free
// default context and run it there, while the application is being torn down): work queued then
// runs only if the main thread iterates the default context again.
void run_on_main_thread(std::function<void()> work);

}  // namespace vireo::gtk
