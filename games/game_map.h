#pragma once
// The board grid every game plays on (CGameMap: row-major cells of pieces with the
// cluster searches, highlight, explosion marks and counts), one board piece
// (CPiece) and the stack of board snapshots for undo (CUndo). No timing and no
// drawing of their own: the game base moves, fades and deletes pieces.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class OBitmap;
class OClip;
class OEngine;

class CPiece {
 public:
  CPiece() = default;
  explicit CPiece(std::int32_t color) : m_color(color) {}
  // The clip belongs to the screen's clip list and is not deleted here.
  virtual ~CPiece() = default;

  bool IsBonus() const;
  // Shows the normal or the highlighted look of the piece's colour in its skin
  // (frame 2 x skin, or 2 x skin + 1); a bonus piece always shows frame 0.
  void ShowNormalFrame();
  void ShowHighlightedFrame();

  std::int32_t m_color = -1;  // -1 none, 0 to 5 normal, 10 and above bonus kinds
  bool m_selected = false;    // member of the highlighted cluster
  bool m_exploding = false;   // fading out
  bool m_chameleon = false;   // the Chaser's colour-changing piece
  OClip* m_clip = nullptr;    // lives in the game screen's clip list
  bool m_moving = false;      // travelling from m_startNormPos to m_endNormPos
  bool m_visited = false;     // mark of the cluster-size fill; false outside it
  std::int32_t m_startNormPos = 0;
  std::int32_t m_endNormPos = 0;
};

class CGameMap {
 public:
  CGameMap() = default;
  CGameMap(const CGameMap&) = delete;
  CGameMap& operator=(const CGameMap&) = delete;
  // Deletes the pieces still in the cells; their clips must already be off the
  // screen (the game base removes them first).
  virtual ~CGameMap() = default;

  // A new empty grid of columns x rows with cell size 0. Pieces still in the old
  // cells are deleted, so callers take their clips off the screen first. False
  // (no cells) when the grid would be empty or too large to address.
  bool Resize(std::uint32_t columns, std::uint32_t rows);
  // Edge of a square cell for a board of the given pixel width; the height is
  // not used.
  double GetCellSize(int pixelWidth, int pixelHeight) const;

  // The piece in a cell (null when empty); cell must be below m_count.
  CPiece* At(std::uint32_t cell) const { return m_cells[cell].get(); }
  bool HasCells() const { return !m_cells.empty(); }

  // False for an empty cell; a piece outside the shown highlight clears that
  // highlight first.
  bool IsSelected(std::uint32_t cell);
  void ClearSelection();
  // Size of the cluster at the cell (exact colour); 0 for an empty cell.
  int GetClusterSize(std::uint32_t cell);
  // Highlights the cluster at the cell and returns its size: 1 for a single
  // piece (left unhighlighted), 0 for an empty cell or one already highlighted.
  int SelectCluster(std::uint32_t cell);
  // Marks the cluster at the cell, and every bonus piece touching it, as
  // exploding; a single piece stays.
  void ExplodeCluster(std::uint32_t cell);
  bool IsMoving() const;
  // The number of rows r >= 1 whose cell in column 1 the empty run from cell 0
  // reaches (the games' "nearly full" measure, not the count of empty rows).
  int GetEmptyTopRows() const;
  int GetPieceCount() const;

  // Cell storage, row-major: cell = column + row x m_width, row 0 at the top.
  std::vector<std::unique_ptr<CPiece>> m_cells;
  bool m_selectionShown = false;  // a cluster of 2 or more is highlighted
  bool m_exploding = false;       // an explosion fade is running
  bool m_moving = false;          // falls or column shifts are running
  std::uint32_t m_count = 0;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint32_t m_gap = 0;  // pixels between cells; 0 in every game
  double m_cellSize = 0;

 private:
  // The three flood fills: right, down, left, up from (column, row).
  void CountCluster(int column, int row, int color, int& count);
  void MarkSelected(int column, int row, int color, int& count);
  void MarkExploding(int column, int row, int color, int& count);
  template <typename Take, typename Mark>
  void Fill(int column, int row, int& count, const Take& take, const Mark& mark);
};

class CUndo {
 public:
  CUndo() = default;
  CUndo(const CUndo&) = delete;
  CUndo& operator=(const CUndo&) = delete;
  virtual ~CUndo() = default;

  // Pushes a colour-only copy of the grid.
  void Push(const CGameMap& grid);
  // Puts the newest snapshot back on the grid: pieces that differ are replaced,
  // new ones get two-frame clips sharing normalBitmaps[colour] and
  // highlightedBitmaps[colour] and go onto the screen. Nothing when empty.
  void Restore(CGameMap& grid, OEngine* screen, const std::unique_ptr<OBitmap>* normalBitmaps,
               const std::unique_ptr<OBitmap>* highlightedBitmaps, int boardX, int boardY);
  void Clear();

  std::list<std::unique_ptr<CGameMap>> m_snapshots;  // newest first
};

// Takes a piece's clip off the screen (which deletes it) and deletes the piece.
void RemovePiece(OEngine* screen, std::unique_ptr<CPiece>& slot);
