#pragma once
// One copy of the program at a time per save file: an exclusive flock on a lock
// file, held while the process lives. The kernel gives it up when the process
// ends, however it ends, so a crash leaves no stale lock. The file stays in its
// folder between runs: were it removed, a copy starting then could lock a new
// file while another still holds the old one.

#include <string>

class SingleCopyLock {
 public:
  enum class State {
    kHeld,           // this process holds it
    kHeldElsewhere,  // another process does
    // No lock to be had: the file cannot be made or opened as a regular file,
    // or the file system serves no locks (an NFS server without its lock
    // service). The program goes on unlocked, as it did before it locked.
    kUnavailable,
  };

  // Opens the regular file at path, made (mode 0600) when missing, a link not
  // followed and a fifo not waited for, and tries its lock at once. The
  // descriptor is closed on exec, so started programs do not hold it.
  explicit SingleCopyLock(const std::string& path);
  // Gives the lock up.
  ~SingleCopyLock();
  SingleCopyLock(const SingleCopyLock&) = delete;
  SingleCopyLock& operator=(const SingleCopyLock&) = delete;

  State state() const { return state_; }
  // Why it is unavailable (the errno of the refusal), else 0.
  int error() const { return error_; }

 private:
  void Close();

  int fd_ = -1;
  State state_ = State::kUnavailable;
  int error_ = 0;
};
