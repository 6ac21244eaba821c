#pragma once
// The timed bonus game the Chaser plays on its bonus levels: an intro picture for
// three seconds, then a board of 4 x 3 blocks in seven colour patterns to clear
// against a countdown, double points for a cleared board, and an outro of three
// seconds before it reports that it is finished. Only the Chaser drives it.

#include <cstdint>
#include <memory>
#include <vector>

// The popups' inline constructor needs the whole digit sprite class.
#include "engine/clip_num.h"
#include "games/game_field.h"
#include "games/score_popups.h"

class OClip;

// The colours of a board being dealt in blocks: -1 empty, row-major like the grid.
// The pattern rules work on it alone, so they can be checked without a screen.
struct BlockBoard {
  BlockBoard(int columns, int rows, int colorCount);

  bool Inside(int column, int row) const;
  int At(int column, int row) const;
  // Gives the colour to an empty cell inside the board; any other cell is left
  // alone, so a pattern reaching into a filled neighbour or past the edge is safe.
  void Fill(int column, int row, int color);
  // The colour after the given one, wrapping at the colour count.
  int NextColor(int color) const;

  int width;
  int height;
  int colors;  // at least 1
  std::vector<int> cells;
};

class CBetweenLevelsGame : public CGameField {
 public:
  // Block size in cells and the number of patterns.
  static constexpr int kBlockWidth = 4;
  static constexpr int kBlockHeight = 3;
  static constexpr int kPatternCount = 7;

  // Loads the intro and outro pictures (a missing file leaves one empty), both
  // hidden; centre collapse on; idle, with no countdown.
  CBetweenLevelsGame();
  // Deletes the pictures the screen does not hold, then the popups.
  ~CBetweenLevelsGame() override;

  // Pause hides the pieces and drops the popups.
  void Show(bool visible) override;
  // The phase of the bonus game: intro, play with its countdown, or outro.
  void Update(int milliseconds) override;
  // Back to idle: the board, the countdown and the popups go, the pictures hide.
  void Clear() override;
  // True once the outro has ended and nothing moves, fades or floats any more.
  bool IsFinished() override;
  void Undo() override {}
  void PushUndo() override {}
  // Deals the block board at the end of the intro.
  void NewLevel() override;
  void UpdateExplosion(int milliseconds) override;
  // Removes a cluster of three or more and scores it.
  void Click(int cell) override;
  // Highlights clusters of three or more only.
  int Hover(int cell) override;

  // Prepares a bonus game on a board of columns x rows with the given colours,
  // popup fade delay (ms), popup rise speed, bonus cluster size and time limit
  // (ms) and starts its intro, a full one even when a round was under way. False
  // when the game has no screen or the board does not fit its rectangle.
  virtual bool Start(int columns, int rows, int colors, int popupDelay, double popupSpeed,
                     int bonusSize, int timeLimit);

  // The pattern rules, on a board of colours. Each fills the empty cells of block
  // (blockColumn, blockRow), cut at the board edge, starting with fillColor, and
  // leaves in fillColor the colour its last cells got.
  static void FillBlockSolid(BlockBoard& board, int blockColumn, int blockRow, int& fillColor);
  static void FillBlockTopRightStairs(BlockBoard& board, int blockColumn, int blockRow,
                                      int& fillColor);
  static void FillBlockBottomLeftStairs(BlockBoard& board, int blockColumn, int blockRow,
                                        int& fillColor);
  static void FillBlockTopRightCell(BlockBoard& board, int blockColumn, int blockRow,
                                    int& fillColor);
  static void FillBlockBottomLeftCell(BlockBoard& board, int blockColumn, int blockRow,
                                      int& fillColor);
  static void FillBlockDiagonal(BlockBoard& board, int blockColumn, int blockRow,
                                int& fillColor);
  // Block (blockColumn, blockRow) by pattern 1 to 7.
  static void FillBlock(BlockBoard& board, int pattern, int blockColumn, int blockRow,
                        int& fillColor);
  // The whole board: block column i by patterns[i] (one for each block column),
  // its blocks from the top, the fill colour advancing from block to block and
  // restarting each block column after the colour of the top-right cell of the
  // one before. fillColor is the first colour and is left advanced.
  static void FillBlocks(BlockBoard& board, const std::vector<int>& patterns, int& fillColor);
  // Blocks across a board of the given width (or down one of the given height),
  // the last one cut at the edge.
  static int BlockColumns(int columns) { return (columns + kBlockWidth - 1) / kBlockWidth; }
  static int BlockRows(int rows) { return (rows + kBlockHeight - 1) / kBlockHeight; }
  // The whole seconds the countdown shows for the time left, never below 0.
  static int CountdownSeconds(int timeLeft);

  // A score popup over the cell.
  void ShowBonus(int cell, int value);
  void UpdatePopups(int milliseconds);
  // One demo move once enough game time has gathered.
  void DemoStep(int milliseconds);

  // The score from before the bonus game, which the Chaser saves while the bonus
  // game runs.
  int SavedScore() const { return m_savedScore; }

  std::int32_t m_savedScore = 0;   // the running score from before the bonus game
  std::int32_t m_colors = 1;       // piece colours in use
  std::int32_t m_fillColor = 0;    // colour of the next filled cells while dealing
  std::int32_t m_blockWidth = kBlockWidth;
  std::int32_t m_blockHeight = kBlockHeight;
  std::unique_ptr<AClipNum> m_timerDisplay;  // the countdown in whole seconds
  CScorePopups m_popups{false};    // rise and fade without the speed coefficient
  std::int32_t m_popupDelay = 0;   // ms between two popup fade steps
  double m_popupSpeed = 0;         // popup rise, pixels per frame interval
  std::int32_t m_bonusSize = 0;    // cluster size that scores n x n with a popup
  std::int32_t m_timeLeft = 1000;  // ms of play left; -1 once play has ended
  OClip* m_introClip = nullptr;    // "clp/n2.clp"
  OClip* m_outroClip = nullptr;    // "clp/n3.clp", shown when the board was not cleared
  bool m_introRunning = true;
  bool m_outroRunning = false;
  bool m_clipsOnScreen = false;  // Start has handed the pictures to the screen

  // One timer for the intro and the outro, the demo's move timer and the popup
  // fade timer, shared by nothing else.
  static int s_phaseTime;
  static int s_demoTime;
  static int s_popupTime;

 private:
  void StartOutro();
  void PlayStep(int milliseconds);
  void ShowTimeLeft();
  void PlaceBoard(const BlockBoard& board);

  // The pictures while the screen does not own them (before Start, or when the
  // screen refused an empty picture).
  std::unique_ptr<OClip> m_introOwned;
  std::unique_ptr<OClip> m_outroOwned;
};
