// Standard output and error that cannot harm the program: closed ones opened
// on /dev/null before any file takes their numbers, and a pipe without reader
// that fails a write instead of ending the program.
#include "engine/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "tests/support/read_refusal.h"

namespace {

constexpr int kNotNull = 10;    // + fd: that standard stream is not /dev/null
constexpr int kTaken = 20;      // a file opened afterwards took a standard stream's number
constexpr int kPipeEnded = 30;  // the write to the readerless pipe did not fail with EPIPE

bool IsNull(int fd) {
  struct stat null {}, status {};
  return ::stat("/dev/null", &null) == 0 && ::fstat(fd, &status) == 0 &&
         S_ISCHR(status.st_mode) && status.st_rdev == null.st_rdev;
}

// In a child of its own, as the program starts: the closed ones closed, then
// the call; the exit code says what is wrong, 0 when nothing is.
[[noreturn]] void StartWithClosed(std::initializer_list<int> closed) {
  for (const int fd : closed) ::close(fd);
  MakeStandardStreamsSafe();
  for (const int fd : closed) {
    if (!IsNull(fd)) _exit(kNotNull + fd);
  }
  const int file = ::open("/dev/zero", O_RDONLY);
  if (file >= 0 && file <= STDERR_FILENO) _exit(kTaken);
  _exit(0);
}

TEST(MakeStandardStreamsSafeDeathTest, OpensTheClosedOnesOnDevNull) {
  EXPECT_EXIT(StartWithClosed({1, 2}), ::testing::ExitedWithCode(0), "") << "output and error";
  EXPECT_EXIT(StartWithClosed({0}), ::testing::ExitedWithCode(0), "") << "input";
  EXPECT_EXIT(StartWithClosed({2}), ::testing::ExitedWithCode(0), "") << "error";
  EXPECT_EXIT(StartWithClosed({0, 1, 2}), ::testing::ExitedWithCode(0), "") << "all three";
  EXPECT_EXIT(StartWithClosed({}), ::testing::ExitedWithCode(0), "") << "none";
}

// Error on a pipe: it stays that pipe.
[[noreturn]] void StartWithErrorOnAPipe() {
  int pipeEnds[2] = {-1, -1};
  if (::pipe(pipeEnds) != 0 || ::dup2(pipeEnds[1], STDERR_FILENO) < 0) _exit(1);
  MakeStandardStreamsSafe();
  struct stat status {};
  _exit(::fstat(STDERR_FILENO, &status) == 0 && S_ISFIFO(status.st_mode) ? 0 : kNotNull);
}

// A pipe whose read end is closed; with refused, the open of /dev/null is
// refused once and output is closed: the gap stays, and the pipe is still safe.
[[noreturn]] void WriteToAPipeWithoutReader(bool refused) {
  int pipeEnds[2] = {-1, -1};
  if (::pipe(pipeEnds) != 0) _exit(1);
  ::close(pipeEnds[0]);
  if (refused) {
    ::close(STDOUT_FILENO);
    g_readRefusal = ReadRefusal{ReadRefusal::kOpen, EMFILE, 1, "/dev/null"};
  }
  MakeStandardStreamsSafe();
  if (refused && g_readRefusal.times != 0) _exit(2);
  if (refused && (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)) _exit(3);
  const bool failed = ::write(pipeEnds[1], "x\n", 2) < 0 && errno == EPIPE;
  _exit(failed ? 0 : kPipeEnded);
}

TEST(MakeStandardStreamsSafeDeathTest, LeavesOpenOnesAsTheyAre) {
  EXPECT_EXIT(StartWithErrorOnAPipe(), ::testing::ExitedWithCode(0), "");
}

TEST(MakeStandardStreamsSafeDeathTest, AWriteToAPipeWithoutReaderFailsAndTheProgramGoesOn) {
  EXPECT_EXIT(WriteToAPipeWithoutReader(false), ::testing::ExitedWithCode(0), "");
}

TEST(MakeStandardStreamsSafeDeathTest, ARefusedDevNullLeavesTheGap) {
  EXPECT_EXIT(WriteToAPipeWithoutReader(true), ::testing::ExitedWithCode(0), "");
}

}  // namespace
