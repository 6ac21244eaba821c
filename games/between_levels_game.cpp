#include "games/between_levels_game.h"

#include <algorithm>

#include "engine/clip.h"
#include "engine/clip_num.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "games/global.h"
#include "games/score_hint.h"

int CBetweenLevelsGame::s_phaseTime = 0;
int CBetweenLevelsGame::s_demoTime = 0;
int CBetweenLevelsGame::s_popupTime = 0;

namespace {

constexpr char kIntroFile[] = "clp/n2.clp";
constexpr char kOutroFile[] = "clp/n3.clp";
constexpr double kIntroX = 90, kIntroY = 200;
constexpr double kOutroX = 150, kOutroY = 230;
constexpr double kIntroDepth = 100;
// In front of the pieces: time can run out with pieces left on the board, and
// a picture behind them would never be seen.
constexpr double kOutroDepth = -50;

constexpr char kDigitFile[] = "clp/num.clp";
constexpr int kTimerDigits = 7;
constexpr double kTimerX = 633, kTimerY = 276;
constexpr int kTimerSpacing = 4;
constexpr int kTimerDepth = -100;

// Each of the intro and the outro lasts this long.
constexpr int kPhaseMilliseconds = 3000;
// Game time between two demo moves.
constexpr int kDemoMoveMilliseconds = 1300;
// Clicks remove clusters of this size and more.
constexpr int kSmallestClickable = 3;
constexpr int kMillisecondsPerSecond = 1000;

enum Pattern : int {
  kPatternSolid = 1,
  kPatternTopRightStairs = 2,
  kPatternBottomLeftStairs = 3,
  kPatternTopRightCell = 4,
  kPatternBottomLeftCell = 5,
  kPatternDiagonal = 6,  // 7 as well
};

// The cells of a block, cut at the board edge.
struct BlockCells {
  int left, top, right, bottom;  // inclusive
  bool Empty() const { return right < left || bottom < top; }
};

BlockCells CellsOf(const BlockBoard& board, int blockColumn, int blockRow) {
  const int left = blockColumn * CBetweenLevelsGame::kBlockWidth;
  const int top = blockRow * CBetweenLevelsGame::kBlockHeight;
  return {left, top, std::min(left + CBetweenLevelsGame::kBlockWidth, board.width) - 1,
          std::min(top + CBetweenLevelsGame::kBlockHeight, board.height) - 1};
}

// The cells of the block still empty get the colour.
void FillRest(BlockBoard& board, const BlockCells& block, int color) {
  for (int column = block.left; column <= block.right; ++column)
    for (int row = block.top; row <= block.bottom; ++row) board.Fill(column, row, color);
}

// Puts the marked cells in the current colour, then the rest of the block in the next.
template <typename Marked>
void FillTwoColours(BlockBoard& board, int blockColumn, int blockRow, int& fillColor,
                    const Marked& marked) {
  const BlockCells block = CellsOf(board, blockColumn, blockRow);
  if (block.Empty()) return;
  marked(block, fillColor);
  fillColor = board.NextColor(fillColor);
  FillRest(board, block, fillColor);
}

}  // namespace

// ---- The board of colours ----

BlockBoard::BlockBoard(int columns, int rows, int colorCount)
    : width(std::max(columns, 0)),
      height(std::max(rows, 0)),
      colors(std::max(colorCount, 1)),
      cells(static_cast<std::size_t>(width) * height, kNoColor) {}

bool BlockBoard::Inside(int column, int row) const {
  return column >= 0 && column < width && row >= 0 && row < height;
}

int BlockBoard::At(int column, int row) const {
  return Inside(column, row) ? cells[column + row * width] : kNoColor;
}

void BlockBoard::Fill(int column, int row, int color) {
  if (Inside(column, row) && cells[column + row * width] == kNoColor)
    cells[column + row * width] = color;
}

int BlockBoard::NextColor(int color) const { return (color + 1) % colors; }

// ---- The patterns ----

void CBetweenLevelsGame::FillBlockSolid(BlockBoard& board, int blockColumn, int blockRow,
                                        int& fillColor) {
  const BlockCells block = CellsOf(board, blockColumn, blockRow);
  if (!block.Empty()) FillRest(board, block, fillColor);
}

