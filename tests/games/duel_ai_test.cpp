/*
 * Checks the Duel's computer player CAI_, and the board helpers it looks ahead with, against
 * PlainAi, a slow reference that copies the board, plays each candidate and counts the clusters
 * that result. For a wanted cluster size n, each candidate is weighted by the number of cells that
 * lie in clusters of exactly n + 1 after its move. One Rand draw then picks an entry of that
 * weighted list, or one of the candidates when every weight is zero. PlayedBoard deals random
 * boards at the Duel sizes in the resource file and plays part of each, so the two players can be
 * compared on the move, the draw count and the weights.
 */
#include "games/duel_ai.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/config.h"
#include "engine/random.h"
#include "games/game_map.h"
#include "games/global.h"
#include "tests/games/board_text.h"
#include "tests/support/game_data.h"

namespace {

// The computer player's procedure written out plainly, one node per occupied
// cell: for every candidate the board is copied, the cluster removed, the
// pieces dropped and the columns closed one move at a time, then every cell's
// cluster is counted by a recursive fill, and the copy put back. The fast
// player must choose exactly as this one does.
struct AiNode {
  explicit AiNode(int color) : color(color) {}
  int color;
  // Set by MarkCluster on the cells RemoveCluster is about to clear; it is kept apart from count
  // so a count never disturbs a removal mark.
  bool removal = false;
  // Set by CountCluster during a fill; GetClusterSize lowers it again before returning, so every
  // call starts from clear flags.
  bool count = false;
};
using Slots = std::vector<std::optional<AiNode>>;

// Nodes are stored row-major at column + row * width, and an empty optional is an empty cell.
class PlainAi {
 public:
  // Only a pointer to the candidate list is kept, so that list must outlive the later GetMove
  // calls.
  void SetBoard(const CGameMap& grid, const std::vector<int>* candidates) {
    m_nodes.clear();
    m_candidates = candidates;
    if (!grid.HasCells()) return;
    m_count = static_cast<int>(grid.m_count);
    m_width = static_cast<int>(grid.m_width);
    m_height = static_cast<int>(grid.m_height);
    m_nodes.resize(m_count);
    for (int cell = 0; cell < m_count; ++cell)
      if (const CPiece* piece = grid.At(cell)) m_nodes[cell].emplace(piece->m_color);
  }

  // Returns 0 for an empty cell, else the size of the same-coloured 4-connected region through it.
  int GetClusterSize(int cell) {
    if (!m_nodes[cell]) return 0;
    int count = 0;
    CountCluster(cell % m_width, cell / m_width, m_nodes[cell]->color, count);
    // As the grid's own count: a single piece clears only its own mark.
    if (count == 1) {
      m_nodes[cell]->count = false;
    } else {
      // A fill of two or more can set flags anywhere on the board, so all of them are lowered.
      for (auto& node : m_nodes)
        if (node) node->count = false;
    }
    return count;
  }

  // A single piece is unmarked and stays; only clusters of two or more are cleared.
  void RemoveCluster(int cell) {
    if (!m_nodes[cell]) return;
    int count = 0;
    MarkCluster(cell % m_width, cell / m_width, m_nodes[cell]->color, count);
    if (count == 1) {
      m_nodes[cell]->removal = false;
      return;
    }
    // Every node the fill marked is cleared, so no removal mark outlives the call.
    for (auto& node : m_nodes)
      if (node && node->removal) node.reset();
  }

  // Refuses an empty source, a target past the board, an occupied target or a move in place.
  // Collapse relies on the empty-source refusal to step over emptied columns.
  bool MovePiece(int from, int to) {
    if (!m_nodes[from] || to >= m_count || m_nodes[to] || from == to) return false;
    m_nodes[to] = m_nodes[from];
    m_nodes[from].reset();
    return true;
  }

  // Scans the bottom row from the left and returns the length of the first run of empty columns
  // that has an occupied column to its right, or 0. After the drop, an empty bottom cell means an
  // empty column. Example: the bottom row 1..2..3. gives 2 at column 3.
  int GetColumnGap() const {
    const int bottom = m_count - m_width;
    int empty = 0;
    for (int column = 0; column < m_width; ++column) {
      if (!m_nodes[bottom + column]) {
        ++empty;
      } else if (empty > 0) {
        return empty;
      }
    }
    return 0;
  }

