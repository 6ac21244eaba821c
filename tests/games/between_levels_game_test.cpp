/*
 * Tests the between-levels bonus game in two layers: the static rules that deal a board of colours
 * block by block, checked on plain BlockBoard grids, and whole rounds run frame by frame on a
 * headless screen through the GameTest fixture. BoardOf and TextOf turn boards into rows of
 * characters and back, so expected boards read as pictures. TestBonusGame lets a test replace the
 * dealt pieces with an exact layout. BonusGameTest drives rounds through Start, PassIntro and
 * RunUntil, and reads the shared score in g_global.m_score, which the round resets and later
 * restores.
 */
#include "games/between_levels_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/random.h"
#include "tests/games/laid_game.h"
#include "tests/games/replay.h"
#include "tests/support/game_data.h"

namespace {

// ---- The pattern rules on boards of colours ----

BlockBoard BoardOf(const BoardRows& rows, int colors) {
  // Width comes from the first row's length and height from the row count, so there must be at
  // least one row and every row must be as long as the first.
  BlockBoard board(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), colors);
  for (int row = 0; row < board.height; ++row)
    for (int column = 0; column < board.width; ++column)
      board.cells[column + row * board.width] = ColorOfChar(rows[row][column]);
  return board;
}

BoardRows TextOf(const BlockBoard& board) {
  // Every cell starts as '.' and is then overwritten through CharOfColor, so the result always has
  // the board's exact shape.
  BoardRows rows(board.height, std::string(board.width, '.'));
  for (int row = 0; row < board.height; ++row)
    for (int column = 0; column < board.width; ++column)
      rows[row][column] = CharOfColor(board.At(column, row));
  return rows;
}

// One FillBlock call. Block coordinates count whole blocks of 4 columns by 3 rows, so block column
// 1 starts at board column 4 and block row 1 at board row 3.
struct PatternCase {
  const char* name;
  int pattern;
  BoardRows before;  // '5' marks cells of blocks filled earlier
  int blockColumn, blockRow;
  // colors sizes the board's palette. fillColor is the colour handed in by reference, and
  // fillColorAfter is what the call must leave in it.
  int colors, fillColor;
  BoardRows after;
  int fillColorAfter;
};

class BlockPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(BlockPattern, FillsOnlyTheEmptyCellsOfItsBlockInsideTheBoard) {
  const PatternCase& c = GetParam();
  BlockBoard board = BoardOf(c.before, c.colors);
  int fill = c.fillColor;
  // FillBlock changes fill in place; a local copy keeps the case data untouched for the comparison
  // below.
  CBetweenLevelsGame::FillBlock(board, c.pattern, c.blockColumn, c.blockRow, fill);
  EXPECT_EQ(TextOf(board), c.after);
  EXPECT_EQ(fill, c.fillColorAfter);
}

// A board exactly one block in size, so the whole block lies inside it.
const BoardRows kEmpty4x3 = {"....", "....", "...."};

