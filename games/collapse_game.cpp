/*
 * Runs the Fighter on top of CGameField: NewLevel fills the lower rows at random, and each Update
 * advances a clock that builds the next row under the board piece by piece, then pushes it in as
 * the bottom row once it is full and one more piece time has passed; a push that finds the top row
 * occupied ends the game. The start row time, its step and the bonus-chance range come from the
 * resource file into g_global, and PushWhenDue shortens the row time after each push with the
 * shared spring-back counter s_speedUps. Clicks score clusters or fire bonus pieces through the
 * rules in collapse_bonus, hovering shows points or a bonus's reach, and SaveState/LoadState keep
 * the timings and the next row's colours, which LoadState checks against the current difficulty's
 * resource keys before it restores anything.
 */
#include "games/collapse_game.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/clip_num.h"
#include "engine/config.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "games/global.h"
#include "games/score_hint.h"

// Milliseconds gathered since the last demo move.
int CCollapseGame::s_demoTime = 0;
// The spring-back counter RowTimeAfterPush reads and raises; being static, one count serves every
// instance.
int CCollapseGame::s_speedUps = 0;
// Transparency the exploding next-row pieces have reached so far.
int CCollapseGame::s_nextRowAlpha = 0;
int CCollapseGame::s_popupTime = 0;

namespace {

// An absent timePassed, rowLength or width reads as -1 and so fails the range checks in
// CheckOwnState.
constexpr int kMissingValue = -1;
// The board starts filled from this fraction of its rows down.
constexpr int kStartRowsNumerator = 3;
// With 10 rows filling starts at row 10 * 3 / 5 = 6, so rows 6..9 start full; with 12 rows it is
// 36 / 5 = 7, rows 7..11.
constexpr int kStartRowsDenominator = 5;
// Bonus clip table entries of the kinds 10 to 17.
constexpr std::array<int, kFighterBonusKinds> kBonusClipOfKind = {0, 1, 2, 3, 4, 5, 10, 11};
// The next row fades twice as fast as the board.
constexpr int kNextRowFadeFrameMilliseconds = kFadeFrameMilliseconds / 2;

// Indexed by the difficulty index from CurrentLevel to build keys of the form
// "CollapseGame.medium.timeBuildLine".
constexpr const char* kLevelWords[kDifficultyCount] = {"easy", "medium", "hard"};

// Slot 3 gives "n3.color".
std::string SlotKey(std::uint32_t slot) {
  std::string key = "n";
  key += std::to_string(slot);
  key += ".color";
  return key;
}

// The difficulty is told by pointer identity; any pointer other than the medium or hard entry,
// null included, counts as easy.
int CurrentLevel() {
  if (g_global.m_difficulty == &g_global.m_medium) return kDifficultyMedium;
  if (g_global.m_difficulty == &g_global.m_hard) return kDifficultyHard;
  return kDifficultyEasy;
}

// Normal colours and the Fighter's bonus kinds; used to reject saved next-row colours.
bool IsKnownColor(int color) {
  return (color >= 0 && color < kColorCount) || IsFighterBonus(color);
}

std::string RowTimingKey(int level, const char* word) {
  return std::string("CollapseGame.") + kLevelWords[level] + "." + word;
}

// These two read the resource file directly, so CheckOwnState judges a save by the file's keys
// rather than by what g_global holds; absent keys give the defaults.
int StartRowTime(OConfig& resources, int level) {
  return resources.GetInt(RowTimingKey(level, "timeBuildLine"), kDefaultTimeBuildLine);
}

int RowTimeStep(OConfig& resources, int level) {
  return resources.GetInt(RowTimingKey(level, "timeBuildLineStep"), kDefaultTimeBuildLineStep);
}

}  // namespace

// The bonus settings are read once per game object; a BonusFragments of 0 makes every cluster
// score triple.
CCollapseGame::CCollapseGame() {
  OConfig resources;
  LoadResourceConfigOrReport(resources);
  m_bonusFragments = resources.GetInt("CollapseGame.BonusFragments", 0);
  m_delayShowBonusEffect = resources.GetInt("CollapseGame.delayShowBonusEffect", 0);
  m_speedShowBonusEffect = resources.GetDouble("CollapseGame.speedShowBonusEffect", 0.0);
}

