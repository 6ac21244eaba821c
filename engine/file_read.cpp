#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kOpenFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;

LeaseWaitEnds s_leaseWaitEnds = nullptr;

ReadResult Result(ReadState state, int error = 0) { return ReadResult{state, error}; }

// Why an open or a read failed, told apart: no file there, something at the
// name that is no regular file (a socket cannot even be opened), or a refusal
// that says nothing of the file.
ReadResult FailureOf(const char* path, int error) {
  if (error == ENOENT || error == ENOTDIR || error == ELOOP) return Result(ReadState::kMissing);
  struct stat status {};
  if (::stat(path, &status) == 0 && !S_ISREG(status.st_mode)) return Result(ReadState::kNotRegular);
  return Result(ReadState::kFailed, error);
}

// Reads fd to its end; past limit bytes the file is damaged. A file may grow
// while it is read, so its size (at most the limit) only sets the first
// allocation, and a file that grows is never given much more than the limit.
ReadResult ReadToEnd(int fd, std::size_t size, std::vector<unsigned char>& bytes,
                     std::size_t limit) {
  bytes.reserve(size + kReadChunk);
  for (;;) {
    const std::size_t old = bytes.size();
    if (old > limit) return Result(ReadState::kDamaged);
    if (bytes.capacity() < old + kReadChunk) {
      bytes.reserve(std::min(2 * bytes.capacity(), limit) + kReadChunk);
    }
    bytes.resize(old + kReadChunk);
    const ssize_t got = ::read(fd, bytes.data() + old, kReadChunk);
    bytes.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return Result(bytes.size() <= limit ? ReadState::kRead : ReadState::kDamaged);
    if (got < 0 && errno != EINTR) return Result(ReadState::kFailed, errno);
  }
}

int OpenAgainOnSignal(const char* path, int flags) {
  int fd;
  while ((fd = ::open(path, flags)) < 0 && errno == EINTR) {
  }
  return fd;
}

// The wait for a lease holder, which a signal may break off; the hook decides
// whether to wait on.
int WaitForLeaseHolder(const char* path) {
  for (;;) {
    const int fd = ::open(path, kOpenFlags);
    if (fd >= 0 || errno != EINTR) return fd;
    // The hook may make calls of its own that change errno.
    if (s_leaseWaitEnds != nullptr && s_leaseWaitEnds()) {
      errno = EINTR;
      return -1;
    }
  }
}

// Opens without waiting, so that a fifo with no writer cannot hold the open;
// it is turned away before any read. That open refuses a regular file under
// another process's lease (a file server's), which is then opened again and
// waited for, as long as the system gives the holder to let go.
int OpenForReading(const char* path) {
  const int fd = OpenAgainOnSignal(path, kOpenFlags | O_NONBLOCK);
  if (fd >= 0 || errno != EWOULDBLOCK) return fd;
  struct stat status {};
  if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return WaitForLeaseHolder(path);
}

ReadResult ReadOpenFile(int fd, std::vector<unsigned char>& bytes, std::size_t limit) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return Result(ReadState::kFailed, errno);
  if (!S_ISREG(status.st_mode)) return Result(ReadState::kNotRegular);
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return Result(ReadState::kDamaged);
  return ReadToEnd(fd, static_cast<std::size_t>(status.st_size), bytes, limit);
}

}  // namespace

ReadResult ReadRegularFile(const char* path, std::vector<unsigned char>& bytes, std::size_t limit) {
  bytes.clear();
  if (path == nullptr) return Result(ReadState::kMissing);
  const int fd = OpenForReading(path);
  if (fd < 0) return FailureOf(path, errno);
  const ReadResult result = ReadOpenFile(fd, bytes, limit);
  ::close(fd);
  if (!result) bytes.clear();
  return result;
}

LeaseWaitEnds SetLeaseWaitEnds(LeaseWaitEnds ends) {
  const LeaseWaitEnds old = s_leaseWaitEnds;
  s_leaseWaitEnds = ends;
  return old;
}
