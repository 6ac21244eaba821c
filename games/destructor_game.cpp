/*
 * Destructor's rules sit on top of CGameField. Each cluster of two or more scores 100 points a
 * piece and counts one move. A board emptied with moves to spare pays a triangular bonus, which is
 * shown as a popup. The move count is saved ahead of the base state, and on restore it is checked
 * before the base state is loaded.
 */
#include "games/destructor_game.h"

#include <cmath>

#include "engine/clip_num.h"
#include "engine/config.h"
#include "games/global.h"
#include "games/score_hint.h"

int CRemoverGame::s_popupTime = 0;

namespace {

constexpr char kStepsKey[] = "stepsCount";
constexpr char kSizeKey[] = "size";
// A missing size key reads as this, which turns off the upper bound on the move count.
constexpr int kMissingSize = -1;

}  // namespace

CRemoverGame::CRemoverGame() = default;
CRemoverGame::~CRemoverGame() = default;

int CRemoverGame::BonusSum(int movesToSpare) {
  if (movesToSpare < 1) return 0;
  const long long b = movesToSpare;
  // b x (b + 1) / 2 is worked in long long; 3 moves to spare give 6, so 600 points.
  return static_cast<int>(kRemoverPiecePoints * (b * (b + 1) / 2));
}

int CRemoverGame::MovesToSpare(std::uint32_t cells, int steps) {
  // A 10 x 10 board cleared in 30 moves has 0.4 x 100 - 30 = 10 moves to spare; 7 cells cleared in
  // 2 moves give 2.8 - 2 = 0.8, which truncates to 0 and pays nothing.
  return static_cast<int>(std::trunc(kRemoverBonusShare * cells - steps));
}

bool CRemoverGame::NewGame(int columns, int rows) {
  CGameField::NewGame(columns, rows);
  if (!HasScreen()) return false;
  RemoveAllPieces();
  if (!m_map.Resize(columns, rows)) return false;
  m_stepsCount = 0;
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  EnsureScoreHint(m_scoreHint, m_engine);
  g_global.HidePanels();
  g_global.ShowDefaultPanel();
  return true;
}

void CRemoverGame::NewLevel() {
  CGameField::NewLevel();
  m_stepsCount = 0;
  // A new board under the pointer: no cluster is hovered yet.
  ShowScoreHint(m_scoreHint, 0);
}

int CRemoverGame::Hover(int cell) {
  const int pieces = CGameField::Hover(cell);
  if (pieces > 1 && !m_map.IsMoving()) {
    g_global.PlayGameSound(kSoundHighlight, true);
    ShowScoreHint(m_scoreHint, pieces * kRemoverPiecePoints);
  } else if (pieces <= 1 && !m_map.m_selectionShown) {
    ShowScoreHint(m_scoreHint, 0);
  }
  return pieces;
}

void CRemoverGame::Click(int cell) {
  const auto index = static_cast<std::uint32_t>(cell);
  if (index >= m_map.m_count || m_map.m_exploding || m_map.m_moving) return;
  const int pieces = m_map.GetClusterSize(index);
  // A lone piece counts no move and scores nothing, but the base still gets the click.
  if (pieces > 1) {
    ++m_stepsCount;
    AddPoints(pieces * kRemoverPiecePoints);
    ShowScoreHint(m_scoreHint, 0);
  }
  CGameField::Click(cell);
}

void CRemoverGame::ShowBonus(int cell, int value) {
  m_popups.Show(*this, cell, value, m_popupSpeed, true);
}

void CRemoverGame::UpdatePopups(int milliseconds) {
  m_popups.Update(milliseconds, m_popupDelay, s_popupTime);
}

void CRemoverGame::EndGame() {
  if (m_map.GetPieceCount() == 0) {
    const int spare = MovesToSpare(m_map.m_count, m_stepsCount);
    if (spare > 0) {
      const int bonus = BonusSum(spare);
      AddPoints(bonus);
      // On a 10-column board the popup cell is (10 / 2) x 5 = 25, which is row 2, column 5 in
      // row-major order.
      ShowBonus(static_cast<int>(m_map.m_width / 2) * kRemoverBonusCellFactor, bonus);
    }
  }
  m_gameOver = true;
}

void CRemoverGame::Update(int milliseconds) {
  // Popups advance before the end test, so a bonus shown by EndGame starts fading on the next
  // update.
  if (m_popups.IsShown()) UpdatePopups(milliseconds);
  const bool idle = !m_map.m_exploding && !m_map.m_moving;
  if (m_demo) {
    // The restart reads a flag set in an earlier update, so an emptied demo board stays for one
    // update before a new level starts.
    if (m_gameOver) NewLevel();
    if (GetPieceCount() == 0) m_gameOver = true;
    if (!m_map.m_exploding && !m_map.m_moving) PlayDemoMove(false, true);
  } else if (m_gameOver) {
    CGameField::Update(milliseconds);
    m_gameOver = false;
    return;
  } else if (idle && IsFinished()) {
    EndGame();
  }
  CGameField::Update(milliseconds);
}

void CRemoverGame::Clear() {
  m_scoreHint.reset();
  m_popups.Clear();
  CGameField::Clear();
}

void CRemoverGame::SaveState(OConfig& state) {
  state.SetInt(kStepsKey, m_stepsCount);
  CGameField::SaveState(state);
}

bool CRemoverGame::LoadState(OConfig& state) {
  // A damaged move count would pay a bonus never earned, and so would an empty
  // board no move has cleared.
  const int steps = state.GetInt(kStepsKey, 0);
  const int size = state.GetInt(kSizeKey, kMissingSize);
  // With size 100, a count of 101 is refused, and so is -1; without a size key only the sign is
  // checked.
  if (steps < 0 || (size >= 0 && steps > size)) return false;
  if (steps == 0 && !StateHasPieces(state)) return false;
  // A state refused above never reaches the base restore and leaves the move count as it was.
  if (!CGameField::LoadState(state)) return false;
  EnsureScoreHint(m_scoreHint, m_engine);
  m_stepsCount = steps;
  // A restored game shows its panel as a new game does.
  g_global.HidePanels();
  g_global.ShowDefaultPanel();
  return true;
}