CCollapseGame::~CCollapseGame() {
  RemoveNextRow();
  for (auto& clip : m_bonusTemplates) clip.reset();
  m_scoreHint.reset();
  m_popups.Clear();
}

// An index outside the difficulties leaves g_global unchanged.
void CCollapseGame::ReadRowTimings(OConfig& resources, int level) {
  if (level < 0 || level >= kDifficultyCount) return;
  g_global.m_timeBuildLine = StartRowTime(resources, level);
  g_global.m_timeBuildLineStep = RowTimeStep(resources, level);
}

void CCollapseGame::ReadBonusChance(OConfig& resources) {
  g_global.m_probabilityBegin = resources.GetInt("CollapseGame.Probability.begin", 0);
  g_global.m_probabilityEnd = resources.GetInt("CollapseGame.Probability.end", 0);
}

// Fails without a screen or when the map cannot take the size; otherwise it sizes cells to the
// board area, marks the bitmaps for rescaling on the next NewLevel and recreates the score hint.
bool CCollapseGame::NewGame(int columns, int rows) {
  if (!HasScreen()) return false;
  RemoveAllPieces();
  if (!m_map.Resize(columns, rows)) return false;
  m_map.m_gap = 0;
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  m_bitmapsReady = false;
  m_scoreHint.reset();
  EnsureScoreHint(m_scoreHint, m_engine);
  g_global.ShowDefaultPanel();
  OConfig resources;
  LoadResourceConfigOrReport(resources);
  ReadBonusChance(resources);
  return true;
}

// Each template is the bonus picture zoomed to one cell; a missing clip table or picture leaves
// the template null, which makes MakePiece return null for that kind.
void CCollapseGame::MakeBonusTemplates() {
  const auto size = static_cast<unsigned>(m_map.m_cellSize > 0 ? m_map.m_cellSize : 0);
  for (int kind = 0; kind < kFighterBonusKinds; ++kind) {
    OClip* picture = m_bonusClips ? m_bonusClips[kBonusClipOfKind[kind]] : nullptr;
    m_bonusTemplates[kind] = picture ? MakeZoomClip(picture, size, size, 1) : nullptr;
  }
}

// A bonus piece gets a clip of its own built from its kind's template, so MakeBonusTemplates must
// have run since the last RemoveAllPieces.
std::unique_ptr<CPiece> CCollapseGame::MakePiece(int color) {
  if (!IsFighterBonus(color)) return CreatePiece(color);
  const OClip* picture = m_bonusTemplates[color - kBonusRow].get();
  if (!picture) return nullptr;
  auto piece = std::make_unique<CPiece>(color);
  piece->m_clip = new OClip(picture);
  piece->ShowNormalFrame();
  return piece;
}

void CCollapseGame::PlaceInNextRow(std::unique_ptr<CPiece> piece, std::uint32_t slot) {
  // A null piece or a slot past the row's size is dropped here, so the row must be sized first, as
  // NewLevel and OnRestoringBoard do.
  if (!piece || slot >= m_nextRow.size()) return;
  OClip* clip = piece->m_clip;
  // Pieces stand side by side from the board's left edge with their bottoms on kNextRowBottom,
  // held still.
  clip->x = m_boardX + slot * m_map.m_cellSize;
  clip->y = kNextRowBottom - clip->height;
  clip->z = g_global.m_pieceLayer;
  clip->vx = clip->vy = clip->vz = 0;
  clip->visible = true;
  clip->stopped = true;
  m_engine->AddClip(clip);
  m_nextRow[slot] = std::move(piece);
}

// Leaves the vector empty, which stops Update from building or pushing until the row is sized
// again.
void CCollapseGame::RemoveNextRow() {
  for (auto& slot : m_nextRow) RemovePiece(m_engine, slot);
  m_nextRow.clear();
  m_rowLength = 0;
}

