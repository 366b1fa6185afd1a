// A small program that makes one fatal stop, chosen by its first argument, so that tests can watch
// the report and the exit from outside. Lines that stop carry a "site:" comment; the tests find
// their line numbers there.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vireo/fatal.hpp"
#include "vireo/thread_name.hpp"

namespace {

// Far more than any system can hand out, yet no overflow in the size arithmetic.
const std::size_t kHugeSize = SIZE_MAX / 2;

std::string read_comm() {
  std::ifstream comm("/proc/self/task/" + std::to_string(vireo::current_thread_id()) + "/comm");
  std::string name;
  std::getline(comm, name);  // the system's name and a newline
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string_view command = argv[1];
  if (std::getenv("PROBE_IGNORE_SIGPIPE") != nullptr) ::signal(SIGPIPE, SIG_IGN);
  // Left in stdio's buffer: the fast exit must not flush it.
  std::printf("written to stdout without a newline");

  if (command == "stop") {
    vireo::fatal_stop("probe stop: the message");  // site:stop
  }
  if (command == "long-stop") {
    const std::string message = "probe stop: " + std::string(1500, 'x');
    vireo::fatal_stop(message);  // site:long-stop
  }
  if (command == "unwrap") {
    vireo::unwrap(vireo::Result<int>(vireo::Error{"Url", "UrlParseError(bad address)"}));  // site:unwrap
  }
  if (command == "thread") {
    std::thread([] {
      vireo::set_current_thread_name("generated vireo context creation");
      vireo::fatal_stop("comm: " + read_comm());  // site:thread
    }).join();
  }
  if (command == "new") {
    static_cast<void>(::operator new(kHugeSize));
  }
  if (command == "new[]") {
    static_cast<void>(::operator new[](kHugeSize));
  }
  if (command == "aligned-new") {
    static_cast<void>(::operator new (kHugeSize, std::align_val_t{64}));
  }
  if (command == "vector-under-limit") {
    const rlimit limit{512u << 20, 512u << 20};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    std::vector<char> big(std::size_t{1} << 30);
    return big[12];
  }
  return 4;
}
