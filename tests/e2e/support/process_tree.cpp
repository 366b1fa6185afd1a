/*
 * Answers questions about a program's processes from /proc alone, with no state kept between
 * calls. descendants_of takes one snapshot of every process's parent and walks it breadth-first,
 * and ancestors_below follows parent links upward. web_processes_of and started_by_bwrap build on
 * these two, picking processes by the first argument of their command line.
 */
#include "process_tree.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

std::string proc_path(pid_t pid, const std::string& entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

}  // namespace

std::vector<std::string> command_line(pid_t pid) {
  std::ifstream in(proc_path(pid, "cmdline"), std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

std::optional<pid_t> parent_of(pid_t pid) {
  std::ifstream in(proc_path(pid, "status"));
  std::string line;
  while (std::getline(in, line)) {
    // The line reads "PPid:\t<n>"; substr(5) keeps the tab, which stol skips as leading
    // whitespace.
    if (line.rfind("PPid:", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(5)));
  }
  return std::nullopt;
}

std::vector<pid_t> descendants_of(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (process, parent) of every process now
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Only numeric entries are processes; "self" and the kernel's files are skipped.
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const auto process = static_cast<pid_t>(std::stol(name));
    if (auto parent = parent_of(process)) parents.emplace_back(process, *parent);
  }
  std::vector<pid_t> found{pid};
  // found grows while it is walked, so this is breadth-first: for 10 → 11 → 12 it becomes {10, 11,
  // 12}, and 10 itself is dropped below.
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [process, parent] : parents) {
      if (parent == found[i]) found.push_back(process);
    }
  }
  found.erase(found.begin());
  return found;
}

std::vector<pid_t> ancestors_below(pid_t pid, pid_t top) {
  std::vector<pid_t> chain;
  // The walk stops at pid 1 or at a vanished parent, so a `top` that is not above `pid` yields an
  // empty chain.
  for (auto parent = parent_of(pid); parent && *parent > 1; parent = parent_of(*parent)) {
    if (*parent == top) return chain;
    chain.push_back(*parent);
  }
  return {};
}

std::vector<pid_t> web_processes_of(pid_t program) {
  std::vector<pid_t> found;
  for (const pid_t pid : descendants_of(program)) {
    const auto args = command_line(pid);
    if (!args.empty() && args[0].ends_with("/WebKitWebProcess")) found.push_back(pid);
  }
  return found;
}

bool started_by_bwrap(pid_t process, pid_t program) {
  const auto chain = ancestors_below(process, program);
  return std::any_of(chain.begin(), chain.end(), [](pid_t pid) {
    const auto args = command_line(pid);
    return !args.empty() && args[0] == "/usr/bin/bwrap";
  });
}

std::string namespace_of(pid_t pid, const std::string& kind) {
  std::error_code error;
  // The link target names the namespace; any read error gives the empty string.
  const auto target = std::filesystem::read_symlink(proc_path(pid, "ns/" + kind), error);
  return error ? std::string() : target.string();
}

}  // namespace e2e
