/*
 * Implements the shared board mechanics that every game builds on. Init records the screen, the
 * clips and the board rectangle. NewLevel or LoadState fills m_map with pieces whose clips are
 * made from m_cellBitmaps and handed to the engine. Hover and Click highlight and flood clusters.
 * Each Update then runs three stages in order: the fade of exploding pieces, whose end removes
 * them and calls Normalize; the falls; and the column shifts, ending with OnSettled once nothing
 * moves. A moving piece keeps its old grid cell while its clip travels, and FinishMove moves it in
 * the grid only on arrival.
 */
#include "games/game_field.h"

#include <limits>
#include <string>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/config.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "games/global.h"

int CGameField::s_explosionAlpha = 0;

namespace {

// Default for a state key that is absent; LoadState treats a missing "size" with this value as no
// saved board.
constexpr int kMissingValue = -1;
// A bonus piece found by the demo counts as a cluster of this size.
constexpr int kDemoBonusWeight = 5;
// Clusters this small are re-chosen toward the bottom of the board.
constexpr int kDemoSmallCluster = 3;

// Key of one saved cell's field, for example cell 12 and "color" give "12.color".
std::string CellKey(std::uint32_t cell, const char* field) {
  return std::to_string(cell) + "." + field;
}

// The saved score is 0 to the largest int. GetInt would cut a larger written
// number down to that int, so the number as written is looked at too.
bool ScoreInRange(OConfig& state) {
  const double written = state.GetDouble("scores", 0);
  return state.GetInt("scores", 0) >= 0 && written <= std::numeric_limits<int>::max();
}

// The clip's first picture, or null when there is no clip.
const OBitmap* FirstFrame(const OClip* clip) { return clip ? clip->FirstPicture() : nullptr; }

// Clears all three velocities, so a clip placed or about to be given a new move keeps no motion
// from an earlier one.
void StopClip(OClip* clip) {
  clip->vx = clip->vy = clip->vz = 0;
}

}  // namespace

// With fewer than two frames, including a clip with none, this falls back to FirstFrame.
const OBitmap* HighlightPicture(const OClip* pieceClip) {
  if (pieceClip && pieceClip->frames.size() >= 2) return pieceClip->frames[1].get();
  return FirstFrame(pieceClip);
}

CGameField::CGameField() = default;

// The undo snapshots go first; pieces are taken off the screen only when pictures were made, as
// Clear does.
CGameField::~CGameField() {
  m_undo.Clear();
  if (m_cellBitmaps[0] || m_cellBitmaps[kPieceClipCount]) {
    for (auto& bitmap : m_cellBitmaps) bitmap.reset();
    DeleteBoardPieces();
  }
}

void CGameField::DeleteBoardPieces() {
  for (auto& slot : m_map.m_cells) RemovePiece(m_engine, slot);
}

// Only stores its arguments and always succeeds; the pieces and pictures come later from NewLevel
// or LoadState.
bool CGameField::Init(OEngine* engine, OClip** pieceClips, OClip** bonusClips, int x, int y,
                      int width, int height) {
  m_engine = engine;
  m_pieceClips = pieceClips;
  m_bonusClips = bonusClips;
  m_boardX = x;
  m_boardY = y;
  m_boardWidth = width;
  m_boardHeight = height;
  return true;
}

// The base ignores the sizes: it only marks the pictures for rescaling and ends the demo.
bool CGameField::NewGame(int /*columns*/, int /*rows*/) {
  m_bitmapsReady = false;
  m_demo = false;
  return true;
}

void CGameField::StopDemo() { m_demo = false; }
void CGameField::StartDemo() { m_demo = true; }

// The cell size is the map's, so this answers -1 until the grid has cells and a positive cell
// size.
int CGameField::GetCellAt(int x, int y) const {
  if (!m_map.HasCells() || m_map.m_cellSize <= 0) return -1;
  // Truncation toward zero: a point less than one cell left of or above the
  // board still gives column or row 0.
  const auto column = static_cast<std::int64_t>((x - m_boardX) / m_map.m_cellSize);
  const auto row = static_cast<std::int64_t>((y - m_boardY) / m_map.m_cellSize);
  // For example, with m_boardX 10 and cell size 20, x = 45 gives (45 - 10) / 20 = 1.75, column 1.
  if (column < 0 || row < 0 || column >= m_map.m_width || row >= m_map.m_height) return -1;
  return static_cast<int>(column + row * m_map.m_width);
}

