/*
 * Checks which sounds the board asks for while pieces explode and land, by running the board
 * fixture over a recording device that keeps each play of the explosion and landing sounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/sound.h"
#include "tests/games/board_fixture.h"
#include "tests/support/game_sound_recorder.h"

namespace {

// The explosion and the landing on a recording device.
class BoardSoundTest : public BoardTest {
 protected:
  // Returns one entry per play; the tests read false as a play that does not restart the sound.
  std::vector<bool> Plays(int id) const { return sounds.Plays(id); }

  GameSoundRecorder sounds{"board", {kSoundExplode, kSoundLand}};
};

TEST_F(BoardSoundTest, ExplodingClusterPlaysTheExplosionOnceWithoutRestart) {
  game.Lay({"0012", "1234"});
  game.Click(0);
  EXPECT_EQ(Plays(kSoundExplode), (std::vector<bool>{false}));
}

TEST_F(BoardSoundTest, SinglePieceMakesNoSound) {
  game.Lay({"0123", "2301"});
  game.Click(1);
  game.m_map.ExplodeCluster(2);
  EXPECT_TRUE(Plays(kSoundExplode).empty());
}

TEST_F(BoardSoundTest, EveryLandingPieceSoundsWithoutRestart) {
  // Columns 1 and 2 lose their bottom pieces: four pieces land.
  game.Lay({"1234", "2341", "3002"});
  game.Click(9);
  ASSERT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(Plays(kSoundLand), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"1..4", "2231", "3342"}));
}

// The first whole-board explosion plays nothing, while the one after laying pieces plays exactly
// once.
TEST_F(BoardSoundTest, WholeBoardExplosionSoundsOnlyWhenAPieceGoes) {
  ASSERT_TRUE(game.NewGame(4, 2));
  game.ExplodeAll();
  EXPECT_TRUE(Plays(kSoundExplode).empty());
  game.Lay({"0123", "2301"});
  game.ExplodeAll();
  EXPECT_EQ(Plays(kSoundExplode), (std::vector<bool>{false}));
}

// With g_global.m_soundOn cleared, neither the landing nor the explosion sound is played.
TEST_F(BoardSoundTest, SoundSwitchOffKeepsTheBoardQuiet) {
  g_global.m_soundOn = false;
  game.Lay({"1234", "2341", "3002"});
  game.Click(9);
  ASSERT_GT(RunUntilIdle(), 0);
  game.ExplodeAll();
  EXPECT_TRUE(Plays(kSoundExplode).empty());
  EXPECT_TRUE(Plays(kSoundLand).empty());
}

}  // namespace
