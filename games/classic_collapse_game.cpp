/*
 * Runs the Chaser. A row of pieces is built slot by slot under the board and pushed in from the
 * bottom when it is full. The player clears clusters of three or more and sets off bombs. Once a
 * level has pushed all its rows, empty cells are packed with filler pieces, the board explodes,
 * and the next level starts. Bonus levels hand Update, Hover, Click and Show to m_bonusGame.
 * Update drives the next-row clock, chameleons and the end fill. A saved state is checked by
 * CheckOwnState before LoadState changes anything, and m_restoringLevelEnd is set only around
 * CGameField::LoadState so that OnRestoringBoard can see a level end being restored.
 */
#include "games/classic_collapse_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/clip_num.h"
#include "engine/clip_text.h"
#include "engine/config.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "games/global.h"
#include "games/score_hint.h"

// These accumulators are shared by every instance and persist between Update calls; each one goes
// back to 0 when its step fires.
int CClassicCollapseGame::s_demoTime = 0;
int CClassicCollapseGame::s_nextRowAlpha = 0;
int CClassicCollapseGame::s_popupTime = 0;
int CClassicCollapseGame::s_chameleonTime = 0;
int CClassicCollapseGame::s_fillTime = 0;

namespace {

// The GetInt default used to tell an absent key from a stored value, both in the checks of
// LoadState and in those of CheckOwnState.
constexpr int kMissingValue = -1;
// Each piece of a normal cluster pays this, and so does each filler piece at a level end.
constexpr int kPointsPerPiece = 2;
// The next row stands under the board with its bottom edge here.
constexpr int kNextRowBottom = 588;
// A demo move is made only after more than this much time has accumulated while the board is idle.
constexpr int kDemoMoveInterval = 1300;
// The next row fades twice as fast as the board: its step is tuned to 15 ms.
constexpr int kNextRowFadeFrameMilliseconds = 15;
// The warning sound plays when exactly this many rows are still to come after a push.
constexpr int kRowsLeftForWarning = 3;
// After a push, fewer empty top rows than this plays the nearly-full sound.
constexpr int kNearlyFullRows = 3;
// A completed filler row pays the level index times this; for example, index 3 gives 300.
constexpr int kRowBonusPerLevel = 100;

constexpr char kEndPictureFile[] = "clp/n0.clp";
constexpr double kEndPictureX = 170, kEndPictureY = 250, kEndPictureDepth = -50;

constexpr char kRowsLeftFile[] = "clp/num.clp";
constexpr int kRowsLeftDigits = 7;
constexpr double kRowsLeftX = 633, kRowsLeftY = 276;
constexpr int kRowsLeftSpacing = 4, kRowsLeftDepth = -100;
constexpr int kMaxRowsLeftShown = 9999999;

// The caption is made small and out of the way, then placed by its first text.
constexpr int kCaptionMadeX = 610, kCaptionMadeY = 500;
constexpr int kCaptionMadeWidth = 200, kCaptionMadeHeight = 50;
constexpr int kCaptionX = 630, kCaptionY = 315, kCaptionWidth = 300;
constexpr double kCaptionDepth = -500;
constexpr int kCaptionTextColor = 0xFFE908;
constexpr int kCaptionBackground = 0xA4A4FC;
constexpr int kCaptionPoints = 9;
constexpr char kCaptionFace[] = "Arial";

// Compares the pointer to the global difficulty objects, so any other pointer, null included,
// reads the "easy" keys.
const char* DifficultyWord() {
  if (g_global.m_difficulty == &g_global.m_medium) return "medium";
  if (g_global.m_difficulty == &g_global.m_hard) return "hard";
  return "easy";
}

// Put together step by step: GCC 12 warns wrongly on "n" + ... + ".color".
std::string SlotKey(int slot) {
  // For example, slot 3 gives "n3.color".
  std::string key = std::to_string(slot);
  key.insert(key.begin(), 'n');
  return key.append(".color");
}
// For example, cell 12 gives "12.color".
std::string CellColorKey(int cell) { return std::to_string(cell) + ".color"; }

// A restorable colour: none, a normal colour, or a bomb that wears a picture.
bool RestorableColor(int color) {
  return color == kNoColor || (color >= 0 && color < kColorCount) || BombTemplateSlot(color) >= 0;
}

}  // namespace

// ---- Life of the game ----

CClassicCollapseGame::CClassicCollapseGame() { m_centerCollapse = 1; }

// Frees the next-row pieces and the template clips, which the engine never held.
CClassicCollapseGame::~CClassicCollapseGame() {
  DeleteNextRow();
  DeleteBombTemplates();
}

bool CClassicCollapseGame::Init(OEngine* engine, OClip** pieceClips, OClip** bonusClips, int x,
                                int y, int width, int height) {
  // The end picture is loaded once per instance and stays hidden until StartEndLevelEffect places
  // it.
  if (!m_endPicture && engine) {
    auto picture = std::make_unique<OClip>();
    // A missing picture leaves the fill without it.
    if (picture->LoadFromFile(kEndPictureFile)) {
      picture->visible = false;
      picture->stopped = true;
      picture->x = kEndPictureX;
      picture->y = kEndPictureY;
      picture->z = kEndPictureDepth;
      // m_endPicture takes the clip only if the engine accepts it; otherwise the unique_ptr
      // destroys it here.
      if (engine->AddClip(picture.get())) m_endPicture = picture.release();
    }
  }
  m_bonusGame.Init(engine, pieceClips, bonusClips, x, y, width, height);
  return CGameField::Init(engine, pieceClips, bonusClips, x, y, width, height);
}

