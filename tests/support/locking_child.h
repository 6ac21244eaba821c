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

// A child process that takes something (a lock) with take(), tells whether
// it got it, and holds it until it is killed. take runs in the child.
class HoldingChild {
 public:
  template <typename Take>
  explicit HoldingChild(Take take) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const char got = take() ? 'y' : 'n';
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &got, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    got_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~HoldingChild() { Kill(); }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  bool got() const { return got_; }
  // Ends as a crash does, with nothing given up by hand.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool got_ = false;
};

class LockingChild : public HoldingChild {
 public:
  explicit LockingChild(const std::string& path, const std::string& bytes = {})
      : HoldingChild([&path, &bytes] {
          const int fd = static_cast<int>(
              ::syscall(SYS_openat, AT_FDCWD, path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
          return fd >= 0 &&
                 ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                 ::flock(fd, LOCK_EX) == 0;
        }) {}

  bool locked() const { return got(); }
};