int CGameField::GetPieceCount() const { return m_map.GetPieceCount(); }
bool CGameField::IsMoving() const { return m_map.IsMoving(); }

// Normal pictures are scaled to the cell size and highlighted ones to 4 pixels less; a slot stays
// null when its clip has no picture or its size is not positive.
void CGameField::ScaleBitmaps() {
  const int normal = static_cast<int>(m_map.m_cellSize);
  const int highlighted = static_cast<int>(m_map.m_cellSize - kHighlightShrink);
  for (int i = 0; i < kPieceClipCount; ++i) {
    const OBitmap* frame = m_pieceClips ? FirstFrame(m_pieceClips[i]) : nullptr;
    m_cellBitmaps[i] = frame && normal > 0 ? frame->Scaled(normal, normal) : nullptr;
  }
  for (int i = 0; i < kPieceClipCount; ++i) {
    const OBitmap* frame = m_pieceClips ? HighlightPicture(m_pieceClips[i]) : nullptr;
    m_cellBitmaps[kPieceClipCount + i] =
        frame && highlighted > 0 ? frame->Scaled(highlighted, highlighted) : nullptr;
  }
  m_bitmapsReady = true;
}

// Frames alternate per skin, normal then highlighted, so frame 2 x skin is the normal look and
// frame 2 x skin + 1 the highlighted one. A picture index is skin x kColorCount + colour, matching
// the layout of the piece clips.
std::unique_ptr<CPiece> CGameField::CreatePiece(int color) {
  if (color < 0 || color >= kColorCount) return nullptr;
  auto piece = std::make_unique<CPiece>(color);
  auto* clip = new OClip();
  // Half the shrink on each side centres the smaller highlighted picture in the cell, for example
  // 4 / 2 = 2 pixels right and down.
  constexpr int kHighlightOffset = kHighlightShrink / 2;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const int index = skin * kColorCount + color;
    clip->AddFrame(new OBitmap(m_cellBitmaps[index].get()));
    auto* highlighted = new OBitmap(m_cellBitmaps[kPieceClipCount + index].get());
    highlighted->xOffset += kHighlightOffset;
    highlighted->yOffset += kHighlightOffset;
    clip->AddFrame(highlighted);
  }
  piece->m_clip = clip;
  piece->ShowNormalFrame();
  return piece;
}

// Cell 7 on a board 5 wide lands at column 2, row 1, that is one cell size down and two across
// from the board's corner.
void CGameField::PlaceClip(OClip* clip, std::uint32_t cell) const {
  clip->x = m_boardX + (cell % m_map.m_width) * m_map.m_cellSize;
  clip->y = m_boardY + (cell / m_map.m_width) * m_map.m_cellSize;
  clip->z = g_global.m_pieceLayer;
  StopClip(clip);
}

CPiece* CGameField::PlaceNewPiece(int color, std::uint32_t cell) {
  return PlacePiece(CreatePiece(color), cell);
}

// The grid takes ownership of the piece and the engine gets its clip; the returned pointer stays
// owned by the grid.
CPiece* CGameField::PlacePiece(std::unique_ptr<CPiece> piece, std::uint32_t cell) {
  if (!piece) return nullptr;
  OClip* clip = piece->m_clip;
  PlaceClip(clip, cell);
  clip->visible = true;
  clip->stopped = true;
  m_map.m_cells[cell] = std::move(piece);
  m_engine->AddClip(clip);
  return m_map.m_cells[cell].get();
}

// The score and undo history are reset even when there is no board or screen to deal on.
void CGameField::NewLevel() {
  m_undo.Clear();
  g_global.m_score = 0;
  if (!m_map.HasCells() || !HasScreen()) return;
  RemoveAllPieces();
  m_gameOver = false;
  // Pictures are only rescaled when NewGame, Clear or a cell-size change in LoadState marked them
  // stale.
  if (!m_bitmapsReady) ScaleBitmaps();
  // Column by column, so a seed always deals the same board.
  for (std::uint32_t column = 0; column < m_map.m_width; ++column)
    for (std::uint32_t row = 0; row < m_map.m_height; ++row)
      PlaceNewPiece(Rand() % kColorCount, column + row * m_map.m_width);
  // A fresh deal starts at rest, with no fade or falls pending from the old board.
  m_map.m_moving = false;
  m_map.m_exploding = false;
}

