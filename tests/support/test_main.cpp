// The unit tests' entry point: SDL runs headless (no display, no sound card)
// unless the caller chose drivers itself. Death tests re-run their program
// rather than fork it, since SDL's audio thread may hold a lock at the fork.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
