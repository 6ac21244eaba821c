#pragma once
// How a save replaces its file: a temporary file beside it, fully written and
// flushed, renamed over the old one, then the folder synced, so a crash, a kill
// or a full disk leaves the old file or the new one, never half of either. Also
// the clean-up of what a killed save left, the name a link at the save leads
// to, and the locks that a save's temporary and the one-copy guard
// (engine/single_copy.h) take.

#include <sys/types.h>

#include <string>
#include <vector>

// What a replace came to.
struct ReplaceOutcome {
  std::string file;    // the name replaced: ReplacedName(path)
  std::string folder;  // the folder file is written in, the one a refused write names
  int error = 0;       // 0 once the new file is in place, else the failed step's reason
  int folderError = 0;  // once in place: 0, or why the folder's sync failed
  explicit operator bool() const { return error == 0; }
};

// Replaces the file at path with bytes, through a temporary file beside it
// (path + ".tmp-" + six letters or digits). A symbolic link at path is kept:
// what is replaced is ReplacedName(path), which need not exist yet, though its
// folder must; the temporary and the folder's sync are beside that name. The
// new file takes the mode of the file it replaces and its group where the
// player may give it (else a new file's mode: 0666 less the umask). A file of
// several hard links is replaced at this name only, as every rename replaces.
// The writer holds an flock on the temporary until the rename, where the file
// system has locks. On a failure the old file is untouched, no temporary stays
// and errno is the reason too.
ReplaceOutcome ReplaceFile(const std::string& path, const std::vector<unsigned char>& bytes);
// Flushes a folder's entries (a rename in it) to disk; false when it cannot,
// with errno the reason.
bool SyncFolder(const std::string& folder);
// Removes the temporary files a killed ReplaceFile of path left beside it and,
// for a link, beside ReplacedName(path): only regular files with a temporary's
// name (never through a symbolic link), and only when their lock can be taken
// at once, so a live save keeps its own; where no lock can be taken, every
// temporary stays.
void RemoveLeftoverTemporaries(const std::string& path);
// The name a save of path replaces: path itself, or for a symbolic link the last
// name its chain of links leads to (which need not exist yet). A loop of links
// or a chain longer than the system follows gives path.
std::string ReplacedName(const std::string& path);
// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);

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
