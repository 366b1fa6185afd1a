// A private desktop for the opener's tests: XDG directories holding stand-in applications (all the
// stand-in handler program, each started with "--as=<role>" before what GIO passes), made the
// default handlers for web, mail and phone addresses, other schemes and folders. Its defaults come
// first, before anything the machine's own lists say.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace opener_test {

// The desktop-file id of the stand-in that is named, not a default for anything.
inline constexpr char kNamedStandIn[] = "org.vireo.StandIn";

class StandInDesktop {
 public:
  // Writes the tree under `root` (an existing, empty directory).
  StandInDesktop(const std::string& root, const std::string& handler_program);

  // The variables to set, with the loopback port the stand-ins report to. `with_system_data` keeps
  // /usr/share (the MIME database, schemas, icons a web view wants) after the private tree; without
  // it the process sees no application of the machine at all.
  std::map<std::string, std::string> environment(int report_port, bool with_system_data) const;
  // The variables to remove: desktop-specific defaults would otherwise be consulted.
  static std::vector<std::string> removed_variables();

 private:
  std::string root_;
};

}  // namespace opener_test