// Reads the resource file afresh on each call, for the difficulty that is current at that moment.
void CClassicCollapseGame::LoadConfig() {
  OConfig resources;
  LoadResourceConfigOrReport(resources);
  ApplySettings(ReadChaserSettings(resources, DifficultyWord()));
}

// Copies the whole level table and restarts at level index 0. The probabilities go to g_global,
// where DrawNextRowPiece reads them.
void CClassicCollapseGame::ApplySettings(const ChaserSettings& settings) {
  m_levelsCount = settings.levelsCount;
  m_bonusFragments = settings.bonusFragments;
  m_delayShowBonusEffect = settings.delayShowBonusEffect;
  m_speedShowBonusEffect = settings.speedShowBonusEffect;
  m_timeDoBonus5 = settings.timeDoBonus5;
  m_currentLevel = 0;
  g_global.m_probabilityBegin = settings.probabilityBegin;
  g_global.m_probabilityEnd = settings.probabilityEnd;
  m_levels = settings.levels;
}

const LevelInfo& CClassicCollapseGame::CurrentLevel() const {
  // The index is clamped to the table, so a stray m_currentLevel can never read outside it.
  return m_levels[static_cast<std::size_t>(std::clamp(m_currentLevel, 0, kMaxLevels - 1))];
}

// Refuses without a screen, with a size below 1, or when the resize fails. Templates are marked
// stale so that NewLevel remakes them at the new cell size. The config is loaded before NewLevel
// so that the level table is current, and the score is zeroed before the first level.
bool CClassicCollapseGame::NewGame(int columns, int rows) {
  if (!HasScreen()) return false;
  RemoveAllPieces();
  if (m_bonusLevelRunning) m_bonusGame.Clear();
  m_bonusLevelRunning = false;
  if (columns < 1 || rows < 1 || !m_map.Resize(columns, rows)) return false;
  m_map.m_gap = 0;
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  m_currentLevel = 0;
  m_templatesReady = false;
  LoadConfig();
  EnsureCaption();
  if (m_caption) m_caption->visible = true;
  UpdateLevelCaption();
  g_global.m_score = 0;
  NewLevel();
  return true;
}

void CClassicCollapseGame::ResetLevelFlags() {
  m_levelEndPending = false;
  m_endLevelEffect = false;
  m_bonusHighlight = false;
  m_nextRowExploding = false;
  if (m_endPicture) m_endPicture->visible = false;
}

// The score is zeroed only when coming out of a game over. Everything on the board and in the next
// row is removed before the level's own start.
void CClassicCollapseGame::NewLevel() {
  if (m_gameOver) g_global.m_score = 0;
  m_gameOver = false;
  m_levelEndPending = false;
  m_undo.Clear();
  if (!m_map.HasCells() || !HasScreen()) return;
  RemoveAllPieces();
  g_global.ShowChaserPanel();
  ResetLevelFlags();
  m_bonusLevelRunning = false;
  m_map.m_exploding = false;
  m_map.m_moving = false;
  if (m_caption) m_caption->visible = true;
  UpdateLevelCaption();
  // Returns before the next row and the templates are set up, because a bonus level builds no next
  // row.
  if (CurrentLevel().IsBonusLevel()) return StartBonusLevel();

  m_nextRow.resize(m_map.m_width);
  m_rowLength = 0;
  // Templates are remade only when they are stale or the piece bitmaps need scaling again.
  if (!m_templatesReady || !m_bitmapsReady) CreateBonusTemplates();
  ShowRowsLeft(true);
  DealStartRows();
  const LevelInfo& level = CurrentLevel();
  SetRowTimes(level.timeRowBegin);
  m_timePassed = 0;
  m_rowCount = level.rowCount;
  m_rowAdded = 0;
  SetRowsLeft(m_rowCount);
  // GuardLevel keeps rowCount at 1 or more here. For example, 6000 ms down to 3000 ms over 30 rows
  // gives a step of 100, so each push makes the row 100 ms faster.
  m_timeStep = (level.timeRowBegin - level.timeRowEnd) / level.rowCount;
  m_engine->RedrawAll();
}

void CClassicCollapseGame::StartBonusLevel() {
  const LevelInfo& level = CurrentLevel();
  // A first level that is a bonus level has no rows-left display yet.
  ShowRowsLeft(false);
  m_bonusLevelRunning = true;
  m_bonusGame.Start(Columns(), Rows(), level.colors, m_delayShowBonusEffect,
                    m_speedShowBonusEffect, m_bonusFragments, level.timeOnLevel);
  if (m_demo) m_bonusGame.StartDemo();
}

// Fills the bottom rowBegin rows, capped at the board height. For example, 10 rows and rowBegin 3
// fill rows 7 to 9 with random level colours.
void CClassicCollapseGame::DealStartRows() {
  const LevelInfo& level = CurrentLevel();
  const int rowBegin = std::min(level.rowBegin, Rows());
  for (int row = Rows() - rowBegin; row < Rows(); ++row)
    for (int column = 0; column < Columns(); ++column)
      PlaceNewPiece(Rand() % level.colors, static_cast<std::uint32_t>(column + row * Columns()));
}

void CClassicCollapseGame::SetRowTimes(int timeBuildLine) {
  m_timeBuildLine = timeBuildLine;
  // The time per next-row slot is derived by PieceTime from the whole-row time and the column
  // count.
  m_timeFragStep = PieceTime(m_timeBuildLine, Columns());
}