// The score and game-over flag are reset even when there is no board or screen to deal on.
void CCollapseGame::NewLevel() {
  g_global.m_score = 0;
  m_gameOver = false;
  m_undo.Clear();
  if (!m_map.HasCells() || !HasScreen()) return;
  RemoveAllPieces();
  m_nextRow.resize(m_map.m_width);
  m_rowLength = 0;
  // RemoveAllPieces above drops the bonus templates, so they are built again before any bonus
  // piece can appear.
  if (!m_bitmapsReady) ScaleBitmaps();
  MakeBonusTemplates();
  const std::uint32_t width = m_map.m_width;
  for (std::uint32_t row = m_map.m_height * kStartRowsNumerator / kStartRowsDenominator;
       row < m_map.m_height; ++row)
    for (std::uint32_t column = 0; column < width; ++column)
      PlaceNewPiece(Rand() % kColorCount, column + row * width);
  m_map.m_exploding = false;
  m_map.m_moving = false;
  m_timeBuildLine = g_global.m_timeBuildLine;
  // The row pace restarts from the difficulty's start time, not from the time the last level
  // reached.
  m_timeFragStep = PieceTime(m_timeBuildLine, static_cast<int>(width));
  m_timePassed = 0;
  // A restart deals a new board under the pointer: no cluster is hovered yet.
  ShowScoreHint(m_scoreHint, 0);
  m_engine->RedrawAll();
}

// On a game-over frame only the base update runs and the flag is cleared; the next row is neither
// built nor pushed on that frame.
void CCollapseGame::Update(int milliseconds) {
  if (m_gameOver) {
    CGameField::Update(milliseconds);
    m_gameOver = false;
    return;
  }
  if (m_popups.IsShown()) UpdatePopups(milliseconds);
  if (m_demo) PlayDemo(milliseconds);
  if (!m_nextRow.empty()) {
    // Build before push, so one frame can finish the row and push it: with 8 columns, a piece time
    // of 375 and a clock of 3375, slots up to 8 are built and 3375 / 375 = 9 exceeds 8.
    m_timePassed += milliseconds;
    BuildNextRow();
    PushWhenDue();
  }
  CGameField::Update(milliseconds);
}

void CCollapseGame::PlayDemo(int milliseconds) {
  s_demoTime += milliseconds;
  // A move waits until the board is still and more than kFighterDemoDelay ms have passed.
  if (m_map.m_exploding || m_map.m_moving || s_demoTime <= kFighterDemoDelay) return;
  s_demoTime = 0;
  PlayDemoMove(true, false);
}

void CCollapseGame::BuildNextRow() {
  const int columns = static_cast<int>(m_nextRow.size());
  // due is how many pieces the clock asks for: with a piece time of 375 and a clock of 1200 it is
  // 3, so from a row length of 1 slots 1 and 2 are built.
  int due = m_timePassed / m_timeFragStep;
  if (m_rowLength >= due) return;
  if (due > columns) due = columns;
  // The chance is taken once per call from the board as it stands.
  const int chance = BonusChance(m_map.GetEmptyTopRows(), static_cast<int>(m_map.m_height),
                                 g_global.m_probabilityBegin, g_global.m_probabilityEnd);
  for (int slot = m_rowLength; slot < due; ++slot) {
    // Slot 0 and a slot whose left neighbour is empty pass kNoColor.
    const int left = slot > 0 && m_nextRow[slot - 1] ? m_nextRow[slot - 1]->m_color : kNoColor;
    std::unique_ptr<CPiece> piece = MakePiece(DrawNextRowColor(slot, left, chance));
    // A bonus kind without its picture comes as a normal piece instead.
    if (!piece) piece = CreatePiece(Rand() % kColorCount);
    PlaceInNextRow(std::move(piece), static_cast<std::uint32_t>(slot));
    g_global.PlayGameSound(kSoundNextRowPiece, false);
  }
  m_rowLength = due;
}

void CCollapseGame::PushWhenDue() {
  const int columns = static_cast<int>(m_nextRow.size());
  // The push needs the full row plus one more piece time; while the board moves or explodes the
  // clock keeps running, so the push comes on the first still frame.
  if (m_rowLength != columns || m_timePassed / m_timeFragStep <= m_rowLength) return;
  if (m_map.m_moving || m_map.m_exploding) return;
  // On a failed push the row timing is left as it was.
  if (!PushRow()) {
    m_gameOver = true;
    return;
  }
  m_timeBuildLine = RowTimeAfterPush(m_timeBuildLine, g_global.m_timeBuildLine,
                                     g_global.m_timeBuildLineStep, s_speedUps);
  m_timeFragStep = PieceTime(m_timeBuildLine, columns);
  m_timePassed = 0;
  g_global.PlayGameSound(kSoundRowPushed, false);
}

