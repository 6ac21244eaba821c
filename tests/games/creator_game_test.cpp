/*
 * Tests the collector game's scoring, hover hint, fade-and-fall locking, game-end detection, demo
 * play, new games and save and restore. Each fixture test lays a board as rows of piece digits,
 * and cells are then addressed by row-major index. Scores are read from the shared
 * g_global.m_score. Frame advances the animation until SettlePlay or the m_exploding and m_moving
 * flags show the board at rest.
 */
#include "games/creator_game.h"

#include <gtest/gtest.h>

#include "engine/config.h"
#include "games/destructor_game.h"
#include "engine/random.h"
#include "tests/games/laid_game.h"
#include "tests/games/replay.h"

namespace {

class CreatorTest : public GameTest<CCollectorGame> {};

TEST(CreatorScore, ClusterOfNPiecesBringsNCubedOverThree) {
  const struct {
    int pieces;
    int points;
  } cases[] = {{2, 2}, {3, 9}, {4, 21}, {5, 41}, {6, 72}, {10, 333}, {15, 1125},
               {1860, 2144952000}, {1861, 2147483647}, {5184, 2147483647}};
  // A cluster scores n³/3 with integer division, for example 4 pieces give 64/3 = 21. The score
  // stops at 2147483647, which 1860 pieces reach short of and 1861 pieces already hit.
  for (const auto& c : cases) EXPECT_EQ(CCollectorGame::ClusterScore(c.pieces), c.points) << c.pieces;
}

TEST_F(CreatorTest, ClickScoresTheClusterAndRemovesIt) {
  play.Lay({"0012", "0345"});
  // Index 0 joins the three 0s, at (0,0), (0,1) and (1,0), which score 27/3 = 9.
  play.Click(0);
  EXPECT_EQ(g_global.m_score, 9);
  ASSERT_GT(SettlePlay(), 0);
  // The pieces left in each column fall, and column 0, now empty, is closed up by shifting the
  // others left.
  EXPECT_EQ(GridText(play.m_map), (BoardRows{".12.", "345."}));
  ExpectPiecesAtRest(play);
}

TEST_F(CreatorTest, ScoreStopsAtTheLargestThereIs) {
  play.Lay({"00", "00"});
  g_global.m_score = 2147483640;  // as a damaged save file may restore it
  // The 2×2 cluster adds 21 to 2147483640, which would overflow, so the score stops at the limit.
  play.Click(0);
  EXPECT_EQ(g_global.m_score, 2147483647);
}

TEST_F(CreatorTest, SinglePieceScoresNothingAndStays) {
  play.Lay({"0123", "4501"});
  // Index 1 is the lone 0 at (0,1); its only other 0 is at (1,2), which does not touch it.
  play.Click(1);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_FALSE(play.m_map.m_exploding);
  EXPECT_EQ(play.GetPieceCount(), 8);
}

TEST_F(CreatorTest, HintShowsTheHoveredClustersPointsAndZeroOnceNoHighlightIsLeft) {
  play.Lay({"0011", "0012"});
  ASSERT_NE(play.m_scoreHint, nullptr);
  EXPECT_EQ(play.Hover(0), 4);
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 21);
  EXPECT_EQ(play.Hover(2), 3);
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 9);
  // A single piece: the highlight goes, and the hint with it.
  EXPECT_EQ(play.Hover(7), 1);
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 0);
  EXPECT_EQ(play.Hover(0), 4);
  play.Click(0);
  // The clicked cluster is gone, so the hint drops back to zero as well.
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 0);
}

