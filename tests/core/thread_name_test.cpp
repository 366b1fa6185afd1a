#include "vireo/thread_name.hpp"

#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace vireo {
namespace {

struct Seen {
  std::string runtime;  // what the runtime reports
  std::string system;   // what the system holds for the thread
};

std::string system_name() {
  std::ifstream comm("/proc/self/task/" + std::to_string(current_thread_id()) + "/comm");
  std::string name;
  std::getline(comm, name);  // the system's name and a newline
  return name;
}

Seen name_a_thread(const std::optional<std::string>& name) {
  Seen seen;
  std::thread([&] {
    if (name) set_current_thread_name(*name);
    seen = {current_thread_name(), system_name()};
  }).join();
  return seen;
}

TEST(ThreadName, TheMainThreadIsMain) {
  EXPECT_EQ(current_thread_name(), "main");
  EXPECT_EQ(current_thread_name_view(), "main");
}

TEST(ThreadName, RuntimeKeepsTheFullNameAndTheSystemGetsTheFirst15Bytes) {
  struct Case {
    std::string name;
    std::string system;
  };
  const Case cases[] = {
      {"generated vireo context creation", "generated vireo"},
      {"short", "short"},
      {"exactly 15 byte", "exactly 15 byte"},
      {"exactly 16 bytes", "exactly 16 byte"},
      // Cut at the 15th byte, in the middle of the eighth two-byte character.
      {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4",
       "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3"},
  };
  for (const Case& c : cases) {
    const Seen seen = name_a_thread(c.name);
    EXPECT_EQ(seen.runtime, c.name);
    EXPECT_EQ(seen.system, c.system);
  }
}

TEST(ThreadName, AnUnnamedThreadIsUnnamed) {
  EXPECT_EQ(name_a_thread(std::nullopt).runtime, "<unnamed>");
}

}  // namespace
}  // namespace vireo
