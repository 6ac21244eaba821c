#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kOpenFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;

// Reads fd to its end; false on an error or past limit bytes. A file may grow
// while it is read, so its size (at most the limit) only sets the first
// allocation, and a file that grows is never given much more than the limit.
bool ReadToEnd(int fd, std::size_t size, std::vector<unsigned char>& bytes, std::size_t limit) {
  bytes.reserve(size + kReadChunk);
  for (;;) {
    const std::size_t old = bytes.size();
    if (old > limit) return false;
    if (bytes.capacity() < old + kReadChunk) {
      bytes.reserve(std::min(2 * bytes.capacity(), limit) + kReadChunk);
    }
    bytes.resize(old + kReadChunk);
    const ssize_t got = ::read(fd, bytes.data() + old, kReadChunk);
    bytes.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return bytes.size() <= limit;
    if (got < 0 && errno != EINTR) return false;
  }
}

// Opens without waiting, so that a fifo with no writer cannot hold the open;
// it is turned away before any read. That open refuses a regular file under
// another process's lease (a file server's), which is then opened again and
// waited for, as long as the system gives the holder to let go.
int OpenForReading(const char* path) {
  const int fd = ::open(path, kOpenFlags | O_NONBLOCK);
  if (fd >= 0 || errno != EWOULDBLOCK) return fd;
  struct stat status {};
  if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return ::open(path, kOpenFlags);
}

}  // namespace

bool ReadRegularFile(const char* path, std::vector<unsigned char>& bytes, std::size_t limit) {
  bytes.clear();
  if (path == nullptr) return false;
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  struct stat status {};
  const bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                  static_cast<std::uintmax_t>(status.st_size) <= limit &&
                  ReadToEnd(fd, static_cast<std::size_t>(status.st_size), bytes, limit);
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}
