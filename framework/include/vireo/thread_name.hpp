// Thread names as the runtime keeps them for fatal reports. The system gets the first 15 bytes
// (Linux's limit, 16 with the terminating NUL); the runtime keeps the full name. The main thread is
// "main".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vireo {

// The most bytes of a name that the system keeps for a thread.
inline constexpr std::size_t kSystemThreadNameBytes = 15;

// Records `name` as the calling thread's full name and gives the system its first 15 bytes (cut at
// that byte even inside a multi-byte character, or at an embedded NUL). Call it on the thread
// itself, first thing: the name belongs to the calling thread only.
void set_current_thread_name(std::string name);

// The calling thread's full name: the recorded name if there is one, else "main" on the main thread
// and "<unnamed>" elsewhere.
std::string current_thread_name();

// The same name as a view, for the fatal report: it neither allocates nor throws. The view stays
// valid until the calling thread names itself again or ends.
std::string_view current_thread_name_view() noexcept;

// The system's identifier of the calling thread (its Linux task id).
long current_thread_id() noexcept;

}  // namespace vireo
