// The save file's readers and writers: where the file lives, every key and its
// text form, the defaults of a missing key and of a bad file, the damaged copy,
// the values checked before use, the game part and the demo snapshot text.
#include "screens/save_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/config.h"
#include "engine/file_names.h"
#include "engine/settings.h"
#include "games/game_field.h"
#include "engine/controls.h"
#include "engine/notice.h"
#include "engine/window.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "screens/scores_table.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fifo_wait.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/game_data.h"
#include "tests/support/locking_child.h"
#include "tests/support/odd_files.h"
#include "tests/support/read_refusal.h"

namespace {

namespace fs = std::filesystem;

// What one fsync flushed: the path of the file or folder, whether a second
// open of a file found it locked, and a folder's entries at that moment.
struct Flush {
  std::string path;
  bool folder = false;
  bool locked = false;
  std::vector<std::string> entries;
};

// Set while a test records the program's flushes.
std::vector<Flush>* g_flushes = nullptr;

// The test's own opens and locks, past the refusals the test program's open
// and flock may make.
int OpenUnhooked(const char* path, int flags, mode_t mode = 0) {
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode));
}

int FlockUnhooked(int fd, int operation) {
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

// Whether anyone holds the file's exclusive lock. A read-only open and a shared
// lock are what any owner may take whatever the file's mode, even on NFS.
bool LockedElsewhere(const std::string& path) {
  const int fd = OpenUnhooked(path.c_str(), O_RDONLY | O_NONBLOCK);  // a fifo is no wait
  if (fd < 0) return false;
  const bool locked = FlockUnhooked(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Flush Describe(int fd) {
  Flush flush;
  std::error_code error;
  flush.path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
  struct stat status {};
  flush.folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  if (!flush.folder) {
    flush.locked = LockedElsewhere(flush.path);
    return flush;
  }
  flush.entries = FolderEntries(flush.path);
  return flush;
}

// Which flushes the test program's fsync refuses, as a failing disk does.
enum class FsyncRefusal { kNone, kFiles, kFolders };
FsyncRefusal g_fsyncRefusal = FsyncRefusal::kNone;

bool FlushRefused(int fd) {
  if (g_fsyncRefusal == FsyncRefusal::kNone) return false;
  struct stat status {};
  const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  return folder == (g_fsyncRefusal == FsyncRefusal::kFolders);
}

// How the test program's flock answers: as a local disk does; as an NFS client
// does, where an exclusive lock needs a descriptor open for writing; or as
// where the server runs no lock service.
enum class FlockRule { kLocal, kNfs, kNoLockService };
FlockRule g_flockRule = FlockRule::kLocal;

// The reason the rule refuses the lock with, or 0 when the kernel decides.
int LockRefusal(int fd, int operation) {
  switch (g_flockRule) {
    case FlockRule::kLocal: return 0;
    case FlockRule::kNfs: {
      const bool readOnly = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
      return (operation & LOCK_EX) != 0 && readOnly ? EBADF : 0;
    }
    case FlockRule::kNoLockService: return ENOLCK;
  }
  return 0;
}

// Whether the test program's open refuses, as the kernel does for anyone but
// root, a write open of a file whose owner may not write it: as root, whom the
// kernel lets write any file, the tests see what a player sees.
bool g_ownerWriteChecked = false;

bool OwnerMayNotWrite(int folderFd, const char* path, int flags) {
  if (!g_ownerWriteChecked || (flags & O_ACCMODE) == O_RDONLY) return false;
  struct stat status {};
  const int follow = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
  return ::fstatat(folderFd, path, &status, follow) == 0 && (status.st_mode & S_IWUSR) == 0;
}

// O_TMPFILE holds O_DIRECTORY's bit: only all of its bits ask for a mode.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// What the test program's rename saw of a save's temporary: whether a new open
// of it found its lock held then.
struct Rename {
  std::string from;
  std::string to;
  bool locked = false;
};

// Set while a test records the program's renames.
std::vector<Rename>* g_renames = nullptr;

// The reason the test program refuses every rename with, as a folder the
// player may not write does; 0 when the kernel decides.
int g_renameRefusal = 0;
// Whether renames that must not replace are refused as unknown (EINVAL), as
// on file systems that cannot make that promise.
bool g_noReplaceUnknown = false;

// A test hook set for one scope, and back to its old value after it.
template <typename T>
class Scoped {
 public:
  Scoped(T& hook, T value) : hook_(hook), old_(hook) { hook_ = value; }
  ~Scoped() { hook_ = old_; }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  T& hook_;
  T old_;
};

}  // namespace

// The test program's own fsync, open, read, flock and renames stand in for the
// C library's, so the tests see what the save flushed and renamed and when, and
// can make the file system refuse a flush, an open, a read, a lock or a rename;
// by default they hand every call on to the kernel.
extern "C" int fsync(int fd) {
  if (g_flushes != nullptr) g_flushes->push_back(Describe(fd));
  if (FlushRefused(fd)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int openat(int folderFd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (OwnerMayNotWrite(folderFd, path, flags)) {
    errno = EACCES;
    return -1;
  }
  if (RefusesOpen(path)) return -1;
  const int fd = static_cast<int>(::syscall(SYS_openat, folderFd, path, flags, mode));
  NoteOpen(path, fd);
  return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (RefusesRead(fd)) return -1;
  return ::syscall(SYS_read, fd, buffer, count);
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return openat(AT_FDCWD, path, flags, mode);
}

extern "C" int flock(int fd, int operation) noexcept {
  if (const int refusal = LockRefusal(fd, operation); refusal != 0) {
    errno = refusal;
    return -1;
  }
  return FlockUnhooked(fd, operation);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) noexcept {
  const int refusal =
      g_renameRefusal != 0 ? g_renameRefusal
                           : (g_noReplaceUnknown && (flags & RENAME_NOREPLACE) != 0 ? EINVAL : 0);
  if (refusal != 0) {
    errno = refusal;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (g_renames != nullptr) g_renames->push_back({from, to, LockedElsewhere(from)});
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Each test gets a data home of its own, removed afterwards.
class SaveFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plk_save_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home = pattern;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    path = SaveFilePath();
    ASSERT_TRUE(EnsureFolder(SaveFolder()));
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
  }

  // A file holding text, enciphered as the program writes it.
  void WriteText(const std::string& text) {
    ASSERT_TRUE(SaveEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength));
  }

  bool Read(SaveOptionValues& values) { return ReadSaveFile(path, tree, values, table); }

  fs::path home;
  std::string path;
  OConfig tree;
  TScoresTable table;
};

// Every option field away from both default columns.
SaveOptionValues Unusual() {
  SaveOptionValues v;
  v.autosave = true;
  v.sound = false;
  v.paused = true;
  v.level = 2;
  v.gameSpeed = 0;
  v.gameKind = 4;
  v.playerName = "Ann \"A\"";
  v.newGameNeeded = true;
  v.windowMode = true;
  return v;
}

void ExpectSameOptions(const SaveOptionValues& a, const SaveOptionValues& b) {
  EXPECT_EQ(a.autosave, b.autosave);
  EXPECT_EQ(a.sound, b.sound);
  EXPECT_EQ(a.paused, b.paused);
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.gameSpeed, b.gameSpeed);
  EXPECT_EQ(a.gameKind, b.gameKind);
  EXPECT_EQ(a.playerName, b.playerName);
  EXPECT_EQ(a.newGameNeeded, b.newGameNeeded);
  EXPECT_EQ(a.windowMode, b.windowMode);
}

TEST_F(SaveFile, LivesInThePlinkoraFolderOfTheDataHome) {
  EXPECT_EQ(path, (home / "plinkora" / "plnkgame.dat").string());
}

TEST_F(SaveFile, EveryOptionKeyAndTheScoresComeBackAsWritten) {
  table.AddLine("14-12-126\tAnn\t402\t77");
  table.AddLine("1-1-100\tBob\t0\t-3");
  WriteOptionKeys(tree, Unusual(), table);
  ASSERT_TRUE(WriteSaveFile(path, tree));

  OConfig fresh;
  TScoresTable freshTable;
  SaveOptionValues read;
  ASSERT_TRUE(ReadSaveFile(path, fresh, read, freshTable));
  ExpectSameOptions(read, Unusual());
  std::string a, b;
  table.Save(a);
  freshTable.Save(b);
  EXPECT_EQ(b, a);
  EXPECT_EQ(freshTable.rows.size(), 2u);
}

TEST_F(SaveFile, EachFlagComesBackBothWays) {
  for (bool on : {false, true}) {
    SaveOptionValues v;
    v.autosave = v.sound = v.paused = v.newGameNeeded = v.windowMode = on;
    OConfig written;
    WriteOptionKeys(written, v, table);
    SaveOptionValues read;
    read.autosave = read.sound = read.paused = read.newGameNeeded = read.windowMode = !on;
    ASSERT_TRUE(ReadSaveText(written.SaveToString(), tree, read, table));
    ExpectSameOptions(read, v);
  }
}

TEST_F(SaveFile, OptionKeysAreWrittenInTheirTextForms) {
  table.AddLine("14-12-126\tAnn\t402\t77");
  WriteOptionKeys(tree, Unusual(), table);
  EXPECT_EQ(tree.SaveToString(),
            "Game = {\n"
            "\tOptions = {\n"
            "\t\tAutosave=1\n"
            "\t\tGameKind=4\n"
            "\t\tGameSpeed=0\n"
            "\t\tLevel=2\n"
            "\t\tNewGameNeeded=1\n"
            "\t\tPaused=1\n"
            "\t\tPlayerName=\"Ann \\\"A\\\"\"\n"
            "\t\tSound=0\n"
            "\t\tWindowMode=1\n"
            "\t}\n"
            "\tScores = {\n"
            "\t\tTable=\"14-12-126\\tAnn\\t402\\t77\\n\"\n"
            "\t}\n"
            "}\n");
}

TEST_F(SaveFile, SavingKeepsTheOtherKeysOfTheTree) {
  tree.SetInt("width", 7);
  WriteOptionKeys(tree, Unusual(), table);
  ASSERT_TRUE(WriteSaveFile(path, tree));
  SaveOptionValues read;
  OConfig fresh;
  ASSERT_TRUE(ReadSaveFile(path, fresh, read, table));
  EXPECT_EQ(fresh.GetInt("width", 0), 7);
}

TEST_F(SaveFile, MissingKeysAndBadFilesGiveTheirOwnDefaults) {
  struct Case {
    const char* what;
    bool fileExists;
    bool good;
    bool sound;
    std::int32_t gameSpeed;
  };
  const Case cases[] = {
      {"readable file without keys", true, true, false, 3},
      {"no file", false, false, true, 2},
  };
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.fileExists) WriteText("");
    SaveOptionValues v = Unusual();
    v.newGameNeeded = false;
    table.AddLine("d\tA\t0\t1");
    EXPECT_EQ(Read(v), c.good) << c.what;
    EXPECT_EQ(v.sound, c.sound) << c.what;
    EXPECT_EQ(v.gameSpeed, c.gameSpeed) << c.what;
    EXPECT_FALSE(v.autosave) << c.what;
    EXPECT_FALSE(v.paused) << c.what;
    EXPECT_EQ(v.level, 0) << c.what;
    EXPECT_EQ(v.gameKind, 0) << c.what;
    EXPECT_EQ(v.playerName, "") << c.what;
    EXPECT_FALSE(v.windowMode) << c.what;
    EXPECT_FALSE(v.newGameNeeded) << c.what;
    EXPECT_TRUE(table.rows.empty()) << c.what;
  }
}

