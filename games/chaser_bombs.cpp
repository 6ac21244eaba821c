/*
 * Works out what a bomb piece marks for explosion and the points that earns. Area bombs take every
 * occupied cell in a square around them, neighbour bombs the clusters next to them, and picture
 * bombs every piece of one target colour, found through three tables indexed by the same slot. The
 * code here only sets piece flags and the grid's m_exploding.
 */
#include "games/chaser_bombs.h"

#include "games/global.h"

namespace {

// Bomb colours that wear a picture, in template slot order, and what each clears.
constexpr int kTemplateColors[kBombTemplateCount] = {10, 11, 12, 13, 14, 16};
// A target of -1 means that bomb clears nothing: for colour 10, MarkBombTargets returns 0.
constexpr int kTargetColors[kBombTemplateCount] = {-1, 2, 0, 1, 3, 4};
// Their pictures in the game screen's bonus clip table.
constexpr int kTemplatePictures[kBombTemplateCount] = {4, 6, 7, 8, 9, 12};

// Counts every exploding piece on the grid, including any marked before this bomb went off.
int CountExploding(const CGameMap& grid) {
  int count = 0;
  for (const auto& piece : grid.m_cells)
    if (piece && piece->m_exploding) ++count;
  return count;
}

void Mark(CPiece& piece) {
  piece.m_exploding = true;
  piece.m_selected = false;
}

// The cell must hold a piece. The bomb is marked too, but only pieces of the target colour count
// towards the points.
int MarkColour(CGameMap& grid, std::uint32_t cell, int target) {
  int count = 0;
  for (auto& piece : grid.m_cells) {
    if (!piece || piece->m_color != target) continue;
    Mark(*piece);
    ++count;
  }
  Mark(*grid.m_cells[cell]);
  grid.m_exploding = true;
  g_global.PlayGameSound(kSoundExplode, false);
  return kBonusPiecePoints * count;
}

}  // namespace

// Any other draw maps onto consecutive special colours from kAreaBomb: draw 0 gives kAreaBomb,
// draw 1 the colour after it.
int SpecialPieceOfDraw(int draw) {
  if (draw == kChameleonDraw) return kChameleonDraw;
  return draw + kAreaBomb;
}

int BombTemplateSlot(int bombColor) {
  for (int slot = 0; slot < kBombTemplateCount; ++slot)
    if (kTemplateColors[slot] == bombColor) return slot;
  return -1;
}

int BombTargetColor(int bombColor) {
  const int slot = BombTemplateSlot(bombColor);
  return slot < 0 ? -1 : kTargetColors[slot];
}

// The slot must lie in 0 to kBombTemplateCount - 1, as any non-negative result of BombTemplateSlot
// does.
int BombPictureOfSlot(int slot) { return kTemplatePictures[slot]; }

std::vector<std::uint32_t> AreaBombCells(const CGameMap& grid, std::uint32_t cell) {
  std::vector<std::uint32_t> cells;
  const int width = static_cast<int>(grid.m_width);
  const int height = static_cast<int>(grid.m_height);
  const int column = static_cast<int>(cell % grid.m_width);
  const int row = static_cast<int>(cell / grid.m_width);
  // A square 2 * kAreaReach + 1 cells wide, cut at the board edges; empty cells are skipped and
  // the cells come out row by row.
  for (int r = row - kAreaReach; r <= row + kAreaReach; ++r) {
    if (r < 0 || r >= height) continue;
    for (int c = column - kAreaReach; c <= column + kAreaReach; ++c) {
      if (c < 0 || c >= width) continue;
      const auto index = static_cast<std::uint32_t>(c + r * width);
      if (grid.At(index)) cells.push_back(index);
    }
  }
  return cells;
}

int MarkBombTargets(CGameMap& grid, std::uint32_t cell) {
  const CPiece* bomb = grid.At(cell);
  if (!bomb) return 0;
  const int color = bomb->m_color;
  if (color == kAreaBomb) {
    for (std::uint32_t target : AreaBombCells(grid, cell)) {
      // Its cluster first; a piece standing alone goes as well.
      grid.ExplodeCluster(target);
      Mark(*grid.m_cells[target]);
    }
    grid.m_exploding = true;
    return kBonusPiecePoints * CountExploding(grid);
  }
  if (color == kNeighbourBomb) {
    grid.ClearSelection();
    for (std::uint32_t target : NeighbourCells(grid, cell))
      if (grid.At(target)) grid.ExplodeCluster(target);
    grid.m_exploding = true;
    // When the bomb lies in a neighbour's cluster it is left out of the count, so it earns no
    // points.
    const bool bombMarked = grid.At(cell)->m_exploding;
    return kBonusPiecePoints * (CountExploding(grid) - (bombMarked ? 1 : 0));
  }
  const int target = BombTargetColor(color);
  if (target < 0) return 0;
  return MarkColour(grid, cell, target);
}
