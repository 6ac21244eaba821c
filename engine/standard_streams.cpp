#include "engine/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kStandardStreams = 3;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// The lowest free descriptor is the first closed one, so each open fills the
// next gap.
bool OpenOnNull() {
  int fd = -1;
  do {
    fd = ::open("/dev/null", O_RDWR | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0;
}

}  // namespace

void MakeStandardStreamsSafe() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd < kStandardStreams; ++fd) {
    if (!IsOpen(fd) && !OpenOnNull()) return;
  }
}