TEST_F(SaveFile, UnreadableFileKeepsTheNewGameFlagAndTheTree) {
  tree.SetInt("width", 9);
  SaveOptionValues v = Unusual();
  EXPECT_FALSE(Read(v));
  EXPECT_TRUE(v.newGameNeeded);
  EXPECT_EQ(tree.GetInt("width", 0), 9);
  EXPECT_FALSE(fs::exists(path + ".bad")) << "no file, nothing to keep";
}

TEST_F(SaveFile, EachKindOfBadFileIsKeptBesideAndResetsTheOptions) {
  std::string good;
  ASSERT_TRUE(SaveEncryptedFile(path, "Game.Options.Level=2\n", kSaveFileKey, kCipherKeyLength));
  good = ReadBytes(path);
  std::string damagedCheck = good;
  damagedCheck.back() = static_cast<char>(damagedCheck.back() ^ 0x5A);
  std::string wrongKey;
  ASSERT_TRUE(SaveEncryptedFile(path, "Game.Options.Level=2\n", kResourceConfigKey,
                                kCipherKeyLength));
  wrongKey = ReadBytes(path);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"shorter than its check value", good.substr(0, 3)},
      {"empty", ""},
      {"cut in its last block", good.substr(0, good.size() - 5)},
      {"wrong key", wrongKey},
      {"damaged check value", damagedCheck},
      {"not enciphered at all", "Game.Options.Level=2\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.bytes);
    SaveOptionValues v = Unusual();
    EXPECT_FALSE(Read(v)) << c.what;
    EXPECT_TRUE(v.sound) << c.what;
    EXPECT_EQ(v.gameSpeed, 2) << c.what;
    EXPECT_EQ(v.level, 0) << c.what;
    EXPECT_TRUE(v.newGameNeeded) << c.what << ": kept from before";
    EXPECT_EQ(ReadBytes(path + ".bad"), c.bytes) << c.what;
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
}