TEST_F(CreatorTest, ClicksDuringTheFadeAndTheFallScoreNothing) {
  play.Lay({"1123", "0043", "0055"});
  // Index 4 is row 1, column 0, inside the 2×2 block of 0s.
  play.Click(4);  // the four 0s
  ASSERT_EQ(g_global.m_score, 21);
  Frame(play);
  ASSERT_TRUE(play.m_map.m_exploding);
  play.Click(0);  // the 1s, twice during the fade
  play.Click(0);
  EXPECT_EQ(g_global.m_score, 21);
  while (play.m_map.m_exploding) Frame(play);
  ASSERT_TRUE(play.m_map.m_moving);
  // Index 10 is row 2, column 2, the pair of 5s.
  play.Click(10);  // the 5s, during the fall
  EXPECT_EQ(g_global.m_score, 21);
  ASSERT_GT(SettlePlay(), 0);
  EXPECT_EQ(GridText(play.m_map), (BoardRows{"..23", "..43", "1155"}));
  EXPECT_EQ(play.GetPieceCount(), 8);
}

TEST_F(CreatorTest, BoardWithoutAPairEndsAtTheFirstIdleUpdate) {
  // The two 0s sit on opposite corners and do not touch, so no move exists.
  play.Lay({"012", "340"});
  play.Update(kTestFrame);
  EXPECT_TRUE(play.m_gameOver);
  // The game screen has seen it; the next update lowers the flag again.
  play.Update(kTestFrame);
  EXPECT_FALSE(play.m_gameOver);
}

TEST_F(CreatorTest, ClearingTheWholeBoardEndsTheGameWithTheScoreReached) {
  play.Lay({"00", "00"});
  play.Click(0);
  // The 200-frame cap keeps a game that never ends from looping forever.
  for (int frame = 0; frame < 200 && !play.m_gameOver; ++frame) Frame(play);
  EXPECT_TRUE(play.m_gameOver);
  EXPECT_EQ(play.GetPieceCount(), 0);
  EXPECT_EQ(g_global.m_score, 21);
}

TEST_F(CreatorTest, NoEndWhileTheBoardMoves) {
  play.Lay({"00", "12"});
  play.Click(0);
  Frame(play);
  EXPECT_FALSE(play.m_gameOver);
}

TEST_F(CreatorTest, DemoExplodesABoardOfSinglesAndDealsANewOneOnceItIsEmpty) {
  play.Lay({"012", "345"});
  play.StartDemo();
  play.Update(kTestFrame);
  EXPECT_TRUE(play.m_map.m_exploding);
  for (int frame = 0; frame < 200 && play.GetPieceCount() > 0; ++frame) Frame(play);
  ASSERT_EQ(play.GetPieceCount(), 0);
  // Seeding just before the board empties makes the newly dealt 3×2 board repeatable.
  SeedRand(1);
  Frame(play);
  // The new board is dealt, and the demo moves on it in the same update.
  EXPECT_EQ(play.GetPieceCount(), 6);
  EXPECT_FALSE(play.m_gameOver);
  EXPECT_TRUE(play.m_map.m_exploding);
}

TEST_F(CreatorTest, NewGameTwiceKeepsOneHint) {
  ASSERT_TRUE(play.NewGame(4, 4));
  const std::size_t clips = ClipsOnScreen();
  const AClipNum* hint = play.m_scoreHint.get();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(play.NewGame(5, 5));
  // A second NewGame reuses the same hint object, so no second set of digit clips is left on
  // screen.
  EXPECT_EQ(play.m_scoreHint.get(), hint);
  EXPECT_EQ(ClipsOnScreen(), clips);
}

// The two games whose hint shows the hovered cluster's points on a dealt board.
template <typename Game>
class HintedGameTest : public GameTest<Game> {};
using HintedGames = testing::Types<CCollectorGame, CRemoverGame>;
// Every TYPED_TEST below runs once for CCollectorGame and once for CRemoverGame.
TYPED_TEST_SUITE(HintedGameTest, HintedGames);

TYPED_TEST(HintedGameTest, NewBoardOfTheSameGameShowsZeroUntilAClusterIsHovered) {
  auto& play = this->play;
  play.Lay({"0000", "0000", "0012"});
  // Ten 0s touch each other, so the hint shows ten pieces' worth of points.
  ASSERT_EQ(play.Hover(0), 10);
  ASSERT_GT(ShownValue(*play.m_scoreHint), 0);
  play.NewLevel();
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 0);
}

