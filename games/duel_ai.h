#pragma once
// The Duel's computer player. Asked for one move at a time, it picks one of the
// cells whose cluster has exactly the size n to remove now, preferring moves
// after which clusters of n + 1 exist (a side keeps its turn while it can take
// ever larger clusters): one random draw, weighted by how many pieces end up in
// such clusters, uniform when no move makes one. The look-ahead works on flat
// arrays of colours of its own, never on the pieces or the screen.

#include <cstdint>
#include <vector>

class CGameMap;

// A board as colours only: row-major (cell = column + row x width, row 0 at the
// top), kNoColor for an empty cell.
struct ColorBoard {
  int width = 0;
  int height = 0;
  std::vector<std::int32_t> colors;

  int Count() const { return width * height; }
  bool Empty(int cell) const { return colors[cell] < 0; }
};

// The colours of a grid; an empty board for a grid without cells.
ColorBoard ColorsOf(const CGameMap& grid);

// Size of the exact-colour cluster at the cell; 0 for an empty cell.
int ClusterSize(const ColorBoard& board, int cell);
// Takes the cluster at the cell off the board; a single piece stays.
void RemoveCluster(ColorBoard& board, int cell);
// Every piece falls as far as its column allows, keeping the column's order,
// then empty columns close toward the left, all at once.
void Collapse(ColorBoard& board);

// The cells whose cluster on the grid has exactly n pieces, in index order:
// the computer's candidates for a move of n.
void FindCandidates(CGameMap& grid, int n, std::vector<int>& candidates);

// The choice for one random draw: with any weight, the candidate whose share of
// the summed weights the draw (taken modulo that sum) falls into, each
// candidate's share being its weight, in list order; without, the candidate at
// the draw modulo their count. -1 for no candidates.
int PickMove(const std::vector<int>& candidates, const std::vector<int>& weights, int draw);

class CAI_ {
 public:
  CAI_() = default;
  virtual ~CAI_() = default;

  // Takes a colour copy of the grid (none for a grid without cells) and keeps
  // the candidate list, which stays the caller's.
  void SetBoard(const CGameMap& grid, const std::vector<int>* candidates);
  // Cluster size on the copy, as the grid's own query answers it.
  int GetClusterSize(int cell) const;
  // Weighs every candidate (cells whose cluster has n pieces) and draws once
  // from the engine's generator; -1, without a draw, when there is no board or
  // no candidate.
  int GetMove(int n);
  // The weight of each candidate from the last GetMove: the cells lying in
  // clusters of n + 1 once that candidate's cluster is gone and the board has
  // collapsed.
  const std::vector<int>& Weights() const { return m_weights; }

 private:
  void Weigh(int n);
  // Labels the clusters of `board` into `label` (one number per cluster, -1
  // for empty cells) and their sizes into `sizes`.
  void LabelClusters(const ColorBoard& board, std::vector<int>& label, std::vector<int>& sizes);
  // Cells of `board` lying in clusters of exactly `size` pieces.
  int CellsInClustersOf(const ColorBoard& board, int size);

  ColorBoard m_board;
  const std::vector<int>* m_candidates = nullptr;
  std::vector<int> m_weights;
  // Work space kept between decisions so a decision allocates once at most.
  ColorBoard m_work;
  std::vector<int> m_boardLabel;
  std::vector<int> m_boardSizes;
  std::vector<int> m_workLabel;
  std::vector<int> m_workSizes;
  std::vector<int> m_stack;
  std::vector<char> m_seen;
  std::vector<int> m_weightOfCluster;
};
