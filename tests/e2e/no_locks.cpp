// Preloaded into the program, it stands in for flock where the file system
// serves no locks (an NFS server without its lock service).
#include <sys/file.h>

#include <cerrno>

extern "C" int flock(int /*fd*/, int /*operation*/) noexcept {
  errno = ENOLCK;
  return -1;
}
