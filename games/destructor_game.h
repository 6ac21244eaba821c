#pragma once
// Destructor: a full random board to clear in as few moves as possible. Every
// cluster of two or more pays 100 points a piece, the moves are counted, and a
// board cleared in fewer moves than 40 % of its cells earns a growing bonus,
// shown as a score popup. The game ends when no cluster of two is left; pieces
// left on the board make it a lost game.

#include <cstdint>
#include <memory>

#include "games/game_field.h"
#include "games/score_popups.h"

class AClipNum;

// Milliseconds between two fade steps of the bonus popup, and its rise in
// pixels per frame interval. The bonus is the one popup of a Destructor game,
// shown as the game ends: with the default fade step of 15 it fades over 17
// steps, one every third 30 ms frame, so it stays about a second and a half and
// rises about one cell, the Fighter's and the Chaser's rise speed.
inline constexpr int kRemoverPopupDelay = 80;
inline constexpr double kRemoverPopupSpeed = 1.0;
// Points per removed piece.
inline constexpr int kRemoverPiecePoints = 100;
// A board cleared in fewer moves than this share of its cells earns a bonus.
inline constexpr double kRemoverBonusShare = 0.4;
// The bonus popup stands over the cell (columns / 2) x this.
inline constexpr int kRemoverBonusCellFactor = 5;

class CRemoverGame : public CGameField {
 public:
  CRemoverGame();
  ~CRemoverGame() override;

  // Sizes the grid, counts no moves yet, makes the score hint when there is
  // none and shows the default side panel. False without a screen or a usable
  // size.
  bool NewGame(int columns, int rows) override;
  // A new board, no moves counted, the hint back at 0.
  void NewLevel() override;
  // Counts a move and scores a cluster of two or more, then the base removes
  // it. Ignored while pieces explode or move.
  void Click(int cell) override;
  // The base highlight; the hint shows the highlighted cluster's points.
  int Hover(int cell) override;
  // The popups, the end test with the board-cleared bonus or, in demo play,
  // the demo move; then the base fade and moves.
  void Update(int milliseconds) override;
  // The hint and the popups go, then the base releases the board.
  void Clear() override;
  // The move count, then the base state keys.
  void SaveState(OConfig& state) override;
  // The base restore with the move count, the hint and the side panel a new
  // game has. A negative or impossible move count refuses the state.
  bool LoadState(OConfig& state) override;

  // A score popup over the cell.
  void ShowBonus(int cell, int value);
  void UpdatePopups(int milliseconds);

  // The board-cleared bonus for b moves to spare: 100 x (1 + 2 + ... + b), 0
  // for b below 1.
  static int BonusSum(int movesToSpare);
  // The moves to spare of a board of cells cleared in steps moves: 40 % of the
  // cells less the moves, truncated toward zero.
  static int MovesToSpare(std::uint32_t cells, int steps);

  std::unique_ptr<AClipNum> m_scoreHint;  // null while the game is not set up
  CScorePopups m_popups{true};
  std::int32_t m_popupDelay = kRemoverPopupDelay;
  double m_popupSpeed = kRemoverPopupSpeed;
  std::int32_t m_stepsCount = 0;  // clusters removed in the current game

  // Game time gathered toward the next popup fade step; not reset by a new game.
  static int s_popupTime;

 private:
  // The end of a game that has no cluster of two left: the bonus of a cleared
  // board, then the game-over flag.
  void EndGame();
};