// What is not a regular file is a bad save too: set aside at once (a fifo
// without a writer is never waited on) and the options reset.
TEST_F(SaveFile, WhatIsNotARegularFileIsSetAsideWithoutAWait) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    bool (*isKept)(const fs::path& kept);
  };
  const Case cases[] = {
      {"a fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& kept) { return fs::is_fifo(fs::symlink_status(kept)); }},
      {"a link to a device without end",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& kept) { return fs::is_symlink(kept); }},
      {"a folder", [](const std::string& p) { fs::create_directory(p); },
       [](const fs::path& kept) { return fs::is_directory(fs::symlink_status(kept)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(path);
    SaveOptionValues v = Unusual();
    bool read = true;
    EXPECT_FALSE(WaitsOnFifo(path, [&] { read = Read(v); }));
    EXPECT_FALSE(read);
    EXPECT_TRUE(v.sound);
    EXPECT_EQ(v.gameSpeed, 2);
    EXPECT_EQ(v.level, 0);
    EXPECT_TRUE(c.isKept(path + ".bad"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    fs::remove_all(path + ".bad");
  }
}

TEST_F(SaveFile, SyntaxErrorMakesTheWholeFileBadAfterItsKeysWereRead) {
  WriteText(
      "Game.Options.Autosave=1\nGame.Options.NewGameNeeded=1\n"
      "Game.Scores.Table=\"d\\tA\\t0\\t5\\n\"\nGame.Options.Level= = {\n");
  const std::string bytes = ReadBytes(path);
  SaveOptionValues v;
  EXPECT_FALSE(Read(v));
  EXPECT_FALSE(v.autosave);
  EXPECT_TRUE(v.newGameNeeded) << "the value just read stays";
  EXPECT_TRUE(table.rows.empty()) << "its high-score rows are dropped";
  EXPECT_EQ(tree.GetInt("Game.Options.Autosave", 0), 1) << "the tree keeps the keys read";
  EXPECT_EQ(ReadBytes(path + ".bad"), bytes);
}

TEST_F(SaveFile, TheDamagedCopyIsReplacedByTheNext) {
  WriteBytes(path, "first");
  SaveOptionValues v;
  Read(v);
  WriteBytes(path, "second");
  Read(v);
  EXPECT_EQ(ReadBytes(path + ".bad"), "second");
  EXPECT_EQ(FolderEntries(home / "plinkora"), std::vector<std::string>{"plnkgame.dat.bad"});
}

// The kinds of thing that stand at the save's name or at a set-aside name,
// each made so that it can be told apart from the others afterwards.
// kLoop, made at the save's name only, is a link to itself.
enum class Thing { kFile, kHugeFile, kFolder, kEmptyFolder, kFifo, kLink, kLoop };

constexpr off_t kHugeSize = off_t{1} << 40;  // a hole: it takes no room

void Make(Thing thing, const fs::path& at, const std::string& bytes) {
  switch (thing) {
    case Thing::kFile: WriteBytes(at, bytes); break;
    case Thing::kHugeFile: ASSERT_TRUE(MakeSparseFile(at, kHugeSize)); break;
    case Thing::kFolder:
      fs::create_directory(at);
      WriteBytes(at / "inside", bytes);
      break;
    case Thing::kEmptyFolder: fs::create_directory(at); break;
    case Thing::kFifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
    case Thing::kLink: fs::create_symlink(bytes, at); break;
    case Thing::kLoop: fs::create_symlink(kSaveFileName, at); break;
  }
}

bool Holds(Thing thing, const fs::path& at, const std::string& bytes) {
  const fs::file_status status = fs::symlink_status(at);
  switch (thing) {
    case Thing::kFile: return fs::is_regular_file(status) && ReadBytes(at) == bytes;
    case Thing::kHugeFile:
      return fs::is_regular_file(status) &&
             fs::file_size(at) == static_cast<std::uintmax_t>(kHugeSize);
    case Thing::kFolder: return fs::is_directory(status) && ReadBytes(at / "inside") == bytes;
    case Thing::kEmptyFolder: return fs::is_directory(status) && fs::is_empty(at);
    case Thing::kFifo: return fs::is_fifo(status);
    case Thing::kLink: return fs::is_symlink(status) && fs::read_symlink(at) == bytes;
    case Thing::kLoop: return fs::is_symlink(status) && fs::read_symlink(at) == kSaveFileName;
  }
  return false;
}

// A name taken before the start, with what stands there.
struct Taken {
  const char* ending;
  Thing thing;
};

// Whatever stands at the save's name (but a link to no file yet) goes aside
// and the next save writes a file there; nothing else is lost. Only a damaged
// regular file replaces an earlier regular copy; anything else, and wherever
// that cannot be done, takes the first free numbered name. On every kind of file system: one that cannot
// refuse to replace in the rename itself is looked at first.
TEST_F(SaveFile, WhatStandsAtTheNameGoesAsideAndNothingIsLost) {
  struct Case {
    const char* what;
    Thing thing;
    std::vector<Taken> taken;
    const char* goesTo;
  };
  const Case cases[] = {
      {"a folder, no copy before", Thing::kFolder, {}, ".bad"},
      {"a file over an earlier copy", Thing::kFile, {{".bad", Thing::kFile}}, ".bad"},
      {"a huge file over an earlier copy", Thing::kHugeFile, {{".bad", Thing::kFile}}, ".bad"},
      {"a huge file where the copy's name is a folder", Thing::kHugeFile,
       {{".bad", Thing::kFolder}}, ".bad.1"},
      {"a file where the copy's name is a folder", Thing::kFile, {{".bad", Thing::kFolder}},
       ".bad.1"},
      {"a file where the copy's name is an empty folder", Thing::kFile,
       {{".bad", Thing::kEmptyFolder}}, ".bad.1"},
      {"a file where the copy's name and the first numbered one are taken", Thing::kFile,
       {{".bad", Thing::kFolder}, {".bad.1", Thing::kFile}}, ".bad.2"},
      {"a file where the copy's name is a link", Thing::kFile, {{".bad", Thing::kLink}},
       ".bad.1"},
      {"a folder beside an earlier copy", Thing::kFolder, {{".bad", Thing::kFile}}, ".bad.1"},
      {"a folder where the copy's name is an empty folder", Thing::kFolder,
       {{".bad", Thing::kEmptyFolder}}, ".bad.1"},
      {"a fifo beside an earlier copy", Thing::kFifo, {{".bad", Thing::kFile}}, ".bad.1"},
      {"a loop of links beside an earlier copy", Thing::kLoop, {{".bad", Thing::kFile}},
       ".bad.1"},
  };
  const fs::path folder = fs::path(path).parent_path();
  for (const bool noReplaceUnknown : {false, true}) {
    Scoped fileSystem(g_noReplaceUnknown, noReplaceUnknown);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (noReplaceUnknown ? ", no promise not to replace" : ""));
      const std::string damaged = "the player's damaged " + std::string(c.what);
      for (const Taken& taken : c.taken) Make(taken.thing, path + taken.ending, taken.ending);
      Make(c.thing, path, damaged);
      SaveOptionValues v = Unusual();
      testing::internal::CaptureStderr();
      EXPECT_FALSE(Read(v));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the name is free";
      EXPECT_TRUE(Holds(c.thing, path + c.goesTo, damaged)) << "set aside as " << c.goesTo;
      for (const Taken& taken : c.taken) {
        if (taken.ending == std::string_view(c.goesTo)) continue;  // replaced, as before
        EXPECT_TRUE(Holds(taken.thing, path + taken.ending, taken.ending)) << taken.ending;
      }
      WriteOptionKeys(tree, Unusual(), table);
      EXPECT_TRUE(WriteSaveFile(path, tree)) << std::strerror(errno);
      EXPECT_TRUE(Read(v)) << "the next save wrote a file there";
      for (const std::string& name : FolderEntries(folder)) fs::remove_all(folder / name);
    }
  }
}

// A file server's lease on a good save: the read waits for the holder to let
// go, and the save is read, not set aside as a damaged one.
TEST_F(SaveFile, AGoodSaveUnderALeaseIsReadOnceTheHolderLetsGo) {
  WriteOptionKeys(tree, Unusual(), table);
  ASSERT_TRUE(WriteSaveFile(path, tree));
  LeaseHolder holder(path);
  if (holder.error() == EINVAL) GTEST_SKIP() << "this file system gives no leases";
  ASSERT_EQ(holder.error(), 0) << std::strerror(holder.error());
  OConfig fresh;
  SaveOptionValues read;
  EXPECT_TRUE(ReadSaveFile(path, fresh, read, table));
  ExpectSameOptions(read, Unusual());
  EXPECT_TRUE(holder.LetGoWhenBroken());
  EXPECT_FALSE(fs::exists(path + ".bad"));
}

// With no name left to take, or the renames refused, the file stays where it
// is, and the player is told so as of a failed save.
TEST_F(SaveFile, WhatCannotBeSetAsideStaysAndIsSaidToStay) {
  const fs::path folder = fs::path(path).parent_path();
  struct Case {
    const char* what;
    int refusal;
    bool everyNameTaken;
    const char* reason;
  };
  const Case cases[] = {
      {"every name taken", 0, true, "File exists"},
      {"renames refused", EACCES, false, "Permission denied"},
      {"renames refused on a read-only file system", EROFS, false, "Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.everyNameTaken) {
      Make(Thing::kFolder, path + ".bad", "an earlier copy");
      for (int n = 1; n <= kNumberedDamagedCopies; ++n) {
        WriteBytes(path + ".bad." + std::to_string(n), std::to_string(n));
      }
    }
    WriteBytes(path, "damaged");
    SaveOptionValues v = Unusual();
    {
      Scoped refusal(g_renameRefusal, c.refusal);
      testing::internal::CaptureStderr();
      EXPECT_FALSE(Read(v));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "plinkora: cannot set aside " + path + ": " + c.reason + "\n");
    EXPECT_EQ(ReadBytes(path), "damaged");
    EXPECT_EQ(v.gameSpeed, 2) << "the options are reset all the same";
    if (c.everyNameTaken) {
      EXPECT_TRUE(Holds(Thing::kFolder, path + ".bad", "an earlier copy"));
      for (int n = 1; n <= kNumberedDamagedCopies; ++n) {
        EXPECT_EQ(ReadBytes(path + ".bad." + std::to_string(n)), std::to_string(n)) << n;
      }
    }
    for (const std::string& name : FolderEntries(folder)) fs::remove_all(folder / name);
  }
}

// A save its player may not read (mode 000) stays as it is, with the reason
// for the caller, and nothing is set aside. Root reads any file, so a root run
// reads with the file-system rights of nobody.
TEST_F(SaveFile, ASaveThePlayerMayNotReadIsLeftAsItIs) {
  WriteOptionKeys(tree, Unusual(), table);
  ASSERT_TRUE(WriteSaveFile(path, tree));
  const std::string bytes = ReadBytes(path);
  // Its folder open to all: a set-aside would not be refused.
  fs::permissions(home, fs::perms(0755));
  fs::permissions(fs::path(path).parent_path(), fs::perms(0777));
  fs::permissions(path, fs::perms::none);
  const bool root = ::geteuid() == 0;
  if (root) ::setfsuid(65534);
  OConfig fresh;
  SaveOptionValues v = Unusual();
  int readError = 0;
  testing::internal::CaptureStderr();
  const bool read = ReadSaveFile(path, fresh, v, table, &readError);
  if (root) ::setfsuid(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(read);
  EXPECT_EQ(readError, EACCES) << std::strerror(readError);
  EXPECT_EQ(v.gameSpeed, 2) << "the reset options";
  EXPECT_EQ(v.playerName, "");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::none);
  fs::permissions(path, fs::perms(0600));
  EXPECT_TRUE(ReadBytes(path) == bytes) << "left as it was";
  EXPECT_EQ(FolderEntries(fs::path(path).parent_path()), std::vector<std::string>{kSaveFileName});
}

// The links made in the save's folder before a case, in order.
struct Link {
  const char* name;
  std::string to;
};

void MakeLinks(const fs::path& folder, const std::vector<Link>& links) {
  for (const Link& link : links) fs::create_symlink(link.to, folder / link.name);
}

bool LinksStay(const fs::path& folder, const std::vector<Link>& links) {
  for (const Link& link : links) {
    const fs::path at = folder / link.name;
    if (!fs::is_symlink(at) || fs::read_symlink(at) != link.to) return false;
  }
  return true;
}

bool NoTemporaryIn(const fs::path& folder) {
  for (const std::string& name : FolderEntries(folder)) {
    if (name.find(".tmp-") != std::string::npos) return false;
  }
  return true;
}

// Players keep the save in a synced folder through a link at its name: each
// save is made beside the link's last target and renamed over it, and that
// folder is synced; the links stay.
TEST_F(SaveFile, ASaveThatIsALinkIsWrittenThroughToItsTargetAndTheLinkStays) {
  const fs::path folder = fs::path(path).parent_path();
  const fs::path elsewhere = home / "synced folder";
  struct Case {
    const char* what;
    std::vector<Link> links;
    fs::path target;
  };
  const Case cases[] = {
      {"a relative link", {{kSaveFileName, "sync/plnkgame.dat"}}, folder / "sync" / kSaveFileName},
      {"an absolute link", {{kSaveFileName, (elsewhere / "game.dat").string()}},
       elsewhere / "game.dat"},
      {"a chain of two links",
       {{"chain", (elsewhere / "game.dat").string()}, {kSaveFileName, "chain"}},
       elsewhere / "game.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.target.parent_path());
    ASSERT_TRUE(SaveEncryptedFile(c.target, "Game.Options.Level=1\n", kSaveFileKey,
                                  kCipherKeyLength));
    MakeLinks(folder, c.links);
    SaveOptionValues v;
    EXPECT_TRUE(Read(v)) << "read through the link";
    EXPECT_EQ(v.level, 1);
    for (int save = 1; save <= 2; ++save) {
      std::vector<Flush> flushes;
      std::vector<Rename> renames;
      g_flushes = &flushes;
      g_renames = &renames;
      tree.Clear();
      WriteOptionKeys(tree, Unusual(), table);
      EXPECT_TRUE(WriteSaveFile(path, tree)) << std::strerror(errno);
      g_flushes = nullptr;
      g_renames = nullptr;
      ASSERT_EQ(renames.size(), 1u) << "save " << save;
      EXPECT_EQ(renames.front().to, c.target.string()) << "save " << save;
      EXPECT_EQ(fs::path(renames.front().from).parent_path(), c.target.parent_path());
      ASSERT_FALSE(flushes.empty());
      EXPECT_TRUE(flushes.back().folder);
      EXPECT_EQ(flushes.back().path, fs::canonical(c.target.parent_path()).string());
      EXPECT_TRUE(LinksStay(folder, c.links)) << "save " << save;
    }
    OConfig fresh;
    SaveOptionValues target;
    EXPECT_TRUE(ReadSaveFile(c.target.string(), fresh, target, table));
    ExpectSameOptions(target, Unusual());
    EXPECT_TRUE(NoTemporaryIn(folder));
    EXPECT_TRUE(NoTemporaryIn(c.target.parent_path()));
    for (const std::string& name : FolderEntries(folder)) fs::remove_all(folder / name);
    fs::remove_all(elsewhere);
  }
}

// A link to a name with nothing there yet (a synced folder set up before the
// first save) stays, and the save writes through it; where the folder it leads
// into is not there (a share not mounted), it stays, nothing is saved and the
// failure names that folder. A damaged file a link leads to goes aside beside
// that file, and the next save puts a good one there, under the link.
TEST_F(SaveFile, ALinkToNoFileYetStaysAndADamagedTargetGoesAsideBesideIt) {
  const fs::path folder = fs::path(path).parent_path();
  const fs::path sync = folder / "sync";
  const fs::path unmounted = home / "not mounted";
  struct Case {
    const char* what;
    std::vector<Link> links;
    fs::path target;
    bool targetThere;  // damaged
    int saveError;
  };
  const Case cases[] = {
      {"a link to no file yet", {{kSaveFileName, "sync/plnkgame.dat"}}, sync / kSaveFileName,
       false, 0},
      {"a link into a folder not there", {{kSaveFileName, (unmounted / "game.dat").string()}},
       unmounted / "game.dat", false, ENOENT},
      {"a link to a damaged file", {{kSaveFileName, "sync/plnkgame.dat"}}, sync / kSaveFileName,
       true, 0},
      {"a chain of links to a damaged file",
       {{"chain", (sync / "plnkgame.dat").string()}, {kSaveFileName, "chain"}},
       sync / kSaveFileName, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(sync);
    if (c.targetThere) WriteBytes(c.target, "damaged");
    MakeLinks(folder, c.links);
    SaveOptionValues v = Unusual();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Read(v));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(v.gameSpeed, 2) << "the reset options";
    EXPECT_TRUE(LinksStay(folder, c.links));
    EXPECT_FALSE(fs::exists(c.target));
    if (c.targetThere) {
      EXPECT_EQ(ReadBytes(c.target.string() + ".bad"), "damaged");
    }
    EXPECT_FALSE(fs::exists(path + ".bad")) << "nothing of the link's is set aside";
    WriteOptionKeys(tree, Unusual(), table);
    const ReplaceOutcome saved = WriteSaveFile(path, tree);
    EXPECT_EQ(saved.error, c.saveError) << std::strerror(saved.error);
    EXPECT_EQ(saved.file, c.target.string());
    EXPECT_TRUE(LinksStay(folder, c.links)) << "after the save";
    EXPECT_EQ(fs::is_regular_file(c.target), c.saveError == 0);
    EXPECT_FALSE(fs::exists(unmounted)) << "no folder is made at the link's end";
    EXPECT_EQ(Read(v), c.saveError == 0);
    for (const std::string& name : FolderEntries(folder)) fs::remove_all(folder / name);
  }
}

// A killed save left its temporary beside the save's last target, named after
// it; one from before the save was a link is beside the link. Both go; a
// temporary's name of another file in the target's folder stays.
TEST_F(SaveFile, TheCleanerTakesTheLeftoversBesideALinkAndBesideItsTarget) {
  const fs::path folder = fs::path(path).parent_path();
  const fs::path sync = home / "synced folder";
  fs::create_directories(sync);
  ASSERT_TRUE(SaveEncryptedFile(sync / "mine.dat", "Game.Options.Level=1\n", kSaveFileKey,
                                kCipherKeyLength));
  fs::create_symlink(sync / "mine.dat", path);
  const std::vector<fs::path> leftovers = {folder / "plnkgame.dat.tmp-Ab12Z9",
                                           sync / "mine.dat.tmp-Cd34Y8"};
  const std::vector<fs::path> kept = {sync / "plnkgame.dat.tmp-Ef56X7",
                                      sync / "other.dat.tmp-Gh78W6"};
  for (const fs::path& name : leftovers) WriteBytes(name, "half a save");
  for (const fs::path& name : kept) WriteBytes(name, "someone else's");
  RemoveLeftoverTemporaries(path);
  for (const fs::path& name : leftovers) EXPECT_FALSE(fs::exists(name)) << name;
  for (const fs::path& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::is_symlink(path));
  SaveOptionValues v;
  EXPECT_TRUE(Read(v)) << "the save itself is untouched";
  EXPECT_EQ(v.level, 1);
}

// The name a save replaces: the last of a chain of links, there or not; a
// loop of links, or no link, is the name itself.
TEST_F(SaveFile, TheReplacedNameIsTheLastNameOfTheChainOfLinks) {
  const fs::path folder = fs::path(path).parent_path();
  fs::create_symlink("sync/game.dat", folder / "relative");
  fs::create_symlink("relative", folder / "chain");
  fs::create_symlink("/nowhere/game.dat", folder / "absolute");
  fs::create_symlink("loop2", folder / "loop1");
  fs::create_symlink("loop3", folder / "loop2");
  fs::create_symlink("loop1", folder / "loop3");
  WriteBytes(folder / "plain", "x");
  struct Case {
    const char* name;
    std::string replaced;
  };
  const Case cases[] = {
      {"relative", (folder / "sync/game.dat").string()},
      {"chain", (folder / "sync/game.dat").string()},
      {"absolute", "/nowhere/game.dat"},
      {"loop1", (folder / "loop1").string()},
      {"plain", (folder / "plain").string()},
      {"missing", (folder / "missing").string()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplacedName((folder / c.name).string()), c.replaced) << c.name;
  }
}

TEST_F(SaveFile, ValuesOutOfRangeTakeTheirMissingDefaults) {
  struct Case {
    const char* text;
    std::int32_t level, gameSpeed, gameKind;
    bool windowMode;
  };
  const Case cases[] = {
      {"Game.Options.Level=3\n", 0, 3, 0, false},
      {"Game.Options.Level=-1\n", 0, 3, 0, false},
      {"Game.Options.Level=2\n", 2, 3, 0, false},
      {"Game.Options.GameSpeed=5\n", 0, 3, 0, false},
      {"Game.Options.GameSpeed=-1\n", 0, 3, 0, false},
      {"Game.Options.GameSpeed=4\n", 0, 4, 0, false},
      {"Game.Options.GameKind=5\n", 0, 3, 0, false},
      {"Game.Options.GameKind=4\n", 0, 3, 4, false},
      {"Game.Options.GameKind=99999999999\n", 0, 3, 0, false},
      {"Game.Options.WindowMode=2\n", 0, 3, 0, false},
      {"Game.Options.WindowMode=1\n", 0, 3, 0, true},
  };
  for (const Case& c : cases) {
    SaveOptionValues v = Unusual();
    ASSERT_TRUE(ReadSaveText(c.text, tree, v, table)) << c.text;
    EXPECT_EQ(v.level, c.level) << c.text;
    EXPECT_EQ(v.gameSpeed, c.gameSpeed) << c.text;
    EXPECT_EQ(v.gameKind, c.gameKind) << c.text;
    EXPECT_EQ(v.windowMode, c.windowMode) << c.text;
  }
}

TEST_F(SaveFile, AnyNonZeroFlagReadsAsOn) {
  SaveOptionValues v;
  ASSERT_TRUE(ReadSaveText("Game.Options.Sound=7\nGame.Options.Autosave=-1\n", tree, v, table));
  EXPECT_TRUE(v.sound);
  EXPECT_TRUE(v.autosave);
}

TEST_F(SaveFile, PlayerNameKeepsNoControlCharacters) {
  SaveOptionValues v;
  OConfig written;
  written.SetString(kKeyPlayerName, "Eve\t1-1-1\n\rX\x01Y");
  ASSERT_TRUE(ReadSaveText(written.SaveToString(), tree, v, table));
  EXPECT_EQ(v.playerName, "Eve1-1-1XY");
}

TEST_F(SaveFile, WriteFailureIsReported) {
  WriteBytes(home / "not_a_folder", "x");
  WriteOptionKeys(tree, Unusual(), table);
  EXPECT_FALSE(WriteSaveFile((home / "not_a_folder" / kSaveFileName).string(), tree));
  EXPECT_TRUE(WriteSaveFile(path, tree));
}

TEST_F(SaveFile, ATemporaryLeftByAKilledSaveGoesAtTheNextStartAndNothingElse) {
  const fs::path folder = fs::path(path).parent_path();
  WriteText("Game.Options.Sound = 1\n");
  const std::vector<std::string> leftovers = {"plnkgame.dat.tmp-Ab12Z9", "plnkgame.dat.tmp-XXXXXX"};
  const std::vector<std::string> kept = {"plnkgame.dat",
                                         "plnkgame.dat.bad",
                                         "plnkgame.dat.backup",
                                         "plnkgame.dat.161226",
                                         "plnkgame.dat.old001",
                                         "plnkgame.dat.Ab12Z9",
                                         "plnkgame.dat.tmp-Ab12Z",
                                         "plnkgame.dat.tmp-Ab12Z90",
                                         "plnkgame.dat.tmp-Ab-2Z9",
                                         "plnkgame.dat.tmpxAb12Z9",
                                         "plnkgame.dat.tmp-Ab12Z9x",
                                         "plnkgame.datxtmp-Ab12Z9",
                                         "other.dat.tmp-Ab12Z9",
                                         "xplnkgame.dat.tmp-Ab12Z9"};
  for (const auto& name : leftovers) WriteBytes(folder / name, "half a save");
  for (const auto& name : kept) {
    if (name != "plnkgame.dat") WriteBytes(folder / name, "someone else's");
  }
  RemoveLeftoverTemporaries(path);
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  SaveOptionValues values;
  EXPECT_TRUE(Read(values)) << "the save itself is untouched";
  RemoveLeftoverTemporaries("");  // no save folder: nothing to look at
}

TEST_F(SaveFile, OnlyRegularFilesGoNeverWhatALinkNames) {
  const fs::path folder = fs::path(path).parent_path();
  const fs::path target = home / "player's file";
  WriteBytes(target, "keep me");
  const fs::path link = folder / "plnkgame.dat.tmp-Linked";
  fs::create_symlink(target, link);
  const fs::path linkToFolder = folder / "plnkgame.dat.tmp-LinkFo";
  fs::create_directory_symlink(home, linkToFolder);
  const fs::path subfolder = folder / "plnkgame.dat.tmp-Folder";
  fs::create_directory(subfolder);
  WriteBytes(subfolder / "inside", "x");
  const fs::path pipe = folder / "plnkgame.dat.tmp-FifoAb";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << "a pipe must neither block the start nor go";
  RemoveLeftoverTemporaries(path);
  EXPECT_EQ(ReadBytes(target), "keep me");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(linkToFolder));
  EXPECT_TRUE(fs::exists(subfolder / "inside"));
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(SaveFile, ATemporaryALiveWriterHoldsStaysUntilTheWriterIsGone) {
  const fs::path temporary = fs::path(path + ".tmp-Live01");
  LockingChild writer(temporary, "a save being written");
  ASSERT_TRUE(writer.locked());
  RemoveLeftoverTemporaries(path);
  EXPECT_EQ(ReadBytes(temporary), "a save being written");
  writer.Kill();
  RemoveLeftoverTemporaries(path);
  EXPECT_FALSE(fs::exists(temporary)) << "a killed writer's lock is gone with it";
}

// Where the file system emulates locks, or has none, a save goes on as it did
// before it locked; the cleaner removes only what it could lock. A umask such
// as 0277 makes new files their owner may read but not write, in a folder he
// may write: a save needs no second open of its temporary, and the cleaner
// opens such a leftover for reading, which locks on a local disk but not on
// NFS, where an exclusive lock needs a descriptor open for writing.
TEST_F(SaveFile, SavesAndTheCleanerHoldWhereLocksAreEmulatedOrMissingOrFilesAreReadOnly) {
  struct Case {
    const char* what;
    FlockRule rule;
    mode_t umask;
    bool writersLock;
    bool deadGoes;
  };
  const Case cases[] = {
      {"a local disk", FlockRule::kLocal, 022, true, true},
      {"NFS", FlockRule::kNfs, 022, true, true},
      {"no lock service: every lock refused", FlockRule::kNoLockService, 022, false, false},
      {"a local disk, new files read-only", FlockRule::kLocal, 0277, true, true},
      {"NFS, new files read-only", FlockRule::kNfs, 0277, true, false},
  };
  const fs::path folder = fs::path(path).parent_path();
  const fs::path dead = path + ".tmp-Dead01";
  const fs::path live = path + ".tmp-Live01";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scoped rule(g_flockRule, c.rule);
    Scoped ownerWrite(g_ownerWriteChecked, true);
    const mode_t oldMask = ::umask(c.umask);
    fs::remove(path);  // what loads back is this case's save
    WriteBytes(dead, "a killed writer's half save");
    LockingChild writer(live, "a save being written");
    EXPECT_EQ(writer.locked(), c.writersLock);
    for (int save = 1; save <= 2; ++save) {  // the second replaces a file of the first's mode
      tree.Clear();
      WriteOptionKeys(tree, Unusual(), table);
      std::vector<Flush> flushes;
      std::vector<Rename> renames;
      g_flushes = &flushes;
      g_renames = &renames;
      errno = 0;
      EXPECT_TRUE(WriteSaveFile(path, tree)) << "save " << save << ": " << std::strerror(errno);
      g_flushes = nullptr;
      g_renames = nullptr;
      EXPECT_EQ(!flushes.empty() && flushes.front().locked, c.writersLock)
          << "save " << save << ": the temporary is locked while it is flushed";
      EXPECT_EQ(renames.size() == 1 && renames.front().locked, c.writersLock)
          << "save " << save << ": the temporary is still locked at its rename";
    }
    ::umask(oldMask);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~c.umask));
    OConfig fresh;
    SaveOptionValues read;
    const bool loaded = ReadSaveFile(path, fresh, read, table);
    EXPECT_TRUE(loaded);
    if (loaded) ExpectSameOptions(read, Unusual());
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"plnkgame.dat", dead.filename(), live.filename()}))
        << "no temporary of the saves stays";

    RemoveLeftoverTemporaries(path);
    EXPECT_EQ(fs::exists(dead), !c.deadGoes) << "gone only when it could be locked";
    EXPECT_TRUE(fs::exists(live)) << "a live writer's temporary stays";
    writer.Kill();
    fs::remove(dead);
    fs::remove(live);
  }
}

