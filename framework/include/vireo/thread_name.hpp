// Thread names as the runtime keeps them for fatal reports. The system gets the first 15 bytes
// (Linux's limit); the runtime keeps the full name. The main thread is "main".
#pragma once

#include <string>

namespace vireo {

// Records `name` as the calling thread's full name and gives the system its first 15 bytes.
void set_current_thread_name(std::string name);

// The calling thread's full name: "main" on the main thread, the recorded name elsewhere, or
// "<unnamed>" for a thread that was never named.
std::string current_thread_name();

}  // namespace vireo
