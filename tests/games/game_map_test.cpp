/*
 * Exercises the grid's cluster search on small boards laid out as text rows, where each digit is a
 * piece colour, a letter is a bonus kind and a dot is an empty cell. Logging clips record the
 * order in which a highlight reaches pieces and which frame each piece shows. Marks read back
 * through MarkText show which pieces end up selected, exploding or visited. Further cases cover
 * the count of empty top rows, piece counts, cell size from the board width, resizing, and the
 * undo stack of board snapshots.
 */
#include "games/game_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "games/global.h"
#include "tests/games/board_text.h"

namespace {

// A piece clip that logs when the piece's look changes, so the order in which a
// fill reaches the pieces can be seen.
class LoggingClip : public OClip {
 public:
  // Two frames per skin keep a skin's plain and highlighted looks side by side, which is how the
  // skin test below reads skin 2 as frames 4 and 5.
  LoggingClip(int id, std::vector<int>* log) : id_(id), log_(log) {
    for (int frame = 0; frame < 2 * kSkinCount; ++frame) AddFrame(new OBitmap());
  }
  // Logs on every frame change, so the log gets one entry each time a piece's look changes.
  void OnFrameChanged() override { log_->push_back(id_); }

 private:
  int id_;
  std::vector<int>* log_;
};

// Gives every piece of the grid a logging clip with its cell as id.
std::vector<std::unique_ptr<LoggingClip>> AttachClips(CGameMap& grid, std::vector<int>* log) {
  std::vector<std::unique_ptr<LoggingClip>> clips;
  // Empty cells get no clip, so the returned vector holds occupied cells in cell order; an index
  // into it matches the cell only while no empty cell comes earlier.
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell) {
    if (CPiece* piece = grid.At(cell)) {
      clips.push_back(std::make_unique<LoggingClip>(static_cast<int>(cell), log));
      piece->m_clip = clips.back().get();
    }
  }
  // Drops anything logged while the clips were being set up, so a test sees only the changes it
  // caused.
  log->clear();
  return clips;
}

// Predicates for MarkText, where an x stands for a piece for which the predicate holds.
bool Selected(const CPiece& p) { return p.m_selected; }
bool Exploding(const CPiece& p) { return p.m_exploding; }
bool Visited(const CPiece& p) { return p.m_visited; }

// From cell 4 the fill tries right, down, left, then up, depth first: 4 to 5, down to 8, left to 7
// and 6, up to 3 and 0, then right to 1 and 2, so all nine pieces are counted.
TEST(GameMapFill, HighlightReachesPiecesRightDownLeftUp) {
  CGameMap grid;
  FillGrid(grid, {"000", "000", "000"});
  std::vector<int> log;
  auto clips = AttachClips(grid, &log);
  EXPECT_EQ(grid.SelectCluster(4), 9);
  EXPECT_EQ(log, (std::vector<int>{4, 5, 8, 7, 6, 3, 0, 1, 2}));
}

// Colour 1 is given skin 2, so its plain look is frame 4 and its highlighted look frame 5, and
// clearing the selection brings frame 4 back.
TEST(GameMapFill, HighlightShowsTheHighlightedLookOfTheSkin) {
  CGameMap grid;
  FillGrid(grid, {"11", "2."});
  std::vector<int> log;
  auto clips = AttachClips(grid, &log);
  g_global.m_skins[1] = 2;
  grid.SelectCluster(0);
  EXPECT_EQ(clips[0]->currentFrame, 5);
  EXPECT_EQ(clips[1]->currentFrame, 5);
  grid.ClearSelection();
  EXPECT_EQ(clips[0]->currentFrame, 4);
  // g_global is shared by every test, so the skin goes back to 0 before the test ends.
  g_global.m_skins[1] = 0;
}