// A start beside a save must leave its temporary alone until it has its final
// name: the lock holds from the flush, past the write's checked close, to the
// rename.
TEST_F(SaveFile, ASaveHoldsItsTemporarysLockFromItsFlushToItsRename) {
  std::vector<Flush> flushes;
  std::vector<Rename> renames;
  g_flushes = &flushes;
  g_renames = &renames;
  WriteText("Game.Options.Sound = 1\n");
  g_flushes = nullptr;
  g_renames = nullptr;
  ASSERT_FALSE(flushes.empty());
  const std::string name = fs::path(flushes.front().path).filename();
  EXPECT_FALSE(flushes.front().folder);
  EXPECT_TRUE(name.starts_with("plnkgame.dat.tmp-") && name.size() == 23) << name;
  EXPECT_TRUE(flushes.front().locked) << "locked while it is flushed";
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(renames.front().from, flushes.front().path);
  EXPECT_EQ(renames.front().to, path);
  EXPECT_TRUE(renames.front().locked) << "still locked at its rename";
}

TEST_F(SaveFile, TheFolderIsSyncedAfterTheRename) {
  EXPECT_TRUE(SyncFolder(fs::path(path).parent_path().string()));
  EXPECT_FALSE(SyncFolder((home / "missing").string()));
  WriteBytes(home / "a_file", "x");
  EXPECT_FALSE(SyncFolder((home / "a_file").string())) << "only a folder is synced";
  WriteOptionKeys(tree, Unusual(), table);
  std::vector<Flush> flushes;
  g_flushes = &flushes;
  const bool saved = static_cast<bool>(WriteSaveFile(path, tree));
  g_flushes = nullptr;
  EXPECT_TRUE(saved);
  ASSERT_FALSE(flushes.empty());
  EXPECT_TRUE(flushes.back().folder) << "the last flush is the folder's";
  EXPECT_EQ(flushes.back().path, fs::path(path).parent_path().string());
  EXPECT_EQ(flushes.back().entries, std::vector<std::string>{"plnkgame.dat"})
      << "the rename came before it";
}

