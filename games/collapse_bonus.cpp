/*
 * Decides the Fighter's rules on a CGameMap without touching sprites: which occupied cells a bonus
 * piece reaches, a cell's neighbours, the board turned by swapping mirrored cells, the colours of
 * a recolouring and of each next-row piece, the row pace after each push, the checks a restored
 * timing must pass, and cluster points. Cells are row-major indices, column + row * width. The
 * functions keep no state of their own; in this file only DrawRecolouring and DrawNextRowColor
 * draw from Rand, so the order of their calls fixes which values each one gets.
 */
#include "games/collapse_bonus.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/random.h"
#include "games/global.h"

namespace {

// Spring-back happens below this fraction of the start time.
constexpr int kShortestRowFraction = 3;
// A cluster that earns the bonus scores three times size x size: with 5 bonus fragments a cluster
// of 5 gives 75 instead of 25.
constexpr int kBonusPointsFactor = 3;

bool Occupied(const CGameMap& grid, std::uint32_t cell) { return grid.At(cell) != nullptr; }

// Occupied cells of the rectangle of columns [left, right] and rows [top, bottom],
// each bound cut to the board.
CellList OccupiedIn(const CGameMap& grid, long long left, long long top, long long right,
                    long long bottom) {
  // Bounds are clamped in long long so the area bonus near an edge may pass negative ones: at
  // column 0, row 1 the square asks for columns -2..2 and rows -1..3, which become 0..2 and 0..3,
  // the bottom further cut to the last row.
  const long long width = grid.m_width;
  const long long height = grid.m_height;
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min(right, width - 1);
  bottom = std::min(bottom, height - 1);
  CellList cells;
  for (long long row = top; row <= bottom; ++row)
    for (long long column = left; column <= right; ++column) {
      const auto cell = static_cast<std::uint32_t>(column + row * width);
      if (Occupied(grid, cell)) cells.push_back(cell);
    }
  return cells;
}

// A piece counts as lone when GetClusterSize reports 1 for its cell; the scan runs in cell order.
CellList LonePieces(CGameMap& grid) {
  CellList cells;
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (Occupied(grid, cell) && grid.GetClusterSize(cell) == 1) cells.push_back(cell);
  return cells;
}

}  // namespace

bool IsFighterBonus(int color) { return color >= kBonusRow && color < kFighterBonusEnd; }

CellList BonusReach(CGameMap& grid, std::uint32_t cell) {
  // A cell off the board or without a piece reaches nothing.
  if (cell >= grid.m_count || !grid.At(cell)) return {};
  const long long column = cell % grid.m_width;
  const long long row = cell / grid.m_width;
  const long long lastColumn = static_cast<long long>(grid.m_width) - 1;
  const long long lastRow = static_cast<long long>(grid.m_height) - 1;
  // The neighbour, all-cluster and recolour kinds fall to the default and give an empty list; the
  // game handles them by clusters or colours.
  switch (grid.At(cell)->m_color) {
    case kBonusRow: return OccupiedIn(grid, 0, row, lastColumn, row);
    case kBonusColumn: return OccupiedIn(grid, column, 0, column, lastRow);
    case kBonusLonePieces: return LonePieces(grid);
    case kBonusTurnBoard: return OccupiedIn(grid, 0, 0, lastColumn, lastRow);
    case kBonusArea:
      return OccupiedIn(grid, column - kAreaReach, row - kAreaReach, column + kAreaReach,
                        row + kAreaReach);
    default: return {};
  }
}

CellList NeighbourCells(const CGameMap& grid, std::uint32_t cell) {
  const std::uint32_t width = grid.m_width;
  const std::uint32_t column = cell % width;
  CellList cells;
  // The column test keeps the left and right neighbours in the same row: with width 8, cell 8 has
  // no left neighbour, so cell 7 on the row above is never taken.
  if (column > 0) cells.push_back(cell - 1);
  if (column + 1 < width) cells.push_back(cell + 1);
  if (cell >= width) cells.push_back(cell - width);
  if (cell + width < grid.m_count) cells.push_back(cell + width);
  return cells;
}