  void Collapse() {
    // Each node falls by the empty slots below it before the falls; the
    // lowest nodes move first so every target is free.
    std::vector<int> drop(m_count, 0);
    for (int cell = 0; cell < m_count; ++cell)
      for (int below = cell + m_width; below < m_count; below += m_width)
        if (m_nodes[cell] && !m_nodes[below]) ++drop[cell];
    for (int cell = m_count - 1; cell >= 0; --cell)
      if (drop[cell] > 0) MovePiece(cell, cell + drop[cell] * m_width);
    // Each pass closes one run of empty columns. first is the leftmost empty bottom cell, and
    // every piece right of it moves gap columns left, row by row from the left, so each target is
    // already vacated. Passes repeat until no run is left. Example: 1..2..3. becomes 12..3... and
    // then 123......
    for (int gap = GetColumnGap(); gap > 0; gap = GetColumnGap()) {
      int first = 0;
      while (m_nodes[m_count - m_width + first]) ++first;
      for (int row = 0; row < m_height; ++row)
        for (int column = first; column < m_width; ++column) {
          const int slot = column + row * m_width;
          MovePiece(slot, slot - gap);
        }
    }
  }

  // Copies colours only, so every flag in the copy starts lowered.
  Slots SaveBoard() const {
    Slots copy(m_count);
    for (int cell = 0; cell < m_count; ++cell)
      if (m_nodes[cell]) copy[cell].emplace(m_nodes[cell]->color);
    return copy;
  }

  void RestoreBoard(Slots copy) { m_nodes = std::move(copy); }

  // Each candidate is tried on a saved copy: its cluster is removed, the board collapsed, and the
  // candidate pushed once for every cell that then lies in a cluster of exactly n + 1, so one
  // cluster of 3 adds it three times. With no candidates it returns -1 before any draw. Otherwise
  // exactly one Rand draw picks from the weighted list, or from the candidates when that list is
  // empty.
  int GetMove(int n) {
    if (m_candidates->empty()) return -1;
    m_weighted.clear();
    for (const int cell : *m_candidates) {
      Slots copy = SaveBoard();
      RemoveCluster(cell);
      Collapse();
      for (int slot = 0; slot < m_count; ++slot)
        if (GetClusterSize(slot) == n + 1) m_weighted.push_back(cell);
      RestoreBoard(std::move(copy));
    }
    if (!m_weighted.empty()) return m_weighted[Rand() % m_weighted.size()];
    return (*m_candidates)[Rand() % m_candidates->size()];
  }

  BoardRows Text() const {
    BoardRows rows(m_height, std::string(m_width, '.'));
    for (int cell = 0; cell < m_count; ++cell)
      if (m_nodes[cell]) rows[cell / m_width][cell % m_width] = CharOfColor(m_nodes[cell]->color);
    return rows;
  }

  // The weighted list from the last GetMove, left public so the tests can compare it with the fast
  // player's expanded weights.
  std::vector<int> m_weighted;

 private:
  template <typename Take, typename Mark>
  void Fill(int column, int row, int color, int& count, const Take& take, const Mark& mark) {
    std::optional<AiNode>& node = m_nodes[column + row * m_width];
    if (!node || !take(*node) || node->color != color) return;
    mark(*node);
    ++count;
    if (column + 1 < m_width) Fill(column + 1, row, color, count, take, mark);
    if (row + 1 < m_height) Fill(column, row + 1, color, count, take, mark);
    if (column - 1 >= 0) Fill(column - 1, row, color, count, take, mark);
    if (row - 1 >= 0) Fill(column, row - 1, color, count, take, mark);
  }
  void CountCluster(int column, int row, int color, int& count) {
    Fill(column, row, color, count, [](const AiNode& n) { return !n.count; },
         [](AiNode& n) { n.count = true; });
  }
  void MarkCluster(int column, int row, int color, int& count) {
    Fill(column, row, color, count, [](const AiNode& n) { return !n.removal; },
         [](AiNode& n) { n.removal = true; });
  }

