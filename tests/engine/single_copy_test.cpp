// The lock that keeps a second copy of the program off one save file.
#include "engine/single_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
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
constexpr uid_t kNobody = 65534;

// The descriptor this process has open on path, or -1.
int OpenDescriptorOf(const fs::path& path) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == path) return std::stoi(entry.path().filename());
  }
  return -1;
}

bool ClosedOnExec(int fd) { return fd >= 0 && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// Another copy of the program in a child process: it takes its lock on path
// and holds what it got until it is killed, which frees the lock. Its
// allocations are safe after the fork: the C library's malloc is.
class ForkedCopy : public HoldingChild {
 public:
  explicit ForkedCopy(const std::string& path)
      : HoldingChild([&path] { return (new SingleCopyLock(path))->state() == State::kHeld; }) {}
  bool held() const { return got(); }
};

class SingleCopyLockTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plk_lock XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    path = (folder / "plnkgame.dat.lock").string();
    g_refusedPath = path;
  }
  void TearDown() override {
    ClearRefusals();
    fs::remove_all(folder);
  }

  fs::path folder;
  std::string path;
};

// Whatever the umask, the lock file is made 0600; the folder is locked beside
// it. Neither descriptor goes to programs started from the game (the browser).
TEST_F(SingleCopyLockTest, TheFirstCopyMakesTheFileAndHoldsItsLockUntilItEnds) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0277}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    {
      const SingleCopyLock first(path);
      ::umask(old);
      EXPECT_EQ(first.state(), State::kHeld);
      EXPECT_EQ(first.error(), 0);
      struct stat status {};
      ASSERT_EQ(::lstat(path.c_str(), &status), 0);
      EXPECT_TRUE(S_ISREG(status.st_mode));
      EXPECT_EQ(status.st_mode & 0777, 0600u);
      const int fd = OpenDescriptorOf(path);
      EXPECT_TRUE(ClosedOnExec(fd));
      EXPECT_TRUE(ClosedOnExec(OpenDescriptorOf(folder)));
      // Another open of the file is another copy, even in this process.
      const SingleCopyLock second(path);
      EXPECT_EQ(second.state(), State::kHeldElsewhere);
      EXPECT_EQ(OpenDescriptorOf(path), fd) << "the refused copy left a descriptor open";
    }
    EXPECT_EQ(OpenDescriptorOf(path), -1);
    EXPECT_EQ(OpenDescriptorOf(folder), -1);
    EXPECT_TRUE(fs::is_regular_file(path)) << "the lock file stays for the next copies";
    const SingleCopyLock after(path);
    EXPECT_EQ(after.state(), State::kHeld);
    fs::remove(path);
  }
}

// Another process holding the lock file's lock, or only the folder's (a copy
// that could not use the file), keeps this one out until it crashes.
TEST_F(SingleCopyLockTest, AnotherProcessHoldingEitherLockKeepsThisOneOutUntilItCrashes) {
  {
    LockingChild other(path);
    ASSERT_TRUE(other.locked());
    const SingleCopyLock refused(path);
    EXPECT_EQ(refused.state(), State::kHeldElsewhere);
    other.Kill();
    const SingleCopyLock after(path);
    EXPECT_EQ(after.state(), State::kHeld);
  }
  fs::remove(path);
  fs::create_symlink("nowhere", path);
  ForkedCopy other(path);
  ASSERT_TRUE(other.held());
  {
    const SingleCopyLock refused(path);
    EXPECT_EQ(refused.state(), State::kHeldElsewhere);
  }
  fs::remove(path);  // the lock file is usable now: the folder's lock alone refuses
  {
    const SingleCopyLock refused(path);
    EXPECT_EQ(refused.state(), State::kHeldElsewhere);
  }
  other.Kill();
  const SingleCopyLock after(path);
  EXPECT_EQ(after.state(), State::kHeld);
}