// Popups and the caption update first. On a bonus level, the finish advances the level index,
// wrapping after the last level, and sets m_levelEndPending. The next Update then finds no
// explosion and calls NewLevel. After a game over, one base update runs and the flag is cleared.
void CClassicCollapseGame::Update(int milliseconds) {
  if (m_popups.IsShown()) UpdatePopups(milliseconds);
  UpdateLevelCaption();
  if (m_bonusLevelRunning) {
    m_bonusGame.Update(milliseconds);
    if (!m_bonusGame.IsFinished()) return;
    m_bonusLevelRunning = false;
    m_bonusGame.Clear();
    m_levelEndPending = true;
    if (++m_currentLevel >= m_levelsCount) m_currentLevel = 0;
    return;
  }
  if (m_gameOver) {
    CGameField::Update(milliseconds);
    m_gameOver = false;
    return;
  }
  // The game keeps running while the board explodes or no level end is pending; NewLevel waits
  // until the end explosion has finished.
  if (m_map.m_exploding || !m_levelEndPending) {
    if (m_demo) DemoStep(milliseconds);
    if (m_endLevelEffect) {
      UpdateEndLevelEffect(milliseconds);
    } else {
      UpdateNextRow(milliseconds);
      UpdateChameleons(milliseconds);
    }
    CGameField::Update(milliseconds);
    return;
  }
  NewLevel();
}

// The base field is cleared first, then everything this game owns, the caption included, which is
// taken off the engine.
void CClassicCollapseGame::Clear() {
  CGameField::Clear();
  DeleteNextRow();
  m_rowLength = 0;
  DeleteBombTemplates();
  m_templatesReady = false;
  ResetLevelFlags();
  m_bonusGame.Clear();
  m_bonusLevelRunning = false;
  m_rowsLeftDisplay.reset();
  DeletePopups();
  if (m_caption) {
    m_caption->visible = false;
    m_engine->RemoveClip(m_caption);
    m_caption = nullptr;
  }
  m_captionText.clear();
}

// ---- The next row ----

template <typename F>
void CClassicCollapseGame::ForEachNextRowPiece(F f) {
  // Visits only the built slots, and skips those left empty.
  for (std::size_t i = 0; i < BuiltSlots(); ++i)
    if (m_nextRow[i]) f(*m_nextRow[i]);
}

// m_rowLength may be negative or reach Columns() while the slots are empty during a level end, so
// it is cut to the vector size, with negatives treated as 0.
std::size_t CClassicCollapseGame::BuiltSlots() const {
  return std::min(m_nextRow.size(), static_cast<std::size_t>(std::max(0, m_rowLength)));
}

// Removes every slot, whatever m_rowLength says.
void CClassicCollapseGame::DeleteNextRow() {
  for (auto& slot : m_nextRow) RemovePiece(m_engine, slot);
  m_nextRow.clear();
}

void CClassicCollapseGame::DeleteBombTemplates() {
  // Template clips never go onto the screen: they are the templates' own.
  for (auto& slot : m_bombTemplates) {
    if (slot) delete slot->m_clip;
    slot.reset();
  }
}

// Besides the board, this drops the next row and the popups, and stops the next-row fade.
void CClassicCollapseGame::RemoveAllPieces() {
  CGameField::RemoveAllPieces();
  DeleteNextRow();
  m_rowLength = 0;
  m_nextRowExploding = false;
  DeletePopups();
}

// Takes ownership and replaces whatever the slot held; a null or clipless piece is dropped, and
// the slot is left as it was. The x position is boardX plus slot times cellSize (for example, cell
// size 40 and slot 3 give boardX + 120), and the bottom edge sits at kNextRowBottom.
void CClassicCollapseGame::PlaceInNextRow(std::unique_ptr<CPiece> piece, int slot) {
  if (!piece || !piece->m_clip) return;
  OClip* clip = piece->m_clip;
  clip->x = m_boardX + slot * m_map.m_cellSize;
  clip->y = kNextRowBottom - clip->height;
  clip->z = g_global.m_pieceLayer;
  clip->vx = clip->vy = clip->vz = 0;
  clip->visible = true;
  clip->stopped = true;
  piece->ShowNormalFrame();
  RemovePiece(m_engine, m_nextRow[slot]);
  m_nextRow[slot] = std::move(piece);
  m_engine->AddClip(clip);
}

// The special-piece chance, per mille, comes from BonusChance over the empty top rows. No special
// piece is drawn in slot 0 or right after a bonus piece. A bomb without a template falls through
// to a normal piece.
std::unique_ptr<CPiece> CClassicCollapseGame::DrawNextRowPiece(int slot) {
  const LevelInfo& level = CurrentLevel();
  const int height = Rows();
  // Each level index adds one per mille at a full board.
  const int chance = BonusChance(m_map.GetEmptyTopRows(), height, g_global.m_probabilityBegin,
                                 g_global.m_probabilityEnd + m_currentLevel);
  const bool drawn = Rand() % kPerMille < chance;
  const CPiece* before = slot > 0 ? m_nextRow[slot - 1].get() : nullptr;
  if (drawn && before && !before->IsBonus() && level.bonusesCount != 0) {
    const int kind = SpecialPieceOfDraw(Rand() % level.bonusesCount);
    if (kind == kChameleonDraw) {
      std::unique_ptr<CPiece> chameleon = CreatePiece(Rand() % level.colors);
      if (chameleon) chameleon->m_chameleon = true;
      return chameleon;
    }
    if (std::unique_ptr<CPiece> bomb = CreateBomb(kind)) return bomb;
  }
  return CreatePiece(Rand() % level.colors);
}

