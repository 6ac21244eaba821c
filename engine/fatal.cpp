#include "engine/fatal.h"

#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>

#include "platform/ending.h"
#include "platform/platform.h"

namespace {

std::optional<FatalError> s_pending;

volatile std::sig_atomic_t s_boxExitCode = 0;

extern "C" void EndWithBoxExitCode(int /*signal*/) { _exit(s_boxExitCode); }

// While the box waits for its OK, the end signals end the program at once
// with the box's code: ours would only note a quit that nobody takes before
// the box is dismissed. Nothing is saved after such a box, so there is
// nothing to finish.
class EndingSignals {
 public:
  explicit EndingSignals(int exitCode) {
    s_boxExitCode = exitCode;
    SetEndSignalHandlers(EndWithBoxExitCode, &before_);
  }
  ~EndingSignals() { RestoreEndSignalHandlers(before_); }
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

 private:
  EndSignalActions before_{};
};

}  // namespace

void ErrorBox(const char* format, ...) {
  char text[kErrorTextCapacity];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  GetPlatform().MessageBox(text, "");
}

void EndingBox(int exitCode, const std::string& message, const char* caption) {
  const EndingSignals ending(exitCode);
  if (*caption == '\0') {
    ErrorBox("%s", message.c_str());
  } else {
    GetPlatform().MessageBox(message.c_str(), caption);
  }
}

void ReportFatalError(int exitCode, const std::string& message, const char* caption) {
  if (s_pending) return;
  // Kept first: nothing is saved from now on, even by an end the box holds up.
  s_pending = FatalError{exitCode, message};
  EndingBox(exitCode, message, caption);
}

bool FatalErrorPending() { return s_pending.has_value(); }

std::optional<FatalError> TakeFatalError() {
  std::optional<FatalError> error;
  error.swap(s_pending);
  return error;
}
