// The application's one start-up routine.
#pragma once

namespace velmora {

// Builds and runs the application; ends the process with the event loop's exit code, or by a fatal
// stop when start-up fails. Never returns. Main thread only.
[[noreturn]] void run_application();

}  // namespace velmora