// Builds one slot per m_timeFragStep ms. For example, with a step of 200, 650 ms builds 3 slots. A
// full row of 8 columns is pushed once timePassed / 200 exceeds 8, that is from 1800 ms on, and
// not while pieces move or explode; the clock keeps running meanwhile. A failed push ends the game
// and returns to the first level.
void CClassicCollapseGame::UpdateNextRow(int milliseconds) {
  if (m_nextRow.empty()) return;
  m_timePassed += milliseconds;
  int due = m_timePassed / m_timeFragStep;
  if (m_rowLength < due) {
    due = std::min(due, Columns());
    for (int slot = m_rowLength; slot < due; ++slot) {
      PlaceInNextRow(DrawNextRowPiece(slot), slot);
      g_global.PlayGameSound(kSoundNextRowPiece, false);
    }
    m_rowLength = due;
  }
  if (m_rowLength != Columns() || m_timePassed / m_timeFragStep <= m_rowLength) return;
  if (m_map.m_moving || m_map.m_exploding) return;
  if (!PushRow()) {
    m_gameOver = true;
    m_currentLevel = 0;
    return;
  }
  AfterPush();
}

// Each push shortens the row time by one step and restarts the clock. Reaching the level's row
// count advances the level index before the fill starts, so the caption already shows the next
// level during it.
void CClassicCollapseGame::AfterPush() {
  m_map.ClearSelection();
  SetRowTimes(m_timeBuildLine - m_timeStep);
  m_timePassed = 0;
  ++m_rowAdded;
  SetRowsLeft(m_rowCount - m_rowAdded);
  if (m_rowCount == m_rowAdded + kRowsLeftForWarning) g_global.PlayGameSound(kSoundThreeRowsLeft, false);
  // At or past the last row: a restored count beyond it must end the level too.
  if (m_rowAdded >= m_rowCount) {
    if (++m_currentLevel >= m_levelsCount) m_currentLevel = 0;
    StartEndLevelEffect();
  }
}

bool CClassicCollapseGame::IsTopRowEmpty() const {
  for (std::uint32_t cell = 0; cell < m_map.m_width && cell < m_map.m_count; ++cell)
    if (m_map.At(cell)) return false;
  return true;
}

// Fails when the top row is occupied, which the caller treats as game over. The loop walks the
// cells upwards in ascending order, so each cell one row higher has already been vacated. Each
// built slot's clip then moves to a new board piece carrying only its colour and chameleon flag.
bool CClassicCollapseGame::PushRow() {
  if (!m_map.HasCells() || !IsTopRowEmpty()) return false;
  const std::uint32_t width = m_map.m_width;
  for (std::uint32_t cell = width; cell < m_map.m_count; ++cell)
    if (m_map.At(cell)) FinishMove(static_cast<int>(cell), static_cast<int>(cell - width));
  if (m_nextRow.empty() || !m_nextRow[0]) return false;
  const std::uint32_t bottom = m_map.m_count - width;
  for (std::uint32_t slot = 0; slot < width && slot < m_nextRow.size(); ++slot) {
    std::unique_ptr<CPiece> built = std::move(m_nextRow[slot]);
    if (!built) continue;
    auto piece = std::make_unique<CPiece>(built->m_color);
    piece->m_chameleon = built->m_chameleon;
    piece->m_clip = built->m_clip;
    PlaceClip(piece->m_clip, bottom + slot);
    m_map.m_cells[bottom + slot] = std::move(piece);
  }
  m_rowLength = 0;
  if (m_map.GetEmptyTopRows() < kNearlyFullRows) g_global.PlayGameSound(kSoundNearlyFull, false);
  return true;
}

// ---- Rows left and the caption ----

void CClassicCollapseGame::EnsureRowsLeftDisplay() {
  // The display is made once, and only when an engine is present.
  if (m_rowsLeftDisplay || !m_engine) return;
  m_rowsLeftDisplay = std::make_unique<AClipNum>(m_engine, kRowsLeftFile, 0, kRowsLeftDigits,
                                                 kRowsLeftX, kRowsLeftY, kRowsLeftSpacing,
                                                 kRowsLeftDepth);
}

void CClassicCollapseGame::ShowRowsLeft(bool visible) {
  if (m_rowsLeftDisplay) m_rowsLeftDisplay->Show(visible);
}

// Values are shown clamped to 0 .. 9999999, which fits the seven digits.
void CClassicCollapseGame::SetRowsLeft(int rows) {
  if (m_rowsLeftDisplay)
    m_rowsLeftDisplay->SetValue(std::clamp(rows, 0, kMaxRowsLeftShown), false);
}

// If the engine refuses the caption, it is deleted and m_caption stays null; every user of
// m_caption checks for that.
void CClassicCollapseGame::EnsureCaption() {
  if (m_caption || !m_engine) return;
  auto* caption = new AClipText(nullptr, kCaptionMadeX, kCaptionMadeY, kCaptionMadeWidth,
                                kCaptionMadeHeight, "");
  caption->z = kCaptionDepth;
  caption->Clear();
  caption->font.textColor = kCaptionTextColor;
  caption->font.backgroundColor = kCaptionBackground;
  caption->font.style = 0;
  caption->font.size = kCaptionPoints;
  std::snprintf(caption->font.faceName, sizeof caption->font.faceName, "%s", kCaptionFace);
  caption->moves = false;
  caption->vx = caption->vy = caption->vz = 0;
  m_captionText.assign(1, ' ');
  caption->SetText(m_captionText, kAlignLeft, 0);
  if (!m_engine->AddClip(caption)) {
    delete caption;
    return;
  }
  m_caption = caption;
}

