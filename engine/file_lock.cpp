/*
 * Takes exclusive flocks and opens the files to be locked. TryLock sorts a refusal into held
 * elsewhere, no locks on this file system (by LocksUnavailable's rule) or some other failure.
 * OpenToLock opens for writing first and falls back to reading only when writing is refused.
 */
#include "engine/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

LockTry TryLock(int fd, bool wait) {
  const int operation = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
  while (::flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockTry::kHeldElsewhere;
    return LocksUnavailable(errno) ? LockTry::kNoLocks : LockTry::kFailed;
  }
  return LockTry::kLocked;
}

bool LocksUnavailable(int error) {
  constexpr int kReasons[] = {ENOLCK, EOPNOTSUPP, ENOTSUP, EINVAL, EBADF};
  return std::ranges::find(kReasons, error) != std::end(kReasons);
}

int OpenToLock(int folderFd, const char* name, int flags) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  for (const int access : {O_RDWR, O_RDONLY}) {
    do {
      fd = ::openat(folderFd, name, access | kFlags | flags, kLockFileMode);
    } while (fd < 0 && errno == EINTR);
    // A success or any error but EACCES stops the loop, so the read-only open is tried only after
    // a refusal for permission.
    if (fd >= 0 || errno != EACCES) break;
  }
  return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