void CBetweenLevelsGame::FillBlockTopRightStairs(BlockBoard& board, int blockColumn, int blockRow,
                                                 int& fillColor) {
  FillTwoColours(board, blockColumn, blockRow, fillColor, [&](const BlockCells& b, int color) {
    // In a block cut to one column the second-last column is the filled
    // neighbour's, which keeps its pieces.
    board.Fill(b.right - 1, b.top, color);
    board.Fill(b.right, b.top, color);
    board.Fill(b.right, b.top + 1, color);
  });
}

void CBetweenLevelsGame::FillBlockBottomLeftStairs(BlockBoard& board, int blockColumn,
                                                   int blockRow, int& fillColor) {
  FillTwoColours(board, blockColumn, blockRow, fillColor, [&](const BlockCells& b, int color) {
    board.Fill(b.left, b.bottom - 1, color);
    board.Fill(b.left, b.bottom, color);
    board.Fill(b.left + 1, b.bottom, color);
  });
}

void CBetweenLevelsGame::FillBlockTopRightCell(BlockBoard& board, int blockColumn, int blockRow,
                                               int& fillColor) {
  FillTwoColours(board, blockColumn, blockRow, fillColor,
                 [&](const BlockCells& b, int color) { board.Fill(b.right, b.top, color); });
}

void CBetweenLevelsGame::FillBlockBottomLeftCell(BlockBoard& board, int blockColumn, int blockRow,
                                                 int& fillColor) {
  FillTwoColours(board, blockColumn, blockRow, fillColor,
                 [&](const BlockCells& b, int color) { board.Fill(b.left, b.bottom, color); });
}

void CBetweenLevelsGame::FillBlockDiagonal(BlockBoard& board, int blockColumn, int blockRow,
                                           int& fillColor) {
  FillTwoColours(board, blockColumn, blockRow, fillColor, [&](const BlockCells& b, int color) {
    for (int k = 0; b.left + k <= b.right; ++k)
      for (int row = b.top; row <= std::min(b.top + k, b.bottom); ++row)
        board.Fill(b.left + k, row, color);
  });
}

void CBetweenLevelsGame::FillBlock(BlockBoard& board, int pattern, int blockColumn, int blockRow,
                                   int& fillColor) {
  switch (pattern) {
    case kPatternSolid:
      return FillBlockSolid(board, blockColumn, blockRow, fillColor);
    case kPatternTopRightStairs:
      return FillBlockTopRightStairs(board, blockColumn, blockRow, fillColor);
    case kPatternBottomLeftStairs:
      return FillBlockBottomLeftStairs(board, blockColumn, blockRow, fillColor);
    case kPatternTopRightCell:
      return FillBlockTopRightCell(board, blockColumn, blockRow, fillColor);
    case kPatternBottomLeftCell:
      return FillBlockBottomLeftCell(board, blockColumn, blockRow, fillColor);
    default:
      return FillBlockDiagonal(board, blockColumn, blockRow, fillColor);
  }
}

void CBetweenLevelsGame::FillBlocks(BlockBoard& board, const std::vector<int>& patterns,
                                    int& fillColor) {
  const int blockColumns = std::min(BlockColumns(board.width), static_cast<int>(patterns.size()));
  const int blockRows = BlockRows(board.height);
  for (int i = 0; i < blockColumns; ++i) {
    for (int j = 0; j < blockRows; ++j) {
      FillBlock(board, patterns[i], i, j, fillColor);
      fillColor = board.NextColor(fillColor);
    }
    // The next block column starts after the colour of this one's top-right cell.
    const BlockCells top = CellsOf(board, i, 0);
    if (!top.Empty()) fillColor = board.NextColor(board.At(top.right, top.top));
  }
}

int CBetweenLevelsGame::CountdownSeconds(int timeLeft) {
  // The digits have no sign: a frame that overshoots the end shows 0.
  return std::max(timeLeft, 0) / kMillisecondsPerSecond;
}

// ---- The game ----

