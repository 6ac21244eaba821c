#include "games/destructor_game.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/config.h"
#include "engine/random.h"
#include "tests/games/laid_game.h"
#include "tests/games/replay.h"

namespace {

class DestructorTest : public GameTest<CRemoverGame> {
 protected:
  // Frames until the game sets its game-over flag; false when it never does.
  bool PlayToTheEnd(int limit = 5000) {
    for (int frame = 0; frame < limit; ++frame) {
      Frame(play);
      if (play.m_gameOver) return true;
    }
    return false;
  }
};

TEST(DestructorScore, BonusSumGrowsWithEveryMoveToSpare) {
  const struct {
    int spare;
    int bonus;
  } cases[] = {{-3, 0}, {0, 0}, {1, 100}, {2, 300}, {3, 600}, {15, 12000}, {40, 82000}};
  for (const auto& c : cases) EXPECT_EQ(CRemoverGame::BonusSum(c.spare), c.bonus) << c.spare;
}

TEST(DestructorScore, MovesToSpareAreFortyPercentOfTheCellsLessTheMovesTruncatedTowardZero) {
  const struct {
    unsigned cells;
    int steps;
    int spare;
  } cases[] = {{100, 25, 15}, {100, 40, 0}, {100, 45, -5}, {99, 10, 29},
               {101, 40, 0},  {7, 3, 0},    {10, 1, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(CRemoverGame::MovesToSpare(c.cells, c.steps), c.spare) << c.cells << " " << c.steps;
}

TEST_F(DestructorTest, ClusterPaysAHundredAPieceAndCountsAMove) {
  play.Lay({"0012", "0345"});
  play.Click(0);
  EXPECT_EQ(g_global.m_score, 300);
  EXPECT_EQ(play.m_stepsCount, 1);
}

TEST_F(DestructorTest, SinglePieceCountsNoMoveAndNoPoints) {
  play.Lay({"0123", "4501"});
  play.Click(1);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(play.m_stepsCount, 0);
}

TEST_F(DestructorTest, ClicksDuringTheFadeAndTheFallCountNoMoveAndNoPoints) {
  play.Lay({"1123", "0043", "0055"});
  play.Click(4);  // the four 0s
  Frame(play);
  ASSERT_TRUE(play.m_map.m_exploding);
  play.Click(0);  // the 1s, twice during the fade
  play.Click(0);
  while (play.m_map.m_exploding) Frame(play);
  ASSERT_TRUE(play.m_map.m_moving);
  play.Click(10);  // the 5s, during the fall
  ASSERT_GT(SettlePlay(), 0);
  EXPECT_EQ(g_global.m_score, 400);
  EXPECT_EQ(play.m_stepsCount, 1);
  EXPECT_EQ(GridText(play.m_map), (BoardRows{"..23", "..43", "1155"}));
}

TEST_F(DestructorTest, HintShowsAHundredAPieceOfTheHoveredCluster) {
  play.Lay({"0011", "0012"});
  EXPECT_EQ(play.Hover(0), 4);
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 400);
  EXPECT_EQ(play.Hover(7), 1);
  EXPECT_EQ(ShownValue(*play.m_scoreHint), 0);
}

TEST_F(DestructorTest, BoardClearedInFewMovesPaysTheBonusWithAPopup) {
  play.Lay({"00000", "00000"});
  play.Click(0);
  ASSERT_TRUE(PlayToTheEnd());
  // 10 cells, one move: 4 - 1 = 3 moves to spare.
  EXPECT_EQ(g_global.m_score, 1000 + 600);
  EXPECT_EQ(play.GetPieceCount(), 0);
  ASSERT_EQ(play.m_popups.m_popups.size(), 1u);
  EXPECT_EQ(ShownValue(*play.m_popups.m_popups[0]), 600);
}

TEST_F(DestructorTest, BonusOnAHugeRestoredScoreStopsAtTheLargestScore) {
  play.Lay({"00000", "00000"});
  g_global.m_score = 2147482500;  // as a damaged save file may restore it
  play.Click(0);
  ASSERT_EQ(g_global.m_score, 2147483500);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(g_global.m_score, 2147483647);
}

TEST_F(DestructorTest, BoardClearedInExactlyFortyPercentOfItsCellsPaysNoBonus) {
  play.Lay({"00111", "22333"});
  for (int cell : {0, 2, 5, 5}) {
    play.Click(cell);
    ASSERT_GT(SettlePlay(), 0) << cell;
  }
  ASSERT_EQ(play.GetPieceCount(), 0);
  ASSERT_EQ(play.m_stepsCount, 4);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(g_global.m_score, 1000);
  EXPECT_FALSE(play.m_popups.IsShown());
}

TEST_F(DestructorTest, BoardEndingWithPiecesLeftPaysNoBonusAndIsOver) {
  play.Lay({"00123", "45012"});
  play.Click(0);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(g_global.m_score, 200);
  EXPECT_EQ(play.GetPieceCount(), 8);
  EXPECT_FALSE(play.m_popups.IsShown());
  // The game screen has seen the flag; the next update lowers it.
  Frame(play);
  EXPECT_FALSE(play.m_gameOver);
}

TEST_F(DestructorTest, BonusPopupFadesAwayOnItsOwn) {
  play.Lay({"00000", "00000"});
  play.Click(0);
  ASSERT_TRUE(PlayToTheEnd());
  ASSERT_TRUE(play.m_popups.IsShown());
  const std::size_t withPopup = ClipsOnScreen();
  // 17 fade steps, one every third frame, for the default fade step of 15.
  // Only the popups run on: the game screen updates no ended game.
  int frames = 0;
  while (play.m_popups.IsShown() && frames < 1000) {
    screen.Tick(kTestFrame);
    play.UpdatePopups(kTestFrame);
    ++frames;
  }
  EXPECT_FALSE(play.m_popups.IsShown());
  EXPECT_LE(frames, 17 * 3 + 3);
  EXPECT_GE(frames, 17 * 3 - 3);
  EXPECT_EQ(ClipsOnScreen(), withPopup - kPopupDigits);
}

TEST_F(DestructorTest, NewBoardsCountMovesAfresh) {
  play.Lay({"0011", "2233"});
  play.Click(0);
  ASSERT_EQ(play.m_stepsCount, 1);
  play.NewLevel();
  EXPECT_EQ(play.m_stepsCount, 0);
  play.m_stepsCount = 3;
  ASSERT_TRUE(play.NewGame(4, 4));
  EXPECT_EQ(play.m_stepsCount, 0);
}

TEST_F(DestructorTest, SaveAndLoadKeepTheMoveCountTheBoardAndTheScore) {
  play.Lay({"0112", "3345"});
  play.m_stepsCount = 6;
  g_global.m_score = 1200;
  OConfig state;
  play.SaveState(state);
  EXPECT_EQ(state.GetInt("stepsCount", -1), 6);
  play.Clear();
  ShowEveryPanel();

  Laid<CRemoverGame> restored;
  InitGame(restored);
  ASSERT_TRUE(restored.LoadState(state));
  EXPECT_EQ(restored.m_stepsCount, 6);
  EXPECT_EQ(g_global.m_score, 1200);
  EXPECT_EQ(GridText(restored.m_map), (BoardRows{"0112", "3345"}));
  EXPECT_NE(restored.m_scoreHint, nullptr);
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{false, false, false, true}));
  restored.Clear();
}

