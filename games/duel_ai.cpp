/*
 * Chooses moves on a plain colour copy of the board. For each candidate cell, CAI_ removes its
 * cluster on a copy, lets the pieces fall and the columns close, and counts the cells left in
 * clusters one piece larger than the move. PickMove then draws a candidate with a chance in
 * proportion to that count. SetBoard must come before GetMove, and the candidate list is only
 * pointed to, so it has to outlive the GetMove calls.
 */
#include "games/duel_ai.h"

#include "engine/random.h"
#include "games/game_map.h"
#include "games/global.h"

namespace {

// Visits the exact-colour cluster at `start`, calling visit(cell) once per
// cell; `seen` marks cells already taken and is left marked.
template <typename Visit>
void FloodCluster(const ColorBoard& board, int start, std::vector<char>& seen,
                  std::vector<int>& stack, const Visit& visit) {
  // Depth-first with an explicit stack; a cell is marked when pushed, so it is visited once even
  // when reached from two sides.
  const int color = board.colors[start];
  const int width = board.width;
  stack.clear();
  stack.push_back(start);
  seen[start] = 1;
  while (!stack.empty()) {
    const int cell = stack.back();
    stack.pop_back();
    visit(cell);
    const int column = cell % width;
    // The order is right, down, left, up. Up needs no test, because from the top row cell - width
    // is negative and is skipped below.
    const int neighbours[] = {column + 1 < width ? cell + 1 : -1,
                              cell + width < board.Count() ? cell + width : -1,
                              column > 0 ? cell - 1 : -1, cell - width};
    for (const int next : neighbours) {
      if (next < 0 || seen[next] || board.colors[next] != color) continue;
      seen[next] = 1;
      stack.push_back(next);
    }
  }
}

bool InBoard(const ColorBoard& board, int cell) { return cell >= 0 && cell < board.Count(); }

}  // namespace

ColorBoard ColorsOf(const CGameMap& grid) {
  ColorBoard board;
  if (!grid.HasCells()) return board;
  board.width = static_cast<int>(grid.m_width);
  board.height = static_cast<int>(grid.m_height);
  board.colors.resize(grid.m_count, kNoColor);
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (const CPiece* piece = grid.At(cell)) board.colors[cell] = piece->m_color;
  return board;
}

int ClusterSize(const ColorBoard& board, int cell) {
  if (!InBoard(board, cell) || board.Empty(cell)) return 0;
  std::vector<char> seen(board.Count(), 0);
  std::vector<int> stack;
  int size = 0;
  FloodCluster(board, cell, seen, stack, [&size](int) { ++size; });
  return size;
}

void RemoveCluster(ColorBoard& board, int cell) {
  if (!InBoard(board, cell) || board.Empty(cell)) return;
  std::vector<char> seen(board.Count(), 0);
  std::vector<int> stack;
  std::vector<int> members;
  FloodCluster(board, cell, seen, stack, [&members](int c) { members.push_back(c); });
  // A single piece is not removed here.
  if (members.size() < 2) return;
  for (const int member : members) board.colors[member] = kNoColor;
}

void Collapse(ColorBoard& board) {
  const int width = board.width;
  const int height = board.height;
  // Falls: each column packed down onto its bottom, in its own order.
  for (int column = 0; column < width; ++column) {
    // target is the lowest cell not yet filled; in a column holding A at the bottom, a gap, then
    // B, B moves down onto the cell above A.
    int target = column + (height - 1) * width;
    for (int cell = target; cell >= 0; cell -= width) {
      if (board.Empty(cell)) continue;
      if (cell != target) {
        board.colors[target] = board.colors[cell];
        board.colors[cell] = kNoColor;
      }
      target -= width;
    }
  }
  // Column closing: after the falls a column is empty exactly when its bottom
  // cell is, and the columns that hold pieces close up from the left.
  const int bottom = (height - 1) * width;
  int targetColumn = 0;
  for (int column = 0; column < width; ++column) {
    if (board.Empty(bottom + column)) continue;
    if (column != targetColumn) {
      for (int row = 0; row < height; ++row) {
        // With width 3 and column 1 empty, column 2 is copied into column 1 and cleared, row by
        // row.
        board.colors[targetColumn + row * width] = board.colors[column + row * width];
        board.colors[column + row * width] = kNoColor;
      }
    }
    ++targetColumn;
  }
}