// The lock file's open and the two locks, each refused: only another holder
// refuses the copy, one lock of the two is enough, and only a file system with
// no lock for either (an NFS server without its lock service, or NFS's lock
// on descriptors not open for writing) leaves the program unguarded, with the
// reason. An interrupted call is made again.
TEST_F(SingleCopyLockTest, EachRefusalOfTheOpenOrTheLocksHasItsOutcome) {
  struct Case {
    const char* what;
    std::vector<int> openRefusals;
    std::vector<int> flockRefusals;  // the file's, then the folder's
    State state;
    bool fileHeld;
    std::vector<int> openModes;
    int error;
    bool folderHeld = true;  // when the state is kHeld
  } cases[] = {
      {"no lock service", {}, {ENOLCK, ENOLCK}, State::kUnavailable, false, {O_RDWR}, ENOLCK},
      {"locks not supported", {}, {EOPNOTSUPP, EOPNOTSUPP}, State::kUnavailable, false, {O_RDWR},
       EOPNOTSUPP},
      {"locks not for this file", {}, {EINVAL, EINVAL}, State::kUnavailable, false, {O_RDWR},
       EINVAL},
      {"an NFS lock on read-only descriptors", {EACCES}, {EBADF, EBADF}, State::kUnavailable,
       false, {O_RDWR, O_RDONLY}, EBADF},
      {"no lock file, no lock on the folder", {EROFS}, {ENOLCK}, State::kUnavailable, false,
       {O_RDWR}, ENOLCK},
      {"another copy", {}, {EWOULDBLOCK}, State::kHeldElsewhere, false, {O_RDWR}, 0},
      {"another copy holding the folder only", {}, {0, EWOULDBLOCK}, State::kHeldElsewhere, false,
       {O_RDWR}, 0},
      {"the file's lock refused, the folder's held", {}, {ENOLCK}, State::kHeld, false, {O_RDWR},
       0},
      {"NFS: the file's lock held, the folder's refused", {}, {0, EBADF}, State::kHeld, true,
       {O_RDWR}, 0, false},
      {"an interrupted lock", {}, {EINTR, EINTR}, State::kHeld, true, {O_RDWR}, 0},
      {"an interrupted open", {EINTR, EINTR}, {}, State::kHeld, true, {O_RDWR, O_RDWR, O_RDWR},
       0},
      {"a file its owner may not write", {EACCES}, {}, State::kHeld, true, {O_RDWR, O_RDONLY}, 0},
      {"a file that may not be read either", {EACCES, EACCES}, {}, State::kHeld, false,
       {O_RDWR, O_RDONLY}, 0},
      {"a read-only file system", {EROFS}, {}, State::kHeld, false, {O_RDWR}, 0},
      {"a full disk", {ENOSPC}, {}, State::kHeld, false, {O_RDWR}, 0},
  };
  for (const Case& c : cases) {
    g_openRefusals.assign(c.openRefusals.begin(), c.openRefusals.end());
    g_flockRefusals.assign(c.flockRefusals.begin(), c.flockRefusals.end());
    g_openModes.clear();
    {
      const SingleCopyLock lock(path);
      EXPECT_EQ(lock.state(), c.state) << c.what;
      EXPECT_EQ(lock.error(), c.error) << c.what << ": " << std::strerror(lock.error());
      EXPECT_EQ(OpenDescriptorOf(path) >= 0, c.fileHeld) << c.what;
      EXPECT_EQ(OpenDescriptorOf(folder) >= 0, c.state == State::kHeld && c.folderHeld) << c.what;
    }
    EXPECT_TRUE(g_openRefusals.empty() && g_flockRefusals.empty()) << c.what;
    EXPECT_EQ(g_openModes, c.openModes) << c.what;
  }
}