bool CCollapseGame::IsTopRowEmpty() const {
  // The m_count bound also stops the scan on a board with fewer cells than one row.
  for (std::uint32_t cell = 0; cell < m_map.m_width && cell < m_map.m_count; ++cell)
    if (m_map.At(cell)) return false;
  return true;
}

bool CCollapseGame::PushRow() {
  if (!IsTopRowEmpty()) return false;
  // A push needs a full next row; without one nothing moves.
  if (m_nextRow.size() != m_map.m_width) return false;
  for (const auto& slot : m_nextRow)
    if (!slot) return false;
  const std::uint32_t width = m_map.m_width;
  // Cells move up one row in increasing order, so each target is either in the top row, checked
  // empty above, or was vacated earlier in this loop.
  for (std::uint32_t cell = width; cell < m_map.m_count; ++cell)
    if (m_map.At(cell)) FinishMove(static_cast<int>(cell), static_cast<int>(cell - width));
  const std::uint32_t bottom = m_map.m_count - width;
  for (std::uint32_t slot = 0; slot < width; ++slot) {
    // The board piece takes over the slot's clip and the slot is emptied, so the next row builds
    // again from slot 0.
    auto piece = std::make_unique<CPiece>(m_nextRow[slot]->m_color);
    piece->m_clip = m_nextRow[slot]->m_clip;
    m_nextRow[slot].reset();
    PlaceClip(piece->m_clip, bottom + slot);
    m_map.m_cells[bottom + slot] = std::move(piece);
  }
  m_rowLength = 0;
  m_map.ClearSelection();
  if (m_map.GetEmptyTopRows() < kNearlyFullRows) g_global.PlayGameSound(kSoundNearlyFull, false);
  return true;
}

// Returns the hovered cluster's size for normal pieces and 0 for bonus pieces; the base Hover runs
// first.
int CCollapseGame::Hover(int cell) {
  if (m_gameOver) return 0;
  const int size = CGameField::Hover(cell);
  const auto index = static_cast<std::uint32_t>(cell);
  if (cell < 0 || index >= m_map.m_count || !m_map.At(index)) {
    // An empty cell or one off the board scores nothing.
    if (!m_map.m_selectionShown) ShowScoreHint(m_scoreHint, 0);
    return size;
  }
  CPiece* piece = m_map.At(index);
  if (!piece->IsBonus()) {
    // Moving from a bonus piece to a normal piece first clears the bonus's highlight.
    if (m_bonusHighlight) {
      m_bonusHighlight = false;
      m_map.ClearSelection();
    }
    if (size > 1 && !m_map.m_moving) {
      g_global.PlayGameSound(kSoundHighlight, true);
      ShowScoreHint(m_scoreHint, ClusterPoints(size, m_bonusFragments));
    } else if (size <= 1 && !m_map.m_selectionShown) {
      ShowScoreHint(m_scoreHint, 0);
    }
    return size;
  }
  // Hovering the bonus piece already shown does nothing more, so its sound does not repeat on
  // every move.
  if (m_bonusHighlight && piece->m_selected) return 0;
  HighlightBonusReach(index);
  return 0;
}

// The neighbour and all-cluster kinds highlight whole clusters through HoverCell and mark the
// bonus itself; the other reaching kinds mark exactly the cells BonusReach gives.
void CCollapseGame::HighlightBonusReach(std::uint32_t cell) {
  m_map.ClearSelection();
  CPiece* bonus = m_map.At(cell);
  switch (bonus->m_color) {
    case kBonusNeighbours:
      for (std::uint32_t neighbour : NeighbourCells(m_map, cell))
        HoverCell(static_cast<int>(neighbour));
      bonus->m_selected = true;
      break;
    case kBonusAllClusters:
      for (std::uint32_t i = 0; i < m_map.m_count; ++i)
        if (m_map.At(i)) HoverCell(static_cast<int>(i));
      bonus->m_selected = true;
      break;
    case kBonusRecolour:
      // It would change colours, not take pieces away: nothing to show.
      return;
    default:
      for (std::uint32_t reached : BonusReach(m_map, cell)) {
        m_map.At(reached)->m_selected = true;
        m_map.At(reached)->ShowHighlightedFrame();
      }
      break;
  }
  m_map.m_selectionShown = true;
  m_bonusHighlight = true;
  g_global.PlayGameSound(kSoundHighlight, false);
}

