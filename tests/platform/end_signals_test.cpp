#include "platform/end_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/platform.h"

// Each case runs in a process of its own: the watch thread and the noted
// signals last as long as the process.
namespace {

const std::string kHeldLine =
    "plinkora: a signal ends the game while the window system holds it up\\.\n";
// Long past the grace: the watch had every chance to act.
constexpr auto kPastGrace = std::chrono::milliseconds(3 * kEndSignalGraceMilliseconds);
// A case that hangs fails instead.
constexpr unsigned kHangSeconds = 60;

std::atomic<bool> s_handlerStarted{false};

void Say(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

// The save, taking its time.
void SlowSave() {
  s_handlerStarted = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Say("saved\n");
}

void WaitForTheSave() {
  while (!s_handlerStarted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Whoever started the tests may have left a signal ignored; `ignored` is left so.
void Start(int ignored = 0) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    std::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
  }
  alarm(kHangSeconds);
  SetEndingHandler(SlowSave);
  CatchEndSignals();
}

// What the window system holds up for ever.
[[noreturn]] void WaitOnTheWindowSystem(int signal) {
  const WindowSystemWait wait;
  std::raise(signal);
  for (;;) pause();
}

TEST(EndSignalsDeathTest, EachSignalEndsAHeldProgramWithItsSaveAndCode0) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(
        {
          Start();
          WaitOnTheWindowSystem(signal);
        },
        testing::ExitedWithCode(kEndSignalExitCode), "^" + kHeldLine + "saved\n$")
        << signal;
  }
}

TEST(EndSignalsDeathTest, AnEndBeforeTheGameIsBuiltSavesNothing) {
  EXPECT_EXIT(
      {
        Start();
        SetEndingHandler(nullptr);
        const WindowSystemWait outer;
        WaitOnTheWindowSystem(SIGTERM);
      },
      testing::ExitedWithCode(kEndSignalExitCode), "^" + kHeldLine + "$");
}

// The game is not changed under the save: the main thread stays where it waited.
TEST(EndSignalsDeathTest, AWaitThatEndsDuringTheSaveGoesNoFurther) {
  EXPECT_EXIT(
      {
        Start();
        {
          const WindowSystemWait wait;
          std::raise(SIGTERM);
          WaitForTheSave();
        }
        Say("went on\n");
        for (;;) pause();
      },
      testing::ExitedWithCode(kEndSignalExitCode), "^" + kHeldLine + "saved\n$");
}

TEST(EndSignalsDeathTest, ACallbackDuringTheSaveDoesNotRun) {
  EXPECT_EXIT(
      {
        Start();
        const WindowSystemWait wait;
        std::raise(SIGTERM);
        WaitForTheSave();
        const WindowSystemCallback callback;
        Say("called back\n");
        for (;;) pause();
      },
      testing::ExitedWithCode(kEndSignalExitCode), "^" + kHeldLine + "saved\n$");
}

// While our code runs in a callback the watch waits; the wait after it ends.
TEST(EndSignalsDeathTest, ACallbackInAWaitKeepsTheEndUntilItReturns) {
  EXPECT_EXIT(
      {
        Start();
        const WindowSystemWait wait;
        std::raise(SIGTERM);
        {
          const WindowSystemCallback callback;
          std::this_thread::sleep_for(kPastGrace);
          Say("called back\n");
        }
        for (;;) pause();
      },
      testing::ExitedWithCode(kEndSignalExitCode), "^called back\n" + kHeldLine + "saved\n$");
}

// Our own code reaches the loop, and the loop takes the quit: nothing is
// ended under it, not even by a later wait.
TEST(EndSignalsDeathTest, ASignalTheLoopTakesIsLeftToTheLoop) {
  EXPECT_EXIT(
      {
        Start();
        std::raise(SIGTERM);
        const bool noted = EndSignalPending();
        std::this_thread::sleep_for(kPastGrace);
        if (noted && TakeEndSignal() && !EndSignalPending()) Say("taken\n");
        {
          const WindowSystemWait wait;
          std::this_thread::sleep_for(kPastGrace);
        }
        _exit(3);
      },
      testing::ExitedWithCode(3), "^taken\n$");
}

// nohup's SIGHUP stays ignored.
TEST(EndSignalsDeathTest, AnIgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        Start(SIGHUP);
        {
          const WindowSystemWait wait;
          std::raise(SIGHUP);
          std::this_thread::sleep_for(kPastGrace);
        }
        if (!EndSignalPending()) Say("ignored\n");
        _exit(4);
      },
      testing::ExitedWithCode(4), "^ignored\n$");
}

// The display found lost on the main thread while the watch ends the
// program: one end, the watch's, with one save.
TEST(EndSignalsDeathTest, ALostDisplayDuringTheSaveWaitsForIt) {
  EXPECT_EXIT(
      {
        Start();
        const WindowSystemWait wait;
        std::raise(SIGTERM);
        WaitForTheSave();
        EndForLostDisplay(":9");
      },
      testing::ExitedWithCode(kEndSignalExitCode), "^" + kHeldLine + "saved\n$");
}

}  // namespace
