// The safe replace of a file: what it keeps of the old file when it cannot
// succeed, and the mode the new file gets.
#include "engine/safe_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/lock_refusals.h"
#include "tests/engine/scratch_folder.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = ScratchFolder::Bytes;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', ' ', 'o', 'n', 'e'};

// Every refusal given back after each test.
class SafeFile : public ScratchFolder {
 protected:
  void TearDown() override {
    ClearRefusals();
    ScratchFolder::TearDown();
  }
};

TEST_F(SafeFile, ANewFileGetsTheUsualModeNotThePrivateOne) {
  const mode_t old = ::umask(022);
  const std::string path = PathOf("save.dat");
  const ReplaceOutcome outcome = ReplaceFile(path, kNew);
  ::umask(old);
  ASSERT_TRUE(outcome) << std::strerror(outcome.error);
  EXPECT_EQ(outcome.file, path);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  EXPECT_EQ(ReadBytes(path), kNew);
  EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"}) << "no temporary file may stay";
}

// ---- Replaces that cannot succeed keep the old file (the tests run as root, so ----
// ---- a read-only folder alone would not stop them) ----

TEST_F(SafeFile, AReplaceIntoAMissingFolderFailsAndNamesIt) {
  const std::string path = PathOf("no/such/folder/save.dat");
  errno = 0;
  const ReplaceOutcome outcome = ReplaceFile(path, kNew);
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.error, ENOENT);
  EXPECT_EQ(errno, ENOENT) << "the reason is told";
  EXPECT_EQ(outcome.file, path);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SafeFile, AReplaceOverADirectoryFailsAndKeepsIt) {
  const std::string path = PathOf("taken");
  fs::create_directory(path);
  WriteBytes(PathOf("taken/inside"), {1, 2, 3});
  errno = 0;
  const ReplaceOutcome outcome = ReplaceFile(path, kNew);
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.error, EISDIR) << "the rename's reason, not the clean-up's";
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(ReadBytes(PathOf("taken/inside")), (Bytes{1, 2, 3}));
  EXPECT_EQ(Entries(), std::set<std::string>{"taken"}) << "no temporary file may stay";
}

TEST_F(SafeFile, AReplaceIntoAKernelFolderFails) {
  EXPECT_FALSE(ReplaceFile("/proc/plk_save_test.dat", kNew));
  EXPECT_FALSE(fs::exists("/proc/plk_save_test.dat"));
}

TEST_F(SafeFile, AFailedWriteKeepsTheOldFile) {
  const std::string path = PathOf("plnkgame.dat");
  WriteBytes(path, kOld);
  {
    FileSizeLimit limit(64);  // a disk that fills up after 64 bytes
    ASSERT_TRUE(limit.ok());
    errno = 0;
    const ReplaceOutcome outcome = ReplaceFile(path, Bytes(4096, 'n'));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.error, EFBIG) << "the write's reason, not the clean-up's";
  }
  EXPECT_EQ(ReadBytes(path), kOld);
  EXPECT_EQ(Entries(), std::set<std::string>{"plnkgame.dat"}) << "no temporary file may stay";
}

// An immutable folder refuses even root.
class ImmutableFlag {
 public:
  explicit ImmutableFlag(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY)) {
    ok_ = fd_ >= 0 && Change(true);
  }
  ~ImmutableFlag() {
    if (ok_) Change(false);
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  bool Change(bool on) {
    int flags = 0;
    if (ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  int fd_;
  bool ok_ = false;
};

// A folder the test cannot write in: one without write permission, as a player
// meets it; root writes there anyway, so for root an immutable one. Not ok
// where neither can be made.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::string& path) : path_(path) {
    if (::stat(path_.c_str(), &before_) != 0 || ::chmod(path_.c_str(), 0555) != 0) return;
    ok_ = ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0;
    if (!ok_) ok_ = frozen_.emplace(path_).ok();
  }
  ~UnwritableFolder() {
    frozen_.reset();
    ::chmod(path_.c_str(), before_.st_mode & 07777);
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  struct stat before_ {};
  std::optional<ImmutableFlag> frozen_;
  bool ok_ = false;
};

TEST_F(SafeFile, AReplaceIntoAnUnwritableFolderKeepsTheOldFile) {
  const std::string path = PathOf("plnkgame.dat");
  WriteBytes(path, kOld);
  {
    UnwritableFolder unwritable(dir.string());
    if (!unwritable.ok()) GTEST_SKIP() << "cannot make a folder this user may not write here";
    const ReplaceOutcome outcome = ReplaceFile(path, kNew);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.file, path);
  }
  EXPECT_EQ(ReadBytes(path), kOld);
  EXPECT_EQ(Entries(), std::set<std::string>{"plnkgame.dat"});
}

