#pragma once
// How a save replaces its file: a temporary file beside it, fully written and
// flushed, renamed over the old one, then the folder synced, so a crash, a kill
// or a full disk leaves the old file or the new one, never half of either; and
// the clean-up of what a killed save left. A link at the save's name leads the
// write to ReplacedName (engine/file_names.h); the temporary's lock is an
// flock of engine/file_lock.h.

#include <string>
#include <vector>

// What a replace came to.
struct ReplaceOutcome {
  std::string file;  // the name replaced: ReplacedName(path), in FolderOf(file)
  int error = 0;     // 0 once the new file is in place, else the failed step's reason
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