// Worked example, ColourWraps: with 3 colours and fill 2, only the top-right cell takes 2, the
// rest take 0, and the colour left is 0, so the colour steps modulo the colour count. Solid keeps
// its colour; every other pattern leaves the next one. The last argument names each case after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockPattern,
    testing::Values(
        // Whole 4 x 3 blocks, colour 0 first, then 1.
        PatternCase{"Solid", 1, kEmpty4x3, 0, 0, 2, 0, {"0000", "0000", "0000"}, 0},
        PatternCase{"TopRightStairs", 2, kEmpty4x3, 0, 0, 2, 0, {"1100", "1110", "1111"}, 1},
        PatternCase{"BottomLeftStairs", 3, kEmpty4x3, 0, 0, 2, 0, {"1111", "0111", "0011"}, 1},
        PatternCase{"TopRightCell", 4, kEmpty4x3, 0, 0, 2, 0, {"1110", "1111", "1111"}, 1},
        PatternCase{"BottomLeftCell", 5, kEmpty4x3, 0, 0, 2, 0, {"1111", "1111", "0111"}, 1},
        PatternCase{"Diagonal", 6, kEmpty4x3, 0, 0, 2, 0, {"0000", "1000", "1100"}, 1},
        PatternCase{"DiagonalAgain", 7, kEmpty4x3, 0, 0, 2, 0, {"0000", "1000", "1100"}, 1},
        PatternCase{"ColourWraps", 4, kEmpty4x3, 0, 0, 3, 2, {"0002", "0000", "0000"}, 0},
        // Stairs in a block cut to two columns stay in those two columns.
        PatternCase{"TopRightStairsTwoColumns", 2, {"5555..", "5555..", "5555.."}, 1, 0, 3, 0,
                    {"555500", "555510", "555511"}, 1},
        // Cut to one column: the second-last column is the filled neighbour's.
        PatternCase{"TopRightStairsOneColumn", 2, {"5555.", "5555.", "5555."}, 1, 0, 3, 0,
                    {"55550", "55550", "55551"}, 1},
        PatternCase{"TopRightStairsOneColumnBoard", 2, {".", ".", "."}, 0, 0, 3, 0,
                    {"0", "0", "1"}, 1},
        // Cut to one row: the second stair cell would lie below the board.
        PatternCase{"TopRightStairsOneRow", 2, {"5555", "5555", "5555", "...."}, 0, 1, 3, 0,
                    {"5555", "5555", "5555", "1100"}, 1},
        // The stair right of a one-column block lies past the edge; read as a
        // row-major index it would be the first cell of the next row.
        PatternCase{"BottomLeftStairsOneColumn", 3, {"5555.", "5555.", "5555.", "....."}, 1, 0, 3,
                    0, {"55551", "55550", "55550", "....."}, 1},
        PatternCase{"BottomLeftStairsOneRow", 3, {"5555", "5555", "5555", "...."}, 0, 1, 3, 0,
                    {"5555", "5555", "5555", "0011"}, 1},
        PatternCase{"BottomLeftStairsOneRowBoard", 3, {"...."}, 0, 0, 3, 0, {"0011"}, 1},
        PatternCase{"DiagonalTwoByOne", 6, {"......", "......", "......", "......"}, 1, 1, 3, 0,
                    {"......", "......", "......", "....00"}, 1},
        PatternCase{"BottomLeftCellTwoByOne", 5, {"......", "......", "......", "......"}, 1, 1,
                    3, 0, {"......", "......", "......", "....01"}, 1},
        PatternCase{"TopRightCellOneByOne", 4, {"5555.", "5555.", "5555.", "5555."}, 1, 1, 3, 1,
                    {"5555.", "5555.", "5555.", "55551"}, 2},
        // A block wholly outside the board is skipped and keeps the colour.
        PatternCase{"BlockPastTheEdge", 2, kEmpty4x3, 1, 0, 3, 0, kEmpty4x3, 0},
        PatternCase{"SolidPastTheEdge", 1, kEmpty4x3, 0, 1, 3, 2, kEmpty4x3, 2}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// An 8 by 6 board is 2 by 2 blocks, and the list {1, 4} gives one pattern per block column. The
// expected rows show solid blocks down the left column and single-corner blocks down the right.
TEST(BlockDeal, EachBlockColumnStartsAfterTheTopRightColourOfTheOneBefore) {
  BlockBoard board(8, 6, 3);
  int fill = 0;
  CBetweenLevelsGame::FillBlocks(board, {1, 4}, fill);
  EXPECT_EQ(TextOf(board), (BoardRows{"00002221", "00002222", "00002222", "11111110",
                                      "11111111", "11111111"}));
  // The colour left after the last block of the last column.
  EXPECT_EQ(fill, 2);
}

TEST(BlockDeal, TenBySevenBoardHasCutBlocksAndEveryCellFilled) {
  // Ten columns need three blocks four wide, the last cut to two columns; seven rows need three
  // blocks three tall, the last cut to one row.
  EXPECT_EQ(CBetweenLevelsGame::BlockColumns(10), 3);
  EXPECT_EQ(CBetweenLevelsGame::BlockRows(7), 3);
  BlockBoard board(10, 7, 4);
  int fill = 0;
  // One pattern per block column again. The expected rows contain no '.', so every cell, including
  // those of the cut blocks, gets a colour.
  CBetweenLevelsGame::FillBlocks(board, {6, 2, 3}, fill);
  EXPECT_EQ(TextOf(board), (BoardRows{"0000221133", "1000222123", "1100222222", "2222003311",
                                      "3222000301", "3322000000", "0000221122"}));
  EXPECT_EQ(fill, 0);
}

// With a single colour every step wraps back to 0, whatever the patterns are.
TEST(BlockDeal, OneColourFillsEverythingWithColourZero) {
  BlockBoard board(5, 4, 1);
  int fill = 0;
  CBetweenLevelsGame::FillBlocks(board, {2, 3}, fill);
  EXPECT_EQ(TextOf(board), (BoardRows{"00000", "00000", "00000", "00000"}));
}

// CountdownSeconds truncates milliseconds to whole seconds and floors negatives at zero: 29500
// gives 29, 999 gives 0, and -2020 gives 0 rather than -2.
TEST(Countdown, ShowsWholeSecondsLeftAndNeverANegativeValue) {
  const struct {
    int timeLeft;
    int seconds;
  } cases[] = {{30000, 30}, {29500, 29}, {1000, 1}, {999, 0}, {0, 0}, {-1, 0}, {-30, 0},
               {-2020, 0}};
  // Streaming timeLeft names the failing case in the message.
  for (const auto& c : cases)
    EXPECT_EQ(CBetweenLevelsGame::CountdownSeconds(c.timeLeft), c.seconds) << c.timeLeft;
}

// ---- The bonus game on a headless screen ----

class TestBonusGame : public CBetweenLevelsGame {
 public:
  // Puts exactly the given pieces on the dealt board of the same size, idle.
  void LayOnDeal(const BoardRows& rows) {
    // An ASSERT in a void helper returns from this helper only; the calling test still goes on and
    // sees the failure afterwards.
    ASSERT_EQ(rows.size(), m_map.m_height);
    ASSERT_EQ(rows.front().size(), m_map.m_width);
    // The dealt pieces go first, so only the laid ones remain.
    RemoveAllPieces();
    for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
      // Row is cell / width and column is cell % width: on a width of 4, cell 6 is row 1, column
      // 2.
      const int color = ColorOfChar(rows[cell / m_map.m_width][cell % m_map.m_width]);
      // Characters whose colour is negative leave their cell without a piece.
      if (color >= 0) PlaceNewPiece(color, cell);
    }
    // Clearing both busy flags makes the board idle, so the next Click is handled at once instead
    // of being ignored as it is while pieces move.
    m_map.m_exploding = false;
    m_map.m_moving = false;
  }
};