void CGameField::RemoveAllPieces() { DeleteBoardPieces(); }

void CGameField::Clear() {
  m_undo.Clear();
  if (m_cellBitmaps[0] || m_cellBitmaps[kPieceClipCount]) {
    for (auto& bitmap : m_cellBitmaps) bitmap.reset();
    DeleteBoardPieces();
  }
  m_bitmapsReady = false;
  m_gameOver = false;
  m_demo = false;
}

// Scans every cell, stopping at the first one whose cluster has two or more pieces; an empty board
// is finished.
bool CGameField::IsFinished() {
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell)
    if (m_map.GetClusterSize(cell) >= 2) return false;
  return true;
}

void CGameField::Undo() {
  m_undo.Restore(m_map, m_engine, &m_cellBitmaps[0], &m_cellBitmaps[kPieceClipCount], m_boardX,
                 m_boardY);
}

void CGameField::PushUndo() { m_undo.Push(m_map); }

// Selection is cleared so no piece fades while still highlighted; the sound plays only when a
// piece was actually marked.
void CGameField::ExplodeAll() {
  bool marked = false;
  for (auto& piece : m_map.m_cells) {
    if (!piece) continue;
    piece->m_exploding = true;
    piece->m_selected = false;
    marked = true;
  }
  // Even an empty board runs its (empty) fade and then settles.
  m_map.m_exploding = true;
  if (marked) g_global.PlayGameSound(kSoundExplode, false);
}

// Returns 0 both for a cluster that is already highlighted and while pieces explode or move, so a
// caller only reacts to a new highlight.
int CGameField::Hover(int cell) {
  const auto index = static_cast<std::uint32_t>(cell);
  if (cell < 0 || index >= m_map.m_count || !m_map.At(index)) {
    m_map.ClearSelection();
    return 0;
  }
  // IsSelected first: it clears the highlight of another cluster.
  if (!m_map.IsSelected(index) && !m_map.m_exploding && !m_map.m_moving)
    return m_map.SelectCluster(index);
  return 0;
}

// Unlike Hover this reselects the cluster even if it is already highlighted, and an empty cell
// leaves the existing highlight in place.
int CGameField::HoverCell(int cell) {
  const auto index = static_cast<std::uint32_t>(cell);
  if (cell < 0 || index >= m_map.m_count) {
    m_map.ClearSelection();
    return 0;
  }
  if (!m_map.At(index) || m_map.m_exploding || m_map.m_moving) return 0;
  const int size = m_map.SelectCluster(index);
  if (size > 1) g_global.PlayGameSound(kSoundHighlight, true);
  return size;
}

// A snapshot is pushed only while a highlight is shown, just before the cluster at the cell is
// flooded.
void CGameField::Click(int cell) {
  const auto index = static_cast<std::uint32_t>(cell);
  if (cell < 0 || index >= m_map.m_count || !m_map.At(index)) return;
  if (m_map.m_exploding || m_map.m_moving) return;
  if (m_map.m_selectionShown) PushUndo();
  m_map.ExplodeCluster(index);
}

// The fade runs first, so when it ends its Normalize starts the falls that UpdateMoves advances in
// the same frame.
void CGameField::Update(int milliseconds) {
  UpdateExplosion(milliseconds);
  UpdateMoves();
}

// The fade accumulates in s_explosionAlpha. With alphaStep 10, speed coefficient 1 and 30 ms, each
// frame adds 10, so the pieces stay until the level passes 252.
void CGameField::UpdateExplosion(int milliseconds) {
  if (!m_map.m_exploding) return;
  // The game time passed in already carries the speed coefficient; the fade
  // applies it once more.
  const double alpha = s_explosionAlpha + g_global.m_difficulty->alphaStep *
                                              g_global.m_speedCoef * milliseconds /
                                              kFadeFrameMilliseconds;
  if (alpha < kFadeLastVisibleLevel + 1) {
    // A fade never runs back past opaque.
    s_explosionAlpha = alpha > 0 ? static_cast<int>(alpha) : 0;
    for (auto& piece : m_map.m_cells)
      if (piece && piece->m_exploding && piece->m_clip)
        piece->m_clip->SetTransparency(s_explosionAlpha);
    return;
  }
  // Past the last visible level, the fade is reset, the faded pieces are deleted and the falls
  // start.
  s_explosionAlpha = 0;
  m_map.m_exploding = false;
  for (auto& slot : m_map.m_cells)
    if (slot && slot->m_exploding) RemovePiece(m_engine, slot);
  Normalize();
}

