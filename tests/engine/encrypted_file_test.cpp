#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class EncryptedFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plk_cipher_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  static void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  static Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
  }

  fs::path dir;
};

std::uint32_t LittleEndianTail(const Bytes& bytes) {
  const std::size_t n = bytes.size();
  return bytes[n - 4] | (bytes[n - 3] << 8) | (bytes[n - 2] << 16) |
         (static_cast<std::uint32_t>(bytes[n - 1]) << 24);
}

TEST_F(EncryptedFile, SaveAndLoadRoundTrip) {
  const std::string texts[] = {"", "x", "Game = {\n\tSound=1\n}\n", std::string(1000, 'q'),
                               std::string("nul\0inside", 10)};
  for (const std::string& text : texts) {
    const std::string path = PathOf("save.dat");
    ASSERT_TRUE(SaveEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength));
    const Bytes file = ReadBytes(path);
    EXPECT_EQ(file.size(), text.size() - text.size() % 8 + 8 + 4);
    EXPECT_EQ(LittleEndianTail(file),
              Crc32(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    kCrc32Polynomial));
    std::string loaded = "old";
    EXPECT_TRUE(LoadEncryptedFile(path, loaded, kSaveFileKey, kCipherKeyLength));
    EXPECT_EQ(loaded, text);
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"}) << "no temporary file may stay";
}

TEST_F(EncryptedFile, SavedFileGetsTheUsualModeNotThePrivateOne) {
  const mode_t old = ::umask(022);
  const std::string path = PathOf("save.dat");
  const bool saved = SaveEncryptedFile(path, "text", kSaveFileKey, kCipherKeyLength);
  ::umask(old);
  ASSERT_TRUE(saved);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
}

TEST_F(EncryptedFile, EmptyTextGivesTwelveBytesEndingInZeroCheckValue) {
  const std::string path = PathOf("empty.dat");
  ASSERT_TRUE(SaveEncryptedFile(path, "", kSaveFileKey, kCipherKeyLength));
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), 12u);
  EXPECT_EQ(Bytes(file.begin() + 8, file.end()), Bytes(4, 0));
}

TEST_F(EncryptedFile, SaveReplacesTheOldFile) {
  const std::string path = PathOf("save.dat");
  WriteBytes(path, Bytes(5000, 0x55));
  ASSERT_TRUE(SaveEncryptedFile(path, "short", kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(ReadBytes(path).size(), 12u);
  std::string loaded;
  EXPECT_TRUE(LoadEncryptedFile(path, loaded, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(loaded, "short");
}

TEST_F(EncryptedFile, LoadFailuresLeaveTheStringAlone) {
  const std::string good = PathOf("good.dat");
  ASSERT_TRUE(SaveEncryptedFile(good, "options text", kSaveFileKey, kCipherKeyLength));
  const Bytes file = ReadBytes(good);

  Bytes damagedCipher = file;
  damagedCipher[3] ^= 0x10;
  Bytes damagedCheck = file;
  damagedCheck.back() ^= 0x01;
  const struct {
    const char* name;
    Bytes bytes;
  } bad[] = {{"zero bytes", {}},
             {"three bytes", {0, 0, 0}},
             {"damaged cipher", damagedCipher},
             {"damaged check value", damagedCheck},
             {"four to eleven bytes, check value not zero", {9, 9, 9, 9, 9, 9, 9, 1, 0, 0, 0}}};
  for (const auto& c : bad) {
    const std::string path = PathOf("bad.dat");
    WriteBytes(path, c.bytes);
    std::string text = "unchanged";
    EXPECT_FALSE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength)) << c.name;
    EXPECT_EQ(text, "unchanged") << c.name;
  }

  std::string text = "unchanged";
  EXPECT_FALSE(LoadEncryptedFile(good, text, kResourceConfigKey, kCipherKeyLength));
  EXPECT_FALSE(LoadEncryptedFile(PathOf("missing.dat"), text, kSaveFileKey, kCipherKeyLength));
  EXPECT_FALSE(LoadEncryptedFile(dir.string(), text, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(text, "unchanged");
}

// A file without a whole block deciphers to nothing; only its check value decides.
TEST_F(EncryptedFile, FourToElevenBytesLoadAsEmptyWhenTheTailIsZero) {
  for (std::size_t size = 4; size <= 11; ++size) {
    Bytes bytes(size, 0x5A);
    std::fill(bytes.end() - 4, bytes.end(), 0);
    const std::string path = PathOf("tiny.dat");
    WriteBytes(path, bytes);
    std::string text = "unchanged";
    EXPECT_TRUE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength)) << size;
    EXPECT_EQ(text, "") << size;
  }
}

TEST_F(EncryptedFile, CipherBytesBeyondTheLastWholeBlockAreIgnored) {
  const std::string path = PathOf("long.dat");
  ASSERT_TRUE(SaveEncryptedFile(path, "sixteen bytes!!!", kSaveFileKey, kCipherKeyLength));
  Bytes file = ReadBytes(path);
  file.insert(file.end() - 4, {7, 7, 7});
  WriteBytes(path, file);
  std::string text;
  EXPECT_TRUE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(text, "sixteen bytes!!!");
}

// One block whose count byte claims more than is there, or a negative count.
TEST_F(EncryptedFile, OutOfRangeCountFails) {
  for (const unsigned char count : {0x7F, 0x80, 0x09}) {
    const unsigned char plain[8] = {1, 2, 3, 4, 5, 6, 7, count};
    Bytes cipher(16);
    EncryptBuffer(kCipherModeDes, plain, 8, cipher.data(), 16, kSaveFileKey, kCipherKeyLength);
    Bytes file(cipher.begin(), cipher.begin() + 8);  // only the block carrying the count
    file.insert(file.end(), 4, 0);
    const std::string path = PathOf("count.dat");
    WriteBytes(path, file);
    std::string text = "unchanged";
    EXPECT_FALSE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength)) << int{count};
    EXPECT_EQ(text, "unchanged");
  }
}

