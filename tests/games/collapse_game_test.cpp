/*
 * Tests the collapse game in two layers. Free rule functions (bonus reach, neighbours, board
 * turning, colour lists, random draws, row and piece timing, cluster points) are checked on bare
 * grids. A TestFighter on a headless screen is then driven through Update, Click, Hover, Frame,
 * SaveState and LoadState, and each test checks grid text, exploding or selected marks, score,
 * timing fields and clip counts. The FighterTest fixture resets the shared g_global settings and
 * the static CCollapseGame counters before each test. Many tests call SeedRand again before the
 * game acts, so the test's own Rand calls predict the draws the game will make.
 */
#include "games/collapse_game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/clip_num.h"
#include "engine/config.h"
#include "engine/random.h"
#include "games/collapse_bonus.h"
#include "tests/games/board_fixture.h"
#include "tests/games/laid_game.h"
#include "tests/games/replay.h"
#include "tests/support/game_data.h"
#include "tests/support/game_sound_recorder.h"

namespace {

// GetInt returns this when a key is missing, so a test can tell a missing key apart from a stored
// -1.
constexpr int kAbsent = 999;  // a default no state key holds

// Predicates for MarkText, which marks each piece for which they return true.
bool Exploding(const CPiece& p) { return p.m_exploding; }
bool Selected(const CPiece& p) { return p.m_selected; }

// The cells of a list as marks on the grid's rows.
BoardRows CellMarks(const CGameMap& grid, const CellList& cells) {
  // Every cell starts as '.'. A cell index splits into row = cell / width and column = cell %
  // width, so cell 5 on a 4-wide grid becomes row 1, column 1.
  BoardRows rows(grid.m_height, std::string(grid.m_width, '.'));
  for (std::uint32_t cell : cells) rows[cell / grid.m_width][cell % grid.m_width] = 'x';
  return rows;
}

// ---- Rules on the grid ----

struct ReachCase {
  // Used by PrintTo and as the suffix of the generated test name.
  const char* name;
  // Rows in the FillGrid alphabet: digits are colours, letters are bonus kinds and '.' is an empty
  // cell.
  BoardRows board;
  // Index of the bonus cell whose reach is asked for, counted row by row.
  std::uint32_t cell;
  // Expected reach, drawn with CellMarks.
  BoardRows reach;
};
// gtest prints only the case name in failure output, not the whole board.
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class BonusReachTest : public testing::TestWithParam<ReachCase> {};

TEST_P(BonusReachTest, ReachesTheCellsOfItsKind) {
  CGameMap grid;
  FillGrid(grid, GetParam().board);
  // BonusReach returns a cell list, and CellMarks turns it into rows so the whole reach is
  // compared in one check.
  EXPECT_EQ(CellMarks(grid, BonusReach(grid, GetParam().cell)), GetParam().reach);
}

// A 7 x 7 board of colour 0. It is large enough that a 5 x 5 area around the middle cell (3, 3),
// cell 24, fits with a one-cell margin on each side.
const BoardRows kSeven = {"0000000", "0000000", "0000000", "0000000",
                          "0000000", "0000000", "0000000"};

// The board with the area bonus ('E') at (column, row).
BoardRows AreaBoard(int column, int row) {
  // The area bonus needs a full board around it so that the marks show exactly where the area is
  // clipped.
  BoardRows board = kSeven;
  // Rows are indexed first. AreaBoard(3, 3) puts 'E' at cell 3 * 7 + 3 = 24, the cell its case
  // passes.
  board[row][column] = 'E';
  return board;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, BonusReachTest,
    testing::Values(
        ReachCase{"Row", {"01.2", "3A45", "0123"}, 5, {"....", "xxxx", "...."}},
        ReachCase{"RowWithAGap", {"01.2", "3.A5", "0123"}, 6, {"....", "x.xx", "...."}},
        ReachCase{"Column", {"0B1", "213", "3.4", "455"}, 1, {".x.", ".x.", "...", ".x."}},
        ReachCase{"LonePiecesWithItself", {"0012", "C133", "2244"}, 4,
                  {"..xx", "xx..", "...."}},
        ReachCase{"LonePiecesBesideItsTwin", {"CC12", "0133", "2244"}, 0,
                  {"..xx", "xx..", "...."}},
        ReachCase{"TurnReachesEveryPiece", {"0.1", "D23"}, 3, {"x.x", "xxx"}},
        ReachCase{"NeighboursWorkThroughClusters", {"0F1"}, 1, {"..."}},
        ReachCase{"RecolouringTakesNothing", {"0H1"}, 1, {"..."}},
        ReachCase{"NormalPieceReachesNothing", {"010"}, 1, {"..."}},
        ReachCase{"EmptyCellReachesNothing", {"0.0"}, 1, {"..."}},
        // The 5 x 5 area is cut at every edge and corner, never wrapping.
        ReachCase{"AreaInTheMiddle", AreaBoard(3, 3), 24,
                  {".......", ".xxxxx.", ".xxxxx.", ".xxxxx.", ".xxxxx.", ".xxxxx.", "......."}},
        ReachCase{"AreaTopLeft", AreaBoard(0, 0), 0,
                  {"xxx....", "xxx....", "xxx....", ".......", ".......", ".......", "......."}},
        ReachCase{"AreaTop", AreaBoard(3, 0), 3,
                  {".xxxxx.", ".xxxxx.", ".xxxxx.", ".......", ".......", ".......", "......."}},
        ReachCase{"AreaTopRight", AreaBoard(6, 0), 6,
                  {"....xxx", "....xxx", "....xxx", ".......", ".......", ".......", "......."}},
        ReachCase{"AreaLeft", AreaBoard(0, 3), 21,
                  {".......", "xxx....", "xxx....", "xxx....", "xxx....", "xxx....", "......."}},
        ReachCase{"AreaRight", AreaBoard(6, 3), 27,
                  {".......", "....xxx", "....xxx", "....xxx", "....xxx", "....xxx", "......."}},
        ReachCase{"AreaBottomLeft", AreaBoard(0, 6), 42,
                  {".......", ".......", ".......", ".......", "xxx....", "xxx....", "xxx...."}},
        ReachCase{"AreaBottom", AreaBoard(3, 6), 45,
                  {".......", ".......", ".......", ".......", ".xxxxx.", ".xxxxx.", ".xxxxx."}},
        ReachCase{"AreaBottomRight", AreaBoard(6, 6), 48,
                  {".......", ".......", ".......", ".......", "....xxx", "....xxx", "....xxx"}},
        ReachCase{"AreaNextToTheLeftEdge", AreaBoard(1, 1), 8,
                  {"xxxx...", "xxxx...", "xxxx...", "xxxx...", ".......", ".......", "......."}}),
    [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(FighterRules, NeighboursAreTakenLeftRightAboveBelowInsideTheBoard) {
  // On the 3 x 3 board the order is left, right, above, below, and cells that would fall off the
  // board are skipped. The middle cell 4 gives 3, 5, 1, 7.
  CGameMap grid;
  FillGrid(grid, {"000", "000", "000"});
  EXPECT_EQ(NeighbourCells(grid, 4), (CellList{3, 5, 1, 7}));
  // The corner cell 0 has no left or above neighbour, so only right (1) and below (3) remain.
  EXPECT_EQ(NeighbourCells(grid, 0), (CellList{1, 3}));
  EXPECT_EQ(NeighbourCells(grid, 2), (CellList{1, 5}));
  // Cell 3 sits in column 0, so its left neighbour is dropped instead of wrapping to cell 2 of the
  // row above.
  EXPECT_EQ(NeighbourCells(grid, 3), (CellList{4, 0, 6}));
  EXPECT_EQ(NeighbourCells(grid, 5), (CellList{4, 2, 8}));
  EXPECT_EQ(NeighbourCells(grid, 8), (CellList{7, 5}));
  CGameMap column;
  FillGrid(column, {"0", "0"});
  // On a one-column board, cell 0 has only the cell below it. Neither left nor right wraps.
  EXPECT_EQ(NeighbourCells(column, 0), (CellList{1}));
}

// TurnBoard turns the board half a turn: cell i trades with cell count - 1 - i. On 3 x 3, cell 0
// ('0') ends in cell 8, and the middle cell 4 stays put.
TEST(FighterRules, TurningTheBoardSwapsEachCellWithItsOpposite) {
  CGameMap grid;
  FillGrid(grid, {"01.", "2.3", "..4"});
  TurnBoard(grid);
  EXPECT_EQ(GridText(grid), (BoardRows{"4..", "3.2", ".10"}));
  CGameMap even;
  FillGrid(even, {"01", "2."});
  TurnBoard(even);
  // With an even count there is no middle cell. On 2 x 2, cell 0 and cell 3 trade places, and so
  // do cells 1 and 2.
  EXPECT_EQ(GridText(even), (BoardRows{".2", "10"}));
}

TEST(FighterRules, CellsOfAColourAreListedInCellOrder) {
  CGameMap grid;
  FillGrid(grid, {"01.", "A11"});
  // The 'A' bonus piece at cell 3 is not counted as colour 1. The list comes in ascending cell
  // order.
  EXPECT_EQ(CellsOfColor(grid, 1), (CellList{1, 4, 5}));
  EXPECT_TRUE(CellsOfColor(grid, 5).empty());
}

TEST(FighterRules, RecolouringDrawsTwoDifferentColours) {
  // For 199 seeds, the expected pair is rebuilt from the raw generator: from is the first Rand
  // modulo kColorCount, and to is the next Rand whose remainder differs from it.
  for (unsigned seed = 1; seed < 200; ++seed) {
    SeedRand(seed);
    const int a = Rand();
    int b = Rand();
    while (b % kColorCount == a % kColorCount) b = Rand();
    SeedRand(seed);
    const Recolouring drawn = DrawRecolouring();
    EXPECT_EQ(drawn.from, a % kColorCount) << "seed " << seed;
    EXPECT_EQ(drawn.to, b % kColorCount) << "seed " << seed;
    EXPECT_NE(drawn.from, drawn.to);
  }
}

// Each case is emptyTopRows, rows, begin, end and the expected chance. A full empty board gives 0,
// one filled row of ten gives 15 of 150, and end below begin gives a negative chance.
TEST(FighterRules, BonusChanceGrowsWithTheFilledRows) {
  struct Case {
    int emptyTopRows, rows, begin, end, chance;
  };
  // clang-format off
  const Case cases[] = {
      {10, 10, 0, 150, 0},   {9, 10, 0, 150, 15},    {0, 10, 0, 150, 150},
      {5, 10, 100, 300, 100}, {0, 10, 0, 0, 0},       {4, 15, 0, 1000, 733},
      {0, 10, 300, 100, -200},  // end below begin: never a bonus piece
      {0, 0, 0, 100, 0},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(BonusChance(c.emptyTopRows, c.rows, c.begin, c.end), c.chance)
        << c.emptyTopRows << " of " << c.rows << ", " << c.begin << ".." << c.end;
}

// Argument order is slot, colour of the previous slot and chance. Slot 0 and any slot after a
// bonus piece (kBonusArea) get a normal colour even at a sure chance of kPerMille. After a normal
// colour, a sure chance always gives a bonus, and a chance of 0 or below never does.
TEST(FighterRules, NextRowNeverStartsWithNorDoublesABonusPiece) {
  SeedRand(77);
  for (int draw = 0; draw < 500; ++draw) {
    EXPECT_LT(DrawNextRowColor(0, kNoColor, kPerMille), kColorCount);
    EXPECT_LT(DrawNextRowColor(3, kBonusArea, kPerMille), kColorCount);
    EXPECT_TRUE(IsFighterBonus(DrawNextRowColor(3, 2, kPerMille)));
    EXPECT_LT(DrawNextRowColor(3, 2, 0), kColorCount);
    EXPECT_LT(DrawNextRowColor(3, 2, -5), kColorCount);
  }
}

// DrawNextRowColor spends the first Rand on the roll, taken modulo kPerMille, and the second on
// the kind or the colour. A chance of roll + 1 beats the roll, giving kBonusRow plus the second
// draw modulo kFighterBonusKinds.
TEST(FighterRules, NextRowColourTakesTheChanceRollFirst) {
  SeedRand(9);
  const int roll = Rand() % kPerMille;
  const int kind = Rand() % kFighterBonusKinds;
  SeedRand(9);
  // Each reseed to 9 makes the game repeat the draws the test just took.
  EXPECT_EQ(DrawNextRowColor(1, 0, roll + 1), kBonusRow + kind);
  SeedRand(9);
  // With a chance equal to the roll, no bonus piece is made, but the roll is still used up. The
  // normal colour therefore comes from the second Rand, which this call skips.
  Rand();
  const int normal = Rand() % kColorCount;
  SeedRand(9);
  EXPECT_EQ(DrawNextRowColor(1, 0, roll), normal);
}

// The cases fit rowTime / columns with a floor of 1: 300 / 10 = 30 and 29 / 10 = 2. Both 9 / 10
// and any zero or negative time give 1, and zero columns give 1 without dividing by zero.
TEST(FighterRules, PieceTimeIsAtLeastOneMillisecond) {
  struct Case {
    int rowTime, columns, pieceTime;
  };
  for (const Case& c : {Case{300, 10, 30}, Case{16000, 10, 1600}, Case{29, 10, 2}, Case{9, 10, 1},
                        Case{0, 10, 1}, Case{-300, 10, 1}, Case{300, 0, 1}})
    EXPECT_EQ(PieceTime(c.rowTime, c.columns), c.pieceTime) << c.rowTime << " / " << c.columns;
}

// RowTimeAfterPush takes the step off on each push. When the time would fall below a third of the
// start (100 for 300), it springs back to the start less springBacks * step, then adds one to
// springBacks.
TEST(FighterRules, RowTimeShortensAndSpringsBackLowerEachCycle) {
  struct Case {
    const char* name;
    int start, step, pushes;
    std::vector<int> times;
  };
  // clang-format off
  const Case cases[] = {
      {"LongSteps", 300, 200, 8, {100, 300, 100, 100, 300, 100, 300, 100}},
      {"ShortSteps", 300, 20, 31,
       {280, 260, 240, 220, 200, 180, 160, 140, 120, 100, 300,  // counter 1
        280, 260, 240, 220, 200, 180, 160, 140, 120, 100, 280,  // counter 2
        260, 240, 220, 200, 180, 160, 140, 120, 100}},
      {"NoStep", 300, 0, 3, {300, 300, 300}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // springBacks is passed by reference and carries over between pushes, just as the game's own
    // counter does.
    int springBacks = 0;
    int time = c.start;
    std::vector<int> times;
    for (int push = 0; push < c.pushes; ++push) {
      // LongSteps traced: 300 - 200 = 100. Then 100 - 200 is below 100, so the time springs back
      // to 300 - 0 * 200 = 300 (count 1). Then 100 again. The next spring-back gives 300 - 1 * 200
      // = 100 (count 2). After that, 300 - 2 * 200 is below the floor, so the row starts again at
      // 300.
      time = RowTimeAfterPush(time, c.start, c.step, springBacks);
      times.push_back(time);
    }
    EXPECT_EQ(times, c.times) << c.name;
  }
  // Once the start less the spring-backs would fall below the limit, every
  // cycle starts at the start time again.
  int springBacks = 11;
  // 11 spring-backs of 20 from 300 would give 80, which is below the floor of 100. The time goes
  // back to 300, and the count still rises to 12.
  EXPECT_EQ(RowTimeAfterPush(100, 300, 20, springBacks), 300);
  EXPECT_EQ(springBacks, 12);
  springBacks = 9;
  // 9 spring-backs give 300 - 9 * 20 = 120, which is above the floor, so 120 is used.
  EXPECT_EQ(RowTimeAfterPush(100, 300, 20, springBacks), 120);
}

TEST(FighterRules, NoRowIsSlowerThanTheStartUnlessTheStepLengthensThem) {
  // Every row time of the cases of the test above stays at or below its start.
  EXPECT_EQ(LongestRowTime(300, 200), 300);
  // A zero step never changes the time, so the start is also the longest.
  EXPECT_EQ(LongestRowTime(300, 0), 300);
  // A negative step makes rows slower on each push with no bound, so the longest time is reported
  // as the largest int.
  EXPECT_EQ(LongestRowTime(300, -1), 2147483647);
  int springBacks = 0;
  int time = 300;
  // Five pushes with a step of -50 each add 50: 300 + 5 * 50 = 550, above the start.
  for (int push = 0; push < 5; ++push) time = RowTimeAfterPush(time, 300, -50, springBacks);
  EXPECT_EQ(time, 550);
}

TEST(FighterRules, PushIsDueOnePieceTimeAfterTheRowIsFull) {
  // The cases fit pieceTime * (columns + 1): the row is full after 4 * 750 = 3000 ms, and the push
  // is due one piece later, at 3750.
  EXPECT_EQ(PushDueTime(750, 4), 3750);
  EXPECT_EQ(PushDueTime(1, 10), 11);
  // A piece time no int can multiply stops at the largest int.
  EXPECT_EQ(PushDueTime(2147483647, 2), 2147483647);
  // 1000000000 * 73 does not fit in an int, so the result saturates.
  EXPECT_EQ(PushDueTime(1000000000, 72), 2147483647);
}

TEST(FighterRules, ClustersScoreSquareAndTripleFromTheBonusSize) {
  // Two pieces with a bonus size of 0 give 2 squared times 3 = 12. A size of 0 makes every cluster
  // earn the triple.
  EXPECT_EQ(ClusterPoints(2, 0), 12);
  EXPECT_TRUE(ClusterEarnsBonus(2, 0));
  // Four pieces against a bonus size of 5 give only the square, 16. Five pieces reach the size and
  // give 5 * 5 * 3 = 75.
  EXPECT_EQ(ClusterPoints(4, 5), 16);
  EXPECT_FALSE(ClusterEarnsBonus(4, 5));
  EXPECT_EQ(ClusterPoints(5, 5), 75);
  EXPECT_TRUE(ClusterEarnsBonus(5, 5));
}

// ---- The game on a headless screen ----

// Bonus pictures as the game screen loads them: frame 0 on black, frame 1 on white.
struct ZoomPictures {
  // Each bonus clip gets two frames of kPicturePixels square with a colour that differs per clip.
  // The first frame has a black fill and the second a white fill.
  ZoomPictures() {
    for (int i = 0; i < kBonusClipCount; ++i) {
      clips[i] = std::make_unique<OClip>();
      for (int background : {0x000000, 0xFFFFFF}) {
        auto* picture = new OBitmap();
        picture->Create(kPicturePixels, kPicturePixels, 0xC00000 + i * 0x10);
        picture->fillColor = background;
        clips[i]->AddFrame(picture);
      }
      // table holds plain pointers for Init, while clips keeps ownership of the OClip objects.
      table[i] = clips[i].get();
    }
  }
  std::array<std::unique_ptr<OClip>, kBonusClipCount> clips;
  std::array<OClip*, kBonusClipCount> table{};
};

// The resource file of the game folder, the working directory of these tests.
OConfig ShippedResources() {
  // LoadResourceConfig reads the resource file relative to the working directory. EXPECT_TRUE
  // marks the test failed if the file is missing, but still returns the empty config.
  OConfig resources;
  EXPECT_TRUE(LoadResourceConfig(resources));
  return resources;
}

// Exposes MakeStatePiece and PlacePiece so that tests can place exact pieces instead of random
// ones.
class TestFighter : public CCollapseGame {
 public:
  using CCollapseGame::MakeStatePiece;
  using CGameField::PlacePiece;
};

class FighterTest : public BoardTest {
 protected:
  // Init is given the headless screen, the fixture's piece pictures, the zoom pictures and the
  // board area in screen pixels.
  FighterTest() {
    fighter.Init(&screen, pictures.pieceTable.data(), zoom.table.data(), kBoardAreaX, kBoardAreaY,
                 kBoardAreaWidth, kBoardAreaHeight);
    // With 3000 ms rows, a 4-wide board gets a piece time of 750 ms, which many tests below rely
    // on.
    g_global.m_timeBuildLine = 3000;
    g_global.m_timeBuildLineStep = 100;
    // These statics belong to the class, not to one game, so values left by an earlier test would
    // otherwise carry into this one.
    CCollapseGame::s_speedUps = 0;
    CCollapseGame::s_demoTime = 0;
    CCollapseGame::s_popupTime = 0;
    CCollapseGame::s_nextRowAlpha = 0;
  }

  // A new game whose board holds exactly the given pieces and whose next row is
  // empty, idle, with bonus chance 0 unless the test sets it.
  void Lay(TestFighter& game, const BoardRows& rows) {
    // Width comes from the first row's length and height from the number of rows. Every row must
    // have the same length.
    ASSERT_TRUE(game.NewGame(static_cast<int>(rows.front().size()), static_cast<int>(rows.size())));
    // The chance is zeroed before NewLevel, so the level, and any row built later, has no bonus
    // pieces unless the test sets one.
    g_global.m_probabilityBegin = g_global.m_probabilityEnd = 0;
    game.NewLevel();
    // NewLevel deals a random board. Removing every piece first means the grid holds only what the
    // rows ask for.
    game.CGameField::RemoveAllPieces();
    for (std::uint32_t cell = 0; cell < game.m_map.m_count; ++cell) {
      // ColorOfChar maps '.' to kNoColor, and that cell stays empty.
      const int color = ColorOfChar(rows[cell / game.m_map.m_width][cell % game.m_map.m_width]);
      if (color == kNoColor) continue;
      // ASSERT in a void helper only leaves the helper. The test goes on, but it is marked failed.
      ASSERT_NE(game.PlacePiece(game.MakeStatePiece(color), cell), nullptr);
    }
  }
  void Lay(const BoardRows& rows) { Lay(fighter, rows); }

  // Puts pieces of the given colours into the next row's first slots, as if built.
  void FillNextRow(TestFighter& game, const std::vector<int>& colors) {
    // Each piece is set up as the game builds one: x advances one cell per slot from the board's
    // left edge, its bottom sits on kNextRowBottom, and it is placed on the piece layer, visible
    // and stopped.
    for (std::size_t slot = 0; slot < colors.size(); ++slot) {
      std::unique_ptr<CPiece> piece = game.MakeStatePiece(colors[slot]);
      OClip* clip = piece->m_clip;
      clip->x = kBoardAreaX + slot * game.m_map.m_cellSize;
      clip->y = kNextRowBottom - clip->height;
      clip->z = g_global.m_pieceLayer;
      clip->visible = clip->stopped = true;
      // Adding the clip to the screen keeps ClipsOnScreen equal to GameClips.
      screen.AddClip(clip);
      game.m_nextRow[slot] = std::move(piece);
    }
    // The length is the number of filled slots. The slots from there to the board width stay empty
    // and are built later by Update.
    game.m_rowLength = static_cast<int>(colors.size());
  }

  std::vector<int> NextRowColors(const CCollapseGame& game) const {
    std::vector<int> colors;
    // Empty slots read as kNoColor, which the tests compare with -1.
    for (const auto& slot : game.m_nextRow) colors.push_back(slot ? slot->m_color : kNoColor);
    return colors;
  }

  // Clips the game has on the screen: board, next row, score hint and popups.
  std::size_t GameClips(const CCollapseGame& game) const {
    // Counts the clips the game should have on screen: each board piece, each filled next-row slot
    // and each digit of the score hint and of every popup. Tests compare it with ClipsOnScreen to
    // catch clips that leak or go missing.
    std::size_t clips = static_cast<std::size_t>(game.GetPieceCount());
    for (const auto& slot : game.m_nextRow)
      if (slot) ++clips;
    if (game.m_scoreHint) clips += game.m_scoreHint->digits.size();
    for (const auto& popup : game.m_popups.m_popups) clips += popup->digits.size();
    return clips;
  }

  // A row time with the piece time that goes with it. A restore takes it when
  // the current skill level reaches it: from its start time down to a third.
  static void SetRowTime(TestFighter& game, int rowTime) {
    game.m_timeBuildLine = rowTime;
    // Keeps the pair consistent, as a restore requires. 12000 ms over 4 columns gives a piece time
    // of 3000.
    game.m_timeFragStep = PieceTime(rowTime, static_cast<int>(game.m_map.m_width));
  }

  InGameFolder folder;
  // Members are destroyed in reverse order, so fighter, which holds pointers into zoom.table, goes
  // before the zoom pictures it points at.
  ZoomPictures zoom;
  TestFighter fighter;
};

// The shipped easy level's rows start at this many milliseconds.
constexpr int kEasyStartRowTime = 16000;

// The assertion first makes sure the key exists, so the equality below cannot pass by comparing
// two missing-key defaults.
TEST_F(FighterTest, ConstructionReadsTheBonusSettingsOfTheResourceFile) {
  OConfig resources = ShippedResources();
  ASSERT_NE(resources.GetInt("CollapseGame.BonusFragments", kAbsent), kAbsent);
  EXPECT_EQ(fighter.m_bonusFragments, resources.GetInt("CollapseGame.BonusFragments", kAbsent));
  EXPECT_EQ(fighter.m_delayShowBonusEffect,
            resources.GetInt("CollapseGame.delayShowBonusEffect", kAbsent));
  EXPECT_DOUBLE_EQ(fighter.m_speedShowBonusEffect,
                   resources.GetDouble("CollapseGame.speedShowBonusEffect", -1));
}

TEST_F(FighterTest, NewGameIsRefusedWithoutAScreen) {
  // This game never got Init, so it has no screen. A board of zero width is refused as well.
  TestFighter loose;
  EXPECT_FALSE(loose.NewGame(10, 8));
  EXPECT_FALSE(fighter.NewGame(0, 8));
}

// On 15 rows, 9 rows (three fifths) stay empty. That leaves cells 0 to 134 empty and the last 6
// rows filled.
TEST_F(FighterTest, NewBoardIsFilledFromThreeFifthsDown) {
  ASSERT_TRUE(fighter.NewGame(15, 15));
  OConfig resources = ShippedResources();
  EXPECT_EQ(g_global.m_probabilityBegin, resources.GetInt("CollapseGame.Probability.begin", -1));
  EXPECT_EQ(g_global.m_probabilityEnd, resources.GetInt("CollapseGame.Probability.end", -1));
  // Score, game over and demo are set first, to see which of them NewLevel resets.
  g_global.m_score = 50;
  fighter.m_gameOver = true;
  fighter.StartDemo();
  SeedRand(3);
  fighter.NewLevel();

  // Reseeding to 3 repeats NewLevel's draws. The filled cells take one Rand each, in cell order.
  SeedRand(3);
  for (std::uint32_t cell = 0; cell < fighter.m_map.m_count; ++cell) {
    const CPiece* piece = fighter.m_map.At(cell);
    if (cell < 9 * 15) {
      EXPECT_EQ(piece, nullptr) << "cell " << cell;
    } else {
      ASSERT_NE(piece, nullptr) << "cell " << cell;
      EXPECT_EQ(piece->m_color, Rand() % kColorCount) << "cell " << cell;
    }
  }
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_FALSE(fighter.m_gameOver);
  EXPECT_TRUE(fighter.m_demo);  // a new game leaves demo play alone
  EXPECT_EQ(fighter.m_nextRow.size(), 15u);
  EXPECT_EQ(fighter.m_rowLength, 0);
  EXPECT_EQ(NextRowColors(fighter), std::vector<int>(15, kNoColor));
  EXPECT_EQ(fighter.m_timeBuildLine, 3000);
  // 3000 ms from g_global over 15 columns gives 200 ms a piece.
  EXPECT_EQ(fighter.m_timeFragStep, 200);
  EXPECT_EQ(fighter.m_timePassed, 0);
  ExpectPiecesAtRest(fighter);
  ASSERT_NE(fighter.m_scoreHint, nullptr);
  // Fixed screen position of the score hint for this board area.
  EXPECT_EQ(fighter.m_scoreHint->x, 633);
  EXPECT_EQ(fighter.m_scoreHint->y, 276);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
  // Every bonus template is one frame of the cell size, framed.
  for (const auto& clip : fighter.m_bonusTemplates) {
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->frames.size(), 1u);
    EXPECT_EQ(clip->width, 38 + 2);  // cells of 38.67 pixels
    EXPECT_FALSE(OnScreen(clip.get()));
  }
}

// Loads the shipped bonus clip files in the order of the game screen's table. The checks then
// confirm that every kind gets a one-frame template with real pixels.
TEST_F(FighterTest, ShippedBonusPicturesMakeEveryKindsPicture) {
  // The game screen's table of bonus pictures, in its order.
  const char* const files[kBonusClipCount] = {
      "clp/b0.clp", "clp/b1.clp",  "clp/b2.clp",  "clp/b3.clp",  "clp/b4.clp",
      "clp/b5.clp", "clp/cb0.clp", "clp/cb1.clp", "clp/cb2.clp", "clp/cb3.clp",
      "clp/b6.clp", "clp/b7.clp",  "clp/cb4.clp"};
  std::array<std::unique_ptr<OClip>, kBonusClipCount> clips;
  std::array<OClip*, kBonusClipCount> table{};
  for (int i = 0; i < kBonusClipCount; ++i) {
    clips[i] = std::make_unique<OClip>();
    ASSERT_TRUE(clips[i]->LoadFromFile(files[i])) << files[i];
    table[i] = clips[i].get();
  }
  TestFighter shipped;
  shipped.Init(&screen, pictures.pieceTable.data(), table.data(), kBoardAreaX, kBoardAreaY,
               kBoardAreaWidth, kBoardAreaHeight);
  ASSERT_TRUE(shipped.NewGame(12, 11));
  shipped.NewLevel();
  for (int kind = 0; kind < kFighterBonusKinds; ++kind) {
    const OClip* picture = shipped.m_bonusTemplates[kind].get();
    ASSERT_NE(picture, nullptr) << "kind " << kind;
    ASSERT_EQ(picture->frames.size(), 1u);
    // Twelve columns over the board width give cells of 48.33 pixels. The template is the
    // truncated cell size plus a frame of 2.
    EXPECT_EQ(picture->width, 48 + 2);  // cells of 48.33 pixels
    EXPECT_NE(picture->frames[0]->pixels, nullptr);
  }
  // Takes this second game's clips off the shared screen before its local pictures are destroyed.
  shipped.Clear();
}

TEST_F(FighterTest, NextRowGrowsOnePieceAtEveryPieceTime) {
  Lay({"....", "....", "0123"});
  // A 4-wide board with 3000 ms rows gives 750 ms a piece. Slot n is due when the clock reaches (n
  // + 1) * 750.
  ASSERT_EQ(fighter.m_timeFragStep, 750);
  // At 749 ms no slot is due yet. One more millisecond reaches 750 and builds slot 0.
  fighter.Update(749);
  EXPECT_EQ(fighter.m_rowLength, 0);
  fighter.Update(1);
  EXPECT_EQ(fighter.m_rowLength, 1);
  // A long frame builds every piece that is due, up to the row's end.
  fighter.Update(1600);
  EXPECT_EQ(fighter.m_rowLength, 3);
  const double cell = fighter.m_map.m_cellSize;
  for (std::uint32_t slot = 0; slot < 3; ++slot) {
    const CPiece* piece = fighter.m_nextRow[slot].get();
    ASSERT_NE(piece, nullptr);
    EXPECT_LT(piece->m_color, kColorCount);
    EXPECT_DOUBLE_EQ(piece->m_clip->x, kBoardAreaX + slot * cell);
    EXPECT_DOUBLE_EQ(piece->m_clip->y + piece->m_clip->height, kNextRowBottom);
    EXPECT_TRUE(piece->m_clip->visible);
    EXPECT_TRUE(OnScreen(piece->m_clip));
  }
  EXPECT_EQ(fighter.m_nextRow[3], nullptr);
  // 2350 + 750 = 3100 reaches 3000, so the fourth piece is built.
  fighter.Update(750);
  EXPECT_EQ(fighter.m_rowLength, 4);
}

TEST_F(FighterTest, FullRowIsPushedOnePieceTimeLaterWhenTheBoardIsIdle) {
  Lay({"....", "0...", "1023"});
  // Builds all four slots. The push falls due at 5 * 750 = 3750.
  fighter.Update(4 * 750);
  ASSERT_EQ(fighter.m_rowLength, 4);
  const std::vector<int> row = NextRowColors(fighter);
  // Not yet: the push waits for one more piece time and for an idle board.
  fighter.Update(749);
  EXPECT_EQ(fighter.m_rowLength, 4);
  // No piece is actually exploding, so the fade has nothing to wait for. The flag still makes this
  // update treat the board as busy, even though the clock passes the push time.
  fighter.m_map.m_exploding = true;  // an empty fade, over within this update
  fighter.Update(751);
  EXPECT_EQ(fighter.m_rowLength, 4);
  ASSERT_FALSE(fighter.m_map.m_exploding);
  // With the board idle and the push overdue, a zero-length update is enough to push.
  fighter.Update(0);
  EXPECT_EQ(fighter.m_rowLength, 0);

  // The pushed row enters as the new bottom row, and every row above moves up by one.
  BoardRows expected{"0...", "1023", ""};
  for (int color : row) expected[2] += CharOfColor(color);
  EXPECT_EQ(GridText(fighter.m_map), expected);
  EXPECT_EQ(NextRowColors(fighter), std::vector<int>(4, kNoColor));
  // The push takes one step of 100 off the 3000 ms row time. The piece time follows: 2900 / 4 =
  // 725.
  EXPECT_EQ(fighter.m_timeBuildLine, 2900);
  EXPECT_EQ(fighter.m_timeFragStep, 725);
  EXPECT_EQ(fighter.m_timePassed, 0);
  ExpectPiecesAtRest(fighter);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
  EXPECT_FALSE(fighter.m_gameOver);
}

TEST_F(FighterTest, PushMeetingThePieceInTheTopRowEndsTheGame) {
  Lay({"..1.", "0011", "2233"});
  FillNextRow(fighter, {0, 1, 2, 3});
  // The clock stands at the full-row time of 3000. Adding 750 reaches the push due time of 3750.
  fighter.m_timePassed = 4 * 750;
  fighter.Update(750);
  EXPECT_TRUE(fighter.m_gameOver);
  // Nothing moved, and the next row stays visible under the board.
  EXPECT_EQ(GridText(fighter.m_map), (BoardRows{"..1.", "0011", "2233"}));
  EXPECT_EQ(NextRowColors(fighter), (std::vector<int>{0, 1, 2, 3}));
  for (const auto& slot : fighter.m_nextRow) EXPECT_TRUE(OnScreen(slot->m_clip));
  // The game over is answered once: the next update only clears the flag.
  const int passed = fighter.m_timePassed;
  fighter.Update(30);
  EXPECT_FALSE(fighter.m_gameOver);
  EXPECT_EQ(fighter.m_timePassed, passed);
  // Clicks and hovers are refused while it is over.
  fighter.m_gameOver = true;
  // Clicks and hovers are refused while the game is over, and Hover returns 0.
  fighter.Click(5);
  EXPECT_EQ(fighter.Hover(5), 0);
  EXPECT_FALSE(fighter.m_map.m_exploding);
}

TEST_F(FighterTest, PushRowNeedsAFullNextRowAndAnEmptyTopRow) {
  Lay({"....", "0123"});
  FillNextRow(fighter, {0, 1});
  // The top row is empty here, so the only thing stopping the push is the next row holding 2 of 4
  // slots.
  EXPECT_TRUE(fighter.IsTopRowEmpty());
  EXPECT_FALSE(fighter.PushRow());
  EXPECT_EQ(GridText(fighter.m_map), (BoardRows{"....", "0123"}));
  EXPECT_EQ(fighter.m_rowLength, 2);
}

TEST_F(FighterTest, PushesShortenTheRowTimeAndSpringBack) {
  // Three columns at 300 ms give a piece time of 100. Each cycle is 400 ms from an empty row to
  // the push.
  g_global.m_timeBuildLine = 300;
  g_global.m_timeBuildLineStep = 200;
  Lay({"...", "...", "...", "...", "...", "..."});
  std::vector<int> times;
  for (int frame = 0; frame < 400 && times.size() < 5; ++frame) {
    const int before = fighter.m_rowLength;
    Frame(fighter);
    // A push shows as a full row of 3 dropping to length 0. The row time read then is the time
    // after the push.
    if (before == 3 && fighter.m_rowLength == 0) times.push_back(fighter.m_timeBuildLine);
  }
  // Matches LongSteps in the rule test above, so the game uses RowTimeAfterPush.
  EXPECT_EQ(times, (std::vector<int>{100, 300, 100, 100, 300}));
  // Spring-backs happened at the second, fourth and fifth pushes, so the static counter is 3.
  EXPECT_EQ(CCollapseGame::s_speedUps, 3);
  // A new game keeps the spring-back count of this run.
  fighter.NewLevel();
  EXPECT_EQ(CCollapseGame::s_speedUps, 3);
  EXPECT_EQ(fighter.m_timeBuildLine, 300);
}

struct RowTimeCase {
  int rowTime;
  int pieceTime;
};

TEST_F(FighterTest, RowTimeShorterThanTheColumnsKeepsOneMillisecondPerPiece) {
  // Each row time is shorter than the 4 columns. The piece time stops at 1 ms, and the push is due
  // at 5 ms.
  for (const RowTimeCase c : {RowTimeCase{5, 1}, RowTimeCase{0, 1}, RowTimeCase{-400, 1}}) {
    g_global.m_timeBuildLine = c.rowTime;
    // Lay calls NewGame again, so each case starts from a fresh clock and row.
    Lay({"....", "....", "0123"});
    EXPECT_EQ(fighter.m_timeFragStep, c.pieceTime) << c.rowTime;
    // At 2 ms, slots 0 and 1 are built.
    fighter.Update(2);
    EXPECT_EQ(fighter.m_rowLength, 2) << c.rowTime;
    // At 5 ms the last two slots are built, and the push falls due in the same update because the
    // board is idle.
    fighter.Update(3);
    EXPECT_EQ(fighter.m_rowLength, 0) << c.rowTime;  // pushed
  }
}

TEST_F(FighterTest, WithoutChanceNoBonusPieceIsEverMade) {
  Lay({".....", ".....", ".....", "01234"});
  // Runs up to 300 updates of 300 ms and stops at a game over, since a finished game builds no
  // row.
  for (int frame = 0; frame < 300; ++frame) {
    fighter.Update(300);
    for (const auto& slot : fighter.m_nextRow)
      if (slot) {
        ASSERT_LT(slot->m_color, kColorCount);
      }
    // The loop stops at a game over, because a finished game builds no further rows.
    if (fighter.m_gameOver) break;
  }
}

TEST_F(FighterTest, BonusChanceFollowsTheFilledRowsOnASeededGenerator) {
  // Six columns at 3000 ms give 500 ms a piece. The bonus range is set after Lay, so it applies to
  // the rows built from here.
  Lay({"......", "......", "......", "......", "012345"});
  g_global.m_probabilityBegin = 0;
  g_global.m_probabilityEnd = 1000;
  // One filled row of five, and the chance is counted from the empty top rows.
  const int chance = BonusChance(fighter.m_map.GetEmptyTopRows(), 5, 0, 1000);
  ASSERT_EQ(chance, 400);
  SeedRand(41);
  std::vector<int> expected;
  for (int slot = 0; slot < 6; ++slot)
    expected.push_back(DrawNextRowColor(slot, slot ? expected.back() : kNoColor, chance));
  // The same seed makes the game's six draws match the expected ones.
  SeedRand(41);
  fighter.Update(6 * 500);
  EXPECT_EQ(NextRowColors(fighter), expected);

  // With a sure chance the row alternates normal and bonus pieces from slot 0.
  g_global.m_probabilityEnd = 5 * kPerMille;
  // The full row of 6 is pushed at 7 * 500 = 3500 ms.
  fighter.Update(500);  // pushed
  ASSERT_EQ(fighter.m_rowLength, 0);
  fighter.Update(6 * fighter.m_timeFragStep);
  const std::vector<int> row = NextRowColors(fighter);
  for (std::size_t slot = 0; slot < row.size(); ++slot)
    EXPECT_EQ(IsFighterBonus(row[slot]), slot % 2 == 1) << "slot " << slot << " " << row[slot];
  for (std::size_t slot = 1; slot < row.size(); slot += 2) {
    const OClip* clip = fighter.m_nextRow[slot]->m_clip;
    // A bonus piece shows its kind's template picture: the frame pixels are the same buffer, not a
    // new picture.
    EXPECT_EQ(clip->frames.front()->pixels,
              fighter.m_bonusTemplates[row[slot] - kBonusRow]->frames.front()->pixels);
  }
}

TEST_F(FighterTest, ClustersScoreSquareOrTripleWithAPopup) {
  Lay({"00001", "22221", "33333"});
  // A bonus size of 5 makes a cluster of four score only its square. A cluster of five earns the
  // triple and a popup.
  fighter.m_bonusFragments = 5;
  fighter.Click(0);
  // The four 0s give 4 * 4 = 16, with no popup.
  EXPECT_EQ(g_global.m_score, 16);
  EXPECT_FALSE(fighter.m_popups.IsShown());
  // Clicks on a busy board are ignored, so the test waits until the first explosion is over.
  ASSERT_GT(RunUntilIdle(fighter), 0);
  fighter.Click(14);
  // The five 3s in the bottom row give 5 * 5 * 3 = 75.
  EXPECT_EQ(g_global.m_score, 16 + 75);
  ASSERT_TRUE(fighter.m_popups.IsShown());
  ASSERT_EQ(fighter.m_popups.m_popups.size(), 1u);
  EXPECT_EQ(MarkText(fighter.m_map, Exploding), (BoardRows{".....", ".....", "xxxxx"}));
  // The popup rises and fades out in steps of the popup delay.
  fighter.m_delayShowBonusEffect = 50;
  const OClip* digit = fighter.m_popups.m_popups[0]->digits[0];
  // The first digit's position is kept so the test can see the popup rise after one frame.
  const double y = digit->y;
  Frame(fighter);
  EXPECT_LT(digit->y, y);
  int frames = 1;
  for (; frames < 200 && fighter.m_popups.IsShown(); ++frames) Frame(fighter);
  EXPECT_FALSE(fighter.m_popups.IsShown());
  EXPECT_EQ(frames, 34);  // 17 fade steps, one every second frame
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
}

TEST_F(FighterTest, EveryClusterScoresTripleWithTheDefaultBonusSize) {
  Lay({"001"});
  // A bonus size of 0 gives even two pieces the triple: 2 * 2 * 3 = 12, with a popup.
  fighter.m_bonusFragments = 0;
  fighter.Click(0);
  EXPECT_EQ(g_global.m_score, 12);
  EXPECT_TRUE(fighter.m_popups.IsShown());
}

TEST_F(FighterTest, ScoreStopsAtTheLargestNumber) {
  Lay({"00A", "111"});
  fighter.m_bonusFragments = 0;
  // Adding the 12 points of the two 0s would pass the largest int, so the score stops there.
  g_global.m_score = 2147483640;  // as a damaged save file may restore it
  fighter.Click(0);
  EXPECT_EQ(g_global.m_score, 2147483647);
  ASSERT_GT(RunUntilIdle(fighter), 0);
  // The 'A' click, taken once the board is idle, cannot raise the score any further.
  fighter.Click(2);
  EXPECT_EQ(g_global.m_score, 2147483647);
}

TEST_F(FighterTest, LonePieceNeitherScoresNorGoesEvenBesideABonusPiece) {
  Lay({"1A0", "234"});
  // Both clicked pieces have no same-colour neighbour. The 'A' next to them does not make either
  // one a cluster.
  fighter.Click(0);
  fighter.Click(2);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_FALSE(fighter.m_map.m_exploding);
  EXPECT_EQ(MarkText(fighter.m_map, Exploding), (BoardRows{"...", "..."}));
}

TEST_F(FighterTest, ClickWhileTheBoardIsBusyIsIgnored) {
  Lay({"00A", "112"});
  // A moving board ignores clicks on a cluster and on a bonus piece, and so does an exploding one.
  fighter.m_map.m_moving = true;
  fighter.Click(0);
  fighter.Click(2);
  fighter.m_map.m_moving = false;
  fighter.m_map.m_exploding = true;
  fighter.Click(0);
  fighter.Click(2);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(MarkText(fighter.m_map, Exploding), (BoardRows{"...", "..."}));
  // Cells before the first and past the last of the six cells must not fail or touch the board.
  fighter.Click(-1);
  fighter.Click(6);
}

// ---- Bonus pieces ----

struct BonusCase {
  // Test-name suffix and PrintTo label.
  const char* name;
  BoardRows board;
  // Index of the clicked bonus cell.
  int cell;
  BoardRows exploding;  // marked right after the click
  // Score right after the click. Points are added at once, not when the fade ends.
  int points;
  BoardRows settled;  // once the board is idle again
};
void PrintTo(const BonusCase& c, std::ostream* os) { *os << c.name; }

class FighterBonusTest : public FighterTest, public testing::WithParamInterface<BonusCase> {};

TEST_P(FighterBonusTest, ClickTakesWhatItsKindReachesAndScores) {
  // Each case shows how the kind's explosion reaches, how much it scores and how the board
  // settles.
  const BonusCase& c = GetParam();
  Lay(c.board);
  const std::size_t clipsBefore = ClipsOnScreen();
  fighter.Click(c.cell);
  EXPECT_TRUE(fighter.m_map.m_exploding);
  EXPECT_EQ(MarkText(fighter.m_map, Exploding), c.exploding);
  EXPECT_EQ(g_global.m_score, c.points);
  // An explosion can only take clips away from the screen, never add them.
  EXPECT_LE(ClipsOnScreen(), clipsBefore);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
  // While settling, pieces fall down their columns into the freed cells. A column left empty
  // closes up to the left: in Column, the third column moves into the second.
  ASSERT_GT(RunUntilIdle(fighter), 0);
  EXPECT_EQ(GridText(fighter.m_map), c.settled);
  ExpectPiecesAtRest(fighter);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, FighterBonusTest,
    testing::Values(
        BonusCase{"Row", {"0123", "1A.2", "3210"}, 5, {"....", "xx.x", "...."}, 6,
                  {"....", "0123", "3210"}},
        BonusCase{"Column", {"0B1", "213", "3.4", "455"}, 1, {".x.", ".x.", "...", ".x."}, 6,
                  {"01.", "23.", "34.", "45."}},
        BonusCase{"LonePieces", {"0012", "C133", "2244"}, 4, {"..xx", "xx..", "...."}, 8,
                  {"....", "0033", "2244"}},
        BonusCase{"Area", {"0000000", "1111111", "2222222", "333E333"}, 24,
                  {".......", ".xxxxx.", ".xxxxx.", ".xxxxx."}, 30,
                  {"0.....0", "1.....1", "2.....2", "3000003"}},
        // The left neighbour's cluster (with the bonus piece it touches), the
        // right one's, none above, the one below; the bonus piece goes at once.
        BonusCase{"Neighbours", {"1100", "11F0", "2234", "5534"}, 6,
                  {"xxxx", "xx.x", "..x.", "..x."}, 20, {"....", "....", "224.", "554."}},
        // Every cluster of two or more; lone pieces stay; the bonus piece is
        // taken but not counted.
        BonusCase{"AllClusters", {"0012", "3G44", "3152"}, 5, {"xx..", "xxxx", "x..."}, 12,
                  {"....", ".12.", "152."}}),
    [](const testing::TestParamInfo<BonusCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FighterTest, TurnBonusTurnsTheBoardWithoutPointsAndThePiecesFall) {
  Lay({"...", "0..", "1D2", "345"});
  // The clip of the bottom-right piece, cell 9, is kept to follow it through the turn.
  const OClip* corner = fighter.m_map.At(9)->m_clip;
  // The turn happens inside Click. The grid is already rotated before any frame runs, and the 'D'
  // that was at cell 7 is removed, leaving cell 11 - 7 = 4 empty.
  fighter.Click(7);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_TRUE(fighter.m_map.m_exploding);
  EXPECT_EQ(GridText(fighter.m_map), (BoardRows{"543", "2.1", "..0", "..."}));
  // After the turn the same clip sits in cell 2 (11 - 9) and has already been moved to that cell's
  // screen position.
  EXPECT_EQ(fighter.m_map.At(2)->m_clip, corner);
  EXPECT_DOUBLE_EQ(corner->x, kBoardAreaX + 2 * fighter.m_map.m_cellSize);
  EXPECT_DOUBLE_EQ(corner->y, kBoardAreaY);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
  ASSERT_GT(RunUntilIdle(fighter), 0);
  // The turned pieces fall in their columns. The first column's 5 and 2 drop to the bottom two
  // rows, and the third column's 3, 1 and 0 drop one row.
  EXPECT_EQ(GridText(fighter.m_map), (BoardRows{"...", "..3", "5.1", "240"}));
  ExpectPiecesAtRest(fighter);
}

TEST_F(FighterTest, RecolourBonusTurnsOneColourIntoAnother) {
  // The test draws the pair first, then resets to seed 12 so the game's own draw gives the same
  // from and to.
  SeedRand(12);
  const Recolouring colours = DrawRecolouring();
  BoardRows board{"012345", "012345", "H....."};
  Lay(board);
  SeedRand(12);
  fighter.Click(12);
  EXPECT_EQ(g_global.m_score, 0);
  // Only the 'H' piece explodes. Recolouring scores nothing.
  EXPECT_EQ(MarkText(fighter.m_map, Exploding), (BoardRows{"......", "......", "x....."}));
  for (std::uint32_t cell = 0; cell < 12; ++cell) {
    const int old = ColorOfChar(board[cell / 6][cell % 6]);
    const CPiece* piece = fighter.m_map.At(cell);
    // Every piece of the drawn from colour now has the to colour. All others keep their colour.
    EXPECT_EQ(piece->m_color, old == colours.from ? colours.to : old) << "cell " << cell;
    EXPECT_TRUE(OnScreen(piece->m_clip));
  }
  // A recolouring moves no piece, so the board is at rest immediately.
  ExpectPiecesAtRest(fighter);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
}

TEST_F(FighterTest, RecolourWithoutThatColourOnlyTakesItself) {
  Lay({"11", "H1"});
  // Searches for the first seed whose draw does not take colour 1, the only colour on the board.
  // The generator is then reset to it so the game draws the same pair.
  for (unsigned seed = 1;; ++seed) {
    SeedRand(seed);
    if (DrawRecolouring().from != 1) {
      SeedRand(seed);
      break;
    }
  }
  fighter.Click(2);
  EXPECT_EQ(MarkText(fighter.m_map, Exploding), (BoardRows{"..", "x."}));
  ASSERT_GT(RunUntilIdle(fighter), 0);
  // Nothing is recoloured. Only 'H' goes, and the 1 above it falls into its cell.
  EXPECT_EQ(GridText(fighter.m_map), (BoardRows{".1", "11"}));
}

struct HoverCase {
  const char* name;
  BoardRows board;
  int cell;
  BoardRows highlighted;
};
void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.name; }

class FighterHoverTest : public FighterTest, public testing::WithParamInterface<HoverCase> {};

TEST_P(FighterHoverTest, ShowsWhatTheClickWouldTake) {
  // Hover returns 0 on any bonus piece. It marks what a click would take as selected instead of
  // returning a cluster size.
  const HoverCase& c = GetParam();
  Lay(c.board);
  EXPECT_EQ(fighter.Hover(c.cell), 0);
  EXPECT_EQ(MarkText(fighter.m_map, Selected), c.highlighted);
  const BoardRows nothing(c.board.size(), std::string(c.board[0].size(), '.'));
  // m_bonusHighlight must be set exactly when something is marked. A recolouring marks nothing, so
  // the flag stays clear for it.
  const bool anything = c.highlighted != nothing;
  EXPECT_EQ(fighter.m_bonusHighlight, anything);
  // Hovering it again changes nothing.
  EXPECT_EQ(fighter.Hover(c.cell), 0);
  EXPECT_EQ(MarkText(fighter.m_map, Selected), c.highlighted);
  // A normal piece afterwards takes the highlight away.
  fighter.Hover(c.board.size() * c.board[0].size() - 1);
  EXPECT_FALSE(fighter.m_bonusHighlight);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, FighterHoverTest,
    testing::Values(
        HoverCase{"Row", {"012", "3A4", "505"}, 4, {"...", "xxx", "..."}},
        HoverCase{"Column", {"0B2", "314", "505"}, 1, {".x.", ".x.", ".x."}},
        HoverCase{"LonePieces", {"0C2", "004", "505"}, 1, {".xx", "..x", "x.x"}},
        HoverCase{"Turn", {"0D2", "3.4", "505"}, 1, {"xxx", "x.x", "xxx"}},
        HoverCase{"Area", {"0E2", "304", "505"}, 1, {"xxx", "xxx", "xxx"}},
        HoverCase{"Neighbours", {"0F1", "3F1", "505"}, 1, {".xx", ".xx", "..."}},
        HoverCase{"AllClusters", {"00G", "314", "515"}, 2, {"xxx", ".x.", ".x."}},
        HoverCase{"Recolour", {"0H2", "314", "505"}, 1, {"...", "...", "..."}}),
    [](const testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FighterTest, ScoreHintShowsWhatTheHoveredClusterWouldScore) {
  Lay({"00011", "23451"});
  // With a bonus size of 3, the 1s at cells 3, 4 and 9 form a cluster of 3 and show 3 * 3 * 3 =
  // 27.
  fighter.m_bonusFragments = 3;
  EXPECT_EQ(fighter.Hover(4), 3);
  EXPECT_EQ(ShownValue(*fighter.m_scoreHint), 27);
  // A lone piece returns a size of 1 and shows 0, since it cannot be taken.
  EXPECT_EQ(fighter.Hover(6), 1);
  EXPECT_EQ(ShownValue(*fighter.m_scoreHint), 0);
  fighter.m_bonusFragments = 5;
  // With a bonus size of 5, the three 0s show only their square, 9.
  EXPECT_EQ(fighter.Hover(0), 3);
  EXPECT_EQ(ShownValue(*fighter.m_scoreHint), 9);
  fighter.Click(0);
  // The click takes the hovered cluster, so the hint falls back to 0.
  EXPECT_EQ(ShownValue(*fighter.m_scoreHint), 0);
}

TEST_F(FighterTest, ScoreHintFallsToZeroOnAnEmptyCellOffTheBoardAndAfterANewLevel) {
  const struct {
    const char* name;
    std::function<void(TestFighter&)> leave;
  } cases[] = {
      {"an empty cell", [](TestFighter& game) { game.Hover(2); }},
      {"off the board", [](TestFighter& game) { game.Hover(-1); }},
      {"past the last cell", [](TestFighter& game) { game.Hover(10); }},
      {"a new level", [](TestFighter& game) { game.NewLevel(); }},
  };
  // Each case lays the board again and first puts 16 on the hint: the four 0s at cells 0, 1, 5 and
  // 6 make 4 * 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lay({"00.11", "00451"});
    fighter.m_bonusFragments = 5;
    ASSERT_EQ(fighter.Hover(0), 4);
    ASSERT_EQ(ShownValue(*fighter.m_scoreHint), 16);
    // Cell 2 is empty, -1 is before the board, 10 is just past its 10 cells, and NewLevel starts a
    // new board.
    c.leave(fighter);
    EXPECT_EQ(ShownValue(*fighter.m_scoreHint), 0);
  }
}

TEST_F(FighterTest, WholeBoardExplosionTakesTheNextRowTwiceAsFast) {
  Lay({"01", "23"});
  // A normal piece and a column bonus piece, to show that both kinds fade with the next row.
  FillNextRow(fighter, {1, kBonusColumn});
  fighter.ExplodeAll();
  EXPECT_TRUE(fighter.m_nextRowExploding);
  // After eight frames each next-row piece shows twice the board piece's transparency: 240 against
  // 120.
  for (int frame = 0; frame < 8; ++frame) Frame(fighter);
  for (const auto& slot : fighter.m_nextRow) {
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_clip->frames.front()->transparency, 240);
  }
  EXPECT_EQ(fighter.m_map.At(0)->m_clip->frames.front()->transparency, 120);
  // One more frame removes the next row: its slots empty and its length back to 0. The four board
  // pieces are still fading.
  Frame(fighter);
  EXPECT_EQ(NextRowColors(fighter), (std::vector<int>{-1, -1}));
  EXPECT_EQ(fighter.m_rowLength, 0);
  EXPECT_FALSE(fighter.m_nextRowExploding);
  EXPECT_EQ(fighter.GetPieceCount(), 4);
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
  ASSERT_GT(RunUntilIdle(fighter), 0);
  EXPECT_EQ(fighter.GetPieceCount(), 0);
  // The row is built anew and pushed as usual.
  fighter.Update(2 * fighter.m_timeFragStep);
  EXPECT_EQ(fighter.m_rowLength, 2);
  fighter.Update(fighter.m_timeFragStep);
  EXPECT_FALSE(fighter.m_gameOver);
  EXPECT_EQ(fighter.GetPieceCount(), 2);
}

// ---- Pause, skins, clearing ----

TEST_F(FighterTest, ShowHidesAndBringsBackBoardAndNextRowAndDropsPopups) {
  Lay({"0012", "3345"});
  // Uses a normal piece and a bonus piece, so both kinds of next-row clip are hidden and shown
  // again.
  FillNextRow(fighter, {1, kBonusRow + 1});
  fighter.m_bonusFragments = 0;
  // Shows a popup directly, so the test can see Show(false) drop it.
  fighter.ShowBonus(0, 12);
  ASSERT_TRUE(fighter.m_popups.IsShown());
  fighter.Show(false);
  EXPECT_FALSE(fighter.m_popups.IsShown());
  for (const auto& piece : fighter.m_map.m_cells)
    if (piece) {
      EXPECT_FALSE(piece->m_clip->visible);
    }
  EXPECT_FALSE(fighter.m_nextRow[0]->m_clip->visible);
  EXPECT_FALSE(fighter.m_nextRow[1]->m_clip->visible);
  // Hidden clips stay on the screen, so the count still matches. Only their visibility changes.
  EXPECT_EQ(ClipsOnScreen(), GameClips(fighter));
  fighter.Show(true);
  for (const auto& piece : fighter.m_map.m_cells)
    if (piece) {
      EXPECT_TRUE(piece->m_clip->visible);
    }
  EXPECT_TRUE(fighter.m_nextRow[1]->m_clip->visible);
}

TEST_F(FighterTest, RefreshSkinsShowsTheNextRowInTheNewSkins) {
  Lay({"00", "11"});
  FillNextRow(fighter, {3, kBonusRow + 4});
  // Switches colour 3 to skin 2. The bonus piece keeps its single template frame 0.
  g_global.m_skins[3] = 2;
  fighter.RefreshSkins();
  EXPECT_EQ(fighter.m_nextRow[0]->m_clip->currentFrame, 4);
  EXPECT_EQ(fighter.m_nextRow[1]->m_clip->currentFrame, 0);
}

TEST_F(FighterTest, ShowAndRefreshSkinsAreSafeWithoutANextRow) {
  // A game without Init or NewGame has no next row at all.
  TestFighter fresh;
  fresh.Show(false);
  fresh.RefreshSkins();
  Lay({"01", "23"});
  fighter.Clear();
  EXPECT_TRUE(fighter.m_nextRow.empty());
  fighter.Show(false);
  fighter.Show(true);
  fighter.RefreshSkins();
  // With the next row cleared, Update must not build anything back onto the screen.
  fighter.Update(1000);
  EXPECT_EQ(ClipsOnScreen(), 0u);
}

TEST_F(FighterTest, ClearTakesEverySpriteOffTheScreen) {
  Lay({"0012", "3345"});
  FillNextRow(fighter, {1, kBonusRow});
  // Puts a popup on screen so Clear has digits to remove as well.
  fighter.ShowBonus(0, 12);
  fighter.Clear();
  EXPECT_EQ(ClipsOnScreen(), 0u);
  EXPECT_EQ(fighter.m_scoreHint, nullptr);
  EXPECT_FALSE(fighter.m_popups.IsShown());
  // Clear also sets the built length back to 0.
  EXPECT_EQ(fighter.m_rowLength, 0);
  // The templates stay for the next board.
  EXPECT_NE(fighter.m_bonusTemplates[0], nullptr);
}

// ---- Saved games ----

OConfig Saved(CGameField& field) {
  // SaveState writes into a fresh config, so the test reads back only what the game wrote.
  OConfig state;
  field.SaveState(state);
  return state;
}

TEST_F(FighterTest, StateHoldsTheTimingBoardAndNextRow) {
  Lay({"0A", "12"});
  FillNextRow(fighter, {4});
  fighter.m_timeBuildLine = 2800;
  fighter.m_timeFragStep = 1400;
  fighter.m_timePassed = 1700;
  g_global.m_score = 321;
  OConfig state = Saved(fighter);
  // Each timing value is stored under its own key, as it stood when saved.
  EXPECT_EQ(state.GetInt("timeBuildLine", kAbsent), 2800);
  EXPECT_EQ(state.GetInt("timeFragStep", kAbsent), 1400);
  EXPECT_EQ(state.GetInt("timePassed", kAbsent), 1700);
  EXPECT_EQ(state.GetInt("rowLength", kAbsent), 1);
  // The score is saved from g_global under "scores".
  EXPECT_EQ(state.GetInt("scores", kAbsent), 321);
  // Board cells are stored by index as "<cell>.color". The 'A' at cell 1 is stored as kBonusRow.
  EXPECT_EQ(state.GetInt("1.color", kAbsent), kBonusRow);
  EXPECT_EQ(state.GetInt("n0.color", kAbsent), 4);
  // Next-row slots are "n<slot>.color". A slot not yet built is saved as -1, and only slots within
  // the board's width are written.
  EXPECT_EQ(state.GetInt("n1.color", kAbsent), -1);
  EXPECT_EQ(state.GetInt("n2.color", kAbsent), kAbsent);
}

TEST_F(FighterTest, HalfBuiltNextRowWithABonusPieceComesBackAndGoesOn) {
  Lay({"......", "......", "0G1234", "012345"});
  // A half-built row of 3 of 6 slots, with a bonus piece in the middle.
  FillNextRow(fighter, {2, kBonusArea, 5});
  // 12000 over 6 columns gives a piece time of 2000. The clock of 7700 lies between slot 3's time
  // of 8000 and slot 2's of 6000.
  SetRowTime(fighter, 12000);
  fighter.m_timePassed = 7700;
  g_global.m_score = 64;
  g_global.m_skins[5] = 1;
  OConfig state = Saved(fighter);
  // The settings are spoiled after saving, so anything right after the restore must come from the
  // state or from the resource file.
  fighter.Clear();
  g_global.m_score = 0;
  g_global.m_timeBuildLine = 0;
  g_global.m_timeBuildLineStep = 0;
  g_global.m_probabilityBegin = g_global.m_probabilityEnd = -1;

  TestFighter restored;
  restored.Init(&screen, pictures.pieceTable.data(), zoom.table.data(), kBoardAreaX, kBoardAreaY,
                kBoardAreaWidth, kBoardAreaHeight);
  ASSERT_TRUE(restored.LoadState(state));
  EXPECT_EQ(GridText(restored.m_map), (BoardRows{"......", "......", "0G1234", "012345"}));
  EXPECT_EQ(NextRowColors(restored), (std::vector<int>{2, kBonusArea, 5, -1, -1, -1}));
  EXPECT_EQ(restored.m_rowLength, 3);
  EXPECT_EQ(restored.m_timeBuildLine, 12000);
  // The piece time is restored as saved. It still matches 12000 / 6.
  EXPECT_EQ(restored.m_timeFragStep, 2000);
  EXPECT_EQ(restored.m_timePassed, 7700);
  EXPECT_EQ(g_global.m_score, 64);
  ExpectPiecesAtRest(restored);
  // Each next-row piece in its place and its own colour's skin.
  for (std::uint32_t slot = 0; slot < 3; ++slot) {
    const OClip* clip = restored.m_nextRow[slot]->m_clip;
    EXPECT_DOUBLE_EQ(clip->x, kBoardAreaX + slot * restored.m_map.m_cellSize);
    EXPECT_DOUBLE_EQ(clip->y + clip->height, kNextRowBottom);
    EXPECT_TRUE(OnScreen(clip));
  }
  EXPECT_EQ(restored.m_nextRow[2]->m_clip->currentFrame, 2);
  // Bonus pieces, in the row or on the board (cell 13, 'G'), get the single-frame template clip.
  EXPECT_EQ(restored.m_nextRow[1]->m_clip->frames.size(), 1u);
  EXPECT_EQ(restored.m_map.At(13)->m_clip->frames.size(), 1u);
  ASSERT_NE(restored.m_scoreHint, nullptr);
  EXPECT_EQ(ClipsOnScreen(), GameClips(restored));

  // The restore path read the row timings and the bonus chance itself.
  OConfig resources = ShippedResources();
  EXPECT_EQ(g_global.m_timeBuildLine, resources.GetInt("CollapseGame.easy.timeBuildLine", -1));
  EXPECT_EQ(g_global.m_timeBuildLineStep,
            resources.GetInt("CollapseGame.easy.timeBuildLineStep", -1));
  EXPECT_EQ(g_global.m_probabilityBegin, resources.GetInt("CollapseGame.Probability.begin", -2));
  EXPECT_EQ(g_global.m_probabilityEnd, resources.GetInt("CollapseGame.Probability.end", -2));

  // The row goes on where it stood: slot 3 is due at 8000 ms.
  restored.Update(299);
  EXPECT_EQ(restored.m_rowLength, 3);
  restored.Update(1);
  EXPECT_EQ(restored.m_rowLength, 4);

  // The bonus piece on the board still works: the one cluster and the bonus
  // piece it touches go, the piece itself not counted.
  restored.Click(13);
  EXPECT_EQ(MarkText(restored.m_map, Exploding),
            (BoardRows{"......", "......", "xx....", "x....."}));
  EXPECT_EQ(g_global.m_score, 64 + 2 * 2);
  OConfig again = Saved(restored);
  // The save after the restore records the row that was built since.
  EXPECT_EQ(again.GetInt("rowLength", kAbsent), 4);
}

TEST_F(FighterTest, RestoreReadsTheRowTimingsOfTheCurrentLevel) {
  Lay({"01", "23"});
  // The shipped hard rows start at 9000 ms, the easy ones at 16000.
  SetRowTime(fighter, 12000);
  OConfig easy = Saved(fighter);
  SetRowTime(fighter, 3000);
  OConfig state = Saved(fighter);
  // Switches to the hard level, which LoadState uses to read its row timings and check the saved
  // ones.
  g_global.m_difficulty = &g_global.m_hard;
  EXPECT_FALSE(fighter.LoadState(easy));
  ASSERT_TRUE(fighter.LoadState(state));
  // Switches back to the easy level once both restores are done, since the difficulty is shared
  // state.
  g_global.m_difficulty = &g_global.m_easy;
  OConfig resources = ShippedResources();
  EXPECT_EQ(g_global.m_timeBuildLine, resources.GetInt("CollapseGame.hard.timeBuildLine", -1));
  EXPECT_EQ(g_global.m_timeBuildLineStep,
            resources.GetInt("CollapseGame.hard.timeBuildLineStep", -1));
}

struct FighterDamage {
  // Test-name suffix and PrintTo label.
  const char* name;
  // Keys overwritten in the saved state, with the values written.
  std::vector<std::pair<const char*, int>> keys;
  // Keys to remove. They are written as -1, as the existing comment says.
  std::vector<const char*> removed;
};
void PrintTo(const FighterDamage& c, std::ostream* os) { *os << c.name; }

class FighterDamagedStateTest : public FighterTest,
                                public testing::WithParamInterface<FighterDamage> {};

TEST_P(FighterDamagedStateTest, IsRefusedWholeAndTheGameStaysAsItWas) {
  // A valid state is saved from this board first, with a consistent row time of 12000 and piece
  // time of 3000.
  Lay({"0A12", "1230"});
  FillNextRow(fighter, {3, kBonusRow + 2});
  SetRowTime(fighter, 12000);
  fighter.m_timePassed = 1000;
  OConfig state = Saved(fighter);
  for (const auto& [key, value] : GetParam().keys) state.SetInt(key, value);
  // Every key reads as -1 when it is missing.
  for (const char* key : GetParam().removed) state.SetInt(key, -1);

  // A different game is laid afterwards, so a partial restore would show up as a changed board,
  // row, clock or clip count.
  Lay({"5432", "...."});
  FillNextRow(fighter, {1});
  g_global.m_score = 12;
  const std::size_t clips = ClipsOnScreen();
  EXPECT_FALSE(fighter.LoadState(state));
  EXPECT_EQ(GridText(fighter.m_map), (BoardRows{"5432", "...."}));
  EXPECT_EQ(NextRowColors(fighter), (std::vector<int>{1, -1, -1, -1}));
  EXPECT_EQ(fighter.m_rowLength, 1);
  EXPECT_EQ(fighter.m_timePassed, 0);
  // Still the fixture's 3000 ms row over 4 columns: 750 ms a piece.
  EXPECT_EQ(fighter.m_timeFragStep, 750);
  EXPECT_EQ(ClipsOnScreen(), clips);
  EXPECT_EQ(g_global.m_score, 12);
  // And it plays on.
  fighter.Update(750);
  EXPECT_EQ(fighter.m_rowLength, 1);
  // At 1500, slot 1's time, the second piece is built.
  fighter.Update(750);
  EXPECT_EQ(fighter.m_rowLength, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FighterDamagedStateTest,
    testing::Values(FighterDamage{"NoRowTime", {}, {"timeBuildLine"}},
                    FighterDamage{"NoPieceTime", {}, {"timeFragStep"}},
                    FighterDamage{"NoTimePassed", {}, {"timePassed"}},
                    FighterDamage{"NoRowLength", {}, {"rowLength"}},
                    FighterDamage{"PieceTimeZero", {{"timeFragStep", 0}}, {}},
                    FighterDamage{"NegativeRowTime", {{"timeBuildLine", -300}}, {}},
                    FighterDamage{"RowLongerThanTheBoard", {{"rowLength", 5}}, {}},
                    FighterDamage{"RowSlotMissing", {{"rowLength", 3}}, {}},
                    FighterDamage{"RowColourSix", {{"n0.color", 6}}, {}},
                    FighterDamage{"RowColourBeyondTheKinds", {{"n1.color", 18}}, {}},
                    FighterDamage{"BoardColourBeyondTheKinds", {{"1.color", 18}}, {}},
                    FighterDamage{"NoBoard", {}, {"size"}}, FighterDamage{"NoWidth", {}, {"width"}},
                    FighterDamage{"NegativeScore", {{"scores", -1}}, {}},
                    FighterDamage{"NegativeClock", {{"timePassed", -1}}, {}},
                    // The shipped easy rows start at 16000 ms and spring back below
                    // a third of it: 4000 to 1333 a piece on 4 columns.
                    FighterDamage{"PieceSlowerThanAnyRowOfTheLevel", {{"timeFragStep", 4001}}, {}},
                    FighterDamage{"PieceTimeNotTheRowTimes", {{"timeFragStep", 2999}}, {}},
                    FighterDamage{"RowSlowerThanTheLevelStarts", {{"timeBuildLine", 16001}}, {}},
                    FighterDamage{"LargestRowTimeWithAValidPieceTime",
                                  {{"timeBuildLine", 2147483647}, {"timeFragStep", 4000}},
                                  {}},
                    FighterDamage{"RowFasterThanTheLevelSpringsBackFrom",
                                  {{"timeBuildLine", 5332}, {"timeFragStep", 1333}},
                                  {}}),
    [](const testing::TestParamInfo<FighterDamage>& info) { return std::string(info.param.name); });

// A restored clock is cut at the push due time, (columns + 1) times the piece time. For 12000 ms
// on 4 columns that is 5 * 3000 = 15000.
TEST_F(FighterTest, RestoredClockIsCutAtThePushAndTheSlowestPieceTimeTaken) {
  const struct {
    const char* what;
    int rowTime, passed;
    int pieceTime, clock;  // as restored
  } cases[] = {
      {"a clock as saved", 12000, 1000, 3000, 1000},
      {"the largest clock, cut at 5 x 3000", 12000, 2147483647, 3000, 15000},
      {"the shipped easy level's fastest row", 5333, 2147483647, 1333, 6665},
      {"the shipped easy level's slowest row", kEasyStartRowTime, 2147483647, 4000, 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The board has an empty top row, so the push after the last restore is not blocked.
    Lay({"....", "0A12", "1230"});
    SetRowTime(fighter, c.rowTime);
    fighter.m_timePassed = c.passed;
    OConfig state = Saved(fighter);
    g_global.m_score = 0;
    // The largest int is accepted as a score. Only negative scores are refused.
    state.SetInt("scores", 2147483647);
    // A different board is laid first, so the values checked below can only come from the restore.
    Lay({"5432", "....", "...."});
    ASSERT_TRUE(fighter.LoadState(state));
    EXPECT_EQ(fighter.m_timeBuildLine, c.rowTime);
    EXPECT_EQ(fighter.m_timeFragStep, c.pieceTime);
    EXPECT_EQ(fighter.m_timePassed, c.clock);
    EXPECT_EQ(g_global.m_score, 2147483647);
  }
  // At the push the whole row is built in the next frame and goes in as soon
  // as the restored board is still.
  fighter.Update(kTestFrame);
  EXPECT_EQ(fighter.m_rowLength, 4);
  for (int frame = 0; frame < 10 && fighter.m_rowLength > 0; ++frame) fighter.Update(kTestFrame);
  EXPECT_EQ(fighter.m_rowLength, 0);
  EXPECT_EQ(fighter.m_timePassed, 0);
  // After the push the restored board's middle row has moved to the top.
  EXPECT_EQ(GridText(fighter.m_map)[0], "0A12");
}

TEST_F(FighterTest, EveryBonusKindIsAcceptedOnTheBoardAndInTheRow) {
  // One cell of each bonus letter, 'A' to 'H', beside a normal piece.
  Lay({"0ABCDEFGH"});
  FillNextRow(fighter, {0, kBonusRecolour});
  // The easy level's start time on 9 columns. The restore checks timings against the level, so
  // they must be valid here.
  SetRowTime(fighter, kEasyStartRowTime);
  OConfig state = Saved(fighter);
  TestFighter restored;
  restored.Init(&screen, pictures.pieceTable.data(), zoom.table.data(), kBoardAreaX, kBoardAreaY,
                kBoardAreaWidth, kBoardAreaHeight);
  ASSERT_TRUE(restored.LoadState(state));
  EXPECT_EQ(GridText(restored.m_map), (BoardRows{"0ABCDEFGH"}));
  EXPECT_EQ(restored.m_nextRow[1]->m_color, kBonusRecolour);
}

// ---- Sounds ----

// The game sounds on a recording device.
class FighterSoundTest : public FighterTest {
 protected:
  // One flag for each recorded play of that sound. Tests compare the whole sequence.
  std::vector<bool> Plays(int id) const { return sounds.Plays(id); }

  // Records only these sound ids, under the name "fighter".
  GameSoundRecorder sounds{"fighter",
                           {kSoundHighlight, kSoundNextRowPiece, kSoundRowPushed, kSoundPopup,
                            kSoundNearlyFull, kSoundAreaBonus}};
};

TEST_F(FighterSoundTest, HoveredClustersRestartTheirSoundAndBonusPiecesDoNot) {
  Lay({"00A", "125"});
  // The first hover on the two 0s plays the highlight sound with the flag set.
  fighter.Hover(0);
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true}));
  fighter.Hover(3);  // a lone piece: no sound
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true}));
  // Hovering the 'A' bonus piece plays the sound with the flag clear.
  fighter.Hover(2);
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true, false}));
  // With sound off, neither hover is recorded.
  g_global.m_soundOn = false;
  fighter.Hover(0);
  fighter.Hover(2);
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true, false}));
}

