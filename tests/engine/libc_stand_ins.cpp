// The test program's own open, read, flock, fchmod, fchown and rename stand in
// for the C library's: they give the failures a test asks for
// (tests/support/read_refusal.h, tests/engine/lock_refusals.h) and hand every
// other call on to the kernel.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "tests/engine/lock_refusals.h"
#include "tests/support/read_refusal.h"

namespace {

// O_TMPFILE holds O_DIRECTORY's bit: only all of its bits ask for a mode.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

extern "C" int openat(int folderFd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (RefusesOpen(path) || RefusesLockFileOpen(path, flags)) return -1;
  const int fd = static_cast<int>(::syscall(SYS_openat, folderFd, path, flags, mode));
  NoteOpen(path, fd);
  return fd;
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return openat(AT_FDCWD, path, flags, mode);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (RefusesRead(fd)) return -1;
  return ::syscall(SYS_read, fd, buffer, count);
}

extern "C" int flock(int fd, int operation) noexcept {
  if (RefusesFlock()) return -1;
  if (g_nfsFlock && (operation & LOCK_EX) != 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (TakeLockRefusal(g_fchmodRefusals)) return -1;
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  if (TakeLockRefusal(g_fchownRefusals)) return -1;
  return static_cast<int>(::syscall(SYS_fchown, fd, owner, group));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (TakeLockRefusal(g_renameRefusals)) return -1;
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