TEST_F(SaveFile, SkinsReadOnlyTheValuesThatArePresentAndValid) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> skins;
  };
  const Case cases[] = {
      {"skins=[2 1 0 2 1 0]\n", {2, 1, 0, 2, 1, 0}},
      {"skins=[2 2]\n", {2, 2, 1, 1, 1, 1}},
      {"skins=[]\n", {1, 1, 1, 1, 1, 1}},
      {"skins=[0 3 -1 2 9 0]\n", {0, 1, 1, 2, 1, 0}},
      {"skins=[0 0 0 0 0 0 2 2]\n", {0, 0, 0, 0, 0, 0}},
      {"width=3\n", {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::int32_t skins[kColorCount] = {1, 1, 1, 1, 1, 1};
    tree.LoadFromString(c.text);
    ReadSavedSkins(tree, skins);
    EXPECT_EQ(std::vector<std::int32_t>(skins, skins + kColorCount), c.skins) << c.text;
  }
}

TEST_F(SaveFile, SavedGameKindNamesAGameOrNone) {
  struct Case {
    const char* text;
    int index;
  };
  const Case cases[] = {
      {"", 0},
      {"gamekind=0\n", 0},
      {"gamekind=1\n", 0},
      {"gamekind=3\n", 2},
      {"gamekind=5\n", 4},
      {"gamekind=6\n", -1},
      {"gamekind=-2\n", -1},
  };
  for (const Case& c : cases) {
    tree.LoadFromString(c.text);
    EXPECT_EQ(ReadSavedGameIndex(tree), c.index) << c.text;
  }
}

TEST_F(SaveFile, GamePartReplacesEveryKeyWithTheGameKindAndSkins) {
  tree.SetInt("Game.Options.Level", 2);
  tree.SetInt("stale", 1);
  CGameField game;
  const std::int32_t skins[kColorCount] = {0, 1, 2, 0, 1, 2};
  WriteSavedGame(tree, game, 3, skins);
  const std::string text = tree.SaveToString();
  EXPECT_NE(text.find("gamekind=4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("skins=[0 1 2 0 1 2]\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("stale"), std::string::npos) << text;
  EXPECT_EQ(text.find("Level"), std::string::npos) << text;
  std::int32_t back[kColorCount] = {};
  ReadSavedSkins(tree, back);
  EXPECT_EQ(std::vector<std::int32_t>(back, back + kColorCount),
            std::vector<std::int32_t>(skins, skins + kColorCount));
}

TEST(SaveSnapshot, TextHoldsSevenValuesEachWithABlankAndOneMore) {
  SaveOptionValues v;
  v.sound = true;
  v.autosave = false;
  v.paused = false;
  v.level = 2;
  v.gameSpeed = 4;
  v.score = 1250;
  v.gameKind = 3;
  EXPECT_EQ(MakeSnapshotText(v), "1 0 0 2 4 1250 3  ");
  v.score = -7;
  v.paused = true;
  EXPECT_EQ(MakeSnapshotText(v), "1 0 1 2 4 -7 3  ");
}

TEST(SaveSnapshot, TextReadsBackEveryValue) {
  SaveOptionValues v;
  v.sound = true;
  v.autosave = true;
  v.level = 1;
  v.gameSpeed = 0;
  v.score = 99;
  v.gameKind = 4;
  SaveOptionValues back;
  back.sound = false;
  back.paused = true;
  ReadSnapshotText(MakeSnapshotText(v), back);
  EXPECT_EQ(MakeSnapshotText(back), MakeSnapshotText(v));
}

TEST(SaveSnapshot, ReadingStopsAtTheFirstValueThatCannotBeRead) {
  SaveOptionValues original;
  original.sound = false;
  original.autosave = true;
  original.level = 2;
  original.score = 5;
  SaveOptionValues v = original;
  ReadSnapshotText("", v);
  EXPECT_EQ(MakeSnapshotText(v), MakeSnapshotText(original)) << "empty text changes nothing";
  ReadSnapshotText("1 0 x 0 0 0 0 ", v);
  EXPECT_TRUE(v.sound);
  EXPECT_FALSE(v.autosave);
  EXPECT_EQ(v.level, 2);
  EXPECT_EQ(v.score, 5);
}

}  // namespace

// --- The save file through the game screen: a fresh screen per run ---

namespace {

// The state keys a game writes, as text, to compare two boards.
std::string StateText(CGameField& game) {
  OConfig state;
  game.SaveState(state);
  return state.SaveToString();
}

// A state text without the keys of the fall and shift phases: the board's and
// each piece's, since a loaded board starts its settle afresh. The row clock
// goes too: one that ran past its push while the board moved comes back cut to
// the push time, which plays the same.
std::string WithoutPhaseKeys(const std::string& text) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start + 1);
    if (!line.starts_with("hasNormalize=") && !line.starts_with("normalizeType=") &&
        !line.starts_with("\tisMoving=") && !line.starts_with("timePassed=")) {
      kept += line;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kept;
}

// A cell of a cluster of two or more on the game's board, or -1.
int ClusterCell(const CGameField& game) {
  const CGameMap& map = game.m_map;
  for (std::uint32_t cell = 0; cell < map.m_count; ++cell) {
    const CPiece* piece = map.At(cell);
    if (piece == nullptr || piece->m_color < 0 || piece->m_color >= kColorCount) continue;
    const std::uint32_t right = cell + 1;
    const std::uint32_t below = cell + map.m_width;
    const bool rightSame = (cell + 1) % map.m_width != 0 && map.At(right) != nullptr &&
                           map.At(right)->m_color == piece->m_color;
    const bool belowSame =
        below < map.m_count && map.At(below) != nullptr && map.At(below)->m_color == piece->m_color;
    if (rightSame || belowSame) return static_cast<int>(cell);
  }
  return -1;
}

class SavedGameScreen : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plk_screen_save_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home = pattern;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    ASSERT_TRUE(g_global.Load());
    LoadBackgrounds();
    LoadButtons();
    LoadPictures();
    g_newGameNeeded = false;
  }
  void TearDown() override {
    FreePictures();
    FreeButtons();
    FreeBackgrounds();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
  }

  // One run of the program's game screen: constructed (first load and save)
  // and initialised (second load: new or restored game).
  std::unique_ptr<AMyGame> StartScreen() {
    g_global.m_score = 0;  // a new run starts with fresh settings
    ForgetToldNotices();
    auto screen = std::make_unique<AMyGame>(&window, 0, 0, kGameWidth, kGameHeight);
    screen->Init();
    return screen;
  }

  // A game of the given index dealt afresh, as the game selection does.
  static void Choose(AMyGame& screen, int index) {
    screen.pendingKind = index;
    screen.NewGame();
    ASSERT_EQ(screen.IndexOf(screen.currentGame), index);
  }

  // Frames until the board has settled.
  static void Settle(AMyGame& screen) {
    for (int frame = 0; frame < 400; ++frame) {
      screen.Tick(kFrameMilliseconds);
      if (!screen.currentGame->m_map.m_exploding && !screen.currentGame->m_map.m_moving) return;
    }
  }

  std::string SavePath() const { return (home / "plinkora" / "plnkgame.dat").string(); }

  FakePlatform platform;
  InGameFolder inGameFolder;
  OWindow window;
  fs::path home;
};

