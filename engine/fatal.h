#pragma once
// A failure the program cannot go on from: a data file that is missing, a
// resource file that cannot be used, or a window that cannot start (no desktop
// to show it on, or no video). The library reports it here, shows its message
// box at once and goes on with what it has; the main window ends the frame
// loop, and main ends the process with the error's exit code.

#include <optional>
#include <string>

inline constexpr int kMissingFileExitCode = 255;
// No desktop, no video on it, or no window.
inline constexpr int kNoWindowExitCode = 1;
inline constexpr int kErrorTextCapacity = 1024;

struct FatalError {
  int exitCode = 0;
  std::string message;
};

// The fatal-error box: printf-style text (at most 1023 characters), empty
// caption, OK. Works before any window exists; the text also goes to standard
// error. Returns when dismissed; the caller then ends the program.
void ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A box that a signal ends with the program: the message (with ErrorBox when
// it has no caption). While it waits for its OK, SIGTERM, SIGHUP and SIGINT end
// the process at once with exitCode (a signal ignored stays ignored); the old
// handlers come back when it returns.
void EndingBox(int exitCode, const std::string& message, const char* caption = "");

// Shows the message in an EndingBox with the error's exit code and keeps the error.
// Only the first report counts until it is taken: later ones follow from it and
// show nothing.
void ReportFatalError(int exitCode, const std::string& message, const char* caption = "");
bool FatalErrorPending();
// The kept error, if any; nothing is kept afterwards.
std::optional<FatalError> TakeFatalError();
