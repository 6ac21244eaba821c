#pragma once
// The program's end: one state for the process, owned here, which every
// thread and layer asks. It holds an end asked of the frame loop (a quit
// posted, or an end signal noted), the end's save running (an EndingScope),
// where the main thread is (our code, or a call that blocks on a server), and
// an abrupt end (EndAbruptly), after which one thread alone goes on.
//
// SIGTERM, SIGINT and SIGHUP end the program as its close does, whatever a
// server makes it wait for. A signal is only noted; the event pump takes it as
// the quit and the frame loop ends with its save. Every call that may block
// without a bound on a server (the window manager or the compositor: showing,
// mapping, full screen, a Wayland roundtrip, a message box) runs inside a
// BlockingWait that names the server. When a noted signal is still not taken
// kEndSignalGraceMilliseconds later and the main thread is inside such a wait,
// a watch thread ends the program from there: EndAbruptly, whose ending
// handler saves, with kEndSignalExitCode and a line that names the server. The
// main thread never comes back from that wait.

#include <array>
#include <csignal>
#include <cstddef>
#include <iterator>

// The signals that end the program.
inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
inline constexpr std::size_t kEndSignalCount = std::size(kEndSignals);
// The code a signal ends the program with, at any time, and so the close's.
inline constexpr int kEndSignalExitCode = 0;
inline constexpr int kEndSignalGraceMilliseconds = 1000;

// The end signals' actions, in kEndSignals' order.
using EndSignalActions = std::array<struct sigaction, kEndSignalCount>;
// Gives every end signal `handler` (SIG_DFL too), without SA_RESTART, so a
// waiting read ends, but leaves an ignored one ignored: whoever started us
// wants it so (nohup's SIGHUP). The actions before go to `before` when given.
// Async-signal-safe: a forked child uses it.
void SetEndSignalHandlers(void (*handler)(int), EndSignalActions* before = nullptr);
void RestoreEndSignalHandlers(const EndSignalActions& before);

// Notes the end signals and starts the watch thread. Only the first call does
// anything; it comes before the window system starts, whose first roundtrip
// may wait.
void CatchEndSignals();
// A signal is noted that the pump has not taken yet.
bool EndSignalPending();
// Takes the noted signals: true when there were any.
bool TakeEndSignal();

// The quit posted for the frame loop, with its exit code, until the platform
// hands it out as its quit event.
void PostQuitCode(int exitCode);
bool QuitPosted();
bool TakePostedQuit(int* exitCode);

// While one lives the program ends: its end's save runs. Nests.
class EndingScope {
 public:
  EndingScope();
  ~EndingScope();
  EndingScope(const EndingScope&) = delete;
  EndingScope& operator=(const EndingScope&) = delete;
};
// An EndingScope lives, or an abrupt end has begun.
bool ProgramEnding();

// When the connection to the display is lost, the process ends with this code
// and one line on standard error, after the ending handler has run.
inline constexpr int kDisplayLostExitCode = 1;
// What runs before the process ends abruptly (the display lost, or a signal
// while a server holds the program): it must not touch the display, which may
// be gone or not answer; it may save. It may run on another thread than the
// main one, which is then held in a BlockingWait. Null: none. Who sets it
// clears it before what it uses is freed.
using EndingHandler = void (*)();
void SetEndingHandler(EndingHandler handler);
// One line on standard error, the ending handler, then _exit(exitCode); does
// not return. A call while the handler runs ends the process at once on the
// handler's thread (the handler tried the display) and holds any other thread
// until the end, as does the main thread's return from a BlockingWait.
[[noreturn]] void EndAbruptly(int exitCode, const char* line);
// Called by the platform once it finds the display's connection broken.
[[noreturn]] void EndForLostDisplay(const char* displayName);

// Marks the main thread as blocked on `waitedOn` ("the window system"), a
// name that lives as long as the program, for its lifetime; nests, the
// innermost naming the server.
class BlockingWait {
 public:
  explicit BlockingWait(const char* waitedOn);
  ~BlockingWait();
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;

 private:
  const char* outer_;
};

inline constexpr char kWindowSystem[] = "the window system";
// A call into the window manager, the compositor or the X server.
class WindowSystemWait : public BlockingWait {
 public:
  WindowSystemWait() : BlockingWait(kWindowSystem) {}
};

// Our code that the window system calls back during a wait (a hit test): the
// watch thread may not end the program meanwhile, and once it has begun to,
// the callback does not run.
class WindowSystemCallback {
 public:
  WindowSystemCallback();
  ~WindowSystemCallback();
  WindowSystemCallback(const WindowSystemCallback&) = delete;
  WindowSystemCallback& operator=(const WindowSystemCallback&) = delete;

 private:
  bool inWait_;
};