CBetweenLevelsGame::CBetweenLevelsGame()
    : m_introOwned(std::make_unique<OClip>()), m_outroOwned(std::make_unique<OClip>()) {
  m_centerCollapse = 1;
  m_introClip = m_introOwned.get();
  m_outroClip = m_outroOwned.get();
  const struct {
    OClip* clip;
    const char* file;
    double x, y, z;
  } pictures[] = {{m_introClip, kIntroFile, kIntroX, kIntroY, kIntroDepth},
                  {m_outroClip, kOutroFile, kOutroX, kOutroY, kOutroDepth}};
  for (const auto& picture : pictures) {
    picture.clip->LoadFromFile(picture.file);
    picture.clip->x = picture.x;
    picture.clip->y = picture.y;
    picture.clip->z = picture.z;
    picture.clip->visible = false;
    picture.clip->stopped = true;
  }
}

CBetweenLevelsGame::~CBetweenLevelsGame() {
  m_introOwned.reset();
  m_outroOwned.reset();
  m_popups.Clear();
}

bool CBetweenLevelsGame::Start(int columns, int rows, int colors, int popupDelay,
                               double popupSpeed, int bonusSize, int timeLimit) {
  if (!HasScreen()) return false;
  RemoveAllPieces();
  if (!BoardFitsArea(columns, rows, m_boardWidth, m_boardHeight) ||
      !m_map.Resize(columns, rows))
    return false;
  // A colour count outside the piece colours would leave cells without a piece
  // or divide by zero while dealing.
  m_colors = std::clamp(colors, 1, kColorCount);
  if (!m_clipsOnScreen) {
    // The screen owns what it takes; it refuses an empty (missing) picture.
    if (m_engine->AddClip(m_introClip)) m_introOwned.release();
    if (m_engine->AddClip(m_outroClip)) m_outroOwned.release();
    m_clipsOnScreen = true;
  }
  m_timerDisplay = std::make_unique<AClipNum>(m_engine, kDigitFile, 0, kTimerDigits, kTimerX,
                                              kTimerY, kTimerSpacing, kTimerDepth);
  m_gameOver = false;
  m_popupDelay = popupDelay;
  m_popupSpeed = popupSpeed;
  m_bonusSize = bonusSize;
  m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
  // Saved at once: a save or a demo snapshot taken during the intro must find
  // the score from before the bonus game, not one left by an earlier round.
  m_savedScore = g_global.m_score;
  // A restart (a restored state, the end of a demo) begins a whole intro, and
  // the picture of an outro cut short goes.
  s_phaseTime = 0;
  m_introRunning = true;
  m_introClip->visible = true;
  m_outroRunning = false;
  m_outroClip->visible = false;
  m_timeLeft = timeLimit;
  return true;
}

void CBetweenLevelsGame::Update(int milliseconds) {
  if (m_popups.IsShown()) UpdatePopups(milliseconds);
  if (m_gameOver) {
    // Finished: play must not start over (another outro, the saved score added
    // twice) while the Chaser waits for the last popup to fade.
    CGameField::Update(milliseconds);
    return;
  }
  if (m_introRunning) {
    s_phaseTime += milliseconds;
    if (s_phaseTime > kPhaseMilliseconds) {
      NewLevel();
      m_introRunning = false;
      s_phaseTime = 0;
      m_introClip->visible = false;
    }
    CGameField::Update(milliseconds);
    return;
  }
  if (m_outroRunning) {
    s_phaseTime += milliseconds;
    if (s_phaseTime > kPhaseMilliseconds) {
      m_outroRunning = false;
      s_phaseTime = 0;
      m_outroClip->visible = false;
      m_gameOver = true;
      AddPoints(m_savedScore);
      m_timerDisplay.reset();
    }
    CGameField::Update(milliseconds);
    return;
  }
  PlayStep(milliseconds);
}

void CBetweenLevelsGame::PlayStep(int milliseconds) {
  const int shownSeconds = CountdownSeconds(m_timeLeft);
  m_timeLeft -= milliseconds;
  // Set only when the number changes: every set copies each digit afresh.
  if (CountdownSeconds(m_timeLeft) != shownSeconds) ShowTimeLeft();
  if (m_timeLeft < 0 || GetPieceCount() == 0) {
    // Time up or board cleared: the pieces left stay through the outro.
    StartOutro();
    return;
  }
  // Only clusters of three can be clicked, but play ends early only when not
  // even a pair is left; the demo plays on until the time is up.
  if (!m_demo && !m_gameOver && !m_map.m_exploding && !m_map.m_moving &&
      CGameField::IsFinished()) {
    ExplodeAll();
    StartOutro();
  }
  if (m_demo) DemoStep(milliseconds);
  CGameField::Update(milliseconds);
}