void FindCandidates(CGameMap& grid, int n, std::vector<int>& candidates) {
  candidates.clear();
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (grid.GetClusterSize(cell) == n) candidates.push_back(static_cast<int>(cell));
}

int PickMove(const std::vector<int>& candidates, const std::vector<int>& weights, int draw) {
  if (candidates.empty()) return -1;
  long long total = 0;
  for (const int weight : weights) total += weight;
  if (total == 0) return candidates[draw % candidates.size()];
  // As if every candidate were listed once per unit of its weight and the draw
  // picked from that list.
  long long index = draw % total;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (index < weights[i]) return candidates[i];
    index -= weights[i];
  }
  return candidates.back();
}

void CAI_::SetBoard(const CGameMap& grid, const std::vector<int>* candidates) {
  m_board = ColorsOf(grid);
  m_candidates = candidates;
}

int CAI_::GetClusterSize(int cell) const { return ClusterSize(m_board, cell); }

int CAI_::GetMove(int n) {
  // Cleared first, so a refusal leaves no weights from an earlier call.
  m_weights.clear();
  if (!m_candidates || m_candidates->empty() || m_board.Count() == 0) return -1;
  Weigh(n);
  return PickMove(*m_candidates, m_weights, Rand());
}

void CAI_::Weigh(int n) {
  // Every cell of one cluster gives the same board once the cluster is gone,
  // so each cluster is looked ahead once.
  LabelClusters(m_board, m_boardLabel, m_boardSizes);
  m_weightOfCluster.assign(m_boardSizes.size(), -1);
  for (const int cell : *m_candidates) {
    // Cells off the board or empty still get a weight of 0, keeping weights one to one with
    // candidates, since PickMove reads both by the same index.
    if (!InBoard(m_board, cell) || m_board.Empty(cell)) {
      m_weights.push_back(0);
      continue;
    }
    int& weight = m_weightOfCluster[m_boardLabel[cell]];
    if (weight < 0) {
      m_work = m_board;
      RemoveCluster(m_work, cell);
      Collapse(m_work);
      // The weight is the number of cells in clusters of exactly n + 1 pieces after the removal,
      // the falls and the column closing.
      weight = CellsInClustersOf(m_work, n + 1);
    }
    m_weights.push_back(weight);
  }
}

void CAI_::LabelClusters(const ColorBoard& board, std::vector<int>& label,
                         std::vector<int>& sizes) {
  // Labels count up from 0 in the row-major order of each cluster's first cell; empty cells keep
  // -1.
  label.assign(board.Count(), -1);
  sizes.clear();
  std::vector<char>& seen = m_seen;
  seen.assign(board.Count(), 0);
  for (int cell = 0; cell < board.Count(); ++cell) {
    if (seen[cell] || board.Empty(cell)) continue;
    const int cluster = static_cast<int>(sizes.size());
    int size = 0;
    FloodCluster(board, cell, seen, m_stack, [&](int c) {
      label[c] = cluster;
      ++size;
    });
    sizes.push_back(size);
  }
}

int CAI_::CellsInClustersOf(const ColorBoard& board, int size) {
  // Separate label arrays are needed here: Weigh still reads m_boardLabel for later candidates
  // after this call.
  LabelClusters(board, m_workLabel, m_workSizes);
  int cells = 0;
  for (const int clusterSize : m_workSizes)
    if (clusterSize == size) cells += clusterSize;
  return cells;
}