TEST_F(SavedGameScreen, FirstRunWritesTheResetOptionsAndStartsACreatorGame) {
  auto screen = StartScreen();
  EXPECT_TRUE(fs::exists(SavePath())) << "the folder is made and the file written";
  EXPECT_FALSE(fs::exists(SavePath() + ".bad")) << "no file: nothing to keep";
  EXPECT_TRUE(screen->sound);
  EXPECT_FALSE(screen->autosave);
  EXPECT_EQ(screen->level, 0);
  EXPECT_EQ(screen->gameSpeed, 2);
  EXPECT_EQ(screen->gameKind, kGameCreator);
  EXPECT_EQ(screen->currentGame, &screen->creatorGame);
  EXPECT_TRUE(screen->scoresTable.rows.empty());
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  EXPECT_TRUE(ReadSaveFile(SavePath(), tree, values, table)) << "the second load found it readable";
}

TEST_F(SavedGameScreen, EachGameComesBackWithItsBoardAndScoreInAFreshScreen) {
  for (int index = 0; index < kGameCount; ++index) {
    std::string board;
    int score = 0;
    {
      auto screen = StartScreen();
      screen->autosave = true;
      Choose(*screen, index);
      Settle(*screen);
      const int cell = ClusterCell(*screen->currentGame);
      if (cell >= 0) screen->currentGame->Click(cell);
      Settle(*screen);
      // A score of its own per game, whatever the click earned.
      g_global.m_score += 100 * (index + 1);
      screen->score = g_global.m_score;
      board = StateText(*screen->currentGame);
      score = screen->score;
      screen->SaveOptions();  // as at the end of the program
    }
    auto again = StartScreen();
    EXPECT_EQ(again->IndexOf(again->currentGame), index) << "game " << index;
    EXPECT_EQ(again->gameKind, index);
    if (index == kGameFighter || index == kGameChaser) {
      // Their rows go on growing with game time, so they are compared as
      // loaded, where the settle it starts on loading shows in its phase keys.
      EXPECT_EQ(WithoutPhaseKeys(StateText(*again->currentGame)), WithoutPhaseKeys(board));
    } else {
      Settle(*again);
      EXPECT_EQ(StateText(*again->currentGame), board) << "game " << index << " board differs";
    }
    EXPECT_EQ(again->score, score) << "game " << index;
    EXPECT_FALSE(g_newGameNeeded) << "game " << index;
    ASSERT_NE(again->kindBoxes[index], nullptr);
    EXPECT_TRUE(again->kindBoxes[index]->ticked) << "game " << index;
    for (int other = 0; other < kGameCount; ++other) {
      if (other != index && again->kindBoxes[other] != nullptr) {
        EXPECT_FALSE(again->kindBoxes[other]->ticked) << "game " << index << " box " << other;
      }
    }
  }
}