// Called on every Update, this rebuilds the text and marks its area dirty only when the text
// changes. For example, index 4 gives "Level 5 ".
void CClassicCollapseGame::UpdateLevelCaption() {
  if (!m_caption) return;
  char text[32];
  std::snprintf(text, sizeof text, "Level %d ", m_currentLevel + 1);
  if (m_captionText == text) return;
  m_captionText = text;
  m_caption->Clear();
  m_caption->width = kCaptionWidth;
  m_caption->SetText(m_captionText, kAlignLeft, 0);
  m_caption->vx = m_caption->vy = m_caption->vz = 0;
  m_caption->x = kCaptionX;
  m_caption->y = kCaptionY;
  m_caption->z = kCaptionDepth;
  m_caption->moves = false;
  m_caption->visible = true;
  const Rect area{kCaptionX, kCaptionY, kCaptionX + m_caption->width,
                  kCaptionY + m_caption->height};
  OEngine::MergeRect(m_engine->dirtyList, area);
}

// ---- Pointer and clicks ----

int CClassicCollapseGame::Hover(int cell) {
  // The pointer is ignored during the end fill and in the demo.
  if (m_endLevelEffect || m_demo) return 0;
  if (m_bonusLevelRunning) return m_bonusGame.Hover(cell);
  if (m_gameOver) return 0;
  const int result = CGameField::Hover(cell);
  const auto index = static_cast<std::uint32_t>(cell);
  if (cell < 0 || index >= m_map.m_count || !m_map.At(index)) return result;
  // Hovering a bomb replaces whatever the base hover selected with the bomb's own highlight.
  if (m_map.At(index)->IsBonus()) return HoverBomb(index);
  // Pairs cannot be removed, so they are not highlighted.
  if (m_bonusHighlight || result == 2) {
    m_bonusHighlight = false;
    m_map.ClearSelection();
  }
  // The sound plays only for a removable cluster, and not while pieces move.
  if (result > 2 && !m_map.m_moving) g_global.PlayGameSound(kSoundHighlight, true);
  return result;
}

// Always returns 0. An already selected bomb does nothing, so the highlight and its sound are not
// repeated on every move. The area bomb hovers each cell of its square and also selects the cell
// itself; the neighbour bomb hovers its neighbours' clusters; a colour bomb selects every piece of
// its target colour.
int CClassicCollapseGame::HoverBomb(std::uint32_t cell) {
  CPiece* bomb = m_map.At(cell);
  if (bomb->m_selected) return 0;
  const int color = bomb->m_color;
  const int target = BombTargetColor(color);
  if (color != kAreaBomb && color != kNeighbourBomb && target < 0) return 0;
  m_map.ClearSelection();
  if (color == kAreaBomb) {
    for (std::uint32_t inside : AreaBombCells(m_map, cell)) {
      HoverCell(static_cast<int>(inside));
      m_map.At(inside)->m_selected = true;
      m_map.At(inside)->ShowHighlightedFrame();
    }
  } else if (color == kNeighbourBomb) {
    for (std::uint32_t neighbour : NeighbourCells(m_map, cell)) HoverCell(static_cast<int>(neighbour));
  } else {
    for (auto& piece : m_map.m_cells) {
      if (!piece || piece->m_color != target) continue;
      piece->m_selected = true;
      piece->ShowHighlightedFrame();
    }
  }
  m_map.m_selectionShown = true;
  bomb->m_selected = true;
  bomb->ShowHighlightedFrame();
  m_bonusHighlight = true;
  g_global.PlayGameSound(kSoundHighlight, false);
  return 0;
}

// The cluster size is measured before the bomb test, and bombs skip the three-piece minimum. A
// normal cluster pays 2 per piece, or size squared with a popup from m_bonusFragments pieces on.
// For example, with m_bonusFragments 6, 4 pieces pay 8 and 7 pieces pay 49.
void CClassicCollapseGame::Click(int cell) {
  if (m_endLevelEffect) return;
  if (m_bonusLevelRunning) return m_bonusGame.Click(cell);
  const auto index = static_cast<std::uint32_t>(cell);
  if (m_gameOver || cell < 0 || index >= m_map.m_count || !m_map.At(index)) return;
  if (m_map.m_exploding || m_map.m_moving) return;
  const int size = m_map.GetClusterSize(index);
  if (m_map.At(index)->IsBonus()) return ClickBomb(index);
  if (size < 3) return;
  int points = kPointsPerPiece * size;
  if (size >= m_bonusFragments) {
    points = size * size;
    ShowBonus(cell, points);
  }
  CGameField::Click(cell);
  AddPoints(points);
}

// The neighbour bomb is removed at once, because MarkBombTargets neither marks nor counts it.
void CClassicCollapseGame::ClickBomb(std::uint32_t cell) {
  const int color = m_map.At(cell)->m_color;
  if (color != kAreaBomb && color != kNeighbourBomb && BombTargetColor(color) < 0) return;
  if (color == kAreaBomb) g_global.PlayGameSound(kSoundAreaBonus, false);
  AddPoints(MarkBombTargets(m_map, cell));
  if (color == kNeighbourBomb) {
    RemovePiece(m_engine, m_map.m_cells[cell]);
    g_global.PlayGameSound(kSoundAreaBonus, false);
  }
}

void CClassicCollapseGame::DemoStep(int milliseconds) {
  s_demoTime += milliseconds;
  // Time accumulates even while the board is busy; the move waits until the board is idle.
  if (m_map.m_exploding || m_map.m_moving || s_demoTime <= kDemoMoveInterval) return;
  s_demoTime = 0;
  PlayDemoMove(true, false);
}

// ---- Explosions ----

void CClassicCollapseGame::ExplodeAll() {
  // Built next-row pieces fade out together with the board.
  ForEachNextRowPiece([](CPiece& piece) {
    piece.m_exploding = true;
    piece.m_selected = false;
  });
  m_nextRowExploding = true;
  CGameField::ExplodeAll();
}

