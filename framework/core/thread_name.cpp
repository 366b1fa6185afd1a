#include "vireo/thread_name.hpp"

#include <pthread.h>
#include <unistd.h>

namespace vireo {
namespace {
thread_local std::string t_name;
}

void set_current_thread_name(std::string name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  t_name = std::move(name);
}

std::string current_thread_name() {
  if (!t_name.empty()) return t_name;
  if (getpid() == gettid()) return "main";
  return "<unnamed>";
}

}  // namespace vireo