TEST_F(SavedGameScreen, OptionsAndScoresSurviveARestart) {
  {
    auto screen = StartScreen();
    screen->sound = false;
    screen->level = 2;
    screen->gameSpeed = 4;
    screen->playerName = "Ann";
    screen->windowMode = true;
    screen->paused = true;
    screen->scoresTable.AddLine("14-12-126\tAnn\t2\t1250");
    const std::int32_t skins[kColorCount] = {2, 1, 0, 2, 1, 0};
    std::copy(skins, skins + kColorCount, g_global.m_skins);
    screen->SaveOptions();
  }
  std::fill(g_global.m_skins, g_global.m_skins + kColorCount, 0);
  auto again = StartScreen();
  EXPECT_FALSE(again->sound);
  EXPECT_FALSE(g_global.m_soundOn);
  EXPECT_EQ(again->level, 2);
  EXPECT_EQ(g_global.m_difficulty, &g_global.m_hard);
  EXPECT_EQ(again->gameSpeed, 4);
  EXPECT_DOUBLE_EQ(g_global.m_speedCoef, g_global.m_kvmax);
  EXPECT_EQ(again->playerName, "Ann");
  EXPECT_TRUE(again->windowMode);
  EXPECT_TRUE(again->paused);
  EXPECT_EQ(again->pauseOverlay, nullptr) << "paused from the file, without the overlays";
  EXPECT_EQ(std::vector<std::int32_t>(g_global.m_skins, g_global.m_skins + kColorCount),
            (std::vector<std::int32_t>{2, 1, 0, 2, 1, 0}));
  ASSERT_EQ(again->scoresTable.rows.size(), 1u);
  EXPECT_EQ(again->scoresTable.rows.begin()->first, 1250);
  EXPECT_EQ(again->scoresTable.rows.begin()->second.name, "Ann");
}

TEST_F(SavedGameScreen, WithAutosaveOffTheSavedBoardIsIgnored) {
  {
    auto screen = StartScreen();
    Choose(*screen, kGameDestructor);
    screen->autosave = false;
    screen->SaveOptions();
  }
  const std::string saved = [&] {
    OConfig tree;
    std::string text;
    EXPECT_TRUE(LoadEncryptedFile(SavePath(), text, kSaveFileKey, kCipherKeyLength));
    return text;
  }();
  EXPECT_NE(saved.find("gamekind=3"), std::string::npos);
  auto again = StartScreen();
  EXPECT_EQ(again->currentGame, &again->destructorGame) << "a new game of GameKind";
  EXPECT_EQ(again->score, 0);
}

TEST_F(SavedGameScreen, PendingNewGameSelectsTheSavedGameWithoutRestoringIt) {
  {
    auto screen = StartScreen();
    screen->autosave = true;
    Choose(*screen, kGameDuel);
    g_newGameNeeded = true;
    screen->SaveOptions();
  }
  g_newGameNeeded = false;
  auto again = StartScreen();
  EXPECT_EQ(again->currentGame, &again->duelGame);
  EXPECT_TRUE(g_newGameNeeded) << "the first tick starts it afresh";
}

TEST_F(SavedGameScreen, SavedStatesThatCannotBeTrustedStartANewGame) {
  struct Case {
    const char* what;
    const char* gameKey;
    const char* stateKeys;
    int index;
  };
  const Case cases[] = {
      {"a board the game refuses", "gamekind=3\n", "width=9999\nheight=9999\nsize=1\n",
       kGameDestructor},
      {"no board at all", "gamekind=2\n", "", kGameFighter},
      {"gamekind beyond the games", "gamekind=9\n", "", kGameCreator},
      {"negative gamekind", "gamekind=-1\n", "", kGameCreator},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("Game.Options.Autosave=1\n") + c.gameKey + c.stateKeys;
    fs::create_directories(home / "plinkora");
    ASSERT_TRUE(SaveEncryptedFile(SavePath(), text, kSaveFileKey, kCipherKeyLength));
    g_newGameNeeded = false;
    auto screen = StartScreen();
    EXPECT_EQ(screen->IndexOf(screen->currentGame), c.index) << c.what;
    EXPECT_EQ(screen->gameKind, c.index) << c.what;
    EXPECT_TRUE(g_newGameNeeded) << c.what;
    screen->Tick(kFrameMilliseconds);
    EXPECT_FALSE(g_newGameNeeded) << c.what << ": the first tick dealt it";
    EXPECT_GT(screen->currentGame->GetPieceCount(), 0) << c.what;
  }
}

TEST_F(SavedGameScreen, DamagedFileIsKeptAndReplacedByTheResetOptions) {
  fs::create_directories(home / "plinkora");
  WriteBytes(SavePath(), "not a save file at all");
  auto screen = StartScreen();
  EXPECT_EQ(ReadBytes(SavePath() + ".bad"), "not a save file at all");
  EXPECT_TRUE(screen->sound);
  EXPECT_EQ(screen->gameSpeed, 2);
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  ASSERT_TRUE(ReadSaveFile(SavePath(), tree, values, table)) << "replaced at once";
  EXPECT_TRUE(values.sound);
  EXPECT_EQ(values.gameSpeed, 2);
}

// The tests also run as root, whom a read-only folder does not stop: the
// folders here cannot be written for anyone.
TEST_F(SavedGameScreen, AFailedSaveNamesTheFileAndTheReasonAndKeepsWhatWasThere) {
  const fs::path folder = home / "plinkora";
  // Where a link at the save's name leads: the file written, and named.
  const fs::path linked = home / "elsewhere" / "game.dat";
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& folder);
    bool diskFull;
    FsyncRefusal refusal;
    const char* reason;
    int renameRefusal = 0;
    bool throughLink = false;
  };
  const Case cases[] = {
      {"the folder is a file",
       [](const fs::path& folder) {
         fs::remove_all(folder);
         WriteBytes(folder, "not a folder");
       },
       false, FsyncRefusal::kNone, "Not a directory"},
      {"the file is a folder",
       [](const fs::path& folder) {
         fs::remove(folder / kSaveFileName);
         fs::create_directory(folder / kSaveFileName);
       },
       false, FsyncRefusal::kNone, "Is a directory"},
      {"no room for the new file", [](const fs::path&) {}, true, FsyncRefusal::kNone,
       "File too large"},
      {"the new file cannot be flushed", [](const fs::path&) {}, false, FsyncRefusal::kFiles,
       "Input/output error"},
      {"through a link, its folder refusing the rename",
       [](const fs::path& folder) {
         fs::remove(folder / kSaveFileName);
         fs::create_directories(folder.parent_path() / "elsewhere");
         fs::create_symlink("../elsewhere/game.dat", folder / kSaveFileName);
       },
       false, FsyncRefusal::kNone, "Permission denied", EACCES, true},
      {"through a link into a folder not there",
       [](const fs::path& folder) {
         fs::remove(folder / kSaveFileName);
         fs::create_symlink("../elsewhere/game.dat", folder / kSaveFileName);
       },
       false, FsyncRefusal::kNone, "No such file or directory", 0, true},
  };
  for (const Case& c : cases) {
    auto screen = StartScreen();
    screen->level = 2;
    c.prepare(folder);
    const std::string before = fs::is_regular_file(SavePath()) ? ReadBytes(SavePath()) : "";
    const std::string beforeFolder = fs::is_regular_file(folder) ? ReadBytes(folder) : "";
    {
      // The disk fills up at the old file's size: the new one holds the game as well.
      std::optional<FileSizeLimit> limit;
      if (c.diskFull) limit.emplace(before.size());
      ASSERT_TRUE(!limit || limit->ok()) << c.what;
      Scoped refusal(g_fsyncRefusal, c.refusal);
      Scoped rename(g_renameRefusal, c.renameRefusal);
      testing::internal::CaptureStderr();
      screen->SaveOptions();
      screen->SaveOptions();
    }
    const std::string written = c.throughLink ? (folder / "../elsewhere/game.dat").string() : SavePath();
    const std::string line = "plinkora: cannot save " + written + ": " + c.reason + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line) << c.what;
    EXPECT_EQ(fs::is_symlink(SavePath()), c.throughLink) << c.what << ": the link stays";
    ASSERT_EQ(platform.messageBoxes.size(), 1u) << c.what << ": the box once";
    EXPECT_EQ(platform.messageBoxes[0].text,
              "Your game could not be saved:\n" + written + "\n" + c.reason +
                  ".\n\nWhat was saved before is kept as it was. The game\ngoes on and tries "
                  "again at its next save.")
        << c.what;
    platform.messageBoxes.clear();
    EXPECT_EQ(fs::is_regular_file(SavePath()) ? ReadBytes(SavePath()) : "", before) << c.what;
    EXPECT_EQ(fs::is_regular_file(folder) ? ReadBytes(folder) : "", beforeFolder) << c.what;
    for (const std::string& name : FolderEntries(folder)) {
      EXPECT_FALSE(name.starts_with(std::string(kSaveFileName) + ".tmp-"))
          << c.what << ": " << name;
    }
    screen.reset();
    fs::remove_all(folder);
    fs::remove_all(linked.parent_path());
  }
}