// Scans from the last cell backwards, so the lowest gap of each column is met first. Pieces only
// get their moves here; their grid cells change in FinishMove.
void CGameField::Normalize() {
  m_normalizeType = kNormalizeFall;
  m_map.m_moving = true;
  const int width = static_cast<int>(m_map.m_width);
  const int height = static_cast<int>(m_map.m_height);
  for (int i = static_cast<int>(m_map.m_count) - 1; i >= 0; --i) {
    if (m_map.At(i)) continue;
    int run = 0;
    // Counts the empty cells from i upward in its column; a run reaching the full height is a
    // wholly empty column with nothing to fall.
    for (int c = i; c >= 0 && !m_map.At(c); c -= width) ++run;
    if (run >= height) continue;
    // Each piece above falls by the number of empty cells below it; a piece
    // started by a lower run already has its distance.
    int distance = run;
    // For example, with rows 0 to 3 holding A, empty, B, empty: from row 3 B gets distance 1 and
    // A, past one more gap, distance 2.
    for (int c = i - run * width; c >= 0; c -= width) {
      CPiece* piece = m_map.At(c);
      if (!piece) {
        ++distance;
      } else if (!piece->m_moving) {
        StartMove(c, c + distance * width);
      }
    }
  }
}

// Moves within one column are vertical, all others horizontal; a negative direction means up or
// left.
bool CGameField::StartMove(int from, int to) {
  const auto source = static_cast<std::uint32_t>(from);
  const auto target = static_cast<std::uint32_t>(to);
  if (source >= m_map.m_count || target >= m_map.m_count || from == to) return false;
  CPiece* piece = m_map.At(source);
  if (!piece || !piece->m_clip) return false;
  OClip* clip = piece->m_clip;
  StopClip(clip);
  const double direction = to < from ? -1.0 : 1.0;
  if (source % m_map.m_width == target % m_map.m_width) {
    clip->vy = direction * g_global.m_difficulty->speed * g_global.m_speedCoef;
  } else {
    // Column shifts keep the plain speed.
    clip->vx = direction * g_global.m_difficulty->speed;
  }
  piece->m_moving = true;
  piece->m_startNormPos = from;
  piece->m_endNormPos = to;
  return true;
}

// Fails while the target cell is still occupied, leaving the piece moving so a later frame can try
// again.
bool CGameField::FinishMove(int from, int to) {
  const auto source = static_cast<std::uint32_t>(from);
  const auto target = static_cast<std::uint32_t>(to);
  if (source >= m_map.m_count || target >= m_map.m_count || from == to) return false;
  if (!m_map.At(source) || m_map.At(target)) return false;
  m_map.m_cells[target] = std::move(m_map.m_cells[source]);
  CPiece* piece = m_map.At(target);
  if (piece->m_clip) PlaceClip(piece->m_clip, target);
  piece->m_moving = false;
  return true;
}

// Walks the bottom row from one column toward the other and returns the length of the first empty
// run that has a piece after it. For example, a row A, empty, empty, B gives 2, while trailing
// empty columns give 0.
int CGameField::GapOnBottomRow(int fromColumn, int toColumn) const {
  const std::uint32_t bottom = m_map.m_count - m_map.m_width;
  const int step = toColumn >= fromColumn ? 1 : -1;
  int empty = 0;
  for (int column = fromColumn; column != toColumn + step; column += step) {
    if (!m_map.At(bottom + column)) {
      ++empty;
    } else if (empty > 0) {
      return empty;
    }
  }
  return 0;
}

// The first bottom-row column without a piece, walking from fromColumn; toColumn when all hold
// pieces.
int CGameField::FirstEmptyBottomColumn(int fromColumn, int toColumn) const {
  const std::uint32_t bottom = m_map.m_count - m_map.m_width;
  const int step = toColumn >= fromColumn ? 1 : -1;
  for (int column = fromColumn; column != toColumn + step; column += step)
    if (!m_map.At(bottom + column)) return column;
  return toColumn;
}