// The replacing file takes the mode the player gave the file it replaces, at
// the save's name or at the end of a link, whatever the umask.
TEST_F(SafeFile, AReplacedFileKeepsTheModeThePlayerGaveIt) {
  const std::string target = PathOf("synced.dat");
  const std::string link = PathOf("save.dat");
  fs::create_symlink("synced.dat", link);
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0444}}) {
    for (const std::string& path : {target, link}) {
      SCOPED_TRACE(std::to_string(mode) + " at " + path);
      WriteBytes(target, kOld);
      ASSERT_EQ(::chmod(target.c_str(), mode), 0);
      const mode_t old = ::umask(022);
      const ReplaceOutcome outcome = ReplaceFile(path, kNew);
      ::umask(old);
      ASSERT_TRUE(outcome) << std::strerror(outcome.error);
      EXPECT_EQ(outcome.file, target);
      EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(mode));
      EXPECT_EQ(ReadBytes(target), kNew);
      EXPECT_TRUE(fs::is_symlink(link));
      fs::remove(target);
    }
  }
}

// A link to a file not made yet is kept and written through, where the
// folder it leads into is there; else nothing is saved, the link stays and
// the failure names that folder.
TEST_F(SafeFile, ALinkToAFileNotMadeYetIsWrittenThrough) {
  const std::string link = PathOf("save.dat");
  fs::create_symlink("synced/game.dat", link);
  const ReplaceOutcome missing = ReplaceFile(link, kNew);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.file, PathOf("synced/game.dat"));
  EXPECT_EQ(fs::read_symlink(link), "synced/game.dat");
  EXPECT_FALSE(fs::exists(PathOf("synced")));
  fs::create_directory(PathOf("synced"));
  const ReplaceOutcome written = ReplaceFile(link, kNew);
  EXPECT_TRUE(written) << std::strerror(written.error);
  EXPECT_EQ(written.file, PathOf("synced/game.dat"));
  EXPECT_EQ(fs::read_symlink(link), "synced/game.dat");
  EXPECT_EQ(ReadBytes(PathOf("synced/game.dat")), kNew);
}

// A file of two hard links is replaced at the name saved to only: the rename
// of every safe replace splits them, and the other name keeps the old bytes.
TEST_F(SafeFile, AFileOfTwoHardLinksIsSplitByTheReplace) {
  const std::string path = PathOf("save.dat");
  WriteBytes(path, kOld);
  fs::create_hard_link(path, PathOf("other name"));
  ASSERT_TRUE(ReplaceFile(path, kNew));
  EXPECT_EQ(ReadBytes(path), kNew);
  EXPECT_EQ(ReadBytes(PathOf("other name")), kOld);
  EXPECT_EQ(fs::hard_link_count(path), 1u);
}

// Each call of the replace refused: a lock where the file system has none is
// done without, anything else fails with its reason and keeps the old file,
// with no temporary left.
TEST_F(SafeFile, EachRefusalOfTheReplaceKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::deque<int>* refusals;
    int refusal;
    int error;  // 0: saved
  } cases[] = {
      {"no lock service", &g_flockRefusals, ENOLCK, 0},
      {"an interrupted lock", &g_flockRefusals, EINTR, 0},
      {"a lock that fails", &g_flockRefusals, EIO, EIO},
      {"the mode refused", &g_fchmodRefusals, EPERM, EPERM},
      {"the rename refused", &g_renameRefusals, EACCES, EACCES},
      {"the rename on a read-only file system", &g_renameRefusals, EROFS, EROFS},
  };
  const std::string path = PathOf("save.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, kOld);
    c.refusals->assign({c.refusal});
    const ReplaceOutcome outcome = ReplaceFile(path, kNew);
    EXPECT_TRUE(c.refusals->empty()) << "the call was made";
    EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
    EXPECT_EQ(ReadBytes(path), c.error == 0 ? kNew : kOld);
    EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"}) << "no temporary file may stay";
    ClearRefusals();
  }
}

// The group the player gave the save stays where he may give it (a group of
// his); where he may not (EPERM) the save goes on with his own, and any
// other refusal fails it. Only root can make a file of another group here.
TEST_F(SafeFile, TheGroupOfTheReplacedFileStaysWhereThePlayerMayGiveIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root makes a file of a group not its own";
  constexpr gid_t kOtherGroup = 65534;
  struct Case {
    const char* what;
    int refusal;
    int error;
    gid_t groupAfter;
  } cases[] = {
      {"given", 0, 0, kOtherGroup},
      {"not the player's to give", EPERM, 0, ::getegid()},
      {"refused by the disk", EIO, EIO, kOtherGroup},
  };
  const std::string path = PathOf("save.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, kOld);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (c.refusal != 0) g_fchownRefusals.assign({c.refusal});
    const ReplaceOutcome outcome = ReplaceFile(path, kNew);
    EXPECT_TRUE(g_fchownRefusals.empty());
    EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, c.groupAfter);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadBytes(path), c.error == 0 ? kNew : kOld);
    EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"});
    ClearRefusals();
  }
}

}  // namespace
