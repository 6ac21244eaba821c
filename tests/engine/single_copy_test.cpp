// The lock that keeps a second copy of the program off one save file.
#include "engine/single_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/lock_refusals.h"
#include "tests/support/fifo_wait.h"
#include "tests/support/locking_child.h"

// Names a state in the tests' messages.
void PrintTo(SingleCopyLock::State state, std::ostream* out) {
  constexpr const char* kNames[] = {"held", "held elsewhere", "unavailable"};
  *out << kNames[static_cast<int>(state)];
}

namespace {

namespace fs = std::filesystem;
using State = SingleCopyLock::State;

// The descriptor this process has open on path, or -1.
int OpenDescriptorOf(const fs::path& path) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == path) return std::stoi(entry.path().filename());
  }
  return -1;
}

class SingleCopyLockTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plk_lock_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    path = (folder / "plnkgame.dat.lock").string();
    g_refusedPath = path;
  }
  void TearDown() override {
    g_refusedPath.clear();
    g_openRefusals.clear();
    g_flockRefusals.clear();
    g_openModes.clear();
    fs::remove_all(folder);
  }

  fs::path folder;
  std::string path;
};

TEST_F(SingleCopyLockTest, TheFirstCopyMakesTheFileAndHoldsItsLockUntilItEnds) {
  {
    const SingleCopyLock first(path);
    EXPECT_EQ(first.state(), State::kHeld);
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0600 & ~mask);
    // Programs started from the game (the browser) do not inherit it.
    const int fd = OpenDescriptorOf(path);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    // Another open of the file is another copy, even in this process.
    const SingleCopyLock second(path);
    EXPECT_EQ(second.state(), State::kHeldElsewhere);
    EXPECT_EQ(OpenDescriptorOf(path), fd) << "the refused copy left a descriptor open";
  }
  EXPECT_EQ(OpenDescriptorOf(path), -1);
  EXPECT_TRUE(fs::is_regular_file(path)) << "the lock file stays for the next copies";
  const SingleCopyLock after(path);
  EXPECT_EQ(after.state(), State::kHeld);
}

TEST_F(SingleCopyLockTest, AnotherProcessHoldingItKeepsThisOneOutUntilItCrashes) {
  LockingChild other(path);
  ASSERT_TRUE(other.locked());
  {
    const SingleCopyLock refused(path);
    EXPECT_EQ(refused.state(), State::kHeldElsewhere);
  }
  other.Kill();
  const SingleCopyLock after(path);
  EXPECT_EQ(after.state(), State::kHeld);
}

// Where the file system serves no locks (an NFS server without its lock
// service, or an NFS lock that needs a descriptor open for writing), or the
// file cannot be made, the program goes on unlocked; an interrupted call is
// made again.
TEST_F(SingleCopyLockTest, EachRefusalOfTheOpenOrTheLockHasItsOutcome) {
  struct Case {
    const char* what;
    std::vector<int> openRefusals;
    std::vector<int> flockRefusals;
    State state;
    std::vector<int> openModes;
  } cases[] = {
      {"no lock service", {}, {ENOLCK}, State::kUnavailable, {O_RDWR}},
      {"locks not supported", {}, {EOPNOTSUPP}, State::kUnavailable, {O_RDWR}},
      {"locks not for this file", {}, {EINVAL}, State::kUnavailable, {O_RDWR}},
      {"an NFS lock on a read-only descriptor", {EACCES}, {EBADF}, State::kUnavailable,
       {O_RDWR, O_RDONLY}},
      {"another copy", {}, {EWOULDBLOCK}, State::kHeldElsewhere, {O_RDWR}},
      {"an interrupted lock", {}, {EINTR, EINTR}, State::kHeld, {O_RDWR}},
      {"an interrupted open", {EINTR, EINTR}, {}, State::kHeld, {O_RDWR, O_RDWR, O_RDWR}},
      {"a file its owner may not write", {EACCES}, {}, State::kHeld, {O_RDWR, O_RDONLY}},
      {"a file that may not be read either", {EACCES, EACCES}, {}, State::kUnavailable,
       {O_RDWR, O_RDONLY}},
      {"a read-only file system", {EROFS}, {}, State::kUnavailable, {O_RDWR}},
      {"a full disk", {ENOSPC}, {}, State::kUnavailable, {O_RDWR}},
  };
  for (const Case& c : cases) {
    g_openRefusals.assign(c.openRefusals.begin(), c.openRefusals.end());
    g_flockRefusals.assign(c.flockRefusals.begin(), c.flockRefusals.end());
    g_openModes.clear();
    {
      const SingleCopyLock lock(path);
      EXPECT_EQ(lock.state(), c.state) << c.what;
      EXPECT_EQ(OpenDescriptorOf(path) >= 0, c.state == State::kHeld) << c.what;
    }
    EXPECT_TRUE(g_openRefusals.empty() && g_flockRefusals.empty()) << c.what;
    EXPECT_EQ(g_openModes, c.openModes) << c.what;
  }
}

// Anything at the lock file's name that is not a regular file, or a folder
// that is not there, is no lock: the program goes on, without waiting on a
// fifo, and nothing is made through a link.
TEST_F(SingleCopyLockTest, NoRegularFileAtItsNameIsNoLock) {
  const std::string target = (folder / "target").string();
  struct Case {
    const char* what;
    void (*make)(const std::string& path, const std::string& target);
  } cases[] = {
      {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); }},
      {"a link to a file",
       [](const std::string& at, const std::string& to) {
         const int fd = ::creat(to.c_str(), 0600);
         ::close(fd);
         fs::create_symlink(to, at);
       }},
      {"a link to nothing",
       [](const std::string& at, const std::string& to) { fs::create_symlink(to, at); }},
      {"a fifo", [](const std::string& at, const std::string&) { ::mkfifo(at.c_str(), 0600); }},
  };
  for (const Case& c : cases) {
    c.make(path, target);
    const bool waited = WaitsOnFifo(path, [&] {
      const SingleCopyLock lock(path);
      EXPECT_EQ(lock.state(), State::kUnavailable) << c.what;
    });
    EXPECT_FALSE(waited) << c.what;
    EXPECT_EQ(OpenDescriptorOf(path), -1) << c.what;
    if (fs::exists(target)) {
      const SingleCopyLock onTarget(target);
      EXPECT_EQ(onTarget.state(), State::kHeld) << c.what << ": the link's target was locked";
    } else {
      EXPECT_FALSE(fs::is_symlink(target)) << c.what;
    }
    fs::remove_all(path);
    fs::remove_all(target);
  }
  fs::remove_all(folder);
  const SingleCopyLock noFolder(path);
  EXPECT_EQ(noFolder.state(), State::kUnavailable);
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