// Columns split at firstRight = width - width / 2. For a width of 5 that is 3, so the left half is
// columns 2 down to 0 and the right half is columns 3 and 4.
int CGameField::GetColumnGap(bool rightHalf) const {
  if (!m_map.HasCells()) return 0;
  const int width = static_cast<int>(m_map.m_width);
  if (!m_centerCollapse) return GapOnBottomRow(0, width - 1);
  const int firstRight = width - width / 2;
  if (rightHalf) return firstRight <= width - 1 ? GapOnBottomRow(firstRight, width - 1) : 0;
  return GapOnBottomRow(firstRight - 1, 0);
}

// Every piece in the range gets a horizontal move of distance cells, negative for left; empty
// columns are skipped.
void CGameField::ShiftColumns(int firstColumn, int lastColumn, int distance) {
  const int width = static_cast<int>(m_map.m_width);
  const int step = lastColumn >= firstColumn ? 1 : -1;
  for (int row = 0; row < static_cast<int>(m_map.m_height); ++row)
    for (int column = firstColumn; column != lastColumn + step; column += step) {
      const int cell = column + row * width;
      if (m_map.At(cell)) StartMove(cell, cell + distance);
    }
}

// Closes one gap per call. After a shift arrives, UpdateShifts calls this again until no gap is
// left, and then the movement ends.
void CGameField::StartShift() {
  m_normalizeType = kNormalizeShift;
  const int width = static_cast<int>(m_map.m_width);
  if (!m_centerCollapse) {
    const int gap = GetColumnGap(false);
    if (gap == 0) return EndMovement();
    // For example, a bottom row A, empty, empty, B, C has a gap of 2 from column 1, so B and C
    // start toward columns 1 and 2.
    ShiftColumns(FirstEmptyBottomColumn(0, width - 1), width - 1, -gap);
    return;
  }
  const int firstRight = width - width / 2;
  const int rightGap = GetColumnGap(true);
  if (rightGap > 0)
    ShiftColumns(FirstEmptyBottomColumn(firstRight, width - 1), width - 1, -rightGap);
  const int leftGap = GetColumnGap(false);
  // The left half moves right, toward the centre, by its own gap.
  if (leftGap > 0) ShiftColumns(FirstEmptyBottomColumn(firstRight - 1, 0), 0, leftGap);
  if (rightGap == 0 && leftGap == 0) EndMovement();
}

void CGameField::EndMovement() {
  m_map.m_moving = false;
  OnSettled();
}

void CGameField::UpdateMoves() {
  if (!m_map.m_moving || !m_map.HasCells()) return;
  if (m_normalizeType == kNormalizeFall) UpdateFalls();
  // The shift phase also runs in the call that switched to it, unless the
  // board has already come to rest.
  if (m_map.m_moving && m_normalizeType == kNormalizeShift) UpdateShifts();
}

// Commits from the bottom up, so a lower piece leaves its cell before the piece falling into it is
// tried. Once no piece is moving the shift phase begins.
void CGameField::UpdateFalls() {
  int moving = 0;
  for (const auto& piece : m_map.m_cells)
    if (piece && piece->m_moving) ++moving;
  if (moving == 0) return StartShift();
  for (int cell = static_cast<int>(m_map.m_count) - 1; cell >= 0; --cell) {
    CPiece* piece = m_map.At(cell);
    if (!piece || !piece->m_moving) continue;
    const OClip* clip = piece->m_clip;
    const double targetY =
        m_boardY + (static_cast<std::uint32_t>(piece->m_endNormPos) / m_map.m_width) *
                       m_map.m_cellSize;
    // Arrived once the next step would reach or pass the target row.
    if (clip->y + clip->vy < targetY) continue;
    if (!FinishMove(piece->m_startNormPos, piece->m_endNormPos)) continue;
    g_global.PlayGameSound(kSoundLand, false);
    if (--moving == 0) return StartShift();
  }
}

// A piece arrives when its next step would reach or pass its target column in its direction of
// travel; only then does FinishMove move it in the grid.
bool CGameField::CommitShiftIfArrived(std::uint32_t cell, bool movesLeft) {
  CPiece* piece = m_map.At(cell);
  if (!piece || !piece->m_moving) return false;
  const OClip* clip = piece->m_clip;
  const double targetX =
      m_boardX + (static_cast<std::uint32_t>(piece->m_endNormPos) % m_map.m_width) *
                     m_map.m_cellSize;
  const double next = clip->x + clip->vx;
  if (movesLeft ? next > targetX : next < targetX) return false;
  return FinishMove(piece->m_startNormPos, piece->m_endNormPos);
}