// A lock file that cannot be used (a folder, a link, a fifo at its name, one
// this user may not open: root's after a run under sudo, or mode 0000) gives
// way to the folder's lock: a second copy is refused, also beside a root's copy
// that holds both. Nothing waits on a fifo or is made through a link.
TEST_F(SingleCopyLockTest, AnUnusableLockFileGivesWayToTheFolderLock) {
  const bool root = ::geteuid() == 0;
  const std::string target = (folder / "target").string();
  struct Case {
    const char* what;
    void (*make)(const std::string& path, const std::string& target);
    bool firstAsRoot;  // the first copy a run under sudo
  } cases[] = {
      {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); },
       false},
      {"a link to a file",
       [](const std::string& at, const std::string& to) {
         ::close(::creat(to.c_str(), 0600));
         fs::create_symlink(to, at);
       },
       false},
      {"a link to nothing",
       [](const std::string& at, const std::string& to) { fs::create_symlink(to, at); }, false},
      {"a link to /dev/null",
       [](const std::string& at, const std::string&) { fs::create_symlink("/dev/null", at); },
       false},
      {"a fifo", [](const std::string& at, const std::string&) { ::mkfifo(at.c_str(), 0600); },
       false},
      {"mode 0000", [](const std::string& at, const std::string&) { ::close(::creat(at.c_str(), 0)); },
       false},
      {"root's 0600, root's copy running",
       [](const std::string& at, const std::string&) { ::close(::creat(at.c_str(), 0600)); }, true},
  };
  // As root, whom modes do not stop, the copies run as another user.
  fs::permissions(folder, fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.firstAsRoot && !root) continue;  // only root can leave a file of root's
    c.make(path, target);
    const bool waited = WaitsOnFifo(path, [&] {
      std::optional<SingleCopyLock> rootCopy;
      if (c.firstAsRoot) rootCopy.emplace(path);
      if (root) ::setfsuid(kNobody);
      const SingleCopyLock first(path);
      const SingleCopyLock second(path);
      if (root) ::setfsuid(0);
      if (rootCopy) {
        EXPECT_EQ(rootCopy->state(), State::kHeld);
        EXPECT_EQ(first.state(), State::kHeldElsewhere);
      } else {
        EXPECT_EQ(first.state(), State::kHeld);
      }
      EXPECT_EQ(second.state(), State::kHeldElsewhere);
      if (!c.firstAsRoot) {
        EXPECT_EQ(OpenDescriptorOf(path), -1) << "the file was not used";
      }
    });
    EXPECT_FALSE(waited);
    if (fs::exists(target)) {
      const SingleCopyLock onTarget(target);
      EXPECT_EQ(onTarget.state(), State::kHeld) << "the link's target was locked";
    } else {
      EXPECT_FALSE(fs::is_symlink(target));
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << "what stood there stays";
    fs::remove_all(path);
    fs::remove_all(target);
  }
  fs::remove_all(folder);
  const SingleCopyLock noFolder(path);
  EXPECT_EQ(noFolder.state(), State::kUnavailable);
  EXPECT_EQ(noFolder.error(), ENOENT);
  EXPECT_FALSE(fs::exists(folder));
}

// On NFS, which locks only descriptors open for writing, a lock file its owner
// may not write (made under a umask such as 0277 or left so by an older run)
// is made 0600 and opened for writing; only where it cannot be is the program
// unguarded.
TEST_F(SingleCopyLockTest, OnNfsALockFileItsOwnerMayNotWriteIsMadeWritable) {
  struct Case {
    const char* what;
    bool there;  // a lock file of mode 0400 before the copy starts
    mode_t umask;
    std::vector<int> openRefusals;
    std::vector<int> fchmodRefusals;
    State state;
    mode_t modeAfter;
  } cases[] = {
      {"made under umask 0277", false, 0277, {}, {}, State::kHeld, 0600},
      {"left 0400", true, 022, {EACCES}, {}, State::kHeld, 0600},
      {"left 0400, its fchmod refused", true, 022, {EACCES}, {EPERM}, State::kUnavailable, 0400},
      {"left 0400, its open for writing refused again", true, 022, {EACCES, 0, EACCES}, {},
       State::kUnavailable, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.there) ::close(::creat(path.c_str(), 0400));
    g_nfsFlock = true;
    g_openRefusals.assign(c.openRefusals.begin(), c.openRefusals.end());
    g_fchmodRefusals.assign(c.fchmodRefusals.begin(), c.fchmodRefusals.end());
    const mode_t old = ::umask(c.umask);
    {
      const SingleCopyLock first(path);
      ::umask(old);
      EXPECT_EQ(first.state(), c.state);
      if (c.state == State::kUnavailable) {
        EXPECT_EQ(first.error(), EBADF);
      }
      EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(c.modeAfter));
      EXPECT_TRUE(g_openRefusals.empty() && g_fchmodRefusals.empty());
      if (c.state == State::kHeld) {
        const SingleCopyLock second(path);
        EXPECT_EQ(second.state(), State::kHeldElsewhere);
      }
    }
    g_nfsFlock = false;
    fs::remove(path);
  }
}

}  // namespace
