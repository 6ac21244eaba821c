#include "engine/single_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/file_lock.h"
#include "engine/file_names.h"

namespace {

// A lock file this user owns is made 0600: a umask cuts a new one's mode, and
// one its owner may not write (an older umask of 0277) gets no lock on NFS.
// Once he may write it, a read-only descriptor is replaced by one for writing.
// A refused fchmod leaves the descriptor as it is.
int KeepPrivate(const char* path, int fd, const struct stat& status) {
  if (status.st_uid != ::geteuid() || (status.st_mode & 0777) == kLockFileMode ||
      ::fchmod(fd, kLockFileMode) != 0 || (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) {
    return fd;
  }
  const int writable = OpenToLock(AT_FDCWD, path);
  struct stat reopened {};
  if (writable < 0 || ::fstat(writable, &reopened) != 0 || !SameFile(reopened, status) ||
      (::fcntl(writable, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    if (writable >= 0) ::close(writable);
    return fd;
  }
  ::close(fd);
  return writable;
}

// The lock file, or -1 with errno the reason: anything but a regular file is
// no lock file (EINVAL).
int OpenLockFile(const char* path) {
  const int fd = OpenToLock(AT_FDCWD, path, O_CREAT);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return KeepPrivate(path, fd, status);
}

void CloseUnless(bool locked, int& fd) {
  if (locked || fd < 0) return;
  ::close(fd);
  fd = -1;
}

// A try at one of the two locks, with the reason of any but kLocked: the
// open's for a descriptor that could not be opened (-1), else the lock's.
struct Try {
  LockTry result;
  int error;
};

Try TryOpened(int fd) {
  if (fd < 0) return {LockTry::kFailed, errno};
  const LockTry result = TryLock(fd, false);
  return {result, result == LockTry::kLocked ? 0 : errno};
}

}  // namespace

SingleCopyLock::SingleCopyLock(const std::string& path) : path_(path) {
  fileFd_ = OpenLockFile(path.c_str());
  const Try file = TryOpened(fileFd_);
  folderFd_ = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  const Try folder = TryOpened(folderFd_);
  if (file.result == LockTry::kHeldElsewhere || folder.result == LockTry::kHeldElsewhere) {
    state_ = State::kHeldElsewhere;
    Close();
    return;
  }
  if (file.result == LockTry::kLocked || folder.result == LockTry::kLocked) {
    state_ = State::kHeld;
    CloseUnless(file.result == LockTry::kLocked, fileFd_);
    CloseUnless(folder.result == LockTry::kLocked, folderFd_);
    return;
  }
  // The lock file's lock says most of the file system; without a lock file,
  // the folder's; without a folder, why the file could not be opened.
  error_ = fileFd_ >= 0 || folderFd_ < 0 ? file.error : folder.error;
  Close();
}

SingleCopyLock::~SingleCopyLock() { Close(); }

void SingleCopyLock::Close() {
  CloseUnless(false, fileFd_);
  CloseUnless(false, folderFd_);
}