void CClassicCollapseGame::UpdateExplosion(int milliseconds) {
  CGameField::UpdateExplosion(milliseconds);
  // During a level end, the end explosion does not count as a game over.
  if (m_gameOver && m_levelEndPending) m_gameOver = false;
  if (!m_map.m_exploding || !m_nextRowExploding) return;
  // The fade advances by alphaStep times speedCoef per 15 ms. For example, alphaStep 10, speed 1
  // and 30 ms add 20.
  s_nextRowAlpha = static_cast<int>(g_global.m_difficulty->alphaStep * g_global.m_speedCoef *
                                        milliseconds / kNextRowFadeFrameMilliseconds +
                                    s_nextRowAlpha);
  // Past the last visible level, the exploding slots are removed and the fade counter restarts for
  // the next time.
  if (s_nextRowAlpha > kFadeLastVisibleLevel) {
    s_nextRowAlpha = 0;
    for (std::size_t i = 0; i < BuiltSlots(); ++i)
      if (m_nextRow[i] && m_nextRow[i]->m_exploding) RemovePiece(m_engine, m_nextRow[i]);
    m_nextRowExploding = false;
    return;
  }
  const int alpha = std::max(0, s_nextRowAlpha);
  ForEachNextRowPiece([alpha](CPiece& piece) {
    if (piece.m_exploding && piece.m_clip) piece.m_clip->SetTransparency(alpha);
  });
}

// ---- Popups, pause and skins ----

void CClassicCollapseGame::ShowBonus(int cell, int value) {
  // The last argument is false during the end fill.
  m_popups.Show(*this, cell, value, m_speedShowBonusEffect, !m_endLevelEffect);
}

void CClassicCollapseGame::UpdatePopups(int milliseconds) {
  m_popups.Update(milliseconds, m_delayShowBonusEffect, s_popupTime);
}

// Popups are deleted whether the pieces are shown or hidden.
void CClassicCollapseGame::Show(bool visible) {
  if (m_bonusLevelRunning) return m_bonusGame.Show(visible);
  ForEachNextRowPiece([visible](CPiece& piece) {
    if (piece.m_clip) piece.m_clip->visible = visible;
  });
  for (auto& piece : m_map.m_cells)
    if (piece && piece->m_clip) piece->m_clip->visible = visible;
  DeletePopups();
}

void CClassicCollapseGame::RefreshSkins() {
  ForEachNextRowPiece([](CPiece& piece) { piece.ShowNormalFrame(); });
}

// ---- Bombs, chameleons and the end-of-level fill ----

void CClassicCollapseGame::CreateBonusTemplates() {
  DeleteBombTemplates();
  // Kept apart from the score: a first bonus level's points stay when the next
  // level makes its templates.
  EnsureRowsLeftDisplay();
  ScaleBitmaps();
  const auto zoom = static_cast<unsigned>(std::max(0.0, m_map.m_cellSize - m_map.m_gap));
  for (int slot = 0; slot < kBombTemplateCount; ++slot) {
    OClip* picture = m_bonusClips ? m_bonusClips[BombPictureOfSlot(slot)] : nullptr;
    std::unique_ptr<OClip> clip = picture ? MakeZoomClip(picture, zoom, zoom, 1) : nullptr;
    if (!clip) continue;
    auto bomb = std::make_unique<CPiece>(slot == kBombTemplateCount - 1 ? kLastBomb
                                                                         : kAreaBomb + slot);
    bomb->m_clip = clip.release();
    m_bombTemplates[slot] = std::move(bomb);
  }
  m_templatesReady = true;
}

// Returns null when the colour has no slot or its template is missing. Each bomb gets a new clip
// made from its template's clip.
std::unique_ptr<CPiece> CClassicCollapseGame::CreateBomb(int color) {
  const int slot = BombTemplateSlot(color);
  if (slot < 0 || !m_bombTemplates[slot] || !m_bombTemplates[slot]->m_clip) return nullptr;
  auto bomb = std::make_unique<CPiece>(color);
  bomb->m_clip = new OClip(m_bombTemplates[slot]->m_clip);
  bomb->ShowNormalFrame();
  return bomb;
}

// The colour cycles through the level's colours; for example, with 4 colours, 3 goes to 0 and 1
// goes to 2. Only the new piece's clip is kept, and the old clip is taken off the engine.
void CClassicCollapseGame::ChangeChameleonColor(CPiece& piece) {
  const int colors = CurrentLevel().colors;
  const int color = piece.m_color + 1 >= colors ? 0 : piece.m_color + 1;
  std::unique_ptr<CPiece> made = CreatePiece(color);
  if (!made || !piece.m_clip) return;
  OClip* clip = made->m_clip;
  // The new look takes the old one's place; the piece it came with is dropped.
  made->m_clip = nullptr;
  made.reset();
  clip->x = piece.m_clip->x;
  clip->y = piece.m_clip->y;
  clip->z = g_global.m_pieceLayer;
  clip->visible = piece.m_clip->visible;
  clip->stopped = true;
  m_engine->RemoveClip(piece.m_clip);
  piece.m_clip = clip;
  piece.m_color = color;
  m_engine->AddClip(clip);
}

// Chameleons change every m_timeDoBonus5 ms. A selected next-row chameleon clears the selection
// first. Board chameleons are skipped while they explode or move.
void CClassicCollapseGame::UpdateChameleons(int milliseconds) {
  s_chameleonTime += milliseconds;
  if (s_chameleonTime <= m_timeDoBonus5) return;
  s_chameleonTime = 0;
  ForEachNextRowPiece([this](CPiece& piece) {
    if (!piece.m_chameleon) return;
    if (piece.m_selected) m_map.ClearSelection();
    ChangeChameleonColor(piece);
  });
  for (auto& piece : m_map.m_cells)
    if (piece && piece->m_chameleon && !piece->m_exploding && !piece->m_moving)
      ChangeChameleonColor(*piece);
}

