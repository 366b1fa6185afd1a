// What /proc says about a program's processes: its descendants, their command lines and the
// namespaces they run in.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The process's arguments (argv), empty when it has gone.
std::vector<std::string> command_line(pid_t pid);
// Its parent, or nothing when it has gone.
std::optional<pid_t> parent_of(pid_t pid);
// Every living process below `pid`, children before grandchildren.
std::vector<pid_t> descendants_of(pid_t pid);
// The chain of parents from `pid` (excluded) up to `top` (excluded); empty when `top` is not above it.
std::vector<pid_t> ancestors_below(pid_t pid, pid_t top);
// The WebKit web processes below `program` (WebKitWebProcess), children before grandchildren.
std::vector<pid_t> web_processes_of(pid_t program);
// Whether bubblewrap (/usr/bin/bwrap), with which WebKit sandboxes a web process, stands between
// `process` and `program` (both excluded).
bool started_by_bwrap(pid_t process, pid_t program);
// The identity of the process's namespace of `kind` ("net", "pid", "mnt", "user", ...), e.g.
// "net:[4026531840]"; empty when it cannot be read.
std::string namespace_of(pid_t pid, const std::string& kind);

}  // namespace e2e
