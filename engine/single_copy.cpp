#include "engine/single_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/safe_file.h"

namespace {

bool IsRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

SingleCopyLock::SingleCopyLock(const std::string& path) {
  fd_ = OpenToLock(AT_FDCWD, path.c_str(), O_CREAT);
  if (fd_ < 0) return;
  if (!IsRegularFile(fd_)) {
    Close();
    return;
  }
  // Only another holder's lock says that another copy runs; any other refusal
  // is a file system without locks to give.
  const LockTry lock = TryLock(fd_, false);
  if (lock == LockTry::kLocked) {
    state_ = State::kHeld;
    return;
  }
  if (lock == LockTry::kHeldElsewhere) state_ = State::kHeldElsewhere;
  Close();
}

SingleCopyLock::~SingleCopyLock() { Close(); }

void SingleCopyLock::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
