/*
 * Creator's rules sit on top of CGameField: the base does the highlight, removal, falls and fade,
 * and this class scores each cluster before handing the click to the base. It also keeps a number
 * hint in step with the hovered cluster. NewGame or LoadState makes the hint and Clear deletes it,
 * so one of them must run before it is shown.
 */
#include "games/creator_game.h"

#include "engine/clip_num.h"
#include "games/global.h"
#include "games/score_hint.h"

CCollectorGame::CCollectorGame() = default;
CCollectorGame::~CCollectorGame() = default;

int CCollectorGame::ClusterScore(int pieces) { return CubePoints(pieces); }

bool CCollectorGame::NewGame(int columns, int rows) {
  CGameField::NewGame(columns, rows);
  if (!HasScreen()) return false;
  RemoveAllPieces();
  if (!m_map.Resize(columns, rows)) return false;
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  g_global.HidePanels();
  EnsureScoreHint(m_scoreHint, m_engine);
  g_global.ShowDefaultPanel();
  return true;
}

void CCollectorGame::NewLevel() {
  CGameField::NewLevel();
  // A new board under the pointer: no cluster is hovered yet.
  ShowScoreHint(m_scoreHint, 0);
}

int CCollectorGame::Hover(int cell) {
  const int pieces = CGameField::Hover(cell);
  // Skipped while pieces move, so a cluster sliding under the pointer neither sounds nor changes
  // the hint; the hint drops to 0 only once no selection is shown.
  if (pieces > 1 && !m_map.IsMoving()) {
    g_global.PlayGameSound(kSoundHighlight, true);
    ShowScoreHint(m_scoreHint, ClusterScore(pieces));
  } else if (pieces <= 1 && !m_map.m_selectionShown) {
    ShowScoreHint(m_scoreHint, 0);
  }
  return pieces;
}

void CCollectorGame::Click(int cell) {
  // A negative cell becomes a huge index here and fails the range test.
  const auto index = static_cast<std::uint32_t>(cell);
  if (index >= m_map.m_count || m_map.m_exploding || m_map.m_moving) return;
  const int pieces = m_map.GetClusterSize(index);
  // The size is taken before the base call, while the cluster is still on the board.
  if (pieces > 1) {
    ShowScoreHint(m_scoreHint, 0);
    AddPoints(ClusterScore(pieces));
  }
  CGameField::Click(cell);
}

void CCollectorGame::Update(int milliseconds) {
  const bool idle = !m_map.m_exploding && !m_map.m_moving;
  if (m_demo) {
    // An emptied demo board starts over within this same update, and the demo moves again once
    // nothing explodes or moves.
    if (GetPieceCount() == 0) m_gameOver = true;
    if (m_gameOver) NewLevel();
    if (!m_map.m_exploding && !m_map.m_moving) PlayDemoMove(false, true);
  } else if (m_gameOver) {
    // The game-over flag lasts one update: the next one runs the base and clears it.
    CGameField::Update(milliseconds);
    m_gameOver = false;
    return;
  } else if (idle && IsFinished()) {
    m_gameOver = true;
  }
  CGameField::Update(milliseconds);
}

void CCollectorGame::Clear() {
  m_scoreHint.reset();
  CGameField::Clear();
}

bool CCollectorGame::LoadState(OConfig& state) {
  EnsureScoreHint(m_scoreHint, m_engine);
  if (!CGameField::LoadState(state)) return false;
  // A restored game shows its panel as a new game does.
  g_global.HidePanels();
  g_global.ShowDefaultPanel();
  return true;
}
