#include "vireo/thread_name.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>

namespace vireo {
namespace {

// Each thread's own name; empty until the thread names itself.
thread_local std::string t_name;

}  // namespace

void set_current_thread_name(std::string name) {
  // The system refuses longer names outright (ERANGE), so it gets a prefix of the full name.
  char system_name[kSystemThreadNameBytes + 1] = {};
  const std::size_t bytes = std::min(name.size(), kSystemThreadNameBytes);
  std::copy_n(name.data(), bytes, system_name);
  pthread_setname_np(pthread_self(), system_name);
  t_name = std::move(name);
}

std::string current_thread_name() {
  return std::string(current_thread_name_view());
}

std::string_view current_thread_name_view() noexcept {
  if (!t_name.empty()) return t_name;
  if (getpid() == gettid()) return "main";
  return "<unnamed>";
}

long current_thread_id() noexcept {
  return static_cast<long>(gettid());
}

}  // namespace vireo
