// Standard input, output and error as the process starts with them.
#pragma once

namespace vireo {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file opened later
// (the X connection, for one) takes its number and receives what is written to standard error.
// Call first thing in main, before anything opens a file. Async-signal-safe calls only.
void open_missing_standard_descriptors() noexcept;

}  // namespace vireo