void TurnBoard(CGameMap& grid) {
  const std::uint32_t count = grid.m_count;
  // count / 2 swaps turn the whole grid; with 9 cells, cells 0..3 swap with 8..5 and cell 4 stays.
  // Only the cell pointers move, so the clips must be placed again by the caller.
  for (std::uint32_t i = 0; i < count / 2; ++i)
    std::swap(grid.m_cells[i], grid.m_cells[count - 1 - i]);
}

CellList CellsOfColor(const CGameMap& grid, int color) {
  CellList cells;
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (const CPiece* piece = grid.At(cell); piece && piece->m_color == color)
      cells.push_back(cell);
  return cells;
}

Recolouring DrawRecolouring() {
  const int a = Rand();
  int b = Rand();
  while (b % kColorCount == a % kColorCount) b = Rand();
  return {a % kColorCount, b % kColorCount};
}

int BonusChance(int emptyTopRows, int rows, int begin, int end) {
  // rows 0 or less gives 0, which also keeps the division below from dividing by zero.
  if (rows <= 0) return 0;
  // Kept: begin only narrows the range and is not added; the shipped tuning
  // (begin 0) was made for this formula.
  return static_cast<int>(static_cast<long long>(rows - emptyTopRows) * (end - begin) / rows);
}

int DrawNextRowColor(int slot, int leftColor, int chance) {
  // Example: with rows 10, 4 empty top rows, begin 0 and end 200 the chance is (10 - 4) * 200 / 10
  // = 120, so a roll below 120 of 1000 is lucky. Every call draws two values, the roll and then
  // either a kind or a colour.
  const bool lucky = Rand() % kPerMille < chance;
  // Slot 0 never holds a bonus piece, and two never stand side by side.
  if (lucky && slot > 0 && leftColor >= 0 && leftColor < kFirstBonusColor)
    return kBonusRow + Rand() % kFighterBonusKinds;
  return Rand() % kColorCount;
}

int PieceTime(int rowTime, int columns) {
  // The lower bound of 1 keeps the divisor non-zero where the game divides its clock by the piece
  // time: row time 3000 over 8 columns gives 375, row time 5 gives 1.
  if (columns <= 0) return 1;
  return std::max(rowTime / columns, 1);
}

int ShortestRowTime(int startTime) { return startTime / kShortestRowFraction; }

int RowTimeAfterPush(int rowTime, int startTime, int step, int& springBacks) {
  // Worked example, start 3000 and step 500: shortest 1000; 3000, 2500, 2000, 1500, 1000, then 500
  // is too short and the row goes back to 3000 with springBacks 1; the next fall below 1000 goes
  // to 2500. Long long keeps the subtraction from overflowing.
  const long long shortest = ShortestRowTime(startTime);
  long long next = static_cast<long long>(rowTime) - step;
  if (next < shortest) {
    next = startTime - static_cast<long long>(springBacks) * step;
    ++springBacks;
    if (next < shortest) next = startTime;
  }
  return static_cast<int>(next);
}

int LongestRowTime(int startTime, int step) {
  return step >= 0 ? startTime : std::numeric_limits<int>::max();
}

int PushDueTime(int pieceTime, int columns) {
  // With 8 columns and a piece time of 375 the push is due at 9 x 375 = 3375 ms; the product is
  // capped at the largest int.
  const long long due = (static_cast<long long>(columns) + 1) * pieceTime;
  return static_cast<int>(std::min<long long>(due, std::numeric_limits<int>::max()));
}

bool RowTimingFits(int rowTime, int pieceTime, int bound, int otherBound, int columns) {
  // minmax lets callers pass the bounds in either order, as a negative step makes the longest time
  // the larger bound.
  const auto [fastest, slowest] = std::minmax(bound, otherBound);
  return rowTime >= fastest && rowTime <= slowest && pieceTime == PieceTime(rowTime, columns);
}

bool ClusterEarnsBonus(int size, int bonusFragments) { return size >= bonusFragments; }

// A bonusFragments of 0 or less makes every cluster size earn the bonus.
int ClusterPoints(int size, int bonusFragments) {
  const int points = size * size;
  return ClusterEarnsBonus(size, bonusFragments) ? kBonusPointsFactor * points : points;
}
