// Runs a program as a child process and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace manifest_test {

struct ProcessResult {
  bool started = false;
  int exit_status = -1;  // the exit code when the child exited normally
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::vector<std::string>& argv);

}  // namespace manifest_test