constexpr int kPopupDelay = 100;
constexpr double kPopupSpeed = 1.0;
constexpr int kBonusSize = 5;
// A 30000 ms limit first shows 30 on the countdown.
constexpr int kRoundTime = 30000;
// The length of the intro and of the outro, as the tests measure them.
constexpr int kPhaseTime = 3000;
// Each colour forms one side-by-side pair and nothing else, so no click can score, yet pairs are
// left on the board.
const BoardRows kPairsOnly = {"0011", "2233", "4455"};
// A checkerboard where no two touching cells share a colour, so not even a pair is left.
const BoardRows kSinglesOnly = {"0101", "1010", "0101"};

class BonusGameTest : public GameTest<TestBonusGame> {
 protected:
  BonusGameTest() {
    // Each test starts from these three static times at zero, whatever an earlier test left in
    // them.
    CBetweenLevelsGame::s_phaseTime = 0;
    CBetweenLevelsGame::s_demoTime = 0;
    CBetweenLevelsGame::s_popupTime = 0;
  }

  bool Start(int columns, int rows, int timeLimit = kRoundTime, int colors = 4,
             int popupDelay = kPopupDelay) {
    // The game's Start takes colours before the popup delay, and the time limit last.
    return bonus.Start(columns, rows, colors, popupDelay, kPopupSpeed, kBonusSize, timeLimit);
  }

  // Frames until the board is dealt; the game time they took.
  int PassIntro() {
    int elapsed = 0;
    // The cap of twice the phase time ends the loop even if the intro never stops.
    while (bonus.m_introRunning && elapsed < 2 * kPhaseTime) {
      Frame(bonus);
      elapsed += kTestFrame;
    }
    return elapsed;
  }

  // Frames until the test holds; the game time they took, or -1.
  template <typename Test>
  int RunUntil(const Test& test, int limit = 60000) {
    // elapsed already counts the frame about to run, so a condition true after the first frame
    // returns kTestFrame; -1 means the limit passed first.
    for (int elapsed = kTestFrame; elapsed <= limit; elapsed += kTestFrame) {
      Frame(bonus);
      if (test()) return elapsed;
    }
    return -1;
  }

  // The number the timer display currently shows.
  int Countdown() const { return ShownValue(*bonus.m_timerDisplay); }

  // The fixture's play object under the name the tests use.
  TestBonusGame& bonus = play;
};

TEST_F(BonusGameTest, StartNeedsAScreenAndABoard) {
  // Never put on the headless screen (unlike InitGame at the end of this file), so its Start
  // fails.
  CBetweenLevelsGame unplaced;
  EXPECT_FALSE(unplaced.Start(10, 7, 4, kPopupDelay, kPopupSpeed, kBonusSize, kRoundTime));
  EXPECT_FALSE(Start(0, 7));
  EXPECT_FALSE(Start(10, -1));
  // Cells narrower than the pieces can be drawn.
  EXPECT_FALSE(Start(1000, 7));
  EXPECT_TRUE(Start(10, 7));
}

