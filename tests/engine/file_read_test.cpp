// The whole-file reader every data file and the save file go through: regular
// files only, read whole up to a limit, never a wait on a fifo, and a wait
// for the holder of a lease.
#include "engine/file_read.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"
#include "tests/support/fifo_wait.h"
#include "tests/support/odd_files.h"
#include "tests/support/read_refusal.h"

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

// A call the system breaks off (EINTR) is made again; any other refusal ends
// the read as failed with its reason, which says nothing of the file.
TEST_F(FileRead, AnInterruptedCallIsMadeAgainAndAnyOtherFailureIsTold) {
  struct Case {
    const char* what;
    ReadRefusal::Call call;
    int error;
    int times;
    ReadState state;
  };
  const Case cases[] = {
      {"the open interrupted twice", ReadRefusal::kOpen, EINTR, 2, ReadState::kRead},
      {"a read interrupted twice", ReadRefusal::kRead, EINTR, 2, ReadState::kRead},
      {"too many open files here", ReadRefusal::kOpen, EMFILE, 1, ReadState::kFailed},
      {"too many open files in the system", ReadRefusal::kOpen, ENFILE, 1, ReadState::kFailed},
      {"no memory for the open", ReadRefusal::kOpen, ENOMEM, 1, ReadState::kFailed},
      {"no right to read", ReadRefusal::kOpen, EACCES, 1, ReadState::kFailed},
      {"a read that fails", ReadRefusal::kRead, EIO, 1, ReadState::kFailed},
  };
  const std::string path = Write("save", "the player's save");
  for (const Case& c : cases) {
    g_readRefusal = ReadRefusal{c.call, c.error, c.times, path};
    Bytes bytes = BytesOf("left from before");
    const ReadResult result = ReadRegularFile(path.c_str(), bytes);
    const int left = g_readRefusal.times;
    g_readRefusal = ReadRefusal{};
    EXPECT_EQ(left, 0) << c.what << ": every refusal was given";
    EXPECT_EQ(result.state, c.state) << c.what;
    const bool read = c.state == ReadState::kRead;
    EXPECT_EQ(result.error, read ? 0 : c.error) << c.what;
    EXPECT_EQ(bytes, BytesOf(read ? "the player's save" : "")) << c.what;
  }
}

std::atomic<int> g_signals{0};
extern "C" void CountSignal(int /*signal*/) { ++g_signals; }

// Whether the thread tid of this process is inside openat now.
bool InOpen(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return static_cast<bool>(in >> number) && number == SYS_openat;
}

// Until stop or a minute: waits for the reader thread to be inside openat,
// then sends it the signal; as many times as asked, each in a new wait.
void InterruptOpens(pid_t tid, pthread_t thread, int times, const std::atomic<bool>& stop) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (int sent = 0; sent < times && !stop && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!InOpen(tid)) continue;
    const int before = g_signals;
    pthread_kill(thread, SIGUSR1);
    while (g_signals == before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++sent;
  }
}

// A signal whose handler does not make calls again (SDL's SIGTERM and SIGINT
// are such) breaks off the wait for a lease holder: the wait goes on unless
// the hook ends it, as the program's does when a quit is pending.
TEST_F(FileRead, ASignalInALeaseWaitEndsTheReadOnlyWhenTheHookSaysSo) {
  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  struct Case {
    const char* what;
    LeaseWaitEnds ends;
    int signals;
    ReadState state;
  };
  const Case cases[] = {
      {"no hook: waits on", nullptr, 3, ReadState::kRead},
      {"the hook says wait on", [] { return false; }, 3, ReadState::kRead},
      // As SDL's event pump does, the hook's own calls leave errno changed.
      {"the hook says end",
       [] {
         errno = EAGAIN;
         return true;
       },
       1, ReadState::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("leased", "the player's save");
    LeaseHolder holder(path, LeaseHolder::kUntilLetGo);
    if (holder.error() == EINVAL) GTEST_SKIP() << "this file system gives no leases";
    ASSERT_EQ(holder.error(), 0) << std::strerror(holder.error());
    const LeaseWaitEnds old = SetLeaseWaitEnds(c.ends);
    g_signals = 0;
    std::atomic<bool> done{false};
    std::thread interrupter([&, tid = gettid(), self = pthread_self()] {
      InterruptOpens(tid, self, c.signals, done);
      holder.LetGo();
    });
    Bytes bytes;
    const ReadResult result = ReadRegularFile(path.c_str(), bytes);
    done = true;
    interrupter.join();
    SetLeaseWaitEnds(old);
    EXPECT_EQ(g_signals, c.signals) << "each signal came inside the wait";
    EXPECT_EQ(result.state, c.state);
    EXPECT_EQ(result.error, c.state == ReadState::kRead ? 0 : EINTR);
    EXPECT_EQ(bytes, BytesOf(c.state == ReadState::kRead ? "the player's save" : ""));
    EXPECT_TRUE(holder.LetGoWhenBroken());
  }
  sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
