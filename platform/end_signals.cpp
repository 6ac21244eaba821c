#include "platform/end_signals.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/platform.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr auto kWatchPoll = std::chrono::milliseconds(20);
constexpr char kHeldEnd[] =
    "plinkora: a signal ends the game while the window system holds it up.\n";

// Where the main thread is: running our code, waiting on the window system,
// or held there for ever because the watch thread ends the program.
enum MainState : int { kRunning, kWaiting, kEnding };
std::atomic<int> s_mainState{kRunning};
int s_waitDepth = 0;  // main thread only

std::atomic<int> s_noted{0};
sem_t s_signalled;

static_assert(std::atomic<int>::is_always_lock_free, "noted from a signal handler");

extern "C" void NoteEndSignal(int /*signal*/) {
  const int saved = errno;
  s_noted.store(1);
  sem_post(&s_signalled);
  errno = saved;
}

[[noreturn]] void HoldForEnd() {
  for (;;) pause();
}

// Leaves the wait for our own code, unless the end has begun.
void ResumeRunning() {
  int expected = kWaiting;
  if (!s_mainState.compare_exchange_strong(expected, kRunning)) HoldForEnd();
}

void WaitForSignal() {
  while (sem_wait(&s_signalled) != 0 && errno == EINTR) {
  }
}

// After a signal's grace, for as long as it is not taken: the main thread in a
// window-system wait is taken over there.
void WatchSignals() {
  for (;;) {
    WaitForSignal();
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndSignalGraceMilliseconds));
    while (s_noted.load() != 0) {
      int expected = kWaiting;
      if (s_mainState.compare_exchange_strong(expected, kEnding)) {
        EndAbruptly(kEndSignalExitCode, kHeldEnd);
      }
      std::this_thread::sleep_for(kWatchPoll);
    }
  }
}

bool HasDefaultAction(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

// The watch thread takes none of the signals: they interrupt the main
// thread's waits.
void StartWatch() {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int signal : kSignals) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  std::thread(WatchSignals).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void CatchEndSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  sem_init(&s_signalled, 0, 0);
  StartWatch();
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) {
    if (HasDefaultAction(signal)) sigaction(signal, &action, nullptr);
  }
}

bool EndSignalPending() { return s_noted.load() != 0; }

bool TakeEndSignal() { return s_noted.exchange(0) != 0; }

WindowSystemWait::WindowSystemWait() {
  if (s_waitDepth++ == 0) s_mainState.store(kWaiting);
}

WindowSystemWait::~WindowSystemWait() {
  if (--s_waitDepth == 0) ResumeRunning();
}

WindowSystemCallback::WindowSystemCallback() : inWait_(s_waitDepth > 0) {
  if (inWait_) ResumeRunning();
}

WindowSystemCallback::~WindowSystemCallback() {
  if (inWait_) s_mainState.store(kWaiting);
}
