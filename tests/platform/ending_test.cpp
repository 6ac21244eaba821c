#include "platform/ending.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Each case runs in a process of its own: the watch thread and the noted
// signals last as long as the process.
namespace {

std::string HeldLine(const std::string& server) {
  return "plinkora: a signal ends the game while " + server + " holds it up\\.\n";
}
const std::string kHeldLine = HeldLine("the window system");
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
  for (const int signal : kEndSignals) {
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
  for (const int signal : kEndSignals) {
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

// The line names what holds the game up: the innermost wait, and the one
// around it again once the inner one is left.
[[noreturn]] void HeldInTheSoundSystem() {
  const BlockingWait wait("the sound system");
  std::raise(SIGTERM);
  for (;;) pause();
}
[[noreturn]] void HeldInASoundWaitInAWindowSystemWait() {
  const WindowSystemWait outer;
  HeldInTheSoundSystem();
}
[[noreturn]] void HeldInAWindowSystemWaitAfterASoundWait() {
  const WindowSystemWait outer;
  { const BlockingWait inner("the sound system"); }
  std::raise(SIGTERM);
  for (;;) pause();
}

TEST(EndSignalsDeathTest, TheLineNamesWhatTheHeldWaitWaitsOn) {
  struct Case {
    const char* what;
    void (*held)();
    const char* server;
  };
  const Case cases[] = {
      {"a sound wait", HeldInTheSoundSystem, "the sound system"},
      {"a sound wait inside a window-system wait", HeldInASoundWaitInAWindowSystemWait,
       "the sound system"},
      {"a window-system wait after a sound wait in it", HeldInAWindowSystemWaitAfterASoundWait,
       "the window system"},
  };
  for (const Case& c : cases) {
    const std::string line = HeldLine(c.server);
    EXPECT_EXIT(
        {
          Start();
          c.held();
        },
        testing::ExitedWithCode(kEndSignalExitCode), "^" + line + "saved\n$")
        << c.what;
  }
}

extern "C" void NoteHere(int /*signal*/) {}
extern "C" void NoteElsewhere(int /*signal*/) {}

struct sigaction ActionOf(int signal) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigaction(signal, &action, nullptr);
}

// The one rule of the program's handlers, its box's and its box shower's:
// each end signal gets the handler, without SA_RESTART, but one ignored stays
// so; what was there before is handed back and can be put back.
TEST(SetEndSignalHandlers, GivesEachSignalTheHandlerButLeavesAnIgnoredOneIgnored) {
  struct Case {
    const char* what;
    void (*before)(int);
    void (*after)(int);
  };
  const Case cases[] = {
      {"default", SIG_DFL, NoteHere},
      {"ignored", SIG_IGN, SIG_IGN},
      {"another handler", NoteElsewhere, NoteHere},
  };
  EndSignalActions outside{};
  for (std::size_t i = 0; i < kEndSignalCount; ++i) outside[i] = ActionOf(kEndSignals[i]);
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < kEndSignalCount; ++i) {
      for (const int signal : kEndSignals) SetHandler(signal, SIG_DFL);
      SetHandler(kEndSignals[i], c.before);
      EndSignalActions before{};
      SetEndSignalHandlers(NoteHere, &before);
      for (std::size_t j = 0; j < kEndSignalCount; ++j) {
        const struct sigaction now = ActionOf(kEndSignals[j]);
        EXPECT_EQ(now.sa_handler, i == j ? c.after : NoteHere) << c.what << " " << i << " " << j;
        EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << c.what << " " << i << " " << j;
        EXPECT_EQ(before[j].sa_handler, i == j ? c.before : SIG_DFL) << c.what << " " << i;
      }
      RestoreEndSignalHandlers(before);
      EXPECT_EQ(ActionOf(kEndSignals[i]).sa_handler, c.before) << c.what << " " << i;
    }
  }
  RestoreEndSignalHandlers(outside);
}

// The end's own thread is not held by a wait of its handler.
void SaveThroughAWait() {
  { const WindowSystemWait wait; }
  Say("saved\n");
}

TEST(EndForLostDisplayDeathTest, AWaitInTheHandlerHoldsNothing) {
  EXPECT_EXIT(
      {
        Start();
        alarm(10);
        SetEndingHandler(SaveThroughAWait);
        EndForLostDisplay(":9");
      },
      testing::ExitedWithCode(kDisplayLostExitCode),
      "^plinkora: the connection to the display :9 was lost; the game ends\\.\nsaved\n$");
}

const std::string kLostLine =
    "^plinkora: the connection to the display :9 was lost; the game ends\\.\n";

void SayHandled() { std::fputs("handled\n", stderr); }

TEST(EndForLostDisplayDeathTest, SaysOneLineRunsTheHandlerAndEndsWithCode1) {
  SetEndingHandler(SayHandled);
  EXPECT_EXIT(EndForLostDisplay(":9"), ::testing::ExitedWithCode(kDisplayLostExitCode),
              kLostLine + "handled\n$");
  SetEndingHandler(nullptr);
}

TEST(EndForLostDisplayDeathTest, WithoutAHandlerItOnlySaysSo) {
  SetEndingHandler(nullptr);
  EXPECT_EXIT(EndForLostDisplay(":9"), ::testing::ExitedWithCode(kDisplayLostExitCode),
              kLostLine + "$");
}

// A handler that reaches for the display finds it broken again.
void TryTheDisplay() {
  std::fputs("handling\n", stderr);
  EndForLostDisplay(":9");
  std::fputs("went on\n", stderr);
}

TEST(EndForLostDisplayDeathTest, ACallFromTheHandlerEndsAtOnce) {
  SetEndingHandler(TryTheDisplay);
  EXPECT_EXIT(EndForLostDisplay(":9"), ::testing::ExitedWithCode(kDisplayLostExitCode),
              kLostLine + "handling\n$");
  SetEndingHandler(nullptr);
}

}  // namespace
