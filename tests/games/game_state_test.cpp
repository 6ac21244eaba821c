/*
 * Covers saving the board to an OConfig and loading it into a fresh game. The tests check the
 * exact key names written, an idle board coming back, and boards saved mid-fall or mid-fade that
 * carry on and settle once. They also check that a new board size remakes the cell pictures, and
 * that damaged states are refused while the loading game keeps its board, clips and score.
 * CheckState is tried with the bound on colours passed to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/config.h"
#include "games/game_field.h"
#include "tests/games/board_fixture.h"

namespace {

constexpr int kAbsent = 999;  // a default no state key holds

// The fade level of a piece, read from the first frame of its clip.
int Transparency(const CPiece& piece) { return piece.m_clip->frames.front()->transparency; }

OConfig Saved(CGameField& field) {
  OConfig state;
  field.SaveState(state);
  return state;
}

// The exploding flag on a piece alone leaves hasExplode at 0, and an empty cell is written as
// colour -1.
TEST_F(BoardTest, StateKeysAreWrittenAsStoredFilesSpellThem) {
  game.Lay({"01..", "2..."});
  g_global.m_score = 42;
  game.m_map.At(0)->m_exploding = true;
  game.m_map.At(1)->m_startNormPos = 7;
  game.m_map.At(1)->m_endNormPos = 9;
  OConfig state = Saved(game);
  EXPECT_EQ(state.GetInt("size", kAbsent), 8);
  EXPECT_EQ(state.GetInt("width", kAbsent), 4);
  EXPECT_EQ(state.GetInt("height", kAbsent), 2);
  EXPECT_EQ(state.GetInt("hasExplode", kAbsent), 0);
  EXPECT_EQ(state.GetInt("hasNormalize", kAbsent), 0);
  EXPECT_EQ(state.GetInt("normalizeType", kAbsent), 0);
  EXPECT_EQ(state.GetInt("scores", kAbsent), 42);
  EXPECT_EQ(state.GetInt("0.color", kAbsent), 0);
  EXPECT_EQ(state.GetInt("4.color", kAbsent), 2);
  EXPECT_EQ(state.GetInt("3.color", kAbsent), -1);
  EXPECT_EQ(state.GetInt("0.isExpolding", kAbsent), 1);
  EXPECT_EQ(state.GetInt("1.isExpolding", kAbsent), 0);
  EXPECT_EQ(state.GetInt("1.isMoving", kAbsent), 0);
  EXPECT_EQ(state.GetInt("1.startNormPos", kAbsent), 7);
  EXPECT_EQ(state.GetInt("1.endNormPos", kAbsent), 9);
  // An empty cell keeps only its colour.
  EXPECT_EQ(state.GetInt("3.isExpolding", kAbsent), kAbsent);
  EXPECT_EQ(state.GetInt("3.isMoving", kAbsent), kAbsent);
  EXPECT_EQ(state.GetInt("3.startNormPos", kAbsent), kAbsent);
}

// Eight pieces bring back eight clips, and the loaded board takes one frame to go idle and reports
// a single settle without moving any piece.
TEST_F(BoardTest, IdleBoardComesBackAndSettlesOnce) {
  game.Lay({"01.", "234", "504"});
  g_global.m_score = 130;
  OConfig state = Saved(game);
  game.Clear();
  g_global.m_score = 0;

  TestGame other;
  InitGame(other);
  ASSERT_TRUE(other.LoadState(state));
  EXPECT_EQ(GridText(other.m_map), (BoardRows{"01.", "234", "504"}));
  EXPECT_EQ(g_global.m_score, 130);
  ExpectPiecesAtRest(other);
  EXPECT_EQ(ClipsOnScreen(), 8u);
  ASSERT_EQ(RunUntilIdle(other), 1);
  EXPECT_EQ(other.settles, 1);
  EXPECT_EQ(GridText(other.m_map), (BoardRows{"01.", "234", "504"}));
}

// The 0 cluster from cell 1 spans columns 1 and 3 and the bottom row, so the 2s at cells 2 and 7
// fall one row; after the fade and one more frame they sit between cells and are saved as moving.
TEST_F(BoardTest, BoardSavedDuringAFallFallsAgainFromItsSavedCells) {
  game.Lay({"10203", "10203", "10003"});
  game.Click(1);
  while (game.m_map.m_exploding) Frame(game);
  Frame(game);  // the falling pieces are between two cells now
  ASSERT_TRUE(game.m_map.At(2)->m_moving);
  ASSERT_GT(game.m_map.At(2)->m_clip->y, kBoardAreaY);
  OConfig state = Saved(game);
  EXPECT_EQ(state.GetInt("hasNormalize", kAbsent), 1);
  EXPECT_EQ(state.GetInt("normalizeType", kAbsent), 1);
  EXPECT_EQ(state.GetInt("2.isMoving", kAbsent), 1);
  game.Clear();

  TestGame other;
  InitGame(other);
  ASSERT_TRUE(other.LoadState(state));
  const double cell = other.m_map.m_cellSize;
  for (std::uint32_t falling : {2u, 7u}) {
    const CPiece* piece = other.m_map.At(falling);
    ASSERT_NE(piece, nullptr);
    // On the 5-wide board, each loaded piece starts again from the top of its saved cell, at row
    // falling/5, with a downward speed.
    EXPECT_DOUBLE_EQ(piece->m_clip->y, kBoardAreaY + (falling / 5) * cell);
    EXPECT_TRUE(piece->m_moving);
    EXPECT_GT(piece->m_clip->vy, 0);
  }
  ASSERT_GT(RunUntilIdle(other), 0);
  // Columns 1 and 3 are closed up once emptied, so the remaining 2s shift into column 1 and the 3s
  // into column 2.
  EXPECT_EQ(GridText(other.m_map), (BoardRows{"1.3..", "123..", "123.."}));
  EXPECT_EQ(other.settles, 1);
  ExpectPiecesAtRest(other);
}

// Clicking cell 3 fades the two 0s in the middle row, and five frames in, the state records the
// map and those pieces as exploding.
TEST_F(BoardTest, BoardSavedDuringAFadeGoesOnFadingAndSettlesOnce) {
  game.Lay({"123", "005", "345"});
  game.Click(3);
  for (int frame = 0; frame < 5; ++frame) Frame(game);
  OConfig state = Saved(game);
  EXPECT_EQ(state.GetInt("hasExplode", kAbsent), 1);
  EXPECT_EQ(state.GetInt("3.isExpolding", kAbsent), 1);
  EXPECT_EQ(state.GetInt("0.isExpolding", kAbsent), 0);
  game.Clear();

  TestGame other;
  InitGame(other);
  ASSERT_TRUE(other.LoadState(state));
  EXPECT_TRUE(other.m_map.m_exploding);
  // One frame after loading, the fading pieces stand at transparency 90 while the others stay at
  // 0.
  Frame(other);
  EXPECT_EQ(Transparency(*other.m_map.At(3)), 90);
  EXPECT_EQ(Transparency(*other.m_map.At(4)), 90);
  EXPECT_EQ(Transparency(*other.m_map.At(0)), 0);
  ASSERT_GT(RunUntilIdle(other), 0);
  EXPECT_EQ(GridText(other.m_map), (BoardRows{"..3", "125", "345"}));
  EXPECT_EQ(other.settles, 1);
  ExpectPiecesAtRest(other);
}

// Ten columns over the 580-pixel width give 58-pixel cells and 60-pixel pictures; a 4×4 state
// makes 145-pixel cells, so the pictures are rebuilt at 147.
TEST_F(BoardTest, LoadingAnotherBoardSizeRemakesThePictures) {
  game.Lay({"0123456789"});
  ASSERT_TRUE(game.m_bitmapsReady);
  EXPECT_EQ(game.m_cellBitmaps[0]->pixels->width, 60);

  TestGame small;
  InitGame(small);
  small.Lay({"0123", "1230", "2301", "3012"});
  OConfig state = Saved(small);
  small.Clear();
  ASSERT_TRUE(game.LoadState(state));
  EXPECT_EQ(game.m_cellBitmaps[0]->pixels->width, 147);  // 145-pixel cells
}

TEST_F(BoardTest, StateWithoutABoardLeavesTheGameAsItIs) {
  game.Lay({"0123"});
  OConfig empty;
  EXPECT_FALSE(game.LoadState(empty));
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"0123"}));
  EXPECT_EQ(ClipsOnScreen(), 4u);
}

struct DamageCase {
  const char* name;
  std::vector<std::pair<const char*, int>> keys;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStateTest : public BoardTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStateTest, IsRefusedBeforeAnythingChanges) {
  game.Lay({"0123", "1230"});
  OConfig state = Saved(game);
  game.Clear();
  for (const auto& [key, value] : GetParam().keys) state.SetInt(key, value);

  TestGame other;
  InitGame(other);
  other.Lay({"5432"});
  g_global.m_score = 12;
  EXPECT_FALSE(other.LoadState(state));
  EXPECT_EQ(GridText(other.m_map), (BoardRows{"5432"}));
  EXPECT_EQ(ClipsOnScreen(), 4u);
  EXPECT_EQ(g_global.m_score, 12);
  EXPECT_FALSE(other.m_map.m_moving);
}

// Each case overwrites keys of a valid 4×2 state. Size must equal width times height, colours run
// from -1 for empty up to the game's bonus kinds, and a fading piece needs the saved fade.
// CountBeyondAnyBoard sets size to 100000×100000 taken modulo 2^32, so only a check that does not
// wrap can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Values, DamagedStateTest,
    testing::Values(
        DamageCase{"NoSize", {{"size", -1}}},
        DamageCase{"NoWidth", {{"width", -1}}},
        DamageCase{"NoHeight", {{"height", -1}}},
        DamageCase{"ZeroWidth", {{"width", 0}, {"size", 0}}},
        DamageCase{"NegativeSize", {{"width", -4}, {"height", -2}, {"size", 8}}},
        DamageCase{"SizeAboveTheCells", {{"size", 9}}},
        DamageCase{"SizeBelowTheCells", {{"size", 7}}},
        DamageCase{"CellsTooNarrow", {{"width", 73}, {"height", 1}, {"size", 73}}},
        DamageCase{"BoardTallerThanTheArea", {{"width", 2}, {"height", 3}, {"size", 6}}},
        DamageCase{"CountBeyondAnyBoard",
                   {{"width", 100000}, {"height", 100000}, {"size", 1410065408}}},
        DamageCase{"ColourSix", {{"1.color", 6}}},
        DamageCase{"ColourNine", {{"1.color", 9}}},
        DamageCase{"BonusKindTheGameHasNot", {{"1.color", 10}}},
        DamageCase{"ColourBelowNone", {{"1.color", -2}}},
        DamageCase{"FadingPieceWithoutAFade", {{"0.isExpolding", 1}}}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// 72 columns is the widest board accepted, one fewer than the refused 73.
TEST_F(BoardTest, WidestBoardTheAreaHoldsIsAccepted) {
  OConfig state;
  state.SetInt("size", 72);
  state.SetInt("width", 72);
  state.SetInt("height", 1);
  state.SetInt("0.color", 3);
  ASSERT_TRUE(game.LoadState(state));
  EXPECT_EQ(game.GetPieceCount(), 1);
  EXPECT_EQ(game.m_map.m_width, 72u);
}

// The second argument bounds the colours: the A piece fails at kFirstBonusColor and passes one
// above it, just as colour 17 fails at 17 and passes at 18.
TEST_F(BoardTest, StateCheckTakesTheBonusKindsTheGameNames) {
  game.Lay({"0A00"});
  OConfig state = Saved(game);
  EXPECT_FALSE(game.CheckState(state, kFirstBonusColor));
  EXPECT_TRUE(game.CheckState(state, kFirstBonusColor + 1));
  state.SetInt("1.color", 17);
  EXPECT_FALSE(game.CheckState(state, 17));
  EXPECT_TRUE(game.CheckState(state, 18));
}

}  // namespace
