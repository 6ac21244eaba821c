/*
 * Plays one dealt 8 x 8 board from a click to a still board on the headless screen. The test
 * clicks the centre of the largest cluster, then checks the settle count, the pieces and clips
 * left and the window's pixels.
 */
#include <gtest/gtest.h>

#include "engine/random.h"
#include "tests/games/board_fixture.h"

namespace {

// The cell whose cluster is the largest, and its size.
std::pair<int, int> LargestCluster(CGameMap& grid) {
  // Strict greater-than keeps the lowest cell among equal sizes; an empty grid returns {-1, 0}.
  int best = 0, cell = -1;
  for (std::uint32_t i = 0; i < grid.m_count; ++i) {
    const int size = grid.GetClusterSize(i);
    if (size > best) {
      best = size;
      cell = static_cast<int>(i);
    }
  }
  return {cell, best};
}

TEST_F(BoardTest, DealtBoardPlaysFromClickToSettleOnTheScreen) {
  SeedRand(5);
  ASSERT_TRUE(game.NewGame(8, 8));
  game.NewLevel();
  screen.RedrawAll();
  const auto [cell, size] = LargestCluster(game.m_map);
  ASSERT_GE(size, 2);

  // Centre of the cell in pixels: cell 10 on 8 columns is column 2, row 1, so x is 2.5 cell sizes
  // right of the board's edge.
  const int x = kBoardAreaX + static_cast<int>((cell % 8 + 0.5) * game.m_map.m_cellSize);
  const int y = kBoardAreaY + static_cast<int>((cell / 8 + 0.5) * game.m_map.m_cellSize);
  ASSERT_EQ(game.GetCellAt(x, y), cell);
  EXPECT_EQ(game.Hover(game.GetCellAt(x, y)), size);
  game.Click(game.GetCellAt(x, y));
  // Cleared after the click, so the blits checked below come from the settling frames alone.
  platform.ClearRecords();
  ASSERT_GT(RunUntilIdle(), 0);

  EXPECT_EQ(game.settles, 1);
  EXPECT_EQ(game.GetPieceCount(), 64 - size);
  EXPECT_EQ(ClipsOnScreen(), static_cast<std::size_t>(64 - size));
  ExpectPiecesAtRest(game);
  EXPECT_FALSE(platform.blits.empty());
  // What the window shows: the background exactly where the board is empty.
  for (std::uint32_t i = 0; i < 64; ++i) {
    const int px = kBoardAreaX + static_cast<int>((i % 8 + 0.5) * game.m_map.m_cellSize);
    const int py = kBoardAreaY + static_cast<int>((i / 8 + 0.5) * game.m_map.m_cellSize);
    EXPECT_EQ(platform.ScreenPixel(px, py) != screen.backgroundColor, game.m_map.At(i) != nullptr)
        << "cell " << i;
  }
}

}  // namespace
