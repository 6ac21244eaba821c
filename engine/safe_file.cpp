#include "engine/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/file_lock.h"
#include "engine/file_names.h"

namespace {

// A save's temporary file is path + this marker + six letters or digits made
// unique by mkstemp: a name nobody gives a copy of his own.
constexpr char kTemporaryMarker[] = ".tmp-";
constexpr char kUniqueLetters[] = "XXXXXX";
// A start-up's cleaner may take a fresh temporary before its lock; each loss
// costs one more try.
constexpr int kTemporaryTries = 8;
constexpr mode_t kPermissionBits = 0777;

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;  // no progress and no reason given
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// The mode a plainly created file gets; the temporary file starts private.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The new file keeps what the player set on the one it replaces: its mode,
// and its group where the player may give it (EPERM: not a group of his).
// A file made anew gets a new file's mode.
bool TakeModeOf(const std::string& target, int fd) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    return ::fchmod(fd, NewFileMode()) == 0;
  }
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if (made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
      errno != EPERM) {
    return false;
  }
  return ::fchmod(fd, old.st_mode & kPermissionBits) == 0;
}

// True for base + marker with six letters or digits after it.
bool IsTemporaryName(std::string_view name, std::string_view base) {
  const std::string_view marker = kTemporaryMarker;
  const std::size_t letters = std::strlen(kUniqueLetters);
  if (name.size() != base.size() + marker.size() + letters) return false;
  if (!name.starts_with(base) || name.substr(base.size(), marker.size()) != marker) return false;
  return std::all_of(name.end() - static_cast<std::ptrdiff_t>(letters), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Whether name in the folder (a link not followed) is the file open as fd.
bool NamesFile(int folderFd, const char* name, int fd) {
  struct stat named {};
  struct stat opened {};
  return ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         SameFile(named, opened);
}

// Takes fd's lock. Where there are none to give, a save goes on unlocked, as it
// did before it locked; a cleaner cannot lock its temporary either and leaves it.
bool LockUnlessUnavailable(int fd) {
  const LockTry result = TryLock(fd, true);
  return result == LockTry::kLocked || result == LockTry::kNoLocks;
}

// Cleaning up after a failure keeps errno as that failure's reason.
void CloseKeepingErrno(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

void UnlinkKeepingErrno(const std::string& name) {
  const int error = errno;
  ::unlink(name.c_str());
  errno = error;
}

// Closes fd; its failure counts only when nothing failed before.
bool CloseAfter(bool ok, int fd) {
  if (!ok) {
    CloseKeepingErrno(fd);
    return false;
  }
  return ::close(fd) == 0;
}

// A save's temporary file: written through fd, locked through lockFd, a
// duplicate of it. The lock belongs to the open file description they share, so
// it outlasts the write's checked close before the rename and lasts until the
// file has its final name. No second open: that would need the file's
// permission to write, which a umask such as 0277 takes away; the description
// is open for writing, as NFS's emulation of flock needs.
struct Temporary {
  std::string name;
  int fd = -1;
  int lockFd = -1;
};

// One try at a fresh locked temporary beside path. Between mkstemp and the
// lock a start-up's cleaner may remove the name; once locked, the name must
// still be the file made, else false with errno ENOENT.
bool TryTemporary(const std::string& path, Temporary& temporary) {
  temporary.name = path + kTemporaryMarker + kUniqueLetters;
  temporary.fd = ::mkostemp(temporary.name.data(), O_CLOEXEC);
  if (temporary.fd < 0) return false;
  temporary.lockFd = ::fcntl(temporary.fd, F_DUPFD_CLOEXEC, 0);
  if (temporary.lockFd >= 0 && LockUnlessUnavailable(temporary.lockFd)) {
    if (NamesFile(AT_FDCWD, temporary.name.c_str(), temporary.fd)) return true;
    errno = ENOENT;
  } else {
    UnlinkKeepingErrno(temporary.name);  // still ours: nobody else could lock it
  }
  if (temporary.lockFd >= 0) CloseKeepingErrno(temporary.lockFd);
  CloseKeepingErrno(temporary.fd);
  return false;
}

bool OpenTemporary(const std::string& path, Temporary& temporary) {
  for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
    if (TryTemporary(path, temporary)) return true;
    if (errno != ENOENT) return false;
  }
  return false;
}

// Writes bytes to a fresh temporary file beside target and renames it over
// target; false, with errno the reason of the first step that failed, while
// the old file is untouched.
bool WriteAndRename(const std::string& target, const std::vector<unsigned char>& bytes) {
  Temporary temporary;
  if (!OpenTemporary(target, temporary)) return false;
  bool ok = TakeModeOf(target, temporary.fd) && WriteAll(temporary.fd, bytes) &&
            ::fsync(temporary.fd) == 0;
  ok = CloseAfter(ok, temporary.fd);
  ok = ok && std::rename(temporary.name.c_str(), target.c_str()) == 0;
  if (!ok) UnlinkKeepingErrno(temporary.name);
  CloseKeepingErrno(temporary.lockFd);
  return ok;
}

// Removes one temporary when it is a regular file (a link is not followed)
// that no live writer holds: its lock must be taken at once, and one that
// cannot be locked for any reason stays. Once locked, the name must still be
// the file opened, which another save may have made anew.
void RemoveIfLeftover(int folderFd, const char* name) {
  struct stat named {};
  if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) {
    return;
  }
  const int fd = OpenToLock(folderFd, name);
  if (fd < 0) return;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && SameFile(named, opened) && TryLock(fd, false) == LockTry::kLocked &&
      NamesFile(folderFd, name, fd)) {
    ::unlinkat(folderFd, name, 0);
  }
  ::close(fd);
}

// The temporaries of saves of path in its folder.
void RemoveLeftoversBeside(const std::string& path) {
  const std::string base = path.substr(path.rfind('/') + 1);
  DIR* listing = ::opendir(FolderOf(path).c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryName(entry->d_name, base)) RemoveIfLeftover(::dirfd(listing), entry->d_name);
  }
  ::closedir(listing);
}

}  // namespace

ReplaceOutcome ReplaceFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  ReplaceOutcome outcome;
  outcome.file = ReplacedName(path);
  if (!WriteAndRename(outcome.file, bytes)) {
    outcome.error = errno;
    return outcome;
  }
  // Once renamed, the new file is in place: a failed sync is told apart.
  if (!SyncFolder(FolderOf(outcome.file))) outcome.folderError = errno;
  return outcome;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  return CloseAfter(::fsync(fd) == 0, fd);
}

void RemoveLeftoverTemporaries(const std::string& path) {
  if (path.empty()) return;
  RemoveLeftoversBeside(path);
  const std::string target = ReplacedName(path);
  if (target != path) RemoveLeftoversBeside(target);
}
