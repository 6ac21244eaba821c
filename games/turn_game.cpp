#include "games/turn_game.h"

#include <algorithm>
#include <cstdio>

#include "engine/bitmap.h"
#include "engine/clip_num.h"
#include "engine/clip_text.h"
#include "engine/config.h"
#include "engine/screen.h"
#include "games/global.h"
#include "games/score_hint.h"

int CTurnGame::s_computerTime = 0;
int CTurnGame::s_demoTime = 0;

namespace {

constexpr int kMissingValue = -1;
constexpr int kFirstSeries = 2;

// The turn message sprite as it is made, and where its first new text puts it.
constexpr int kTurnTextColor = 0xFFE908;
constexpr int kTurnTextBackground = 0xA4A4FC;
constexpr char kTurnTextFace[] = "Arial";
constexpr int kTurnBoxWidth = 200;
constexpr int kTurnBoxHeight = 50;
constexpr int kTurnShownWidth = 300;
constexpr double kTurnShownX = 630.0;
constexpr double kTurnShownY = 316.0;
constexpr double kTurnShownDepth = -500.0;
// Rendered when the sprite is made; it shows nothing visible.
constexpr char kBlankMessage[] = " ";

struct TurnTextForm {
  double x, y, z;
  int points;
  int style;
};
constexpr TurnTextForm kNewGameForm{630.0, 50.0, -500.0, 8, 0};
// Kept: a restored game's sprite has its own size and look until its first
// text moves it; the game shows it so.
constexpr TurnTextForm kRestoredForm{50.0, 50.0, -5.0, 9, kFontBold};

constexpr char kComputerTurnText[] = "Computer's turn, %d - %d squares ";
constexpr char kPlayerTurnText[] = "Your turn, %d - %d squares ";

void StopClip(OClip* clip) { clip->vx = clip->vy = clip->vz = 0; }

}  // namespace

CTurnGame::CTurnGame() = default;
CTurnGame::~CTurnGame() { m_compScoreDisplay.reset(); }

bool CTurnGame::NewGame(int columns, int rows) {
  // The base makes the cell pictures afresh, for the size of this board.
  CGameField::NewGame(columns, rows);
  if (!HasScreen()) return false;
  RemoveAllPieces();
  if (!m_map.Resize(columns, rows)) return false;
  if (!m_turnText) MakeTurnText(false);
  if (m_turnText) m_engine->SetClipVisible(m_turnText, true);
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  // The old display's digits leave the screen before the new ones arrive.
  m_compScoreDisplay.reset();
  m_compScoreDisplay = MakeScoreHintDisplay(m_engine);
  return true;
}

void CTurnGame::MakeTurnText(bool restored) {
  const TurnTextForm& form = restored ? kRestoredForm : kNewGameForm;
  auto text = std::make_unique<AClipText>(nullptr, 0, 0, 0, 0, "");
  text->moves = false;
  text->shadow = true;
  text->width = kTurnBoxWidth;
  text->height = kTurnBoxHeight;
  text->font.textColor = kTurnTextColor;
  text->font.backgroundColor = kTurnTextBackground;
  text->font.style = form.style;
  text->font.size = form.points;
  std::snprintf(text->font.faceName, sizeof text->font.faceName, "%s", kTurnTextFace);
  text->x = form.x;
  text->y = form.y;
  text->z = form.z;
  m_turnMessage = std::string(kBlankMessage);
  text->SetText(kBlankMessage, kAlignLeft, 0);
  StopClip(text.get());
  if (!m_engine->AddClip(text.get())) return;
  m_turnText = text.release();
}

void CTurnGame::NewLevel() {
  g_global.m_score = 0;
  m_curentSeries = kFirstSeries;
  m_series = kFirstSeries;
  m_whoseTurn = kPlayerTurn;
  m_compScores = 0;
  g_global.ShowDuelPanel();
  if (m_compScoreDisplay) m_compScoreDisplay->SetValue(0, false);
  m_turnMessage.clear();
  if (m_turnText) m_turnText->moves = false;
  UpdateTurnMessage();
  CGameField::NewLevel();
}

int CTurnGame::Hover(int cell) {
  if (m_whoseTurn != kPlayerTurn) return 0;
  const int n = CGameField::Hover(cell);
  if (n > 1) {
    if (n < m_curentSeries || n > m_series) {
      m_map.ClearSelection();
    } else if (!m_map.m_moving) {
      g_global.PlayGameSound(kSoundHighlight, true);
    }
  }
  return n;
}

void CTurnGame::Click(int cell) {
  if (m_map.m_exploding) return;
  m_map.ClearSelection();
  // The base hover highlights the cluster and gives its size: 0 for a bad or
  // empty cell or while the board moves.
  const int n = CGameField::Hover(cell);
  if (n < m_curentSeries || n > m_series) return;
  const int points = CubePoints(n);
  if (m_whoseTurn != kPlayerTurn) {
    m_compScores = CappedSum(m_compScores, points);
    if (m_compScoreDisplay) m_compScoreDisplay->SetValue(m_compScores, false);
  } else {
    g_global.m_score = CappedSum(g_global.m_score, points);
  }
  CGameField::Click(cell);
  m_curentSeries = n + 1;
}

void CTurnGame::OnSettled() {
  if (m_curentSeries <= m_series && !HasNoSeriesMove()) return;
  if (m_whoseTurn == kPlayerTurn) {
    m_whoseTurn = kComputerTurn;
  } else {
    m_whoseTurn = kPlayerTurn;
    ++m_series;
  }
  m_curentSeries = kFirstSeries;
}

bool CTurnGame::HasNoSeriesMove() {
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
    const int size = m_map.GetClusterSize(cell);
    if (size >= m_curentSeries && size <= m_series) return false;
  }
  return true;
}

