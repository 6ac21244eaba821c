#pragma once
// Another process that holds an flock on a file (made when missing, of the
// umask's mode, with `bytes` written into it) until it is killed, as another
// copy of the program or a save in progress does. The lock is taken through the
// descriptor it wrote with, so it holds a file that is made read-only. Its open
// goes past any open a test program puts in the C library's place; its flock is
// the test program's, so a rule that refuses locks refuses this one too. After
// the fork the child calls only what is safe in a child of a program that may
// run threads.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class LockingChild {
 public:
  explicit LockingChild(const std::string& path, const std::string& bytes = {}) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = static_cast<int>(
          ::syscall(SYS_openat, AT_FDCWD, path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
      const bool written =
          fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      const char locked = written && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &locked, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~LockingChild() { Kill(); }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool locked() const { return locked_; }
  // Ends as a crash does, with nothing given up by hand.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};
