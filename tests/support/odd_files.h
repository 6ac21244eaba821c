#pragma once
// Things at a file's name that a reader must cope with: a huge file that takes
// no room (sparse), and a regular file under another process's write lease, as
// a file server holds one.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

// A file of size bytes, all of them a hole; false when it cannot be made.
inline bool MakeSparseFile(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool sized = ::ftruncate(fd, size) == 0;
  return ::close(fd) == 0 && sized;
}

// A child process that takes a write lease on a file and gives it up as soon
// as an open by anyone else breaks it (the kernel tells it with SIGIO), or,
// held on, once LetGo is called after that (the kernel itself ends a lease 45 s
// after the break, /proc/sys/fs/lease-break-time). After the fork it calls only
// what is safe in a child of a program that may run threads.
class LeaseHolder {
 public:
  enum Hold { kUntilBroken, kUntilLetGo };
  explicit LeaseHolder(const std::string& path, Hold hold = kUntilBroken) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (hold == kUntilLetGo && ::pipe2(go_, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) HoldUntilBroken(path.c_str(), ready[1], go_[0]);
    ::close(ready[1]);
    int answer = EIO;
    if (pid_ < 0 || ::read(ready[0], &answer, sizeof answer) != sizeof answer) answer = EIO;
    error_ = answer;
    ::close(ready[0]);
  }
  ~LeaseHolder() {
    for (const int end : go_) {
      if (end >= 0) ::close(end);
    }
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  // 0 once the lease is held, else why it could not be taken.
  int error() const { return error_; }
  // Held until let go: the child lets go once the break has reached it.
  void LetGo() {
    [[maybe_unused]] const ssize_t written = ::write(go_[1], "g", 1);
  }
  // Waits for the child: true when a break reached it and it let go.
  bool LetGoWhenBroken() {
    int status = 0;
    const bool ended = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  // Far beyond a break on a busy machine; the kernel itself waits 45 s.
  static constexpr time_t kBreakSeconds = 30;

  [[noreturn]] static void HoldUntilBroken(const char* path, int ready, int go) {
    sigset_t breaks;
    sigemptyset(&breaks);
    sigaddset(&breaks, SIGIO);
    sigprocmask(SIG_BLOCK, &breaks, nullptr);  // SIGIO's default would end the child
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    const int error = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno;
    [[maybe_unused]] const ssize_t written = ::write(ready, &error, sizeof error);
    if (error != 0) _exit(1);
    const timespec wait{kBreakSeconds, 0};
    const bool broken = sigtimedwait(&breaks, nullptr, &wait) == SIGIO;
    char word = 0;
    const bool toldToGo = go < 0 || ::read(go, &word, 1) == 1;
    _exit(broken && toldToGo && ::fcntl(fd, F_SETLEASE, F_UNLCK) == 0 ? 0 : 2);
  }

  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
  int error_ = EIO;
};