// ---- Saves that cannot succeed keep the old file (the tests run as root, so ----
// ---- a read-only folder alone would not stop them) ----

TEST_F(EncryptedFile, SaveIntoMissingFolderFails) {
  const std::string path = PathOf("no/such/folder/save.dat");
  errno = 0;
  EXPECT_FALSE(SaveEncryptedFile(path, "text", kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(errno, ENOENT) << "the reason is told";
  EXPECT_TRUE(Entries().empty());
}

TEST_F(EncryptedFile, SaveOverADirectoryFailsAndKeepsIt) {
  const std::string path = PathOf("taken");
  fs::create_directory(path);
  WriteBytes(PathOf("taken/inside"), {1, 2, 3});
  errno = 0;
  EXPECT_FALSE(SaveEncryptedFile(path, "text", kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(errno, EISDIR) << "the rename's reason, not the clean-up's";
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(ReadBytes(PathOf("taken/inside")), (Bytes{1, 2, 3}));
  EXPECT_EQ(Entries(), std::set<std::string>{"taken"}) << "no temporary file may stay";
}

TEST_F(EncryptedFile, SaveIntoAKernelFolderFails) {
  EXPECT_FALSE(SaveEncryptedFile("/proc/plk_save_test.dat", "text", kSaveFileKey, 8));
  EXPECT_FALSE(fs::exists("/proc/plk_save_test.dat"));
}

TEST_F(EncryptedFile, FailedWriteKeepsTheOldFile) {
  const std::string path = PathOf("plnkgame.dat");
  ASSERT_TRUE(SaveEncryptedFile(path, "old options", kSaveFileKey, kCipherKeyLength));
  const Bytes before = ReadBytes(path);
  {
    FileSizeLimit limit(64);  // a disk that fills up after 64 bytes
    ASSERT_TRUE(limit.ok());
    errno = 0;
    EXPECT_FALSE(SaveEncryptedFile(path, std::string(4096, 'n'), kSaveFileKey, kCipherKeyLength));
    EXPECT_EQ(errno, EFBIG) << "the write's reason, not the clean-up's";
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(Entries(), std::set<std::string>{"plnkgame.dat"}) << "no temporary file may stay";
  std::string text;
  EXPECT_TRUE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(text, "old options");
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

TEST_F(EncryptedFile, SaveIntoAnUnwritableFolderKeepsTheOldFile) {
  const std::string path = PathOf("plnkgame.dat");
  ASSERT_TRUE(SaveEncryptedFile(path, "old options", kSaveFileKey, kCipherKeyLength));
  const Bytes before = ReadBytes(path);
  {
    UnwritableFolder unwritable(dir.string());
    if (!unwritable.ok()) GTEST_SKIP() << "cannot make a folder this user may not write here";
    EXPECT_FALSE(SaveEncryptedFile(path, "new options", kSaveFileKey, kCipherKeyLength));
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(Entries(), std::set<std::string>{"plnkgame.dat"});
}

}  // namespace