bool CTurnGame::IsFinished() {
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
    const int size = m_map.GetClusterSize(cell);
    if (size >= 2 && size <= m_series) return false;
  }
  return true;
}

int CTurnGame::GetResult() const {
  return g_global.m_score < m_compScores ? kDuelLost : kDuelWon;
}

void CTurnGame::Update(int milliseconds) {
  UpdateTurnMessage();
  if (m_gameOver) {
    CGameField::Update(milliseconds);
    m_gameOver = false;
    return;
  }
  if (IsIdle() && IsFinished()) {
    EndGame();
    CGameField::Update(milliseconds);
    return;
  }
  // Game time gathers during explosions and falls too, so a decision due
  // meanwhile comes on the first idle tick.
  if (m_whoseTurn != kPlayerTurn) {
    s_computerTime += milliseconds;
    if (IsIdle() && s_computerTime > kDuelDecisionMilliseconds) {
      Decide();
      s_computerTime = 0;
    }
  } else if (m_demo) {
    s_demoTime += milliseconds;
    if (IsIdle() && s_demoTime > kDuelDecisionMilliseconds) {
      Decide();
      s_demoTime = 0;
    }
  }
  CGameField::Update(milliseconds);
}

void CTurnGame::EndGame() {
  m_gameOver = true;
  int& player = g_global.m_score;
  // The winner takes all; a tie goes to the player.
  if (player < m_compScores) {
    m_compScores = CappedSum(m_compScores, player);
    player = 0;
  } else {
    player = CappedSum(player, m_compScores);
    m_compScores = 0;
  }
  if (m_compScoreDisplay && player != m_compScores) m_compScoreDisplay->SetValue(m_compScores, false);
}

void CTurnGame::Decide() {
  FindCandidates(m_map, m_curentSeries, m_candidates);
  if (m_candidates.empty()) {
    // The next decision looks for the next size up.
    ++m_curentSeries;
  } else {
    m_ai.SetBoard(m_map, &m_candidates);
    const int cell = m_ai.GetMove(m_curentSeries);
    const int size = cell < 0 ? 0 : m_map.GetClusterSize(static_cast<std::uint32_t>(cell));
    if (size >= m_curentSeries && size <= m_series) {
      Click(cell);
    } else {
      ++m_curentSeries;
    }
  }
  m_map.ClearSelection();
}

std::string CTurnGame::TurnText() {
  if (IsFinished()) return {};
  const char* form = m_whoseTurn == kComputerTurn ? kComputerTurnText : kPlayerTurnText;
  char text[64];
  std::snprintf(text, sizeof text, form, m_curentSeries, m_series);
  return text;
}

void CTurnGame::UpdateTurnMessage() {
  if (!m_turnText || !IsIdle()) return;
  std::string text = TurnText();
  if (text == m_turnMessage) return;
  m_turnMessage = std::move(text);
  m_turnText->Clear();
  m_turnText->width = kTurnShownWidth;
  m_turnText->SetText(m_turnMessage, kAlignLeft, 0);
  StopClip(m_turnText);
  m_turnText->x = kTurnShownX;
  m_turnText->y = kTurnShownY;
  m_turnText->z = kTurnShownDepth;
  m_turnText->moves = false;
  m_engine->SetClipVisible(m_turnText, true);
  m_engine->RedrawAll();
}

void CTurnGame::Clear() {
  m_compScoreDisplay.reset();
  if (m_turnText) {
    m_engine->RemoveClip(m_turnText);
    m_turnText = nullptr;
  }
  CGameField::Clear();
}

void CTurnGame::SaveState(OConfig& state) {
  // Kept: the keys carry the member prefix and the spelling stored files use.
  state.SetInt("m_series", m_series);
  state.SetInt("m_curentSeries", m_curentSeries);
  state.SetInt("m_whoseTurn", m_whoseTurn);
  state.SetInt("m_compScores", m_compScores);
  CGameField::SaveState(state);
}

namespace {

// The Duel's own keys describe a game that can be reached: the range starts at
// 2 and is no wider than the board, the lower bound passes the upper by one at
// most (right after a move of the largest size), a known side is on turn and
// the computer's score is not negative (the board check takes the player's).
bool DuelKeysUsable(OConfig& state, int series, int current, int whoseTurn, int compScores) {
  const int cells = state.GetInt("size", kMissingValue);
  if (series < kFirstSeries || series > std::max(cells, kFirstSeries)) return false;
  if (current < kFirstSeries || current > series + 1) return false;
  if (whoseTurn != kPlayerTurn && whoseTurn != kComputerTurn) return false;
  return compScores >= 0;
}

}  // namespace

bool CTurnGame::LoadState(OConfig& state) {
  const int series = state.GetInt("m_series", kMissingValue);
  const int current = state.GetInt("m_curentSeries", kMissingValue);
  const int whoseTurn = state.GetInt("m_whoseTurn", kMissingValue);
  // Older states may lack the computer's score: it counts as 0.
  const int compScores = state.GetInt("m_compScores", 0);
  if (series == kMissingValue || current == kMissingValue || whoseTurn == kMissingValue)
    return false;
  if (!DuelKeysUsable(state, series, current, whoseTurn, compScores)) return false;
  if (!CGameField::LoadState(state)) return false;
  m_series = series;
  m_curentSeries = current;
  m_whoseTurn = whoseTurn;
  m_compScores = compScores;
  EnsureScoreHint(m_compScoreDisplay, m_engine);
  m_compScoreDisplay->SetValue(m_compScores, false);
  if (!m_turnText) MakeTurnText(true);
  if (m_turnText) m_engine->SetClipVisible(m_turnText, true);
  // A restored game shows its panel as a new game does.
  g_global.ShowDuelPanel();
  return true;
}
