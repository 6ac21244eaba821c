// The whole-file reader every data file and the save file go through: regular
// files only, read whole up to a limit, never a wait on a fifo, and a wait
// for the holder of a lease.
#include "engine/file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"
#include "tests/support/fifo_wait.h"
#include "tests/support/odd_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class FileRead : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plk_read_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
    return PathOf(name);
  }

  std::string Fifo(const std::string& name) const {
    EXPECT_EQ(::mkfifo(PathOf(name).c_str(), 0600), 0);
    return PathOf(name);
  }

  fs::path dir;
};

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(FileRead, OnlyARegularFileOfAtMostTheLimitIsRead) {
  const std::string big(200000, 'x');  // more than one read's chunk
  fs::create_symlink(Write("target", "linked"), PathOf("link"));
  fs::create_directory(PathOf("folder"));
  fs::create_symlink("/dev/zero", PathOf("zeros"));
  struct Case {
    const char* what;
    std::string path;
    std::size_t limit;
    ReadState state;
    std::string bytes;
  };
  const Case cases[] = {
      {"a regular file", Write("plain", "abc"), SIZE_MAX, ReadState::kRead, "abc"},
      {"an empty file", Write("empty", ""), SIZE_MAX, ReadState::kRead, ""},
      {"a big file, read whole", Write("big", big), SIZE_MAX, ReadState::kRead, big},
      {"a link to a regular file", PathOf("link"), SIZE_MAX, ReadState::kRead, "linked"},
      {"a file of exactly the limit", Write("four", "abcd"), 4, ReadState::kRead, "abcd"},
      {"a file one byte over the limit", Write("five", "abcde"), 4, ReadState::kDamaged, ""},
      {"a missing file", PathOf("missing"), SIZE_MAX, ReadState::kMissing, ""},
      {"a folder", PathOf("folder"), SIZE_MAX, ReadState::kNotRegular, ""},
      {"a link to a device without end", PathOf("zeros"), SIZE_MAX, ReadState::kNotRegular, ""},
      {"a device", "/dev/null", SIZE_MAX, ReadState::kNotRegular, ""},
  };
  for (const Case& c : cases) {
    Bytes bytes = BytesOf("left from before");
    const ReadResult result = ReadRegularFile(c.path.c_str(), bytes, c.limit);
    EXPECT_EQ(result.state, c.state) << c.what;
    EXPECT_EQ(result.error, 0) << c.what;
    EXPECT_EQ(bytes, BytesOf(c.bytes)) << c.what;
  }
  Bytes bytes;
  EXPECT_EQ(ReadRegularFile(nullptr, bytes).state, ReadState::kMissing);
}

// Huge files cost no room as holes; one past the limit is never taken into
// memory, whatever its size says.
TEST_F(FileRead, TheDefaultLimitTakesAFileUpToItAndNoLargerOne) {
  const off_t limit = static_cast<off_t>(kMaxWholeFileBytes);
  struct Case {
    const char* what;
    off_t size;
    bool read;
  };
  const Case cases[] = {
      {"a file of exactly the limit", limit, true},
      {"a file one byte over the limit, damaged", limit + 1, false},
      {"a file of a terabyte, damaged", off_t{1} << 40, false},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf("sparse");
    ASSERT_TRUE(MakeSparseFile(path, c.size)) << c.what;
    Bytes bytes = BytesOf("left from before");
    EXPECT_EQ(ReadRegularFile(path.c_str(), bytes).state,
              c.read ? ReadState::kRead : ReadState::kDamaged)
        << c.what;
    EXPECT_EQ(bytes.size(), c.read ? kMaxWholeFileBytes : 0) << c.what;
    EXPECT_LE(bytes.capacity(), kMaxWholeFileBytes + (1u << 20)) << c.what;
  }
}

// A file server's lease makes an open that does not wait fail at once; the
// holder is told, lets go, and the file is read.
TEST_F(FileRead, AFileUnderAnotherProcesssLeaseIsReadOnceTheHolderLetsGo) {
  const std::string path = Write("leased", "the player's save");
  LeaseHolder holder(path);
  if (holder.error() == EINVAL) GTEST_SKIP() << "this file system gives no leases";
  ASSERT_EQ(holder.error(), 0) << std::strerror(holder.error());
  Bytes bytes;
  EXPECT_TRUE(ReadRegularFile(path.c_str(), bytes));
  EXPECT_EQ(bytes, BytesOf("the player's save"));
  EXPECT_TRUE(holder.LetGoWhenBroken()) << "the read broke the lease";
}

TEST_F(FileRead, AFifoWithoutAWriterIsTurnedAwayAtOnce) {
  const std::string fifo = Fifo("fifo");
  ReadResult read;
  Bytes bytes = BytesOf("left from before");
  EXPECT_FALSE(WaitsOnFifo(fifo, [&] { read = ReadRegularFile(fifo.c_str(), bytes); }));
  EXPECT_EQ(read.state, ReadState::kNotRegular);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(FileRead, AnEncipheredFileThatIsAFifoIsNotLoaded) {
  const std::string fifo = Fifo("plnkgame.cfg");
  std::string text = "kept";
  ReadResult loaded;
  EXPECT_FALSE(WaitsOnFifo(fifo, [&] {
    loaded = LoadEncryptedFile(fifo, text, kResourceConfigKey, kCipherKeyLength);
  }));
  EXPECT_EQ(loaded.state, ReadState::kNotRegular);
  EXPECT_EQ(text, "kept");
}

}  // namespace