TEST_F(FighterSoundTest, NextRowPiecesAndPushesAreHeardAndANearlyFullBoardWarns) {
  // Three columns at 3000 ms give 1000 ms a piece. The push is due at 4000.
  Lay({"...", "...", "...", "...", "...", "012"});
  fighter.Update(3 * 1000);
  EXPECT_EQ(Plays(kSoundNextRowPiece).size(), 3u);
  fighter.Update(1000);
  EXPECT_EQ(Plays(kSoundRowPushed).size(), 1u);
  EXPECT_TRUE(Plays(kSoundNearlyFull).empty());  // the board's count is 3
  // Four more piece times build the next three slots and push them. That gives 6 pieces heard and
  // 2 pushes, and the warning then sounds once.
  fighter.Update(4 * fighter.m_timeFragStep);
  EXPECT_EQ(Plays(kSoundRowPushed).size(), 2u);
  EXPECT_EQ(Plays(kSoundNearlyFull).size(), 1u);
  EXPECT_EQ(Plays(kSoundNextRowPiece).size(), 6u);
}

TEST_F(FighterSoundTest, AreaBonusAndPopupsHaveSoundsOfTheirOwn) {
  Lay({"0A1", "E23", "445"});
  // The 'A' row bonus takes row 0, with no area sound. The 'E' below it has nothing above it that
  // could fall into its cell.
  fighter.Click(1);
  EXPECT_TRUE(Plays(kSoundAreaBonus).empty());
  ASSERT_GT(RunUntilIdle(fighter), 0);
  // Checks that 'E' is still in cell 3 before clicking it.
  ASSERT_EQ(fighter.m_map.At(3)->m_color, kBonusArea);
  fighter.Click(3);
  EXPECT_EQ(Plays(kSoundAreaBonus), (std::vector<bool>{false}));
  Lay({"00", "12"});
  // A bonus size of 0 makes the pair of 0s earn a popup, with its own sound.
  fighter.m_bonusFragments = 0;
  fighter.Click(0);
  EXPECT_EQ(Plays(kSoundPopup), (std::vector<bool>{false}));
}

