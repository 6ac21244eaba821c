// Preloaded into the program, it stands in for flock as an NFS client serves
// it: an exclusive lock needs a descriptor open for writing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

extern "C" int flock(int fd, int operation) noexcept {
  if ((operation & LOCK_EX) != 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
