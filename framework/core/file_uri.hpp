// The "file://" address of a file, as GLib writes it (each byte outside the unreserved set
// percent-encoded): what the opener hands to programs for a path, and what the file manager and the
// downloads bar are given for a saved file.
#pragma once

#include <string>

namespace vireo {

// "file://" address of an absolute path; empty when the path cannot be one (a relative path).
std::string file_uri(const std::string& absolute_path);

}  // namespace vireo
