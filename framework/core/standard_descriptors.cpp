#include "vireo/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vireo {

void open_missing_standard_descriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken: `fd` itself, since every lower one is open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened < 0) continue;  // nothing better to put there
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace vireo