void CCollapseGame::ExplodeCell(int cell) {
  const auto index = static_cast<std::uint32_t>(cell);
  // Out-of-range, empty cells and a moving board are ignored.
  if (cell < 0 || index >= m_map.m_count || !m_map.At(index) || m_map.m_moving) return;
  m_map.ExplodeCluster(index);
}

void CCollapseGame::Click(int cell) {
  const auto index = static_cast<std::uint32_t>(cell);
  if (m_gameOver || cell < 0 || index >= m_map.m_count || !m_map.At(index)) return;
  if (m_map.m_exploding || m_map.m_moving) return;
  if (m_map.At(index)->IsBonus()) return ClickBonus(index);
  const int size = m_map.GetClusterSize(index);
  // A lone piece stays, even beside a bonus piece the flood would take along.
  if (size < 2) return;
  const int points = ClusterPoints(size, m_bonusFragments);
  AddPoints(points);
  if (ClusterEarnsBonus(size, m_bonusFragments)) ShowBonus(cell, points);
  ShowScoreHint(m_scoreHint, 0);
  CGameField::Click(cell);
}

// Every listed cell must hold a piece; the count is what ClickBonus scores. A row bonus in a row
// of 8 pieces counts itself too: 8 x 2 = 16 points.
int CCollapseGame::MarkExploding(const CellList& cells) {
  for (std::uint32_t cell : cells) m_map.At(cell)->m_exploding = true;
  return static_cast<int>(cells.size());
}

// Passing m_count, which matches no cell, counts every exploding piece.
int CCollapseGame::CountExploding(std::uint32_t except) const {
  int count = 0;
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell)
    if (const CPiece* piece = m_map.At(cell); cell != except && piece && piece->m_exploding)
      ++count;
  return count;
}

void CCollapseGame::ClickBonus(std::uint32_t cell) {
  const int kind = m_map.At(cell)->m_color;
  if (!IsFighterBonus(kind)) return;
  // Row and column bonuses keep the highlight; the other kinds clear it first.
  if (kind != kBonusRow && kind != kBonusColumn) m_map.ClearSelection();
  switch (kind) {
    case kBonusRow:
    case kBonusColumn:
    case kBonusLonePieces:
    case kBonusArea: AddPoints(kBonusPiecePoints * MarkExploding(BonusReach(m_map, cell))); break;
    // The bonus piece is removed before the turn so it is not carried to the mirrored cell.
    case kBonusTurnBoard: TurnTheBoard(cell); break;
    case kBonusNeighbours:
      for (std::uint32_t neighbour : NeighbourCells(m_map, cell))
        ExplodeCell(static_cast<int>(neighbour));
      // Everything the neighbours' clusters flagged is scored, then the bonus piece itself is
      // removed outright rather than exploded.
      AddPoints(kBonusPiecePoints * CountExploding(m_map.m_count));
      RemovePiece(m_engine, m_map.m_cells[cell]);
      break;
    case kBonusAllClusters:
      for (std::uint32_t i = 0; i < m_map.m_count; ++i)
        if (m_map.At(i)) ExplodeCell(static_cast<int>(i));
      // The piece itself is not counted, even when a cluster's flood took it.
      AddPoints(kBonusPiecePoints * CountExploding(cell));
      m_map.At(cell)->m_exploding = true;
      break;
    // Only the recolour kind is left here, as IsFighterBonus was checked above.
    default: Recolour(cell); break;
  }
  // Set for every kind so the base explosion animation takes the flagged pieces away.
  m_map.m_exploding = true;
  g_global.PlayGameSound(kind == kBonusArea ? kSoundAreaBonus : kSoundExplode, false);
}

void CCollapseGame::TurnTheBoard(std::uint32_t cell) {
  RemovePiece(m_engine, m_map.m_cells[cell]);
  TurnBoard(m_map);
  // TurnBoard moves only the cell pointers, so every clip is placed again at its new cell.
  for (std::uint32_t i = 0; i < m_map.m_count; ++i)
    if (CPiece* piece = m_map.At(i); piece && piece->m_clip) PlaceClip(piece->m_clip, i);
}

