#include "platform/ending.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The whole state of the end in one word, so that every step sees the others
// at once: the watch takes the main thread only while it waits, and a wait it
// left is not taken.
constexpr unsigned kSignalNoted = 1u << 0;
constexpr unsigned kQuitPosted = 1u << 1;
constexpr unsigned kMainWaits = 1u << 2;  // the main thread is in a BlockingWait
constexpr unsigned kAbrupt = 1u << 3;     // EndAbruptly runs: one thread alone goes on
constexpr unsigned kOneScope = 1u << 4;   // the EndingScopes alive, counted from here up
std::atomic<unsigned> s_state{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "noted from a signal handler");

std::atomic<int> s_quitCode{0};
// What the main thread waits on; set before kMainWaits, kept while the watch ends.
std::atomic<const char*> s_waitedOn{nullptr};
int s_waitDepth = 0;  // main thread only
std::atomic<EndingHandler> s_endingHandler{nullptr};
thread_local bool t_ending = false;

sem_t s_signalled;
constexpr auto kWatchPoll = std::chrono::milliseconds(20);

extern "C" void NoteEndSignal(int /*signal*/) {
  const int saved = errno;
  s_state.fetch_or(kSignalNoted);
  sem_post(&s_signalled);
  errno = saved;
}

[[noreturn]] void HoldForEnd() {
  for (;;) pause();
}

// Nothing runs the normal exit: its destructors would talk to the display.
[[noreturn]] void RunEnd(int exitCode, const char* line) {
  t_ending = true;
  std::fputs(line, stderr);
  std::fflush(stderr);
  if (const EndingHandler handler = s_endingHandler.load()) handler();
  _exit(exitCode);
}

// Back in our own code, unless the end has begun on another thread.
void LeaveWait() {
  unsigned state = s_state.load();
  do {
    if ((state & kAbrupt) != 0 && !t_ending) HoldForEnd();
  } while (!s_state.compare_exchange_weak(state, state & ~kMainWaits));
}

// A signal still noted while the main thread waits: the end is the watch's.
bool TakeHeldMainThread() {
  unsigned state = s_state.load();
  do {
    if ((state & (kSignalNoted | kMainWaits | kAbrupt)) != (kSignalNoted | kMainWaits)) {
      return false;
    }
  } while (!s_state.compare_exchange_weak(state, state | kAbrupt));
  return true;
}

[[noreturn]] void EndHeld() {
  static char line[160];
  std::snprintf(line, sizeof line, "plinkora: a signal ends the game while %s holds it up.\n",
                s_waitedOn.load());
  RunEnd(kEndSignalExitCode, line);
}

void WaitForSignal() {
  while (sem_wait(&s_signalled) != 0 && errno == EINTR) {
  }
}

// After a signal's grace, for as long as it is not taken: the main thread in a
// wait is taken over there.
void WatchSignals() {
  for (;;) {
    WaitForSignal();
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndSignalGraceMilliseconds));
    while (EndSignalPending()) {
      if (TakeHeldMainThread()) EndHeld();
      std::this_thread::sleep_for(kWatchPoll);
    }
  }
}

bool Ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// The watch thread takes none of the signals: they interrupt the main
// thread's waits.
void StartWatch() {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int signal : kEndSignals) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  std::thread(WatchSignals).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void SetEndSignalHandlers(void (*handler)(int), EndSignalActions* before) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndSignalCount; ++i) {
    struct sigaction current {};
    sigaction(kEndSignals[i], nullptr, &current);
    if (before != nullptr) (*before)[i] = current;
    if (!Ignored(current)) sigaction(kEndSignals[i], &action, nullptr);
  }
}

void RestoreEndSignalHandlers(const EndSignalActions& before) {
  for (std::size_t i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &before[i], nullptr);
}

void CatchEndSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  sem_init(&s_signalled, 0, 0);
  StartWatch();
  SetEndSignalHandlers(NoteEndSignal);
}

bool EndSignalPending() { return (s_state.load() & kSignalNoted) != 0; }

bool TakeEndSignal() { return (s_state.fetch_and(~kSignalNoted) & kSignalNoted) != 0; }

void PostQuitCode(int exitCode) {
  s_quitCode.store(exitCode);
  s_state.fetch_or(kQuitPosted);
}

bool QuitPosted() { return (s_state.load() & kQuitPosted) != 0; }

bool TakePostedQuit(int* exitCode) {
  if ((s_state.fetch_and(~kQuitPosted) & kQuitPosted) == 0) return false;
  *exitCode = s_quitCode.load();
  return true;
}

EndingScope::EndingScope() { s_state.fetch_add(kOneScope); }

EndingScope::~EndingScope() { s_state.fetch_sub(kOneScope); }

bool ProgramEnding() {
  const unsigned state = s_state.load();
  return (state & kAbrupt) != 0 || state >= kOneScope;
}

void SetEndingHandler(EndingHandler handler) { s_endingHandler.store(handler); }

void EndAbruptly(int exitCode, const char* line) {
  if (t_ending) _exit(exitCode);
  if ((s_state.fetch_or(kAbrupt) & kAbrupt) != 0) HoldForEnd();
  RunEnd(exitCode, line);
}

void EndForLostDisplay(const char* displayName) {
  char line[256];
  std::snprintf(line, sizeof line,
                "plinkora: the connection to the display %s was lost; the game ends.\n",
                displayName);
  EndAbruptly(kDisplayLostExitCode, line);
}

BlockingWait::BlockingWait(const char* waitedOn) : outer_(s_waitedOn.load()) {
  s_waitedOn.store(waitedOn);
  if (s_waitDepth++ == 0) s_state.fetch_or(kMainWaits);
}

BlockingWait::~BlockingWait() {
  if (--s_waitDepth == 0) LeaveWait();
  s_waitedOn.store(outer_);
}

WindowSystemCallback::WindowSystemCallback() : inWait_(s_waitDepth > 0) {
  if (inWait_) LeaveWait();
}

WindowSystemCallback::~WindowSystemCallback() {
  if (inWait_) s_state.fetch_or(kMainWaits);
}