// The start saves before the player has a game (a folder made read-only
// before the launch refuses it): its box says what could not be kept, the
// options and high scores; a save during play says the game, once the start's
// box was for another reason.
TEST_F(SavedGameScreen, TheStartsFailedSaveTellsThatTheOptionsAndScoresWereNotKept) {
  const auto box = [this](const char* head, const char* reason) {
    return std::string(head) + "\n" + SavePath() + "\n" + reason +
           ".\n\nWhat was saved before is kept as it was. The game\ngoes on and tries "
           "again at its next save.";
  };
  std::unique_ptr<AMyGame> screen;
  {
    Scoped rename(g_renameRefusal, EACCES);
    testing::internal::CaptureStderr();
    screen = StartScreen();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "plinkora: cannot save " + SavePath() + ": Permission denied\n");
  }
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  EXPECT_EQ(platform.messageBoxes[0].text,
            box("Your options and high scores could not be saved:", "Permission denied"));
  {
    Scoped rename(g_renameRefusal, EROFS);
    testing::internal::CaptureStderr();
    screen->SaveOptions();
    testing::internal::GetCapturedStderr();
  }
  ASSERT_EQ(platform.messageBoxes.size(), 2u);
  EXPECT_EQ(platform.messageBoxes[1].text,
            box("Your game could not be saved:", "Read-only file system"));
}

// Once the rename is done the new file is the save, whether or not its folder
// could be flushed after it; the player is told which.
TEST_F(SavedGameScreen, ASaveWhoseFolderCannotBeSyncedIsKeptAndSaidToBe) {
  struct Case {
    const char* what;
    FsyncRefusal refusal;
    std::string message;
  };
  const Case cases[] = {
      {"every flush done", FsyncRefusal::kNone, ""},
      {"the folder's flush refused", FsyncRefusal::kFolders,
       "plinkora: saved " + SavePath() + ", but could not sync its folder: Input/output error\n"},
  };
  for (const Case& c : cases) {
    auto screen = StartScreen();
    screen->level = 2;
    {
      Scoped refusal(g_fsyncRefusal, c.refusal);
      testing::internal::CaptureStderr();
      screen->SaveOptions();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
    OConfig tree;
    SaveOptionValues values;
    TScoresTable table;
    EXPECT_TRUE(ReadSaveFile(SavePath(), tree, values, table)) << c.what;
    EXPECT_EQ(values.level, 2) << c.what << ": the new file is in place";
    EXPECT_EQ(FolderEntries(home / "plinkora"), std::vector<std::string>{kSaveFileName}) << c.what;
    screen.reset();
    fs::remove_all(home / "plinkora");
  }
}

// A save the system could not read (a failing disk, no descriptors or memory
// left, no right to read it) says nothing of its content: it stays as it is,
// the game plays with the reset options, and each save says so instead of
// writing over it, also once the file could be read again. An interrupted
// call is only made again.
TEST_F(SavedGameScreen, ASaveThatCannotBeReadIsLeftAsItIsAndNothingIsSavedOverIt) {
  {
    auto screen = StartScreen();
    screen->autosave = true;
    screen->playerName = "Keeper";
    screen->scoresTable.AddLine("14-12-126\tKeeper\t2\t1250");
    screen->SaveOptions();
  }
  struct Case {
    const char* what;
    ReadRefusal::Call call;
    int error;
    int times;
    const char* reason;  // null: read after all
  };
  const Case cases[] = {
      {"a read that fails", ReadRefusal::kRead, EIO, 1, "Input/output error"},
      {"no descriptor left", ReadRefusal::kOpen, EMFILE, 1, "Too many open files"},
      {"none left in the system", ReadRefusal::kOpen, ENFILE, 1, "Too many open files in system"},
      {"no memory", ReadRefusal::kOpen, ENOMEM, 1, "Cannot allocate memory"},
      {"no right to read", ReadRefusal::kOpen, EACCES, 1, "Permission denied"},
      {"the open interrupted", ReadRefusal::kOpen, EINTR, 3, nullptr},
      {"a read interrupted", ReadRefusal::kRead, EINTR, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = ReadBytes(SavePath());
    g_readRefusal = ReadRefusal{c.call, c.error, c.times, SavePath()};
    testing::internal::CaptureStderr();
    auto screen = StartScreen();
    EXPECT_EQ(g_readRefusal.times, 0) << "every refusal was given";
    g_readRefusal = ReadRefusal{};
    screen->level = 2;
    screen->SaveOptions();  // a later save, with the file readable again
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.reason != nullptr) {
      const std::string line = "plinkora: cannot read " + SavePath() + ": " + c.reason +
                               "; it is left as it is and nothing is saved over it\n";
      EXPECT_EQ(said, line + line) << "once for the start's save and once for the later one";
      ASSERT_EQ(platform.messageBoxes.size(), 1u) << "the box at the start's save alone";
      EXPECT_EQ(platform.messageBoxes[0].text,
                "Your saved game cannot be read:\n" + SavePath() + "\n" + c.reason +
                    ".\n\nIt is left as it is. This time the game starts\nafresh, and nothing "
                    "will be saved over it.");
      EXPECT_EQ(screen->playerName, "");
      EXPECT_FALSE(screen->autosave);
      EXPECT_TRUE(screen->scoresTable.rows.empty());
      EXPECT_TRUE(ReadBytes(SavePath()) == bytes) << "left as it was";
    } else {
      EXPECT_EQ(said, "");
      EXPECT_TRUE(platform.messageBoxes.empty());
      EXPECT_EQ(screen->playerName, "Keeper");
    }
    EXPECT_EQ(FolderEntries(home / "plinkora"), std::vector<std::string>{kSaveFileName})
        << "nothing set aside, no temporary";
    platform.messageBoxes.clear();
    screen.reset();
    auto again = StartScreen();
    EXPECT_EQ(again->playerName, "Keeper") << "the player's save is whole";
    ASSERT_EQ(again->scoresTable.rows.size(), 1u);
    EXPECT_EQ(again->scoresTable.rows.begin()->second.name, "Keeper");
  }
}

TEST_F(SavedGameScreen, DemoPlayGivesBackTheBoardOptionsAndScoreBeforeIt) {
  auto screen = StartScreen();
  Choose(*screen, kGameCreator);
  Settle(*screen);
  const int cell = ClusterCell(*screen->currentGame);
  if (cell >= 0) screen->currentGame->Click(cell);
  Settle(*screen);
  screen->score = g_global.m_score;
  screen->startup = false;
  screen->Pause();
  const std::string board = StateText(*screen->currentGame);
  const int score = screen->score;
  screen->StartDemo();
  EXPECT_FALSE(screen->paused);
  EXPECT_TRUE(screen->snapshotValid);
  for (int frame = 0; frame < 50; ++frame) screen->Tick(kFrameMilliseconds);
  screen->StopDemo();
  EXPECT_FALSE(screen->paused);
  Settle(*screen);
  EXPECT_TRUE(StateText(*screen->currentGame) == board) << "board differs";
  EXPECT_EQ(screen->score, score);
  EXPECT_EQ(screen->currentGame, &screen->creatorGame);
}

}  // namespace
