#include "devices/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace cwsuite {
namespace {

// Bit fd set for each standard descriptor found closed; written once at
// start, before any thread.
int gFoundClosed = 0;

}  // namespace

void openClosedStandardDescriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    gFoundClosed |= 1 << fd;
    // open() takes the lowest free descriptor: this one, since those below
    // it are open by now.
    int opened;
    do {
      opened = ::open("/dev/null", O_RDWR);
    } while (opened < 0 && errno == EINTR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool standardDescriptorWasClosed(int fd) noexcept {
  return fd >= 0 && fd <= 2 && (gFoundClosed & (1 << fd)) != 0;
}

}  // namespace cwsuite
