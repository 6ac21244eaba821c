/*
 * Keeps the board as a row-major vector of owned pieces and answers the games' cluster questions
 * on it. One recursive fill, given a test and a mark, drives the counting, highlighting and
 * explosion searches. Each search relies on the mark setting a per-piece flag so that no piece is
 * taken twice, and the counting flag is reset afterwards. Piece frames come from the global skin
 * table, and CUndo keeps colour-only copies of the grid and later rebuilds the differing cells
 * with fresh clips.
 */
#include "games/game_map.h"

#include <algorithm>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/screen.h"
#include "games/global.h"

namespace {

constexpr int kFramesPerSkin = 2;  // normal look, then highlighted look

// Frame = 2 x skin + lookOffset, so colour 3 with skin 2 shows frame 4 normally and 5 highlighted.
// A piece without a clip is skipped, and bonus and colourless pieces show frame 0 whatever the
// look.
void ShowFrame(CPiece& piece, int lookOffset) {
  if (!piece.m_clip) return;
  if (piece.IsBonus() || piece.m_color < 0) {
    piece.m_clip->SetFrame(0, -1);
    return;
  }
  const int skin = g_global.m_skins[piece.m_color];
  piece.m_clip->SetFrame(kFramesPerSkin * skin + lookOffset, -1);
}

}  // namespace

bool CPiece::IsBonus() const { return m_color >= kFirstBonusColor; }
void CPiece::ShowNormalFrame() { ShowFrame(*this, 0); }
void CPiece::ShowHighlightedFrame() { ShowFrame(*this, 1); }

void RemovePiece(OEngine* screen, std::unique_ptr<CPiece>& slot) {
  if (!slot) return;
  if (slot->m_clip && screen) screen->RemoveClip(slot->m_clip);
  slot.reset();
}

// The old cells go before the size check, so a failed call also leaves no cells and m_count 0,
// while m_width and m_height keep their earlier values. 65536 x 65536 gives 2^32, one past
// UINT32_MAX, and fails.
bool CGameMap::Resize(std::uint32_t columns, std::uint32_t rows) {
  m_cells.clear();
  m_cellSize = 0;
  const std::uint64_t count = std::uint64_t{columns} * rows;
  // A product that does not fit the cell index is no board either.
  m_count = count > UINT32_MAX ? 0 : static_cast<std::uint32_t>(count);
  if (m_count == 0) return false;
  m_cells.resize(m_count);
  m_width = columns;
  m_height = rows;
  return true;
}

double CGameMap::GetCellSize(int pixelWidth, int /*pixelHeight*/) const {
  if (m_width == 0) return 0;
  // The width minus the m_width + 1 gaps, split over the columns: 580 pixels, 10 columns and gap 0
  // give 58, and gap 2 gives (580 - 22) / 10 = 55.8.
  return (pixelWidth - static_cast<double>(m_gap) * (m_width + 1)) / m_width;
}

bool CGameMap::IsSelected(std::uint32_t cell) {
  CPiece* piece = At(cell);
  if (!piece) return false;
  // Asking about a piece outside the highlight drops the whole highlight, so this is not a pure
  // test.
  if (!piece->m_selected && m_selectionShown) ClearSelection();
  return piece->m_selected;
}

void CGameMap::ClearSelection() {
  if (!m_selectionShown) return;
  for (auto& piece : m_cells) {
    if (!piece) continue;
    piece->m_selected = false;
    piece->ShowNormalFrame();
  }
  m_selectionShown = false;
}

// Depth-first, recursing as deep as the cluster is large. take must reject any piece whose flag
// mark sets, and mark runs before the neighbours are visited; otherwise two neighbours would keep
// revisiting each other. count rises once per marked piece.
template <typename Take, typename Mark>
void CGameMap::Fill(int column, int row, int& count, const Take& take, const Mark& mark) {
  CPiece* piece = At(static_cast<std::uint32_t>(column) + static_cast<std::uint32_t>(row) * m_width);
  if (!piece || !take(*piece)) return;
  mark(*piece);
  ++count;
  const int width = static_cast<int>(m_width);
  const int height = static_cast<int>(m_height);
  if (column + 1 < width) Fill(column + 1, row, count, take, mark);
  if (row + 1 < height) Fill(column, row + 1, count, take, mark);
  if (column - 1 >= 0) Fill(column - 1, row, count, take, mark);
  if (row - 1 >= 0) Fill(column, row - 1, count, take, mark);
}

void CGameMap::CountCluster(int column, int row, int color, int& count) {
  Fill(
      column, row, count,
      [color](const CPiece& p) { return !p.m_visited && p.m_color == color; },
      [](CPiece& p) { p.m_visited = true; });
}

void CGameMap::MarkSelected(int column, int row, int color, int& count) {
  Fill(
      column, row, count,
      [color](const CPiece& p) { return !p.m_selected && p.m_color == color; },
      [](CPiece& p) {
        p.m_selected = true;
        p.ShowHighlightedFrame();
      });
}

void CGameMap::MarkExploding(int column, int row, int color, int& count) {
  Fill(
      column, row, count,
      [color](const CPiece& p) {
        // Bonus pieces of any kind are taken and the fill carries on through them, so same-colour
        // pieces reached only across a bonus piece explode too.
        return !p.m_exploding && (p.m_color == color || p.IsBonus());
      },
      [](CPiece& p) {
        p.m_exploding = true;
        p.m_selected = false;
      });
}