// ---- Golden replay ----

TEST_F(FighterTest, SeededGameWithRowsBonusPiecesAndATurnEndsAsRecorded) {
  // The seed and the settings fix every draw, so the replay always reaches the same end state.
  SeedRand(1234);
  g_global.m_timeBuildLine = 2000;
  g_global.m_timeBuildLineStep = 100;
  ASSERT_TRUE(fighter.NewGame(10, 8));
  // The bonus range is set after NewGame, which reloads it from the resource file, and before
  // NewLevel deals the board.
  g_global.m_probabilityBegin = 0;
  g_global.m_probabilityEnd = 900;
  fighter.NewLevel();
  // Clusters, two pushes, the area bonus, the recolouring, the turn, a column
  // bonus, and a next row half built at the end.
  const ReplayResult result = PlayReplay(fighter,
                                         "hover 46, click 46, idle, frames 60, click 60, idle, "
                                         "frames 120, hover 75, click 75, idle, click 79, idle, "
                                         "hover 62, click 62, idle, frames 40, hover 52, "
                                         "click 52, idle, frames 25",
                                         [&] { Frame(fighter); });
  // PlayReplay reports a script step it could not carry out, for example a click refused, through
  // ok and error.
  ASSERT_TRUE(result.ok) << result.error;
  // The end state must equal the one recorded in the replay file "fighter_rows".
  ExpectMatchesReplayFile("fighter_rows", result.state);
}

