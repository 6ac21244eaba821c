// Holds a write lease on a file as a file server does, and keeps it for a
// while after an open by someone else breaks it, so that the opener waits.
//   e2e_lease_holder <file> <seconds held after the break>
// Prints "held <openat's system call number>" once the lease is taken (or
// "no leases" where the file system gives none, and ends with code 2), then
// "broken" when the break comes.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: e2e_lease_holder <file> <seconds>\n");
    return 1;
  }
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGIO);
  sigprocmask(SIG_BLOCK, &breaks, nullptr);  // SIGIO's default would end us
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
    const bool none = errno == EINVAL;
    std::perror(argv[1]);
    if (none) std::puts("no leases");
    return none ? 2 : 1;
  }
  std::printf("held %d\n", static_cast<int>(SYS_openat));
  std::fflush(stdout);
  // Far longer than any start takes to come to its read.
  const timespec wait{120, 0};
  if (sigtimedwait(&breaks, nullptr, &wait) != SIGIO) return 1;
  std::puts("broken");
  std::fflush(stdout);
  sleep(static_cast<unsigned>(std::atoi(argv[2])));
  return 0;
}
