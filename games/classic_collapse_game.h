#pragma once
// The Chaser: levels from the resource file's level table, each starting with some
// filled rows and pushing a fixed number of new rows in from below, built piece by
// piece under the board; bombs and chameleons in the next row; an end-of-level fill
// for points; bonus levels played as the between-levels bonus game; the game ends
// when a push finds a piece in the top row.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "games/between_levels_game.h"
#include "games/chaser_bombs.h"
#include "games/chaser_levels.h"
#include "games/game_field.h"
#include "games/score_popups.h"

class AClipNum;
class AClipText;

class CClassicCollapseGame : public CGameField {
 public:
  CClassicCollapseGame();
  ~CClassicCollapseGame() override;

  bool Init(OEngine* engine, OClip** pieceClips, OClip** bonusClips, int x, int y, int width,
            int height) override;
  // A new game at level 0 with the score at 0.
  bool NewGame(int columns, int rows) override;
  // Starts the current level of the table.
  void NewLevel() override;
  void Update(int milliseconds) override;
  void Click(int cell) override;
  int Hover(int cell) override;
  void Clear() override;
  void Show(bool visible) override;
  void RefreshSkins() override;
  // Checks every key it uses before anything changes; false for a bad state.
  bool LoadState(OConfig& state) override;
  void SaveState(OConfig& state) override;
  void OnSettled() override {}
  void Undo() override {}
  void PushUndo() override {}
  // The board and the next row explode.
  void ExplodeAll() override;
  // Board and next row off the screen; the bomb templates stay.
  void RemoveAllPieces() override;
  void UpdateExplosion(int milliseconds) override;

  // Reads the resource file and takes its Chaser settings; the level goes to 0.
  void LoadConfig();
  void ApplySettings(const ChaserSettings& settings);
  void UpdateNextRow(int milliseconds);
  // False when a piece stands in the top row.
  bool IsTopRowEmpty() const;
  bool PushRow();
  void UpdateLevelCaption();
  void DemoStep(int milliseconds);
  void ShowBonus(int cell, int value);
  void UpdatePopups(int milliseconds);
  void CreateBonusTemplates();
  void UpdateChameleons(int milliseconds);
  void StartEndLevelEffect();
  void UpdateEndLevelEffect(int milliseconds);

  // The level being played, from the table.
  const LevelInfo& CurrentLevel() const;
  // A bomb of the colour wearing a copy of its template's picture; null when
  // the colour has no template or the template has no picture.
  std::unique_ptr<CPiece> CreateBomb(int color);

  std::int32_t m_timeBuildLine = 0;  // ms for one whole next row
  std::int32_t m_timeFragStep = 0;   // ms per next-row piece
  std::int32_t m_timeStep = 0;       // decrease of m_timeBuildLine per push
  // The next row, filled from the left; empty when there is none (bonus level).
  std::vector<std::unique_ptr<CPiece>> m_nextRow;
  std::array<std::unique_ptr<CPiece>, kBombTemplateSlots> m_bombTemplates;
  std::int32_t m_timePassed = 0;  // ms since the last push
  std::int32_t m_rowCount = 0;    // rows this level pushes
  std::int32_t m_rowAdded = 0;    // rows pushed so far
  bool m_levelEndPending = false;
  std::int32_t m_timeDoBonus5 = 0;  // ms between chameleon colour changes
  bool m_endLevelEffect = false;    // the end-of-level fill runs
  std::int32_t m_delayShowBonusEffect = 0;
  double m_speedShowBonusEffect = 0;
  std::int32_t m_bonusFragments = 0;
  std::int32_t m_levelsCount = 1;
  std::int32_t m_currentLevel = 0;
  std::array<LevelInfo, kMaxLevels> m_levels{};
  std::int32_t m_rowLength = 0;  // next-row slots built so far
  bool m_nextRowExploding = false;
  bool m_bonusHighlight = false;  // the highlight shows what a hovered bomb destroys
  OClip* m_endPicture = nullptr;  // "clp/n0.clp", on the screen
  CScorePopups m_popups{true};
  CBetweenLevelsGame m_bonusGame;
  bool m_bonusLevelRunning = false;
  std::unique_ptr<AClipNum> m_rowsLeftDisplay;
  bool m_templatesReady = false;
  AClipText* m_caption = nullptr;  // on the screen while shown
  std::string m_captionText;

  static int s_demoTime;
  static int s_nextRowAlpha;
  static int s_popupTime;
  static int s_chameleonTime;
  static int s_fillTime;

 protected:
  int GetStateBonusColorEnd() const override { return kChaserBonusColorEnd; }
  void OnRestoringBoard(OConfig& state) override;
  std::unique_ptr<CPiece> MakeStatePiece(int color) override;

 private:
  int Columns() const { return static_cast<int>(m_map.m_width); }
  int Rows() const { return static_cast<int>(m_map.m_height); }
  // Calls f on every piece of the next row built so far; empty slots and a
  // missing row are skipped.
  template <typename F>
  void ForEachNextRowPiece(F f);
  // Slots below m_rowLength that the next row really has.
  std::size_t BuiltSlots() const;
  void DeleteNextRow();
  void DeleteBombTemplates();
  void EnsureRowsLeftDisplay();
  void ShowRowsLeft(bool visible);
  void SetRowsLeft(int rows);
  void EnsureCaption();
  void StartBonusLevel();
  void DealStartRows();
  void SetRowTimes(int timeBuildLine);
  std::unique_ptr<CPiece> DrawNextRowPiece(int slot);
  void PlaceInNextRow(std::unique_ptr<CPiece> piece, int slot);
  void ChangeChameleonColor(CPiece& piece);
  void AfterPush();
  int HoverBomb(std::uint32_t cell);
  void ClickBomb(std::uint32_t cell);
  void FillEmptyCell(std::uint32_t cell);
  bool RowIsFiller(int row) const;
  bool CheckOwnState(OConfig& state, const ChaserSettings& settings) const;
  // The saved row time, its step and the piece time are what the running
  // level's table entry gives.
  static bool RowTimingFitsLevel(OConfig& state, const LevelInfo& level, int columns);
  void RestoreNextRow(OConfig& state);
  bool RestoreBonusLevel(OConfig& state);
  void ResetLevelFlags();
  void DeletePopups() { m_popups.Clear(); }

  // Set while LoadState restores a level end: OnRestoringBoard then marks the
  // board exploding before any piece is placed.
  bool m_restoringLevelEnd = false;
};
