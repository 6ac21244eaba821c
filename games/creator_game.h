#pragma once
// Creator: a full random board is dealt once, the player removes clusters of two
// or more, each bringing n x n x n / 3 points, and the game ends when no such
// cluster is left. A number beside the board shows what the cluster under the
// pointer would bring.

#include <memory>

#include "games/game_field.h"

class AClipNum;

class CCollectorGame : public CGameField {
 public:
  CCollectorGame();
  ~CCollectorGame() override;

  // Sizes the grid, makes the score hint when there is none and shows the
  // default side panel. False without a screen or a usable size.
  bool NewGame(int columns, int rows) override;
  // A new board, the hint back at 0.
  void NewLevel() override;
  // Scores a cluster of two or more, then the base removes it. Ignored while
  // pieces explode or move.
  void Click(int cell) override;
  // The base highlight; the hint shows the highlighted cluster's points.
  int Hover(int cell) override;
  // The end test or, in demo play, the demo move; then the base fade and moves.
  void Update(int milliseconds) override;
  // The hint goes, then the base releases the board.
  void Clear() override;
  // The base restore, with the hint and the side panel a new game has.
  bool LoadState(OConfig& state) override;

  // Points of a cluster of n pieces: n x n x n / 3, the remainder dropped
  // (at most the largest int).
  static int ClusterScore(int pieces);

  std::unique_ptr<AClipNum> m_scoreHint;  // null while the game is not set up
};