void CCollapseGame::Recolour(std::uint32_t cell) {
  // Each piece of the drawn from colour is replaced by a new piece of the to colour at the old
  // clip's position; when no piece has that colour only the bonus goes away.
  const Recolouring colours = DrawRecolouring();
  for (std::uint32_t target : CellsOfColor(m_map, colours.from)) {
    std::unique_ptr<CPiece> piece = CreatePiece(colours.to);
    const OClip* old = m_map.At(target)->m_clip;
    OClip* clip = piece->m_clip;
    clip->x = old->x;
    clip->y = old->y;
    clip->z = old->z;
    clip->vx = clip->vy = clip->vz = 0;
    clip->visible = true;
    clip->stopped = true;
    RemovePiece(m_engine, m_map.m_cells[target]);
    m_engine->AddClip(clip);
    m_map.m_cells[target] = std::move(piece);
  }
  m_map.At(cell)->m_exploding = true;
}

void CCollapseGame::ShowBonus(int cell, int value) {
  m_popups.Show(*this, cell, value, m_speedShowBonusEffect, true);
}

void CCollapseGame::UpdatePopups(int milliseconds) {
  m_popups.Update(milliseconds, m_delayShowBonusEffect, s_popupTime);
}

void CCollapseGame::UpdateExplosion(int milliseconds) {
  CGameField::UpdateExplosion(milliseconds);
  // The fade step grows with the difficulty's alphaStep, the speed factor and the frame length: a
  // frame of kNextRowFadeFrameMilliseconds adds one alphaStep times the speed factor.
  if (!m_map.m_exploding || !m_nextRowExploding) return;
  s_nextRowAlpha = static_cast<int>(g_global.m_difficulty->alphaStep * g_global.m_speedCoef *
                                        milliseconds / kNextRowFadeFrameMilliseconds +
                                    s_nextRowAlpha);
  if (s_nextRowAlpha > kFadeLastVisibleLevel) {
    s_nextRowAlpha = 0;
    for (auto& slot : m_nextRow)
      if (slot && slot->m_exploding) RemovePiece(m_engine, slot);
    m_nextRowExploding = false;
    // The row is built again from its first empty slot; a row length over
    // empty slots would make the next push fail and end the game.
    m_rowLength = 0;
    while (m_rowLength < static_cast<int>(m_nextRow.size()) && m_nextRow[m_rowLength])
      ++m_rowLength;
    return;
  }
  for (auto& slot : m_nextRow)
    if (slot && slot->m_exploding) slot->m_clip->SetTransparency(s_nextRowAlpha);
}

void CCollapseGame::ExplodeAll() {
  // Next-row pieces are flagged here; UpdateExplosion fades and removes them apart from the
  // board's pieces.
  for (auto& slot : m_nextRow) {
    if (!slot) continue;
    slot->m_exploding = true;
    slot->m_selected = false;
  }
  m_nextRowExploding = true;
  CGameField::ExplodeAll();
}

void CCollapseGame::Show(bool visible) {
  for (auto& slot : m_nextRow)
    if (slot && slot->m_clip) slot->m_clip->visible = visible;
  for (auto& piece : m_map.m_cells)
    if (piece && piece->m_clip) piece->m_clip->visible = visible;
  // Popups are cleared whether the field is shown or hidden.
  m_popups.Clear();
}

void CCollapseGame::RefreshSkins() {
  // Only the next row's pieces are redrawn in their normal frame here.
  for (auto& slot : m_nextRow)
    if (slot) slot->ShowNormalFrame();
}

// Also drops the bonus templates, so any caller that places bonus pieces afterwards must rebuild
// them.
void CCollapseGame::RemoveAllPieces() {
  CGameField::RemoveAllPieces();
  RemoveNextRow();
  for (auto& clip : m_bonusTemplates) clip.reset();
}

// Unlike RemoveAllPieces this keeps the templates but drops the score hint and the highlight
// flags.
void CCollapseGame::Clear() {
  m_scoreHint.reset();
  CGameField::Clear();
  RemoveNextRow();
  m_nextRowExploding = false;
  m_bonusHighlight = false;
  m_popups.Clear();
}