TEST_F(BonusGameTest, FromItsIntroToItsOutroWhenTheTimeRunsOut) {
  g_global.m_score = 120;
  ShowEveryPanel();
  // A fixed seed makes the deal the same on every run.
  SeedRand(7);
  ASSERT_TRUE(Start(10, 7));
  EXPECT_TRUE(bonus.m_introRunning);
  EXPECT_TRUE(bonus.m_introClip->visible);
  EXPECT_FALSE(bonus.m_outroClip->visible);
  EXPECT_TRUE(OnScreen(bonus.m_introClip));
  // Both pictures are handed to the screen at Start, the outro while still hidden.
  EXPECT_TRUE(OnScreen(bonus.m_outroClip));
  ASSERT_NE(bonus.m_timerDisplay, nullptr);

  // The intro lasts a little over three seconds of frames; the board stays empty.
  for (int elapsed = 0; elapsed < kPhaseTime; elapsed += kTestFrame) {
    Frame(bonus);
    ASSERT_TRUE(bonus.m_introRunning) << elapsed;
    ASSERT_EQ(bonus.GetPieceCount(), 0);
  }
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{true, true, true, true}));
  // The frame after kPhaseTime has passed ends the intro and deals the board.
  Frame(bonus);
  EXPECT_FALSE(bonus.m_introRunning);
  EXPECT_FALSE(bonus.m_introClip->visible);
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{false, true, false, false}));
  // 10 by 7 gives 70 pieces, one per cell.
  EXPECT_EQ(bonus.GetPieceCount(), 70);
  for (std::uint32_t cell = 0; cell < bonus.m_map.m_count; ++cell)
    EXPECT_LT(bonus.m_map.At(cell)->m_color, 4) << cell;
  ExpectPiecesAtRest(bonus);
  EXPECT_EQ(g_global.m_score, 0);
  // During the round the global score counts only bonus points from zero, while SavedScore keeps
  // the 120 brought in.
  EXPECT_EQ(bonus.SavedScore(), 120);
  EXPECT_EQ(Countdown(), 30);

  // A single 500 ms frame moves the countdown from 30 to 29.
  Frame(bonus, 500);
  EXPECT_EQ(Countdown(), 29);

  // Nobody plays: the time runs out with the pieces still there.
  const int played = RunUntil([&] { return bonus.m_outroRunning; });
  // The first frame that takes the 29500 ms left below zero.
  EXPECT_EQ(played, 984 * kTestFrame);
  EXPECT_TRUE(bonus.m_outroClip->visible);
  // In front of the pieces left on the board (a larger depth lies further back).
  EXPECT_LT(bonus.m_outroClip->z, g_global.m_pieceLayer);
  // Once the time runs out, the time left is kept at -1 however far the last frame overshot.
  EXPECT_EQ(bonus.m_timeLeft, -1);
  EXPECT_EQ(bonus.GetPieceCount(), 70);
  EXPECT_EQ(Countdown(), 0);
  EXPECT_FALSE(bonus.IsFinished());

  // The outro ends within one frame after kPhaseTime.
  const int outro = RunUntil([&] { return !bonus.m_outroRunning; });
  EXPECT_GT(outro, kPhaseTime);
  EXPECT_LE(outro, kPhaseTime + kTestFrame);
  EXPECT_FALSE(bonus.m_outroClip->visible);
  EXPECT_TRUE(bonus.m_gameOver);
  EXPECT_TRUE(bonus.IsFinished());
  EXPECT_EQ(bonus.m_timerDisplay, nullptr);
  // At game over the saved score is added back; this round scored nothing, so it is 120 again.
  EXPECT_EQ(g_global.m_score, 120);
  EXPECT_EQ(bonus.GetPieceCount(), 70);

  // The Chaser clears it and starts the next bonus level: the pictures are
  // not handed to the screen twice.
  bonus.Clear();
  EXPECT_EQ(ClipsOnScreen(), 2u);
  ASSERT_TRUE(Start(10, 7));
  EXPECT_EQ(ClipsOnScreen(), 2u + bonus.m_timerDisplay->digits.size());
  EXPECT_TRUE(bonus.m_introClip->visible);
  EXPECT_FALSE(bonus.IsFinished());
}

TEST_F(BonusGameTest, SavedScoreHoldsTheScoreFromBeforeTheBonusGameFromItsStart) {
  g_global.m_score = 55;
  ASSERT_TRUE(Start(8, 6));
  PassIntro();
  bonus.Clear();
  // A later round's intro must not report the earlier round's score.
  g_global.m_score = 340;
  ASSERT_TRUE(Start(8, 6));
  // SavedScore reports the new score straight after Start, before the intro has run.
  EXPECT_EQ(bonus.SavedScore(), 340);
  Frame(bonus);
  EXPECT_EQ(bonus.SavedScore(), 340);
  EXPECT_EQ(g_global.m_score, 340);
  PassIntro();
  EXPECT_EQ(bonus.SavedScore(), 340);
  // The round's score is zeroed only once the intro ends.
  EXPECT_EQ(g_global.m_score, 0);
}

