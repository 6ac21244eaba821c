#pragma once
// The flocks a save's temporary, the clean-up of leftovers (engine/safe_file.h)
// and the one-copy guard (engine/single_copy.h) take, with the one rule for a
// file system that gives none.

#include <sys/stat.h>
#include <sys/types.h>

// What a try at an exclusive flock came to; errno tells the reason of any but
// kLocked.
enum class LockTry {
  kLocked,
  kHeldElsewhere,  // another open of the file holds it
  kNoLocks,        // LocksUnavailable(errno)
  kFailed,         // any other refusal
};
// flock(fd, LOCK_EX), at once or waiting, made again when interrupted.
LockTry TryLock(int fd, bool wait);
// The one rule for a file system without locks to give: an NFS server without
// its lock service (ENOLCK), one that never had them (EOPNOTSUPP, EINVAL), or
// NFS's flock on a descriptor not open for writing (EBADF).
bool LocksUnavailable(int error);
// Opens name in the folder to lock it, links not followed and a fifo not
// waited for, closed on exec: for writing, as NFS's flock needs, else, where
// its owner may not write it (EACCES; a umask such as 0277 makes such files),
// for reading, which a local disk locks as well. flags may add O_CREAT (the
// mode is then kLockFileMode less the umask). An interrupted open is made again.
int OpenToLock(int folderFd, const char* name, int flags = 0);
// A file made only to be locked holds nothing of the player's: it is his alone.
inline constexpr mode_t kLockFileMode = 0600;
// Whether two stats are of one file: a lock is worth something only on the
// file a name still stands for.
bool SameFile(const struct stat& a, const struct stat& b);