int CGameMap::GetClusterSize(std::uint32_t cell) {
  CPiece* piece = At(cell);
  if (!piece) return 0;
  int count = 0;
  CountCluster(static_cast<int>(cell % m_width), static_cast<int>(cell / m_width), piece->m_color,
               count);
  // When count is 1 only the start piece was marked, so resetting it alone keeps m_visited false
  // outside the fill; larger clusters clear every cell.
  if (count == 1) {
    piece->m_visited = false;
  } else {
    for (auto& p : m_cells)
      if (p) p->m_visited = false;
  }
  return count;
}

int CGameMap::SelectCluster(std::uint32_t cell) {
  CPiece* piece = At(cell);
  if (!piece) return 0;
  int count = 0;
  MarkSelected(static_cast<int>(cell % m_width), static_cast<int>(cell / m_width), piece->m_color,
               count);
  // A lone piece is unmarked and left out of the highlight. 0 comes back when the start piece was
  // already highlighted, because the fill rejects it.
  if (count == 1) {
    piece->m_selected = false;
    piece->ShowNormalFrame();
    return 1;
  }
  m_selectionShown = true;
  return count;
}

void CGameMap::ExplodeCluster(std::uint32_t cell) {
  CPiece* piece = At(cell);
  if (!piece) return;
  int count = 0;
  MarkExploding(static_cast<int>(cell % m_width), static_cast<int>(cell / m_width), piece->m_color,
                count);
  // A lone piece does not explode: its flag is undone and no sound plays.
  if (count == 1) {
    piece->m_exploding = false;
    piece->ShowNormalFrame();
    return;
  }
  m_exploding = true;
  g_global.PlayGameSound(kSoundExplode, false);
}

bool CGameMap::IsMoving() const {
  for (const auto& piece : m_cells)
    if (piece && piece->m_moving) return true;
  return false;
}

int CGameMap::GetEmptyTopRows() const {
  int rows = 0;
  // Walks the empty run from cell 0 and counts each cell i = 1 + r x m_width it passes, for r >=
  // 1. Width 10 with the first piece in cell 25 passes cells 11 and 21, giving 2.
  for (std::uint32_t i = 0; i < m_count && !m_cells[i]; ++i)
    if (i >= 2 && (i - 1) % m_width == 0) ++rows;
  return rows;
}

int CGameMap::GetPieceCount() const {
  int count = 0;
  for (const auto& piece : m_cells)
    if (piece) ++count;
  return count;
}

// Only colours survive in the copied pieces; their clips, selection, motion and other flags start
// at their defaults.
void CUndo::Push(const CGameMap& grid) {
  auto copy = std::make_unique<CGameMap>();
  copy->m_selectionShown = grid.m_selectionShown;
  copy->m_exploding = grid.m_exploding;
  copy->m_moving = grid.m_moving;
  copy->m_count = grid.m_count;
  copy->m_width = grid.m_width;
  copy->m_height = grid.m_height;
  copy->m_gap = grid.m_gap;
  copy->m_cellSize = grid.m_cellSize;
  copy->m_cells.resize(grid.m_cells.size());
  for (std::size_t i = 0; i < grid.m_cells.size(); ++i)
    if (grid.m_cells[i]) copy->m_cells[i] = std::make_unique<CPiece>(grid.m_cells[i]->m_color);
  m_snapshots.push_front(std::move(copy));
}

namespace {

// A restored piece's clip: the normal and the highlighted picture of its colour.
OClip* MakeRestoredClip(const OBitmap* normal, const OBitmap* highlighted) {
  auto* clip = new OClip();
  clip->AddFrame(new OBitmap(normal));
  clip->AddFrame(new OBitmap(highlighted));
  return clip;
}

}  // namespace

void CUndo::Restore(CGameMap& grid, OEngine* screen,
                    const std::unique_ptr<OBitmap>* normalBitmaps,
                    const std::unique_ptr<OBitmap>* highlightedBitmaps, int boardX, int boardY) {
  if (m_snapshots.empty()) return;
  const CGameMap& snapshot = *m_snapshots.front();
  // Only the first cells up to the smaller count are restored; any further cells of the grid stay
  // as they are.
  const std::uint32_t cells = std::min<std::uint32_t>(snapshot.m_count, grid.m_count);
  for (std::uint32_t i = 0; i < cells; ++i) {
    const CPiece* saved = snapshot.At(i);
    std::unique_ptr<CPiece>& slot = grid.m_cells[i];
    // A cell whose colour already matches keeps its piece, clip and flags. Any other cell is
    // cleared and rebuilt, and without a screen the new piece gets no clip.
    if (saved && slot && slot->m_color == saved->m_color) continue;
    RemovePiece(screen, slot);
    if (!saved) continue;
    slot = std::make_unique<CPiece>(saved->m_color);
    if (!screen) continue;
    OClip* clip = MakeRestoredClip(normalBitmaps[saved->m_color].get(),
                                   highlightedBitmaps[saved->m_color].get());
    // The clip sits on the cell's top-left corner: cell 23 on a 10-wide grid with cell size 58
    // lies 174 pixels right of and 116 below the board origin.
    clip->x = boardX + (i % grid.m_width) * grid.m_cellSize;
    clip->y = boardY + (i / grid.m_width) * grid.m_cellSize;
    clip->z = g_global.m_pieceLayer;
    clip->visible = true;
    clip->stopped = true;
    slot->m_clip = clip;
    screen->AddClip(clip);
  }
  m_snapshots.pop_front();
}

void CUndo::Clear() { m_snapshots.clear(); }