TEST_F(BonusGameTest, AStartDuringARoundBeginsAWholeIntro) {
  ASSERT_TRUE(Start(4, 3, 600));
  // 2400 ms is still inside the intro.
  for (int elapsed = 0; elapsed < 2400; elapsed += kTestFrame) Frame(bonus);
  ASSERT_TRUE(bonus.m_introRunning);
  // Restarted as a restored state would, during the intro...
  ASSERT_TRUE(Start(4, 3, 600));
  // The restart runs a full intro again, not what was left of the first one.
  EXPECT_EQ(PassIntro(), kPhaseTime + kTestFrame);
  // ...and during the outro, whose picture goes.
  bonus.LayOnDeal(kPairsOnly);
  ASSERT_GT(RunUntil([&] { return bonus.m_outroRunning; }), 0);
  ASSERT_TRUE(bonus.m_outroClip->visible);
  Frame(bonus);
  // A restart during the outro hides its picture, ends it and empties the board.
  ASSERT_TRUE(Start(4, 3, 600));
  EXPECT_FALSE(bonus.m_outroClip->visible);
  EXPECT_FALSE(bonus.m_outroRunning);
  EXPECT_EQ(bonus.GetPieceCount(), 0);
  EXPECT_EQ(PassIntro(), kPhaseTime + kTestFrame);
}

// A click on one cell, the points it must score, and whether it shows a popup and starts an
// explosion.
struct ClickCase {
  const char* name;
  int cell;
  int points;
  bool popup;
  bool explodes;
};

// The bonus fixture combined with a parameter, as TEST_P needs.
class BonusClick : public BonusGameTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(BonusClick, ScoresClustersOfThreeOrMore) {
  const ClickCase& c = GetParam();
  ASSERT_TRUE(Start(4, 3));
  PassIntro();
  // A pair of 0, a pair of 1, three of 2 and five of 3.
  bonus.LayOnDeal({"0012", "3312", "3332"});
  bonus.Click(c.cell);
  EXPECT_EQ(g_global.m_score, c.points);
  EXPECT_EQ(bonus.m_popups.IsShown(), c.popup);
  if (c.popup) {
    EXPECT_EQ(ShownValue(*bonus.m_popups.m_popups.front()), c.points);
  }
  EXPECT_EQ(bonus.m_map.m_exploding, c.explodes);
}

