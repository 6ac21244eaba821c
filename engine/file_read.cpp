#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

// Reads fd to its end; false on an error or past limit bytes. A file may grow
// while it is read, so its size only sets the first allocation.
bool ReadToEnd(int fd, std::size_t size, std::vector<unsigned char>& bytes, std::size_t limit) {
  bytes.reserve(std::min(size, limit) + kReadChunk);
  for (;;) {
    const std::size_t old = bytes.size();
    if (old > limit) return false;
    bytes.resize(old + kReadChunk);
    const ssize_t got = ::read(fd, bytes.data() + old, kReadChunk);
    bytes.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return bytes.size() <= limit;
    if (got < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool ReadRegularFile(const char* path, std::vector<unsigned char>& bytes, std::size_t limit) {
  bytes.clear();
  if (path == nullptr) return false;
  // Non-blocking, so that a fifo with no writer cannot hold the open; it is
  // turned away before any read.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                  ReadToEnd(fd, static_cast<std::size_t>(status.st_size), bytes, limit);
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}
