#pragma once
// The Fighter: an endless game against the clock. Below the board a next row is
// built piece by piece and pushed in from below once it is full; the game ends
// when a push finds a piece in the top row. Big clusters score triple with a
// popup, and eight kinds of bonus pieces arrive in the next row, more often as
// the board fills. What a bonus piece does is decided in collapse_bonus.h.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "games/collapse_bonus.h"
#include "games/game_field.h"
#include "games/score_popups.h"

class AClipNum;

// The next row's pieces stand with their bottom edge on this screen line.
inline constexpr int kNextRowBottom = 588;
// Demo play makes one move per this much game time.
inline constexpr int kFighterDemoDelay = 1300;
// Fewer empty top rows than this after a push sound the warning.
inline constexpr int kNearlyFullRows = 3;
// The row timings when the resource file does not give them.
inline constexpr int kDefaultTimeBuildLine = 300;
inline constexpr int kDefaultTimeBuildLineStep = 200;

class CCollapseGame : public CGameField {
 public:
  // Reads the cluster size of the triple score and the popup delay and speed
  // from the resource file.
  CCollapseGame();
  ~CCollapseGame() override;

  bool NewGame(int columns, int rows) override;
  // The start of every new Fighter game: a board two fifths full, an empty next
  // row, the row time from CGlobal and the score 0.
  void NewLevel() override;
  void Update(int milliseconds) override;
  void Click(int cell) override;
  int Hover(int cell) override;
  void Clear() override;
  // Hides or shows the board and the next row; deletes the popups.
  void Show(bool visible) override;
  void RefreshSkins() override;
  // The board, the next row and its timing; refuses a state that is damaged
  // anywhere before anything changes.
  bool LoadState(OConfig& state) override;
  void SaveState(OConfig& state) override;
  void Undo() override {}
  void PushUndo() override {}
  void ExplodeAll() override;
  void RemoveAllPieces() override;
  void UpdateExplosion(int milliseconds) override;

  bool IsTopRowEmpty() const;
  // Moves every piece up one row and the full next row into the bottom row;
  // false, with nothing changed, when the top row holds a piece.
  bool PushRow();
  // Explodes the cluster at a cell for a clicked bonus piece.
  void ExplodeCell(int cell);
  void ShowBonus(int cell, int value);
  void UpdatePopups(int milliseconds);

  // The Fighter's row timings of a skill level from a resource tree into CGlobal.
  static void ReadRowTimings(OConfig& resources, int level);

  std::int32_t m_timeBuildLine = 0;  // ms for building one whole next row
  std::int32_t m_timeFragStep = 1;   // ms per next-row piece, at least 1
  // The next row, one slot per column filled from the left; empty before the
  // first board.
  std::vector<std::unique_ptr<CPiece>> m_nextRow;
  // The picture of each bonus kind at the cell size; copied for every bonus
  // piece, never on the screen.
  std::array<std::unique_ptr<OClip>, kFighterBonusKinds> m_bonusTemplates;
  std::int32_t m_timePassed = 0;  // ms of game time since the last push
  std::int32_t m_rowLength = 0;   // next-row pieces built so far
  bool m_nextRowExploding = false;
  bool m_bonusHighlight = false;  // the highlight shows what a bonus piece would take
  std::int32_t m_bonusFragments = 0;
  std::int32_t m_delayShowBonusEffect = 0;
  double m_speedShowBonusEffect = 0;
  CScorePopups m_popups{true};
  std::unique_ptr<AClipNum> m_scoreHint;

  static int s_demoTime;
  static int s_speedUps;  // spring-backs of the row time in this run of the program
  static int s_nextRowAlpha;
  static int s_popupTime;

 protected:
  int GetStateBonusColorEnd() const override { return kFighterBonusEnd; }
  void OnRestoringBoard(OConfig& state) override;
  std::unique_ptr<CPiece> MakeStatePiece(int color) override;

 private:
  void MakeBonusTemplates();
  static void ReadBonusChance(OConfig& resources);
  // A piece of any colour the Fighter knows, its clip showing its normal look;
  // null when its picture is missing.
  std::unique_ptr<CPiece> MakePiece(int color);
  // Puts a piece into next-row slot i, on the screen.
  void PlaceInNextRow(std::unique_ptr<CPiece> piece, std::uint32_t slot);
  void RemoveNextRow();
  void BuildNextRow();
  void PushWhenDue();
  void PlayDemo(int milliseconds);
  void ClickBonus(std::uint32_t cell);
  // Marks the cells exploding; the number marked.
  int MarkExploding(const CellList& cells);
  // Exploding pieces of the board, the one at `except` not counted.
  int CountExploding(std::uint32_t except) const;
  void HighlightBonusReach(std::uint32_t cell);
  void TurnTheBoard(std::uint32_t cell);
  void Recolour(std::uint32_t cell);
  bool CheckOwnState(OConfig& state, OConfig& resources) const;
};