  Slots m_nodes;
  int m_count = 0;
  int m_width = 0;
  int m_height = 0;
  const std::vector<int>* m_candidates = nullptr;
};

// Goes through a CGameMap, so the helpers see the colours the grid itself gives.
ColorBoard BoardOf(const BoardRows& rows) {
  CGameMap grid;
  FillGrid(grid, rows);
  return ColorsOf(grid);
}

BoardRows TextOf(const ColorBoard& board) {
  BoardRows rows(board.height, std::string(board.width, '.'));
  for (int cell = 0; cell < board.Count(); ++cell)
    rows[cell / board.width][cell % board.width] = CharOfColor(board.colors[cell]);
  return rows;
}

std::vector<int> CellsOfSize(CGameMap& grid, int n) {
  std::vector<int> cells = {99};  // replaced, not added to
  FindCandidates(grid, n, cells);
  return cells;
}

// The weights as the plain procedure lists them: each candidate once per unit.
std::vector<int> Expanded(const std::vector<int>& candidates, const std::vector<int>& weights) {
  std::vector<int> list;
  for (std::size_t i = 0; i < candidates.size(); ++i) list.insert(list.end(), weights[i], candidates[i]);
  return list;
}

TEST(DuelLookAhead, CollapseDropsAColumnKeepingItsOrder) {
  ColorBoard board = BoardOf({"1", "2", "3", "."});
  Collapse(board);
  EXPECT_EQ(TextOf(board), (BoardRows{".", "1", "2", "3"}));
}

// The two inner runs of empty columns close one after the other, and the trailing empty column
// stays empty.
TEST(DuelLookAhead, CollapseClosesInnerEmptyColumnsTowardTheLeft) {
  ColorBoard board = BoardOf({"1..2..3.", "1..2..3."});
  Collapse(board);
  EXPECT_EQ(TextOf(board), (BoardRows{"123.....", "123....."}));
}

TEST(DuelLookAhead, RemovalTakesTheWholeClusterAndLeavesASinglePiece) {
  ColorBoard board = BoardOf({"001", "011", "203"});
  // Cell 4 is a 1, and its cluster is cells 2, 4 and 5. RemoveCluster clears them without any
  // fall.
  RemoveCluster(board, 4);
  EXPECT_EQ(TextOf(board), (BoardRows{"00.", "0..", "203"}));
  RemoveCluster(board, 6);  // a single piece
  EXPECT_EQ(TextOf(board), (BoardRows{"00.", "0..", "203"}));
  RemoveCluster(board, 2);  // an empty cell
  EXPECT_EQ(TextOf(board), (BoardRows{"00.", "0..", "203"}));
  // The 0s at 0, 1 and 3 remain joined, cell 7 is a lone 0, and cell 5 was emptied.
  EXPECT_EQ(ClusterSize(board, 0), 3);
  EXPECT_EQ(ClusterSize(board, 7), 1);
  EXPECT_EQ(ClusterSize(board, 5), 0);
}

// Column 0 holds, from the top, 1 0 0 1 1: taking the pair of 0s drops the top
// 1 onto the pair of 1s, a cluster of 3; taking the 1s makes none.
const BoardRows kJoiningBoard = {"123", "045", "023", "145", "123"};

// Taking cell 3 or 6 leaves column 0 as . . 1 1 1, a cluster of three cells, so each weighs 3.
// Taking the 1s at 9 or 12 forms nothing.
TEST(DuelComputer, MoveThatJoinsAClusterOfNPlusOneIsWeightedByItsCells) {
  CGameMap grid;
  FillGrid(grid, kJoiningBoard);
  const std::vector<int> candidates = CellsOfSize(grid, 2);
  ASSERT_EQ(candidates, (std::vector<int>{3, 6, 9, 12}));
  CAI_ ai;
  ai.SetBoard(grid, &candidates);
  SeedRand(3);
  const int move = ai.GetMove(2);
  EXPECT_TRUE(move == 3 || move == 6) << move;
  EXPECT_EQ(ai.Weights(), (std::vector<int>{3, 3, 0, 0}));
  // The six entries of the weighted list, in order, for the draws 0 to 5 and
  // again for 6 to 11.
  for (int draw = 0; draw < 12; ++draw)
    EXPECT_EQ(PickMove(candidates, ai.Weights(), draw), draw % 6 < 3 ? 3 : 6) << draw;
}

TEST(DuelComputer, MoveThatMakesTwoClustersOfNPlusOneCountsTheCellsOfBoth) {
  // Taking the pair of 0s drops the 1s onto a 1 and the 2s onto a 2: two
  // clusters of 3. Taking the pair of 1s or of 2s makes none.
  CGameMap grid;
  FillGrid(grid, {"12", "12", "00", "12"});
  const std::vector<int> candidates = CellsOfSize(grid, 2);
  ASSERT_EQ(candidates, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  CAI_ ai;
  ai.SetBoard(grid, &candidates);
  SeedRand(8);
  const int move = ai.GetMove(2);
  EXPECT_TRUE(move == 4 || move == 5) << move;
  // 6 is the three cells of each of the two clusters of 3.
  EXPECT_EQ(ai.Weights(), (std::vector<int>{0, 0, 0, 0, 6, 6}));
}

// No move forms a cluster of 3, so every weight is 0 and the move is candidates[draw % 12] for the
// first draw after the seed.
TEST(DuelComputer, WithoutAnyClusterOfNPlusOneTheChoiceIsUniform) {
  CGameMap grid;
  FillGrid(grid, {"0011", "2345", "2345"});
  const std::vector<int> candidates = CellsOfSize(grid, 2);
  ASSERT_EQ(candidates.size(), 12u);
  CAI_ ai;
  ai.SetBoard(grid, &candidates);
  SeedRand(11);
  const int draw = Rand();
  SeedRand(11);
  EXPECT_EQ(ai.GetMove(2), candidates[draw % candidates.size()]);
  EXPECT_EQ(ai.Weights(), std::vector<int>(12, 0));
  std::set<int> chosen;
  // With all weights zero, PickMove falls back on the candidates, so twelve consecutive draws
  // reach all twelve.
  for (int d = 0; d < 12; ++d) chosen.insert(PickMove(candidates, ai.Weights(), d));
  EXPECT_EQ(chosen.size(), 12u);
}

TEST(DuelComputer, NoCandidateGivesNoMoveAndDrawsNothing) {
  CGameMap grid;
  FillGrid(grid, kJoiningBoard);
  const std::vector<int> none;
  CAI_ ai;
  ai.SetBoard(grid, &none);
  SeedRand(5);
  const int next = Rand();
  SeedRand(5);
  EXPECT_EQ(ai.GetMove(2), -1);
  // The next draw is still the seed's first one, so GetMove drew nothing.
  EXPECT_EQ(Rand(), next);
  EXPECT_EQ(PickMove(none, {}, 0), -1);
}

TEST(DuelComputer, CopyAnswersClusterSizesAsTheGridDoes) {
  CGameMap grid;
  FillGrid(grid, {"0011.", "2.345", "22345"});
  CAI_ ai;
  const std::vector<int> candidates;
  ai.SetBoard(grid, &candidates);
  // This covers every cell, the empty 4 and 6 included.
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    EXPECT_EQ(ai.GetClusterSize(static_cast<int>(cell)), grid.GetClusterSize(cell)) << cell;
}

TEST(DuelComputer, LookAheadLeavesTheGridAsItWas) {
  CGameMap grid;
  FillGrid(grid, kJoiningBoard);
  grid.At(0)->m_selected = true;
  const std::vector<int> candidates = CellsOfSize(grid, 2);
  CAI_ ai;
  ai.SetBoard(grid, &candidates);
  // The look-ahead works on its own copy. The colours and the selection set on cell 0 survive, and
  // no piece is left visited or exploding.
  ai.GetMove(2);
  EXPECT_EQ(GridText(grid), kJoiningBoard);
  EXPECT_EQ(MarkText(grid, [](const CPiece& p) { return p.m_selected; }),
            (BoardRows{"x..", "...", "...", "...", "..."}));
  EXPECT_EQ(MarkText(grid, [](const CPiece& p) { return p.m_visited || p.m_exploding; }),
            (BoardRows{"...", "...", "...", "...", "..."}));
}

// The board sizes the shipped resource file gives the Duel.
std::vector<std::pair<int, int>> DuelSizes() {
  OConfig config;
  config.LoadFromString(ResourceConfigText());
  std::vector<std::pair<int, int>> sizes;
  for (const char* level : {"easy", "medium", "hard"}) {
    const std::string key = std::string("TurnGame.") + level;
    // -1 marks a missing key, which the comparison test rejects through ASSERT_GT.
    sizes.emplace_back(config.GetInt(key + ".w", -1), config.GetInt(key + ".h", -1));
  }
  return sizes;
}

// A dealt board, then some random moves played on it, so the boards compared
// also have fallen pieces and closed columns.
PlainAi PlayedBoard(int columns, int rows, unsigned seed, CGameMap& grid) {
  SeedRand(seed);
  grid.Resize(columns, rows);
  // Colours are drawn column by column from the seeded generator, the order the game's own deal
  // uses.
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < rows; ++row)
      grid.m_cells[column + row * columns] = std::make_unique<CPiece>(Rand() % kColorCount);
  PlainAi plain;
  const std::vector<int> none;
  plain.SetBoard(grid, &none);
  // seed % 25 gives 0 to 24 moves. A drawn cell that is empty or a single piece changes nothing
  // but still uses a draw.
  const int moves = static_cast<int>(seed % 25);
  for (int move = 0; move < moves; ++move) {
    plain.RemoveCluster(Rand() % (columns * rows));
    plain.Collapse();
  }
  // The grid is refilled from the played copy, so grid and plain describe the same board.
  FillGrid(grid, plain.Text());
  return plain;
}

TEST(DuelComputer, ChoosesAsThePlainProcedureOnSeededBoardsOfEveryShippedSize) {
  constexpr unsigned kBoardsPerSize = 300;
  const auto sizes = DuelSizes();
  int compared = 0;
  for (const auto& [columns, rows] : sizes) {
    ASSERT_GT(columns, 0);
    ASSERT_GT(rows, 0);
    for (unsigned seed = 1; seed <= kBoardsPerSize; ++seed) {
      CGameMap grid;
      PlainAi plain = PlayedBoard(columns, rows, seed, grid);
      // The sizes the Duel asks for: 2, and a few larger ones the board has.
      for (const int n : {2, 3, 4, 5}) {
        const std::vector<int> candidates = CellsOfSize(grid, n);
        // A board with no cluster of n gives nothing to compare.
        if (candidates.empty()) continue;
        plain.SetBoard(grid, &candidates);
        CAI_ fast;
        fast.SetBoard(grid, &candidates);
        // One draw seed per board and size, replayed for both players; seed 3 with n 4 gives 25.
        const unsigned drawSeed = seed * 7 + n;
        SeedRand(drawSeed);
        const int plainMove = plain.GetMove(n);
        const int plainNext = Rand();
        SeedRand(drawSeed);
        const int fastMove = fast.GetMove(n);
        ASSERT_EQ(fastMove, plainMove) << columns << "x" << rows << " seed " << seed << " n " << n;
        // Matching the next draw shows the fast player used exactly one draw, as the plain one
        // does.
        ASSERT_EQ(Rand(), plainNext) << "one draw each";
        // Expanded into repeated candidates, the weights must equal the plain list entry for
        // entry, order included.
        ASSERT_EQ(Expanded(candidates, fast.Weights()), plain.m_weighted)
            << columns << "x" << rows << " seed " << seed << " n " << n;
        ++compared;
      }
    }
  }
  // This is only a lower bound, since sizes without candidates are skipped.
  EXPECT_GE(compared, static_cast<int>(sizes.size() * kBoardsPerSize));
}

TEST(DuelComputer, EveryDrawPicksTheEntryOfTheWeightedList) {
  // Large weights, so the summed weight passes the generator's range.
  CGameMap grid;
  // 77 % 25 = 2 random moves are played before the comparison.
  PlainAi plain = PlayedBoard(14, 14, 77, grid);
  const std::vector<int> candidates = CellsOfSize(grid, 2);
  ASSERT_FALSE(candidates.empty());
  plain.SetBoard(grid, &candidates);
  plain.GetMove(2);
  CAI_ fast;
  fast.SetBoard(grid, &candidates);
  fast.GetMove(2);
  const std::vector<int>& list = plain.m_weighted;
  ASSERT_FALSE(list.empty());
  // Every value the generator can give is tried, so PickMove must map a draw to list[draw % list
  // size], just as the plain player's Rand() % size does.
  for (int draw = 0; draw <= kRandMax; ++draw)
    ASSERT_EQ(PickMove(candidates, fast.Weights(), draw), list[draw % list.size()]) << draw;
}

}  // namespace
