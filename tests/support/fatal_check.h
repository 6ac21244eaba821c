#pragma once
// Checks that a call reported one fatal error (engine/fatal.h) with the given
// exit code and message, shown in one message box; the error is taken and the
// boxes cleared, so the next check starts clean.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/fatal.h"
#include "tests/support/fake_platform.h"

inline void ExpectFatalError(FakePlatform& platform, int exitCode, const std::string& message) {
  const std::optional<FatalError> error = TakeFatalError();
  ASSERT_TRUE(error.has_value()) << "no fatal error for: " << message;
  EXPECT_EQ(error->exitCode, exitCode);
  EXPECT_EQ(error->message, message);
  ASSERT_EQ(platform.messageBoxes.size(), 1u) << message;
  EXPECT_EQ(platform.messageBoxes[0].text, message);
  platform.messageBoxes.clear();
}