void CBetweenLevelsGame::StartOutro() {
  m_outroRunning = true;
  if (m_timeLeft > 0 && GetPieceCount() == 0) {
    AddPoints(g_global.m_score);
    ShowBonus(static_cast<int>(m_map.m_count / 2), g_global.m_score);
  } else {
    m_outroClip->visible = true;
  }
  m_timeLeft = -1;
}

void CBetweenLevelsGame::ShowTimeLeft() {
  if (m_timerDisplay) m_timerDisplay->SetValue(CountdownSeconds(m_timeLeft), false);
}

bool CBetweenLevelsGame::IsFinished() {
  if (m_map.m_exploding || m_map.m_moving || m_popups.IsShown()) return false;
  return m_gameOver;
}

void CBetweenLevelsGame::UpdateExplosion(int milliseconds) {
  CGameField::UpdateExplosion(milliseconds);
  // The flag belongs to the end of the outro alone; while play or the outro
  // runs the end test must not see it.
  if (m_outroRunning || m_timeLeft > 0) m_gameOver = false;
}

void CBetweenLevelsGame::NewLevel() {
  m_savedScore = g_global.m_score;
  g_global.m_score = 0;
  m_undo.Clear();
  if (!m_map.HasCells() || !HasScreen()) return;
  RemoveAllPieces();
  g_global.ShowBonusRoundPanel();
  m_gameOver = false;
  // Made anew for this board's cell size.
  ScaleBitmaps();
  m_fillColor = Rand() % m_colors;
  BlockBoard board(static_cast<int>(m_map.m_width), static_cast<int>(m_map.m_height), m_colors);
  // All blocks of one block column share a pattern.
  std::vector<int> patterns(BlockColumns(board.width));
  for (int& pattern : patterns) pattern = Rand() % kPatternCount + 1;
  FillBlocks(board, patterns, m_fillColor);
  PlaceBoard(board);
  m_map.m_exploding = false;
  m_map.m_moving = false;
  ShowTimeLeft();
}

void CBetweenLevelsGame::PlaceBoard(const BlockBoard& board) {
  for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell)
    if (board.cells[cell] != kNoColor) PlaceNewPiece(board.cells[cell], cell);
}

int CBetweenLevelsGame::Hover(int cell) {
  if (m_gameOver || m_outroRunning) return 0;
  const int size = CGameField::Hover(cell);
  // Pairs cannot be clicked away, so they are not shown either.
  if (size == 2) m_map.ClearSelection();
  if (size > 2 && !m_map.m_moving) g_global.PlayGameSound(kSoundHighlight, true);
  return size;
}

void CBetweenLevelsGame::Click(int cell) {
  if (m_gameOver || m_outroRunning) return;
  const auto index = static_cast<std::uint32_t>(cell);
  if (cell < 0 || index >= m_map.m_count || !m_map.At(index)) return;
  // Points only for a cluster the base click will really remove.
  if (m_map.m_exploding || m_map.m_moving) return;
  const int size = m_map.GetClusterSize(index);
  if (size < kSmallestClickable) return;
  int points = 2 * size;
  if (size >= m_bonusSize) {
    points = size * size;
    ShowBonus(cell, points);
  }
  AddPoints(points);
  CGameField::Click(cell);
}

void CBetweenLevelsGame::DemoStep(int milliseconds) {
  s_demoTime += milliseconds;
  if (m_map.m_exploding || m_map.m_moving || s_demoTime <= kDemoMoveMilliseconds) return;
  s_demoTime = 0;
  PlayDemoMove(true, false);
}

void CBetweenLevelsGame::Show(bool visible) {
  for (const auto& piece : m_map.m_cells)
    if (piece && piece->m_clip) piece->m_clip->visible = visible;
  m_popups.Clear();
}

void CBetweenLevelsGame::Clear() {
  CGameField::Clear();
  m_timerDisplay.reset();
  m_popups.Clear();
  m_introClip->visible = false;
  m_outroClip->visible = false;
}

void CBetweenLevelsGame::ShowBonus(int cell, int value) {
  m_popups.Show(*this, cell, value, m_popupSpeed, true);
}

void CBetweenLevelsGame::UpdatePopups(int milliseconds) {
  m_popups.Update(milliseconds, m_popupDelay, s_popupTime);
}
