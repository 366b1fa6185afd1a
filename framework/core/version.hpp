// The framework's own version, answered by the app plug-in's `vireo_version` command.
#pragma once

namespace vireo {

inline constexpr char kVireoVersion[] = "1.0.0";

}  // namespace vireo