// Three cells give 6 points; five cells, the bonus size set by kBonusSize, give 25 and a popup; a
// pair gives nothing and does not explode.
INSTANTIATE_TEST_SUITE_P(
    Clusters, BonusClick,
    testing::Values(ClickCase{"PairScoresNothing", 0, 0, false, false},
                    ClickCase{"ThreeScoreSix", 3, 6, false, true},
                    ClickCase{"BonusSizeScoresItsSquareWithAPopup", 4, 25, true, true}),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(BonusGameTest, OnlyClustersOfThreeOrMoreAreHighlighted) {
  ASSERT_TRUE(Start(4, 3));
  PassIntro();
  bonus.LayOnDeal({"0012", "3312", "3332"});
  // Hover returns the size of the cluster under the cell, 2 for the pair at cell 0, but highlights
  // only clusters of three or more.
  EXPECT_EQ(bonus.Hover(0), 2);
  EXPECT_FALSE(bonus.m_map.m_selectionShown);
  EXPECT_FALSE(bonus.m_map.At(0)->m_selected);
  EXPECT_EQ(bonus.Hover(3), 3);
  EXPECT_TRUE(bonus.m_map.m_selectionShown);
  // Cell 11 belongs to the three-cell cluster of cell 3, so the whole cluster is marked.
  EXPECT_TRUE(bonus.m_map.At(11)->m_selected);
}

TEST_F(BonusGameTest, ClicksAndHoverWaitWhileTheBoardIsBusyAndStopWithTheOutro) {
  ASSERT_TRUE(Start(4, 3));
  PassIntro();
  bonus.LayOnDeal({"0012", "3312", "3332"});
  bonus.m_map.m_moving = true;
  // A click while pieces move is ignored, not kept for later.
  bonus.Click(3);
  EXPECT_EQ(g_global.m_score, 0);
  bonus.m_map.m_moving = false;
  // -1 and 12 lie outside a 12-cell board and score nothing.
  bonus.Click(-1);
  bonus.Click(12);
  EXPECT_EQ(g_global.m_score, 0);

  // With 10 ms left, the next frame runs the time out and starts the outro.
  bonus.m_timeLeft = 10;
  Frame(bonus);
  ASSERT_TRUE(bonus.m_outroRunning);
  // During the outro Hover reports no cluster and clicks do nothing.
  EXPECT_EQ(bonus.Hover(3), 0);
  bonus.Click(3);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_FALSE(bonus.m_map.m_exploding);
}

TEST_F(BonusGameTest, ClearingTheBoardDoublesItsPointsAfterTheOutro) {
  g_global.m_score = 100;
  // A slow popup fade: the doubled-score popup outlives the outro.
  ASSERT_TRUE(Start(4, 3, kRoundTime, 4, 300));
  PassIntro();
  bonus.LayOnDeal({"1111", "1111", "1111"});
  // A bonus size above the twelve cells keeps this click from showing the cluster popup, so the
  // only popup is the doubled score's.
  bonus.m_bonusSize = 13;
  bonus.Click(0);
  // Twelve cells give 24 points, as three gave 6.
  EXPECT_EQ(g_global.m_score, 24);

  ASSERT_GT(RunUntil([&] { return bonus.m_outroRunning; }), 0);
  EXPECT_EQ(bonus.GetPieceCount(), 0);
  // The empty board starts the outro at once with the round's points doubled, 24 to 48, while the
  // outro picture stays hidden.
  EXPECT_EQ(g_global.m_score, 48);
  EXPECT_FALSE(bonus.m_outroClip->visible);
  ASSERT_EQ(bonus.m_popups.m_popups.size(), 1u);
  EXPECT_EQ(ShownValue(*bonus.m_popups.m_popups.front()), 48);

  ASSERT_GT(RunUntil([&] { return bonus.m_gameOver; }), 0);
  // At game over the 100 brought in is added: 48 + 100 = 148.
  EXPECT_EQ(g_global.m_score, 148);
  EXPECT_TRUE(bonus.m_popups.IsShown());
  EXPECT_FALSE(bonus.IsFinished());
  // Finished: nothing starts over while the popup fades.
  ASSERT_GT(RunUntil([&] { return bonus.IsFinished(); }), 0);
  EXPECT_FALSE(bonus.m_popups.IsShown());
  EXPECT_FALSE(bonus.m_outroRunning);
  EXPECT_FALSE(bonus.m_outroClip->visible);
  EXPECT_EQ(g_global.m_score, 148);
}

TEST_F(BonusGameTest, ScoresNearTheLargestStopThereThroughTheRoundTheDoublingAndTheSum) {
  // The largest 32-bit int; every case must end exactly there.
  constexpr int kLargest = 2147483647;
  const struct {
    const char* what;
    int before;  // the score the round starts from, as a restored Chaser may bring it
    int round;   // the round's score just before its clearing click
  } cases[] = {
      {"a score from before near the largest", kLargest - 10, 0},
      {"round points near the largest", 100, kLargest - 20},
      {"round points that double past the largest", 100, kLargest / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_global.m_score = c.before;
    ASSERT_TRUE(Start(4, 3));
    PassIntro();
    bonus.LayOnDeal({"1111", "1111", "1111"});
    bonus.m_bonusSize = 13;
    // Setting the global score after Start sets the round's points directly.
    g_global.m_score = c.round;
    bonus.Click(0);
    // The clearing click never lowers the score, even when its points would pass the largest
    // value.
    EXPECT_GE(g_global.m_score, c.round);
    ASSERT_GT(RunUntil([&] { return bonus.m_gameOver; }), 0);
    // Doubling and adding the saved score both stop at the largest value instead of wrapping.
    EXPECT_EQ(g_global.m_score, kLargest);
  }
}

// A board to lay, whether the demo plays it, and whether play must end before the time runs out.
struct EarlyEndCase {
  const char* name;
  BoardRows board;
  bool demo;
  bool endsEarly;
};

class BonusEarlyEnd : public BonusGameTest, public testing::WithParamInterface<EarlyEndCase> {};

TEST_P(BonusEarlyEnd, PlayEndsBeforeTheTimeOnlyWhenNotEvenAPairIsLeft) {
  const EarlyEndCase& c = GetParam();
  ASSERT_TRUE(Start(4, 3, 2000));
  PassIntro();
  bonus.LayOnDeal(c.board);
  if (c.demo) bonus.StartDemo();
  const int played = RunUntil([&] { return bonus.m_outroRunning; });
  if (c.endsEarly) {
    // With not even a pair left, the first frame ends play while the last explosion is still
    // running.
    EXPECT_EQ(played, kTestFrame);
    EXPECT_TRUE(bonus.m_map.m_exploding);
  } else {
    // The frame that takes the time left below zero.
    EXPECT_EQ(played, 2010);
    EXPECT_EQ(bonus.GetPieceCount(), 12);
  }
  EXPECT_TRUE(bonus.m_outroClip->visible);
  // Nobody scores in any case, so the round's score stays 0.
  EXPECT_EQ(g_global.m_score, 0);
}

// Singles end play at once only when a player is at the board; the demo waits for the time either
// way.
INSTANTIATE_TEST_SUITE_P(
    Boards, BonusEarlyEnd,
    testing::Values(EarlyEndCase{"PairsRunUntilTheTimeIsUp", kPairsOnly, false, false},
                    EarlyEndCase{"PairsInTheDemoToo", kPairsOnly, true, false},
                    EarlyEndCase{"SinglesEndAtOnce", kSinglesOnly, false, true},
                    EarlyEndCase{"SinglesInTheDemoWaitForTheTime", kSinglesOnly, true, false}),
    [](const testing::TestParamInfo<EarlyEndCase>& info) { return info.param.name; });

// The countdown is set without animation: each new second shows its digits at
// rest, frame 0, and they stay there while the second lasts.
TEST_F(BonusGameTest, CountdownDigitsStandAtRestThroughTheirSecond) {
  ASSERT_TRUE(Start(4, 3, 10000));
  PassIntro();
  bonus.LayOnDeal(kPairsOnly);
  Frame(bonus);
  // After the first frame a little under 10000 ms are left, which shows as 9.
  ASSERT_EQ(Countdown(), 9);
  for (int elapsed = 0; elapsed < 750; elapsed += kTestFrame) Frame(bonus);
  ASSERT_EQ(Countdown(), 9);
  const OClip* units = bonus.m_timerDisplay->digits.back();
  ASSERT_NE(units->CurrentSequence(), nullptr);
  EXPECT_EQ(units->CurrentSequence()->currentFrame, 0);
  EXPECT_TRUE(units->stopped);
  // These 300 ms take the time left below 9000, so the countdown turns to 8 and its new digit also
  // starts at frame 0.
  for (int elapsed = 0; elapsed < 300; elapsed += kTestFrame) Frame(bonus);
  ASSERT_EQ(Countdown(), 8);
  units = bonus.m_timerDisplay->digits.back();
  EXPECT_EQ(units->CurrentSequence()->currentFrame, 0);
}

TEST_F(BonusGameTest, CountdownOfANonPositiveTimeLimitShowsZeroAndEndsAtOnce) {
  // A negative limit shows 0 and runs out on the first frame.
  ASSERT_TRUE(Start(4, 3, -5000));
  PassIntro();
  EXPECT_EQ(Countdown(), 0);
  Frame(bonus);
  EXPECT_EQ(Countdown(), 0);
  EXPECT_TRUE(bonus.m_outroRunning);
  EXPECT_TRUE(bonus.m_outroClip->visible);
}

TEST_F(BonusGameTest, CountdownOfAnOvershootingFrameShowsZero) {
  ASSERT_TRUE(Start(4, 3, 1500));
  PassIntro();
  bonus.LayOnDeal(kPairsOnly);
  // 600 ms of the 1500 leave 900, which truncates to 0.
  Frame(bonus, 600);
  EXPECT_EQ(Countdown(), 0);
  // A frame far past the limit still shows 0, never a negative number.
  Frame(bonus, 2500);
  EXPECT_EQ(Countdown(), 0);
  EXPECT_TRUE(bonus.m_outroRunning);
}

TEST_F(BonusGameTest, DemoPlaysTheRoundByItselfToTheEnd) {
  g_global.m_score = 10;
  // A fixed seed keeps the demo's moves the same on every run.
  SeedRand(11);
  ASSERT_TRUE(Start(10, 7, 20000));
  bonus.StartDemo();
  PassIntro();
  // No move before 1300 ms of game time have gathered.
  for (int elapsed = 0; elapsed < 1290; elapsed += kTestFrame) {
    Frame(bonus);
    ASSERT_FALSE(bonus.m_map.m_exploding) << elapsed;
  }
  // The first move comes within the next 300 ms.
  ASSERT_GT(RunUntil([&] { return bonus.m_map.m_exploding; }, 300), 0);
  // The round's score starts from 0, and the smallest cluster, three cells, gives 6.
  EXPECT_GE(g_global.m_score, 6);
  ASSERT_GT(RunUntil([&] { return bonus.IsFinished(); }), 0);
  // The 10 brought in plus more than the first move's 6, so the demo made more than one move.
  EXPECT_GT(g_global.m_score, 10 + 6);
  EXPECT_LT(bonus.GetPieceCount(), 70);
}

TEST_F(BonusGameTest, PauseHidesThePiecesAndDropsThePopups) {
  ASSERT_TRUE(Start(4, 3));
  PassIntro();
  bonus.LayOnDeal({"0012", "3312", "3332"});
  // Shows a bonus popup directly, without a click.
  bonus.ShowBonus(5, 99);
  ASSERT_TRUE(bonus.m_popups.IsShown());
  bonus.Show(false);
  // Hiding drops the popups outright, not just their visibility.
  EXPECT_FALSE(bonus.m_popups.IsShown());
  EXPECT_TRUE(bonus.m_popups.m_popups.empty());
  for (std::uint32_t cell = 0; cell < 12; ++cell)
    EXPECT_FALSE(bonus.m_map.At(cell)->m_clip->visible) << cell;
  // Showing again brings back only the pieces; the dropped popups stay gone.
  bonus.Show(true);
  for (std::uint32_t cell = 0; cell < 12; ++cell)
    EXPECT_TRUE(bonus.m_map.At(cell)->m_clip->visible) << cell;
}

TEST_F(BonusGameTest, ClearLeavesOnlyTheHiddenPicturesOnTheScreen) {
  ASSERT_TRUE(Start(4, 3));
  PassIntro();
  bonus.LayOnDeal({"0012", "3312", "3332"});
  // Cell 4 is in the five-cell cluster, so the click shows a popup before Clear.
  bonus.Click(4);
  ASSERT_TRUE(bonus.m_popups.IsShown());
  bonus.Clear();
  EXPECT_EQ(bonus.GetPieceCount(), 0);
  EXPECT_EQ(bonus.m_timerDisplay, nullptr);
  EXPECT_FALSE(bonus.m_popups.IsShown());
  EXPECT_FALSE(bonus.m_introClip->visible);
  EXPECT_FALSE(bonus.m_outroClip->visible);
  // Only the intro and outro pictures remain, both hidden.
  EXPECT_EQ(ClipsOnScreen(), 2u);
}

TEST_F(BonusGameTest, ReplayOfClicksEndsInTheCheckedInState) {
  g_global.m_score = 500;
  SeedRand(7);
  ASSERT_TRUE(Start(10, 7));
  // The intro, then clusters of 9 (a popup), 3 and 11 (a popup): 208 points.
  const ReplayResult result = PlayReplay(
      bonus, "frames 101, hover 0, click 0, idle, click 40, idle, click 4, idle, frames 30",
      [&] { Frame(bonus); });
  // The error names the step of the script that failed.
  ASSERT_TRUE(result.ok) << result.error;
  // The state at the end must match the stored replay file named bonus_clicks.
  ExpectMatchesReplayFile("bonus_clicks", result.state);
}

// The working folder holds the digits but neither picture.
class BonusWithoutPictures : public BoardTest {
 protected:
  // previous is declared before folder, so the working folder is saved before the member
  // initializer of folder runs.
  BonusWithoutPictures() : previous(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder / "clp");
    // Only the digit clip is copied, overwriting any copy left by an earlier run.
    std::filesystem::copy_file(GamePath("clp/num.clp"), folder / "clp/num.clp",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(folder);
  }
  ~BonusWithoutPictures() override {
    // The old working folder comes back before the temporary one is removed, so the process never
    // stands in a deleted folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path previous;
  // An absolute path stays right after the working folder changes; the process id in the name
  // keeps test processes running at once apart.
  std::filesystem::path folder = std::filesystem::absolute(
      std::filesystem::temp_directory_path() / ("plk_bonus_" + std::to_string(getpid())));
};

TEST_F(BonusWithoutPictures, TheRoundRunsWithoutThem) {
  CBetweenLevelsGame bonus;
  InitGame(bonus);
  // Without its file the intro clip loads with no frames and no sequences.
  EXPECT_TRUE(bonus.m_introClip->frames.empty() && bonus.m_introClip->sequences.empty());
  ASSERT_TRUE(bonus.Start(4, 3, 2, kPopupDelay, kPopupSpeed, kBonusSize, 600));
  // An intro clip without frames is not handed to the screen, and Start still succeeds.
  EXPECT_FALSE(OnScreen(bonus.m_introClip));
  int elapsed = 0;
  // Intro, 600 ms of play and outro must all fit within this bound.
  while (!bonus.IsFinished() && elapsed < 3 * kPhaseTime + 1000) {
    Frame(bonus);
    elapsed += kTestFrame;
  }
  EXPECT_TRUE(bonus.IsFinished());
  // Nobody clicked, so all twelve pieces of the 4 by 3 board remain.
  EXPECT_EQ(bonus.GetPieceCount(), 12);
}

}  // namespace