// Centres the end picture on the board; for example, a board width of 400 and a picture width of
// 200 give x 100. It sits two layers below the pieces.
void CClassicCollapseGame::StartEndLevelEffect() {
  m_engine->SortByDepth();
  m_endLevelEffect = true;
  // No further next-row piece is built; the slots stay empty.
  m_rowLength = Columns();
  if (!m_endPicture) return;
  m_endPicture->x = (m_boardWidth - m_endPicture->width) / 2;
  m_endPicture->y = (m_boardHeight - m_endPicture->height) / 2;
  m_endPicture->z = g_global.m_pieceLayer - 2;
  m_endPicture->visible = true;
}

// A row counts only when every cell holds a piece of the filler colour.
bool CClassicCollapseGame::RowIsFiller(int row) const {
  for (int column = 0; column < Columns(); ++column) {
    const CPiece* piece = m_map.At(static_cast<std::uint32_t>(column + row * Columns()));
    if (!piece || piece->m_color != kFillerColor) return false;
  }
  return true;
}

// Each filler pays 2. When the cell starts a row, the row above is checked and pays m_currentLevel
// times 100, with the popup on its last cell; for example, width 8 and cell 16 check row 1 and
// show the popup at cell 15. m_currentLevel has already advanced, so after the last level it wraps
// to 0 and pays 0.
void CClassicCollapseGame::FillEmptyCell(std::uint32_t cell) {
  PlaceNewPiece(kFillerColor, cell);
  AddPoints(kPointsPerPiece);
  const auto width = m_map.m_width;
  if (cell == 0 || cell % width != 0 || !RowIsFiller(static_cast<int>(cell / width) - 1)) return;
  const int bonus = m_currentLevel * kRowBonusPerLevel;
  ShowBonus(static_cast<int>(cell - 1), bonus);
  AddPoints(bonus);
}

void CClassicCollapseGame::UpdateEndLevelEffect(int milliseconds) {
  // A step of at least 1 ms, whatever the resource file says.
  const int step = std::max(1, g_global.m_difficulty->timeEndLevel);
  s_fillTime += milliseconds;
  if (s_fillTime <= step) return;
  // For example, a step of 20 and 65 ms accumulated place 3 cells, and the remainder is dropped.
  // Running out of empty cells before the due count ends the fill and explodes the board.
  const int due = s_fillTime / step;
  s_fillTime = 0;
  int placed = 0;
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
    if (m_map.At(cell)) continue;
    FillEmptyCell(cell);
    if (++placed == due) return;
  }
  m_endLevelEffect = false;
  m_levelEndPending = true;
  ExplodeAll();
}

// ---- Saved state ----

void CClassicCollapseGame::SaveState(OConfig& state) {
  state.SetInt("currentLevel", m_currentLevel);
  state.SetInt("timeBuildLine", m_timeBuildLine);
  state.SetInt("timeFragStep", m_timeFragStep);
  state.SetInt("timePassed", m_timePassed);
  state.SetInt("rowLength", m_rowLength);
  state.SetInt("rowCount", m_rowCount);
  state.SetInt("rowAdded", m_rowAdded);
  state.SetInt("timeStep", m_timeStep);
  // A pending level end restores as one, like a fill under way.
  const bool levelEnding = m_endLevelEffect || (m_levelEndPending && !m_bonusLevelRunning);
  state.SetInt("isEndLevelEffect", levelEnding ? 1 : 0);

  // Fillers are written as empty cells: a restored level end does not pay them
  // again. They are lifted out for the base save and put back unchanged.
  std::vector<std::pair<std::uint32_t, std::unique_ptr<CPiece>>> fillers;
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell)
    if (m_map.At(cell) && m_map.At(cell)->m_color == kFillerColor)
      fillers.emplace_back(cell, std::move(m_map.m_cells[cell]));
  CGameField::SaveState(state);
  for (auto& [cell, piece] : fillers) m_map.m_cells[cell] = std::move(piece);

  if (m_bonusLevelRunning) {
    state.SetInt("scores", m_bonusGame.SavedScore());
    return;
  }
  for (int slot = 0; slot < Columns(); ++slot) {
    const bool built = static_cast<std::size_t>(slot) < m_nextRow.size() && m_nextRow[slot];
    state.SetInt(SlotKey(slot), built ? m_nextRow[slot]->m_color : kNoColor);
  }
}

// The checks run against freshly read settings: the level index, the base board check with bomb
// colours allowed, each cell's colour, then, for normal levels, the next row and the row counts
// and times.
bool CClassicCollapseGame::CheckOwnState(OConfig& state, const ChaserSettings& settings) const {
  const int level = state.GetInt("currentLevel", kMissingValue);
  if (level < 0 || level >= settings.levelsCount) return false;
  if (!CheckState(state, kChaserBonusColorEnd)) return false;
  const int size = state.GetInt("size", kMissingValue);
  for (int cell = 0; cell < size; ++cell)
    if (!RestorableColor(state.GetInt(CellColorKey(cell), kNoColor))) return false;
  if (settings.levels[level].IsBonusLevel()) return true;

  const int columns = state.GetInt("width", kMissingValue);
  const int rowLength = state.GetInt("rowLength", kMissingValue);
  // A next row cannot hold more built slots than the board has columns.
  if (rowLength < 0 || rowLength > columns) return false;
  for (int slot = 0; slot < rowLength; ++slot)
    if (!RestorableColor(state.GetInt(SlotKey(slot), kNoColor))) return false;
  const int rowCount = state.GetInt("rowCount", kMissingValue);
  const int rowAdded = state.GetInt("rowAdded", kMissingValue);
  // At a level end the counts are the finished level's, all of its rows may be
  // in, and only the rows left shown come of them; the next level starts
  // afresh, so the row timing matters only while a level runs.
  if (state.GetInt("isEndLevelEffect", 0) != 0) return rowAdded >= 0 && rowAdded <= rowCount;
  // The level table fixes how many rows the level pushes.
  if (rowCount != settings.levels[level].rowCount || rowAdded < 0 || rowAdded >= rowCount)
    return false;
  return RowTimingFitsLevel(state, settings.levels[level], columns) &&
         state.GetInt("timePassed", kMissingValue) >= 0;
}

