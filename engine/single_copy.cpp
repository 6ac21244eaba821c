#include "engine/single_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kOpenFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr mode_t kLockFileMode = 0600;

int OpenRetrying(const char* path, int access) {
  int fd = -1;
  do {
    fd = ::open(path, access | kOpenFlags, kLockFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// For reading and writing, as NFS's emulation of flock needs. A lock file its
// owner may not write (a umask such as 0277 makes it so) is opened for reading,
// which a local disk locks as well.
int OpenLockFile(const char* path) {
  const int fd = OpenRetrying(path, O_RDWR);
  if (fd >= 0 || errno != EACCES) return fd;
  return OpenRetrying(path, O_RDONLY);
}

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Taken at once or not at all; false with errno the reason.
bool TryLock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

SingleCopyLock::SingleCopyLock(const std::string& path) {
  fd_ = OpenLockFile(path.c_str());
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (!IsRegularFile(fd_)) {
    error_ = EINVAL;
    Close();
    return;
  }
  if (TryLock(fd_)) {
    state_ = State::kHeld;
    return;
  }
  // Only another holder's lock says that another copy runs; any other refusal
  // is a file system without locks to give.
  if (errno == EWOULDBLOCK) {
    state_ = State::kHeldElsewhere;
  } else {
    error_ = errno;
  }
  Close();
}

SingleCopyLock::~SingleCopyLock() { Close(); }

void SingleCopyLock::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