void CGameField::UpdateShifts() {
  const std::uint32_t width = m_map.m_width;
  if (!m_centerCollapse) {
    // Left to right, so each piece moving left finds its target already vacated by the piece ahead
    // of it.
    for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) CommitShiftIfArrived(cell, true);
  } else {
    const std::uint32_t firstRight = width - width / 2;
    for (std::uint32_t row = 0; row < m_map.m_height; ++row)
      for (std::uint32_t column = firstRight; column < width; ++column)
        CommitShiftIfArrived(column + row * width, true);
    // Nearest the centre first, so each target is free when its piece arrives.
    for (std::uint32_t row = 0; row < m_map.m_height; ++row)
      for (std::uint32_t column = firstRight; column-- > 0;)
        CommitShiftIfArrived(column + row * width, false);
  }
  // Another gap may remain: StartShift starts the next shift or ends the movement.
  if (!m_map.IsMoving()) StartShift();
}

// Every cell writes a colour, kNoColor when empty; the other fields are written only for cells
// holding a piece.
void CGameField::SaveState(OConfig& state) {
  state.SetInt("size", static_cast<int>(m_map.m_count));
  state.SetInt("width", static_cast<int>(m_map.m_width));
  state.SetInt("height", static_cast<int>(m_map.m_height));
  state.SetInt("hasExplode", m_map.m_exploding ? 1 : 0);
  state.SetInt("hasNormalize", m_map.m_moving ? 1 : 0);
  // Written inverted on purpose: stored files rely on this meaning.
  state.SetInt("normalizeType", m_normalizeType == kNormalizeFall ? 1 : 0);
  state.SetInt("scores", g_global.m_score);
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
    const CPiece* piece = m_map.At(cell);
    state.SetInt(CellKey(cell, "color"), piece ? piece->m_color : kNoColor);
    if (!piece) continue;
    state.SetInt(CellKey(cell, "isExpolding"), piece->m_exploding ? 1 : 0);
    state.SetInt(CellKey(cell, "isMoving"), piece->m_moving ? 1 : 0);
    state.SetInt(CellKey(cell, "startNormPos"), piece->m_startNormPos);
    state.SetInt(CellKey(cell, "endNormPos"), piece->m_endNormPos);
  }
}

// The product is taken in long long so a large saved width and height cannot overflow before it is
// compared with the saved size.
bool CGameField::StateBoardFits(OConfig& state) const {
  const int size = state.GetInt("size", kMissingValue);
  const int width = state.GetInt("width", kMissingValue);
  const int height = state.GetInt("height", kMissingValue);
  return BoardFitsArea(width, height, m_boardWidth, m_boardHeight) &&
         static_cast<long long>(width) * height == size;
}

// With the default bonusColorEnd of kFirstBonusColor the bonus range is empty, so only normal
// colours pass.
bool CGameField::CheckState(OConfig& state, int bonusColorEnd) const {
  if (!StateBoardFits(state) || !ScoreInRange(state)) return false;
  const int size = state.GetInt("size", kMissingValue);
  const bool exploding = state.GetInt("hasExplode", 0) != 0;
  for (int cell = 0; cell < size; ++cell) {
    const int color = state.GetInt(CellKey(cell, "color"), kNoColor);
    if (color == kNoColor) continue;
    const bool normal = color >= 0 && color < kColorCount;
    const bool bonus = color >= kFirstBonusColor && color < bonusColorEnd;
    if (!normal && !bonus) return false;
    // Pieces only fade while the board's fade runs; without it they would stay.
    if (!exploding && state.GetInt(CellKey(cell, "isExpolding"), 0) != 0) return false;
  }
  return true;
}

bool CGameField::StateHasPieces(OConfig& state) const {
  if (!StateBoardFits(state)) return false;
  const int size = state.GetInt("size", kMissingValue);
  for (int cell = 0; cell < size; ++cell)
    if (state.GetInt(CellKey(cell, "color"), kNoColor) != kNoColor) return true;
  return false;
}