// ---- Demo play ----

TEST_F(FighterTest, DemoMovesEveryThirteenHundredMillisecondsTakingBonusPiecesFirst) {
  Lay({"......", "......", "001122", "33E445"});
  fighter.StartDemo();
  // 1300 ms is not yet enough for the demo's first move. One more millisecond makes it.
  fighter.Update(1300);
  EXPECT_FALSE(fighter.m_map.m_exploding);
  fighter.Update(1);
  EXPECT_TRUE(fighter.m_map.m_exploding);
  // The demo takes the 'E' bonus piece before the clusters. The piece is still in the grid while
  // it fades.
  EXPECT_EQ(GridText(fighter.m_map)[3][2], 'E');
  EXPECT_TRUE(fighter.m_map.At(20)->m_exploding);
  EXPECT_EQ(g_global.m_score, 2 * 10);
}

// Plays the demo from a seeded board until game over, with a cap of 100000 frames. Every frame the
// test checks that the clips on screen match the game's.
TEST_F(FighterTest, SeededDemoGamePlaysToItsGameOver) {
  SeedRand(2026);
  g_global.m_timeBuildLine = 4000;
  g_global.m_timeBuildLineStep = 150;
  ASSERT_TRUE(fighter.NewGame(8, 8));
  g_global.m_probabilityBegin = 100;
  g_global.m_probabilityEnd = 600;
  fighter.NewLevel();
  fighter.StartDemo();
  // Draws the whole screen once, so the pixel checks at the end read a drawn screen.
  screen.RedrawAll();
  bool sawBonus = false;
  int frames = 0;
  int pushes = 0;
  while (!fighter.m_gameOver && frames < 100000) {
    const int before = fighter.m_rowLength;
    Frame(fighter);
    ++frames;
    // A push shows as a full row of 8 dropping to length 0.
    if (before == 8 && fighter.m_rowLength == 0) ++pushes;
    for (const auto& piece : fighter.m_map.m_cells)
      if (piece && piece->IsBonus()) sawBonus = true;
    ASSERT_EQ(ClipsOnScreen(), GameClips(fighter)) << "frame " << frames;
  }
  ASSERT_TRUE(fighter.m_gameOver) << "no game over in " << frames << " frames";
  RecordProperty("frames", frames);
  RecordProperty("pushes", pushes);
  // Four empty rows at the start: at least four pushes to fill them.
  EXPECT_GE(pushes, 4);
  EXPECT_TRUE(sawBonus);
  EXPECT_GT(g_global.m_score, 0);
  EXPECT_FALSE(fighter.IsTopRowEmpty());
  // At game over the blocked next row stays full, all 8 slots.
  EXPECT_EQ(fighter.m_rowLength, 8);
  ExpectPiecesAtRest(fighter);
  // What the window shows: the next row's pieces under the board.
  const int rowY = kNextRowBottom - static_cast<int>(fighter.m_map.m_cellSize / 2);
  for (std::uint32_t slot = 0; slot < 8; ++slot) {
    // x is the middle of each slot's cell.
    const int x = kBoardAreaX + static_cast<int>((slot + 0.5) * fighter.m_map.m_cellSize);
    // A pixel that differs from the background shows that the slot's piece is drawn.
    EXPECT_NE(platform.ScreenPixel(x, rowY), screen.backgroundColor) << "slot " << slot;
  }
}

}  // namespace
