#pragma once
// One copy of the program at a time per save file: exclusive flocks on a lock
// file and on its folder, held while the process lives. The kernel gives them
// up when the process ends, however it ends, so a crash leaves no stale lock.
// The file stays in its folder between runs: were it removed, a copy starting
// then could lock a new file while another still holds the old one.
//
// Both are taken because neither serves everywhere: NFS locks only descriptors
// open for writing, which a folder never is; a lock file may be unusable (left
// root's by a run under sudo, of mode 0000, a link, a fifo or a folder at its
// name). A copy that can use only one of them still meets any other copy that
// holds both.

#include <string>

class SingleCopyLock {
 public:
  enum class State {
    kHeld,           // this process holds the file's lock or the folder's
    kHeldElsewhere,  // another process holds either
    // No lock to be had on either: the file system serves none (an NFS server
    // without its lock service) or the folder cannot be opened. The program
    // goes on unguarded, and the player is to be told.
    kUnavailable,
  };

  // Opens the regular file at path, made when missing, a link not followed and
  // a fifo not waited for; a lock file this user owns is kept 0600 whatever the
  // umask. Opens path's folder too, and tries both locks at once. The
  // descriptors are closed on exec, so started programs do not hold them.
  explicit SingleCopyLock(const std::string& path);
  // Gives the locks up.
  ~SingleCopyLock();
  SingleCopyLock(const SingleCopyLock&) = delete;
  SingleCopyLock& operator=(const SingleCopyLock&) = delete;

  State state() const { return state_; }
  // The lock file's name, as given.
  const std::string& path() const { return path_; }
  // For kUnavailable, the reason the lock file gave none (else its folder's);
  // 0 otherwise.
  int error() const { return error_; }

 private:
  void Close();

  std::string path_;
  int fileFd_ = -1;
  int folderFd_ = -1;
  State state_ = State::kUnavailable;
  int error_ = 0;
};