TEST_F(DestructorTest, MoveCountOfAStateIsCheckedBeforeTheBoardIsTaken) {
  constexpr int kNoKey = -1000;
  // An 8-cell board: a count below 0 or above the cells is damage.
  const struct {
    int steps;
    bool loads;
    int count;
  } cases[] = {{kNoKey, true, 0}, {0, true, 0}, {8, true, 8}, {-1, false, 5}, {9, false, 5}};
  for (const auto& c : cases) {
    play.Lay({"0112", "3345"});
    OConfig state;
    play.CGameField::SaveState(state);  // the board keys only
    if (c.steps != kNoKey) state.SetInt("stepsCount", c.steps);
    play.Lay({"0000", "0000"});
    play.m_stepsCount = 5;
    EXPECT_EQ(play.LoadState(state), c.loads) << c.steps;
    EXPECT_EQ(play.m_stepsCount, c.count) << c.steps;
    EXPECT_EQ(GridText(play.m_map)[0], c.loads ? "0112" : "0000") << c.steps;
  }
}

TEST_F(DestructorTest, EmptyBoardComesBackOnlyWithTheMovesThatClearedIt) {
  const struct {
    const char* what;
    BoardRows board;
    int steps;
    bool loads;
  } cases[] = {
      {"empty, never played", {"....", "...."}, 0, false},
      {"empty, cleared in two moves", {"....", "...."}, 2, true},
      {"one piece, no move yet", {"....", "...0"}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play.Lay(c.board);
    OConfig state;
    play.CGameField::SaveState(state);
    state.SetInt("stepsCount", c.steps);
    play.Lay({"0112", "3345"});
    play.m_stepsCount = 5;
    g_global.m_score = 7;
    EXPECT_EQ(play.LoadState(state), c.loads);
    EXPECT_EQ(GridText(play.m_map), c.loads ? c.board : (BoardRows{"0112", "3345"}));
    EXPECT_EQ(play.m_stepsCount, c.loads ? c.steps : 5);
  }
}

// The game with its restore's piece probe at hand.
class ProbedDestructor : public Laid<CRemoverGame> {
 public:
  using CGameField::StateHasPieces;
};

TEST_F(DestructorTest, SavedCellCountIsTakenOnlyWhenItIsTheBoardsOwn) {
  // 3466666666666 reads as the largest int: walking that many cells hung the
  // restore for minutes. A piece past the 4 x 2 board shows whether the walk
  // goes beyond the real board; one inside it whether the walk happens at all.
  const struct {
    const char* what;
    const char* size;
    bool pieceInside;
    bool hasPieces;
  } cases[] = {
      {"a count past any board, piece inside", "3466666666666", true, false},
      {"a count past any board, piece outside", "3466666666666", false, false},
      {"the board's count, piece outside", "8", false, false},
      {"the board's count, piece inside", "8", true, true},
  };
  ProbedDestructor probe;
  InitGame(probe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OConfig state;
    state.LoadFromString(std::string("size = ") + c.size +
                         "\nwidth = 4\nheight = 2\nstepsCount = 0\n100 = {\n\tcolor = 2\n}\n");
    if (c.pieceInside) state.SetInt("3.color", 2);
    EXPECT_EQ(probe.StateHasPieces(state), c.hasPieces);
    play.Lay({"0112", "3345"});
    EXPECT_EQ(play.LoadState(state), c.hasPieces);
    EXPECT_EQ(GridText(play.m_map)[0], c.hasPieces ? "...2" : "0112");
  }
  probe.Clear();
}

TEST_F(DestructorTest, DemoEndsAnEmptyBoardAndDealsANewOneAtTheNextUpdate) {
  play.Lay({"00", "00"});
  play.StartDemo();
  play.Click(0);
  while (play.GetPieceCount() > 0) Frame(play);
  ASSERT_FALSE(play.m_gameOver);
  // The update that finds the board empty ends the game.
  Frame(play);
  EXPECT_TRUE(play.m_gameOver);
  EXPECT_EQ(play.GetPieceCount(), 0);
  // The next one deals a new board first.
  Frame(play);
  EXPECT_EQ(play.GetPieceCount(), 4);
  EXPECT_FALSE(play.m_gameOver);
}

// A whole seeded game in demo play, on the screen, to the end the demo sets.
TEST_F(DestructorTest, SeededDemoGamePlaysToItsEnd) {
  SeedRand(99);
  ASSERT_TRUE(play.NewGame(10, 10));
  play.NewLevel();
  play.StartDemo();
  ASSERT_TRUE(PlayToTheEnd(20000));
  EXPECT_EQ(play.GetPieceCount(), 0);
  EXPECT_GT(play.m_stepsCount, 5);
  EXPECT_GE(g_global.m_score, 100 * 2 * play.m_stepsCount);
  EXPECT_EQ(ClipsOnScreen(), play.m_scoreHint->digits.size());
}

TEST_F(DestructorTest, ClearTakesTheHintAndThePopupsOffTheScreen) {
  play.Lay({"00", "00"});
  play.ShowBonus(0, 500);
  ASSERT_TRUE(play.m_popups.IsShown());
  play.Clear();
  EXPECT_EQ(play.m_scoreHint, nullptr);
  EXPECT_FALSE(play.m_popups.IsShown());
  EXPECT_EQ(ClipsOnScreen(), 0u);
}

TEST_F(DestructorTest, ReplayOfClicksEndsInTheCheckedInState) {
  SeedRand(11);
  ASSERT_TRUE(play.NewGame(8, 8));
  play.NewLevel();
  const ReplayResult result =
      PlayReplay(play,
                 // The click during the fade is ignored and counts no move.
                 "hover 49, click 49, idle, click 27, frames 3, click 0, idle, click 40, idle,"
                 " click 0, idle, click 57, idle",
                 [&] { Frame(play); });
  ASSERT_TRUE(result.ok) << result.error;
  ExpectMatchesReplayFile("destructor_clicks", result.state);
}

}  // namespace