TEST_F(CreatorTest, NewGameShowsOnlyTheDefaultPanel) {
  ShowEveryPanel();
  ASSERT_TRUE(play.NewGame(4, 4));
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{false, false, false, true}));
}

TEST_F(CreatorTest, NewGameWithoutAScreenOrASizeFails) {
  // A zero width is refused. A game that InitGame never set up has no screen, so it fails and
  // creates no hint.
  EXPECT_FALSE(play.NewGame(0, 5));
  CCollectorGame bare;
  EXPECT_FALSE(bare.NewGame(4, 4));
  EXPECT_EQ(bare.m_scoreHint, nullptr);
}

TEST_F(CreatorTest, RestoredGameKeepsBoardAndScoreAndShowsItsPanelAndHint) {
  play.Lay({"0112", "3345"});
  g_global.m_score = 77;
  OConfig state;
  play.SaveState(state);
  // The first game is cleared so that its clips do not count toward what the restored game shows.
  play.Clear();
  ShowEveryPanel();

  Laid<CCollectorGame> restored;
  InitGame(restored);
  ASSERT_TRUE(restored.LoadState(state));
  EXPECT_EQ(GridText(restored.m_map), (BoardRows{"0112", "3345"}));
  EXPECT_EQ(g_global.m_score, 77);
  EXPECT_NE(restored.m_scoreHint, nullptr);
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{false, false, false, true}));
  restored.Clear();
}

TEST_F(CreatorTest, StateWithoutABoardIsRefusedAndShowsNoPanel) {
  OConfig empty;
  ShowEveryPanel();
  EXPECT_FALSE(play.LoadState(empty));
  // A refused load leaves the panels exactly as they were.
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{true, true, true, true}));
}

// A whole seeded game: the player takes the demo's choice every time the board
// rests, until no pair is left.
TEST_F(CreatorTest, SeededGamePlayedByTheDemoRuleEndsWithNoPairLeft) {
  SeedRand(2024);
  ASSERT_TRUE(play.NewGame(10, 10));
  play.NewLevel();
  int expected = 0;
  int moves = 0;
  for (int frame = 0; frame < 20000 && !play.m_gameOver; ++frame) {
    // The test moves only while the board rests and IsFinished reports that a pair is left, just
    // as the demo would.
    if (!play.m_map.m_exploding && !play.m_map.m_moving && !play.IsFinished()) {
      const int before = g_global.m_score;
      play.PlayDemoMove(false, false);
      // Every demo move must score, so the board keeps shrinking and the loop cannot stall.
      ASSERT_GT(g_global.m_score, before);
      ++moves;
      expected = g_global.m_score;
    }
    Frame(play);
  }
  ASSERT_TRUE(play.m_gameOver);
  EXPECT_TRUE(play.IsFinished());
  EXPECT_GT(moves, 5);
  EXPECT_EQ(g_global.m_score, expected);
  ExpectPiecesAtRest(play);
  // The clips on screen equal the pieces plus the hint's digits, so no removed piece left a clip
  // behind.
  EXPECT_EQ(ClipsOnScreen(), play.GetPieceCount() + play.m_scoreHint->digits.size());
}

TEST_F(CreatorTest, ReplayOfClicksEndsInTheCheckedInState) {
  SeedRand(11);
  ASSERT_TRUE(play.NewGame(8, 8));
  play.NewLevel();
  const ReplayResult result =
      PlayReplay(play,
                 // The click during the fade is ignored.
                 "hover 49, click 49, idle, click 27, frames 3, click 0, idle, click 40, idle,"
                 " click 0, idle, click 57, idle",
                 [&] { Frame(play); });
  ASSERT_TRUE(result.ok) << result.error;
  // The final state must match the checked-in replay file named creator_clicks.
  ExpectMatchesReplayFile("creator_clicks", result.state);
}

}  // namespace
