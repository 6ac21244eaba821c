#pragma once
// Duel: the player and the computer take turns on one shared random board. A
// move removes a cluster whose size lies in the allowed range, scoring
// n x n x n / 3 to the side on turn; within a turn every move must be larger
// than the one before, and the turn passes when the side has no such move. Each
// time the turn comes back to the player the range grows by one. At the end the
// side with more points takes both scores (a tie goes to the player).

#include <memory>
#include <string>
#include <vector>

#include "games/duel_ai.h"
#include "games/game_field.h"

class AClipNum;
class AClipText;

// Whose turn it is.
inline constexpr int kPlayerTurn = 0;
inline constexpr int kComputerTurn = 1;
// Results of CTurnGame::GetResult.
inline constexpr int kDuelLost = 1;
inline constexpr int kDuelWon = 2;
// Game time between two decisions of the computer (or of the demo for the player).
inline constexpr int kDuelDecisionMilliseconds = 1000;

class CTurnGame : public CGameField {
 public:
  CTurnGame();
  ~CTurnGame() override;

  bool NewGame(int columns, int rows) override;
  // Player first, range [2, 2], both scores 0, a new random board.
  void NewLevel() override;
  // Highlights a cluster the side on turn may take; nothing on the computer's turn.
  int Hover(int cell) override;
  // A move of the side on turn: a cluster in the allowed range explodes and
  // scores to that side; anything else is refused without points.
  void Click(int cell) override;
  void Update(int milliseconds) override;
  // The turn rule, once per settle.
  void OnSettled() override;
  // True when no cluster of 2 .. m_series pieces is left.
  bool IsFinished() override;
  void Clear() override;
  void SaveState(OConfig& state) override;
  // Refuses (false, nothing changed) a state without the Duel's keys or with
  // values no game reaches, as well as a board the base refuses.
  bool LoadState(OConfig& state) override;
  // The Duel keeps no snapshots.
  void Undo() override {}
  void PushUndo() override {}

  // True when no cell's cluster size lies in [m_curentSeries, m_series].
  bool HasNoSeriesMove();
  int GetWhoseTurn() const { return m_whoseTurn; }
  // kDuelLost when the computer scored more, else kDuelWon.
  int GetResult() const;
  // Renders the turn text when it changed, while the board is idle.
  void UpdateTurnMessage();
  // The turn text the board calls for now.
  std::string TurnText();

  int m_series = 2;        // largest cluster size allowed
  int m_curentSeries = 2;  // smallest cluster size allowed for the next move
  int m_whoseTurn = kPlayerTurn;
  int m_compScores = 0;
  // Shows m_compScores where Creator and Destructor show their hint.
  std::unique_ptr<AClipNum> m_compScoreDisplay;
  std::vector<int> m_candidates;  // cells whose cluster has m_curentSeries pieces
  CAI_ m_ai;
  AClipText* m_turnText = nullptr;  // lives in the screen's clip list
  std::string m_turnMessage;        // the text last rendered into m_turnText

  // Game time gathered toward the next decision of the computer, and of the
  // demo for the player's side; reset only when a decision is taken.
  static int s_computerTime;
  static int s_demoTime;

 private:
  // The computer's move (or the demo's for the player): a cluster of exactly
  // m_curentSeries chosen by the look-ahead, or the next size up when none fits.
  void Decide();
  void EndGame();
  void MakeTurnText(bool restored);
  bool IsIdle() const { return !m_map.m_exploding && !m_map.m_moving; }
};