// Cells 0, 1 and 2 are marked as exploding, yet none of their clips logs a frame change.
TEST(GameMapFill, ExplosionDoesNotChangeTheLook) {
  CGameMap grid;
  FillGrid(grid, {"00", "01"});
  std::vector<int> log;
  auto clips = AttachClips(grid, &log);
  grid.ExplodeCluster(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(MarkText(grid, Exploding), (BoardRows{"xx", "x."}));
}

struct ClusterCase {
  std::uint32_t cell;
  int size;
};
void PrintTo(const ClusterCase& c, std::ostream* os) { *os << "cell " << c.cell; }

class GameMapClusterSize : public testing::TestWithParam<ClusterCase> {};

// Only pieces of the exact colour or bonus kind are counted, and the visit marks left by the
// search must all be cleared once it returns.
TEST_P(GameMapClusterSize, CountsExactColourAndClearsVisitMarks) {
  CGameMap grid;
  FillGrid(grid, {"001.", "021A", "222A"});
  EXPECT_EQ(grid.GetClusterSize(GetParam().cell), GetParam().size);
  EXPECT_EQ(MarkText(grid, Visited), (BoardRows{"....", "....", "...."}));
}

// On the 4-wide board, cell 5 reaches 9, 8 and 10 through the 2s for four pieces, cell 7 joins the
// A below it at 11 for two, and the empty cell 3 counts zero.
INSTANTIATE_TEST_SUITE_P(Board, GameMapClusterSize,
                         testing::Values(ClusterCase{0, 3}, ClusterCase{4, 3}, ClusterCase{2, 2},
                                         ClusterCase{3, 0}, ClusterCase{5, 4},
                                         ClusterCase{10, 4}, ClusterCase{7, 2}));

// A lone piece still reports a size of 1, yet it is neither highlighted nor marked as exploding,
// and the board is left untouched.
TEST(GameMapCluster, SinglePieceIsNeitherHighlightedNorExploded) {
  CGameMap grid;
  FillGrid(grid, {"01", "22"});
  EXPECT_EQ(grid.GetClusterSize(1), 1);
  EXPECT_EQ(grid.SelectCluster(1), 1);
  EXPECT_FALSE(grid.At(1)->m_selected);
  EXPECT_FALSE(grid.m_selectionShown);
  grid.ExplodeCluster(1);
  EXPECT_FALSE(grid.At(1)->m_exploding);
  EXPECT_FALSE(grid.m_exploding);
  EXPECT_EQ(GridText(grid), (BoardRows{"01", "22"}));
}

// The scoring size from cell 0 counts just the two 0s, while the explosion passes through the
// bonus pieces A and B into the 0s beyond them at cells 3 and 6, and the highlight is cleared.
TEST(GameMapCluster, ExplosionGoesThroughBonusPiecesButScoringSizeDoesNot) {
  CGameMap grid;
  FillGrid(grid, {"00A0", "1B01", "0111"});
  EXPECT_EQ(grid.GetClusterSize(0), 2);
  grid.SelectCluster(0);
  grid.ExplodeCluster(0);
  EXPECT_TRUE(grid.m_exploding);
  // The red piece at the bottom left touches no bonus piece and stays.
  EXPECT_EQ(MarkText(grid, Exploding), (BoardRows{"xxxx", ".xx.", "...."}));
  EXPECT_EQ(MarkText(grid, Selected), (BoardRows{"....", "....", "...."}));
}

// The A cluster from cell 0 takes the three As but not the B or the 0s beside them, and the B
// alone counts 1.
TEST(GameMapCluster, BonusPieceJoinsOnlyItsOwnKind) {
  CGameMap grid;
  FillGrid(grid, {"AA0", "AB0"});
  EXPECT_EQ(grid.GetClusterSize(0), 3);
  EXPECT_EQ(grid.GetClusterSize(4), 1);
  EXPECT_EQ(grid.GetClusterSize(2), 2);
}

// Asking whether a piece outside the highlight is selected clears the whole highlight and answers
// false, so the next SelectCluster starts from an empty selection.
TEST(GameMapSelection, NewClusterClearsTheOldHighlight) {
  CGameMap grid;
  FillGrid(grid, {"0011", "2233"});
  EXPECT_EQ(grid.SelectCluster(0), 2);
  EXPECT_TRUE(grid.m_selectionShown);
  EXPECT_FALSE(grid.IsSelected(2));
  EXPECT_FALSE(grid.m_selectionShown);
  EXPECT_EQ(MarkText(grid, Selected), (BoardRows{"....", "...."}));
  EXPECT_EQ(grid.SelectCluster(2), 2);
  EXPECT_TRUE(grid.IsSelected(3));
  EXPECT_EQ(MarkText(grid, Selected), (BoardRows{"..xx", "...."}));
}

// Cell 1 is already in the highlighted cluster, so the call answers 0 and only marks the selection
// as shown again.
TEST(GameMapSelection, SelectingAHighlightedPieceAnswersZero) {
  CGameMap grid;
  FillGrid(grid, {"00", "12"});
  grid.SelectCluster(0);
  grid.m_selectionShown = false;
  EXPECT_EQ(grid.SelectCluster(1), 0);
  EXPECT_TRUE(grid.m_selectionShown);
}

TEST(GameMapSelection, EmptyCellAnswersNothing) {
  CGameMap grid;
  FillGrid(grid, {"0.", "00"});
  EXPECT_FALSE(grid.IsSelected(1));
  EXPECT_EQ(grid.SelectCluster(1), 0);
  EXPECT_FALSE(grid.m_selectionShown);
  grid.ExplodeCluster(1);
  EXPECT_FALSE(grid.m_exploding);
}

struct EmptyTopCase {
  std::uint32_t firstOccupied;  // 30 for an empty board
  int rows;
};
void PrintTo(const EmptyTopCase& c, std::ostream* os) { *os << "first piece " << c.firstOccupied; }

class GameMapEmptyTopRows : public testing::TestWithParam<EmptyTopCase> {};

// The empty run starts at cell 0 and ends at the first piece; with ten columns, a piece at 12
// gives one row and a piece at 11 gives none, since only in the first case is cell 11, the second
// cell of row 1, empty. An empty three-row board gives two.
TEST_P(GameMapEmptyTopRows, CountsRowsWhoseSecondCellTheEmptyRunReaches) {
  CGameMap grid;
  grid.Resize(10, 3);
  if (GetParam().firstOccupied < grid.m_count)
    grid.m_cells[GetParam().firstOccupied] = std::make_unique<CPiece>(0);
  EXPECT_EQ(grid.GetEmptyTopRows(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(TenColumns, GameMapEmptyTopRows,
                         testing::Values(EmptyTopCase{22, 2}, EmptyTopCase{10, 0},
                                         EmptyTopCase{0, 0}, EmptyTopCase{1, 0},
                                         EmptyTopCase{2, 0}, EmptyTopCase{11, 0},
                                         EmptyTopCase{12, 1}, EmptyTopCase{21, 1},
                                         EmptyTopCase{30, 2}));

// Cell 5 is the 2 in the bottom row; one moving piece is enough for the board to count as moving.
TEST(GameMapCounts, PiecesAndMovement) {
  CGameMap grid;
  FillGrid(grid, {"0.1", "..2"});
  EXPECT_EQ(grid.GetPieceCount(), 3);
  EXPECT_FALSE(grid.IsMoving());
  grid.At(5)->m_moving = true;
  EXPECT_TRUE(grid.IsMoving());
}

// Only the width sets the cell size: 580 pixels over 10 columns gives 58 whatever the height. With
// a gap of 2 on 12 columns, 13 gaps take 26 pixels, which leaves 554 pixels for the 12 cells.
TEST(GameMapSize, CellSizeFollowsTheWidth) {
  CGameMap grid;
  grid.Resize(10, 4);
  EXPECT_DOUBLE_EQ(grid.GetCellSize(580, 580), 58.0);
  EXPECT_DOUBLE_EQ(grid.GetCellSize(580, 100), 58.0);
  grid.Resize(12, 12);
  EXPECT_DOUBLE_EQ(grid.GetCellSize(580, 580), 580.0 / 12);
  grid.m_gap = 2;
  EXPECT_DOUBLE_EQ(grid.GetCellSize(580, 580), (580.0 - 26) / 12);
}

// Resize resets the cell size to 0 and leaves every cell empty, while a zero side is refused and
// leaves the board with no cells.
TEST(GameMapSize, ResizeMakesEmptyCellsAndRefusesAnEmptyBoard) {
  CGameMap grid;
  ASSERT_TRUE(grid.Resize(4, 3));
  grid.m_cellSize = 10;
  EXPECT_EQ(grid.m_count, 12u);
  EXPECT_EQ(grid.GetPieceCount(), 0);
  ASSERT_TRUE(grid.Resize(2, 5));
  EXPECT_EQ(grid.m_width, 2u);
  EXPECT_EQ(grid.m_height, 5u);
  EXPECT_EQ(grid.m_cellSize, 0);
  EXPECT_FALSE(grid.Resize(0, 5));
  EXPECT_FALSE(grid.HasCells());
  EXPECT_EQ(grid.m_count, 0u);
  // A product beyond the cell index is refused rather than wrapped.
  EXPECT_FALSE(grid.Resize(0x10000u, 0x10000u));
  EXPECT_EQ(grid.m_count, 0u);
}

// Snapshots are kept newest first and hold pieces without clips. Restore applies the newest
// snapshot to the grid and pops it, and with an empty stack it leaves the grid as it was.
TEST(Undo, RestoresTheNewestSnapshotAndPopsIt) {
  CGameMap grid;
  FillGrid(grid, {"01", "23"});
  CUndo undo;
  undo.Push(grid);
  grid.m_cells[0].reset();
  grid.m_cells[1]->m_color = 4;
  undo.Push(grid);
  grid.m_cells[0] = std::make_unique<CPiece>(5);
  grid.m_cells[3].reset();
  ASSERT_EQ(undo.m_snapshots.size(), 2u);
  EXPECT_EQ(GridText(*undo.m_snapshots.front()), (BoardRows{".4", "23"}));
  EXPECT_EQ(undo.m_snapshots.front()->At(1)->m_clip, nullptr);

  undo.Restore(grid, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_EQ(GridText(grid), (BoardRows{".4", "23"}));
  EXPECT_EQ(undo.m_snapshots.size(), 1u);
  undo.Clear();
  EXPECT_TRUE(undo.m_snapshots.empty());
  undo.Restore(grid, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_EQ(GridText(grid), (BoardRows{".4", "23"}));
}

}  // namespace