int CGameField::GetStateBonusColorEnd() const { return kFirstBonusColor; }

std::unique_ptr<CPiece> CGameField::MakeStatePiece(int color) { return CreatePiece(color); }

// Everything is checked before any piece is removed, so a rejected state leaves the current board
// as it was.
bool CGameField::LoadState(OConfig& state) {
  if (state.GetInt("size", kMissingValue) == kMissingValue) return false;
  if (!HasScreen() || !CheckState(state, GetStateBonusColorEnd())) return false;
  RemoveAllPieces();
  const int width = state.GetInt("width", kMissingValue);
  const int height = state.GetInt("height", kMissingValue);
  const double oldCellSize = m_map.m_cellSize;
  m_map.Resize(width, height);
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  // Pictures made for another cell size would not fit the loaded board.
  if (m_map.m_cellSize != oldCellSize) m_bitmapsReady = false;
  g_global.m_score = state.GetInt("scores", 0);
  m_map.m_exploding = state.GetInt("hasExplode", 0) != 0;
  m_map.m_moving = state.GetInt("hasNormalize", 0) != 0;
  // Saved 1 means the fall phase, in keeping with SaveState.
  m_normalizeType = state.GetInt("normalizeType", 0) == 1 ? kNormalizeFall : kNormalizeShift;
  if (!m_bitmapsReady) ScaleBitmaps();
  // The hook runs after the pictures are made and before the loop, so MakeStatePiece can rely on
  // what it prepares.
  OnRestoringBoard(state);
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
    const int color = state.GetInt(CellKey(cell, "color"), kNoColor);
    if (color == kNoColor) continue;
    CPiece* piece = PlacePiece(MakeStatePiece(color), cell);
    if (!piece) continue;
    // The saved moving flags are not read back: Normalize recomputes every fall from the restored
    // layout.
    piece->m_exploding = state.GetInt(CellKey(cell, "isExpolding"), 0) != 0;
    piece->m_startNormPos = state.GetInt(CellKey(cell, "startNormPos"), kMissingValue);
    piece->m_endNormPos = state.GetInt(CellKey(cell, "endNormPos"), kMissingValue);
  }
  if (m_map.m_exploding) {
    // The end of the fade starts the falls; falling now as well would settle
    // the board twice.
    m_map.m_moving = false;
  } else {
    Normalize();
  }
  m_engine->RedrawAll();
  return true;
}

// Scans forward from cell 0, or backward from the last cell, and returns the cell of the largest
// cluster. A cluster only replaces the best on a strictly larger size, so ties go to the cluster
// met first. A bonus piece ends the scan at once when bonusPiecesFirst is set.
int CGameField::ScanForDemo(bool downward, bool bonusPiecesFirst, int* best) {
  const int count = static_cast<int>(m_map.m_count);
  int chosen = 0;
  for (int step = 0; step < (downward ? count - 1 : count); ++step) {
    const int cell = downward ? count - 1 - step : step;
    CPiece* piece = m_map.At(cell);
    if (bonusPiecesFirst && piece && piece->IsBonus()) {
      *best = kDemoBonusWeight;
      return cell;
    }
    // A cluster counts at the first of its cells the scan meets; SelectCluster
    // answers 0 at the others, which are highlighted by then.
    const int size = m_map.SelectCluster(cell);
    if (size > *best) {
      *best = size;
      chosen = cell;
    }
  }
  return chosen;
}

void CGameField::PlayDemoMove(bool bonusPiecesFirst, bool explodeAllWhenStuck) {
  // The pointer's highlight would hide its cluster from the scan.
  m_map.ClearSelection();
  int best = 0;
  // The first scan finds the largest cluster, with ties going to the one nearest the top-left.
  int cell = ScanForDemo(false, bonusPiecesFirst, &best);
  m_map.ClearSelection();
  if (best < 2) {
    if (explodeAllWhenStuck) ExplodeAll();
    return;
  }
  // For small clusters the board is scanned again from the bottom. Starting the best at 1 lets
  // clusters of 2 count, so among equal sizes the one met first from the bottom wins. A bonus
  // piece weighs 5 and is never rescanned.
  if (best <= kDemoSmallCluster) {
    best = 1;
    cell = ScanForDemo(true, false, &best);
    m_map.ClearSelection();
  }
  Click(cell);
}