bool CClassicCollapseGame::RowTimingFitsLevel(OConfig& state, const LevelInfo& level, int columns) {
  // The level's step is fixed by its table entry, and each push moves the row
  // time one step from the start time toward the end time, never past it.
  const int step = (level.timeRowBegin - level.timeRowEnd) / level.rowCount;
  return state.GetInt("timeStep", kMissingValue) == step &&
         RowTimingFits(state.GetInt("timeBuildLine", kMissingValue),
                       state.GetInt("timeFragStep", kMissingValue), level.timeRowBegin,
                       level.timeRowEnd, columns);
}

bool CClassicCollapseGame::LoadState(OConfig& state) {
  // These keys must all be present before anything else is checked.
  for (const char* key : {"timeBuildLine", "timeFragStep", "timePassed", "rowLength"})
    if (state.GetInt(key, kMissingValue) == kMissingValue) return false;
  if (!HasScreen()) return false;
  OConfig resources;
  LoadResourceConfigOrReport(resources);
  const ChaserSettings settings = ReadChaserSettings(resources, DifficultyWord());
  // Nothing of the running game changes before this check passes.
  if (!CheckOwnState(state, settings)) return false;

  if (m_bonusLevelRunning) m_bonusGame.Clear();
  m_bonusLevelRunning = false;
  ApplySettings(settings);
  // The saved level replaces the 0 set by ApplySettings.
  m_currentLevel = state.GetInt("currentLevel", 0);
  m_rowCount = state.GetInt("rowCount", kMissingValue);
  m_rowAdded = state.GetInt("rowAdded", kMissingValue);
  m_timeStep = state.GetInt("timeStep", kMissingValue);
  m_gameOver = false;
  ResetLevelFlags();
  EnsureCaption();
  if (m_caption) m_caption->visible = true;
  UpdateLevelCaption();
  if (CurrentLevel().IsBonusLevel()) return RestoreBonusLevel(state);

  m_restoringLevelEnd = state.GetInt("isEndLevelEffect", 0) != 0;
  const bool loaded = CGameField::LoadState(state);
  m_restoringLevelEnd = false;
  if (!loaded) return false;
  g_global.ShowChaserPanel();
  ShowRowsLeft(true);
  m_timeBuildLine = state.GetInt("timeBuildLine", kMissingValue);
  // The floor at 1 keeps the slot division in UpdateNextRow valid.
  m_timeFragStep = std::max(1, state.GetInt("timeFragStep", kMissingValue));
  // A level end starts the next level with a clock of its own.
  m_timePassed = m_levelEndPending ? 0
                                   : std::min(state.GetInt("timePassed", kMissingValue),
                                              PushDueTime(m_timeFragStep, Columns()));
  RestoreNextRow(state);
  SetRowsLeft(m_rowCount - m_rowAdded);
  return true;
}

// Runs inside CGameField::LoadState, which passes m_restoringLevelEnd through to it.
void CClassicCollapseGame::OnRestoringBoard(OConfig& /*state*/) {
  // The cell size may differ from the one the templates were made for.
  CreateBonusTemplates();
  // The slots are sized before RestoreNextRow places pieces into them.
  m_nextRow.resize(m_map.m_width);
  if (!m_restoringLevelEnd) return;
  // Before any piece is placed, so only the board's fade comes of it: the
  // next level starts when it ends.
  m_levelEndPending = true;
  ExplodeAll();
}

std::unique_ptr<CPiece> CClassicCollapseGame::MakeStatePiece(int color) {
  // Colours from kFirstBonusColor up become bombs; a bomb without a template gives null.
  return color >= kFirstBonusColor ? CreateBomb(color) : CreatePiece(color);
}

// Only the saved built slots are read back; m_rowLength is then set to the saved count.
void CClassicCollapseGame::RestoreNextRow(OConfig& state) {
  const int rowLength = state.GetInt("rowLength", 0);
  for (int slot = 0; slot < rowLength; ++slot) {
    const int color = state.GetInt(SlotKey(slot), kNoColor);
    // A fill under way leaves its slots empty.
    if (color == kNoColor) continue;
    PlaceInNextRow(MakeStatePiece(color), slot);
  }
  m_rowLength = rowLength;
  // A restored level end builds no further next-row piece while it fades.
  if (m_levelEndPending) m_rowLength = Columns();
}

// The board takes the saved size. A change of cell size marks the bitmaps and templates stale, so
// the next normal level remakes them. The score comes from "scores" before the bonus game starts.
bool CClassicCollapseGame::RestoreBonusLevel(OConfig& state) {
  RemoveAllPieces();
  const double oldCellSize = m_map.m_cellSize;
  m_map.Resize(state.GetInt("width", 0), state.GetInt("height", 0));
  m_map.m_gap = 0;
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  if (m_map.m_cellSize != oldCellSize) {
    m_bitmapsReady = false;
    m_templatesReady = false;
  }
  m_map.m_exploding = false;
  m_map.m_moving = false;
  g_global.m_score = state.GetInt("scores", 0);
  StartBonusLevel();
  m_engine->RedrawAll();
  return true;
}
