#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as its close does, whatever the
// window system makes it wait for. A signal is only noted; the event pump
// takes it as the quit and the frame loop ends with its save. Every call that
// may wait on the window manager or the compositor without a bound (showing,
// mapping, full screen, a Wayland roundtrip, a message box) runs inside a
// WindowSystemWait. When a noted signal is still not taken
// kEndSignalGraceMilliseconds later and the main thread is inside such a wait,
// a watch thread ends the program from there: EndAbruptly, whose ending
// handler saves, with code 0. The main thread never comes back from that wait.

inline constexpr int kEndSignalGraceMilliseconds = 1000;
inline constexpr int kEndSignalExitCode = 0;

// Notes the three signals where they have their default action (one ignored,
// as nohup leaves SIGHUP, stays ignored), without SA_RESTART, so a waiting
// read ends; starts the watch thread. Only the first call does anything; it
// comes before the window system starts, whose first roundtrip may wait.
void CatchEndSignals();
// A signal is noted that the pump has not taken yet.
bool EndSignalPending();
// Takes the noted signals: true when there were any.
bool TakeEndSignal();

// Marks the main thread as waiting on the window system for its lifetime;
// nests.
class WindowSystemWait {
 public:
  WindowSystemWait();
  ~WindowSystemWait();
  WindowSystemWait(const WindowSystemWait&) = delete;
  WindowSystemWait& operator=(const WindowSystemWait&) = delete;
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
