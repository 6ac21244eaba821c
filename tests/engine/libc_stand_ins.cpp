// The test program's own open, read and flock stand in for the C library's:
// they give the failures a test asks for (tests/support/read_refusal.h,
// tests/engine/lock_refusals.h) and hand every other call on to the kernel.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

#include "tests/engine/lock_refusals.h"
#include "tests/support/read_refusal.h"

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (RefusesOpen(path) || RefusesLockFileOpen(path, flags)) return -1;
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
  NoteOpen(path, fd);
  return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (RefusesRead(fd)) return -1;
  return ::syscall(SYS_read, fd, buffer, count);
}

extern "C" int flock(int fd, int operation) noexcept {
  if (RefusesFlock()) return -1;
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