void CCollapseGame::SaveState(OConfig& state) {
  state.SetInt("timeBuildLine", m_timeBuildLine);
  state.SetInt("timeFragStep", m_timeFragStep);
  state.SetInt("timePassed", m_timePassed);
  state.SetInt("rowLength", m_rowLength);
  CGameField::SaveState(state);
  // One key per column, kNoColor for an empty or missing slot; LoadState reads back only the first
  // rowLength of them.
  for (std::uint32_t slot = 0; slot < m_map.m_width; ++slot) {
    const CPiece* piece = slot < m_nextRow.size() ? m_nextRow[slot].get() : nullptr;
    state.SetInt(SlotKey(slot), piece ? piece->m_color : kNoColor);
  }
}

bool CCollapseGame::CheckOwnState(OConfig& state, OConfig& resources) const {
  // The base check runs first, with the Fighter's bonus colours counted as valid board colours.
  if (!CheckState(state, kFighterBonusEnd)) return false;
  const int rowTime = state.GetInt("timeBuildLine", kMissingValue);
  const int pieceTime = state.GetInt("timeFragStep", kMissingValue);
  const int passed = state.GetInt("timePassed", kMissingValue);
  const int length = state.GetInt("rowLength", kMissingValue);
  const int columns = state.GetInt("width", kMissingValue);
  if (passed < 0 || length < 0 || length > columns) return false;
  // Every push keeps the row time between what the skill level's keys allow,
  // and the piece time follows it; that also bounds the push time the restored
  // clock is cut to.
  const int level = CurrentLevel();
  const int start = StartRowTime(resources, level);
  const int longest = LongestRowTime(start, RowTimeStep(resources, level));
  // Example: start 3000 and step 500 accept row times 1000 to 3000, each only with piece time
  // rowTime / columns.
  if (!RowTimingFits(rowTime, pieceTime, ShortestRowTime(start), longest, columns)) return false;
  // Only the built slots are checked, as only those are restored.
  for (int slot = 0; slot < length; ++slot)
    if (!IsKnownColor(state.GetInt(SlotKey(static_cast<std::uint32_t>(slot)), kNoColor)))
      return false;
  return true;
}

// Sizes the next row and rebuilds the templates so both the board's saved bonus pieces, made
// through MakeStatePiece, and the next row's can get pictures.
void CCollapseGame::OnRestoringBoard(OConfig& /*state*/) {
  EnsureScoreHint(m_scoreHint, m_engine);
  g_global.ShowDefaultPanel();
  m_nextRow.resize(m_map.m_width);
  m_rowLength = 0;
  MakeBonusTemplates();
}

std::unique_ptr<CPiece> CCollapseGame::MakeStatePiece(int color) { return MakePiece(color); }

// Every check runs before the base restores the board, so a rejected save changes nothing of the
// game.
bool CCollapseGame::LoadState(OConfig& state) {
  if (!HasScreen()) return false;
  OConfig resources;
  LoadResourceConfigOrReport(resources);
  if (!CheckOwnState(state, resources) || !CGameField::LoadState(state)) return false;
  m_timeBuildLine = state.GetInt("timeBuildLine", kMissingValue);
  m_timeFragStep = state.GetInt("timeFragStep", kMissingValue);
  // The restored clock is cut to the push's due time: with 8 columns and a piece time of 375, at
  // most 3375.
  m_timePassed = std::min(state.GetInt("timePassed", kMissingValue),
                          PushDueTime(m_timeFragStep, static_cast<int>(m_map.m_width)));
  const int length = state.GetInt("rowLength", kMissingValue);
  g_global.m_score = state.GetInt("scores", 0);
  for (int slot = 0; slot < length; ++slot) {
    const int color = state.GetInt(SlotKey(static_cast<std::uint32_t>(slot)), kNoColor);
    std::unique_ptr<CPiece> piece = MakePiece(color);
    // A saved bonus kind whose picture is missing comes back as a random normal piece.
    if (!piece) piece = CreatePiece(Rand() % kColorCount);
    PlaceInNextRow(std::move(piece), static_cast<std::uint32_t>(slot));
  }
  m_rowLength = length;
  m_gameOver = false;
  m_nextRowExploding = false;
  m_bonusHighlight = false;
  // A game restored at start-up has had no new game to set these.
  ReadRowTimings(resources, CurrentLevel());
  ReadBonusChance(resources);
  m_engine->RedrawAll();
  return true;
}
