/*
 * Checks PlayReplay from replay.h on the BoardTest board. A script runs its steps in order and
 * ends with the board rows and the state text. A malformed step stops the script before it acts,
 * and an idle step gives up after kReplayIdleLimit frames.
 */
#include "tests/games/replay.h"

#include <gtest/gtest.h>

#include "tests/games/board_fixture.h"

namespace {

TEST_F(BoardTest, ReplayRunsItsStepsInOrderAndEndsWithTheBoardAndItsState) {
  game.Lay({"001", "221"});
  const ReplayResult result = PlayReplay(game, "hover 0, click 0, frames 2, idle", [&] {
    Frame(game);
  });
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(game.clicks, (std::vector<int>{0}));
  EXPECT_GT(result.frames, 2);
  // Clicking cell 0 clears the pair of 0s on the top row, so that row reads "..1" above the
  // untouched "221".
  EXPECT_EQ(result.state.rfind("board:\n..1\n221\nstate:\n", 0), 0u) << result.state;
  EXPECT_NE(result.state.find("scores=0"), std::string::npos);
}

TEST_F(BoardTest, ReplayStopsAtAStepItCannotRun) {
  // Each script fails at its first step: an unknown verb, a click without a cell, negative frames,
  // idle with a value, and ";" left over after the number.
  const char* const scripts[] = {"jump 3", "click", "frames -1", "idle 4", "click 1; idle"};
  for (const char* script : scripts) {
    game.Lay({"01"});
    const ReplayResult result = PlayReplay(game, script, [&] { Frame(game); });
    EXPECT_FALSE(result.ok) << script;
    EXPECT_NE(result.error.find("unknown step"), std::string::npos) << script;
    EXPECT_TRUE(game.clicks.empty()) << script;
  }
}

TEST_F(BoardTest, ReplayGivesUpOnABoardThatNeverRests) {
  game.Lay({"00"});
  game.Click(0);
  int frames = 0;
  // Frames that never reach the game: the fade never ends.
  const ReplayResult result = PlayReplay(game, "idle", [&] { ++frames; });
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("never came to rest"), std::string::npos);
  // The limit is checked before each frame, so exactly kReplayIdleLimit frames run before it gives
  // up.
  EXPECT_EQ(frames, kReplayIdleLimit);
}

}  // namespace
