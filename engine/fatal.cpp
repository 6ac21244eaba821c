#include "engine/fatal.h"

#include "engine/window.h"

namespace {

std::optional<FatalError> s_pending;

}  // namespace

void ReportFatalError(int exitCode, const std::string& message) {
  if (s_pending) return;
  ErrorBox("%s", message.c_str());
  s_pending = FatalError{exitCode, message};
}

bool FatalErrorPending() { return s_pending.has_value(); }

std::optional<FatalError> TakeFatalError() {
  std::optional<FatalError> error;
  error.swap(s_pending);
  return error;
}
