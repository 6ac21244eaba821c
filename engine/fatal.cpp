#include "engine/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

namespace {

std::optional<FatalError> s_pending;

}  // namespace

void ErrorBox(const char* format, ...) {
  char text[kErrorTextCapacity];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  GetPlatform().MessageBox(text, "");
}

void ReportFatalError(int exitCode, const std::string& message, const char* caption) {
  if (s_pending) return;
  if (*caption == '\0') {
    ErrorBox("%s", message.c_str());
  } else {
    GetPlatform().MessageBox(message.c_str(), caption);
  }
  s_pending = FatalError{exitCode, message};
}

bool FatalErrorPending() { return s_pending.has_value(); }

std::optional<FatalError> TakeFatalError() {
  std::optional<FatalError> error;
  error.swap(s_pending);
  return error;
}
