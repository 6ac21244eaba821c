#pragma once
// The game screen itself: the five games, the game selection boxes, the piece
// and bonus pictures and the game sounds. It deals new boards at the size of
// the game and skill level, passes clicks and mouse movement to the game being
// played, advances it every frame by the elapsed time times the speed
// coefficient, turns its end into the game-over dialog and runs demo play.

#include <array>
#include <memory>

#include "engine/clip_num.h"  // the games hold digit displays by value
#include "engine/config.h"
#include "games/classic_collapse_game.h"
#include "games/collapse_game.h"
#include "games/creator_game.h"
#include "games/destructor_game.h"
#include "games/game_field.h"
#include "games/global.h"
#include "games/turn_game.h"
#include "screens/game_wnd.h"

class OClipCheckBox;

// Messages of a failed start.
inline constexpr char kMissingPicturesText[] = "Some files was not found. Please reinstall.";

class AMyGame : public AGameWnd {
 public:
  AMyGame(OWindow* window, int x, int y, int width, int height);
  ~AMyGame() override;

  void Tick(int elapsed) override;
  OClipControl* OnMouseMove(int x, int y) override;
  // A press on a cell of the board makes its release a move.
  OClipControl* OnLButtonDown(int x, int y) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  void OnChildClosed(OEngine* child, int result) override;
  void NewGame() override;
  void SaveOptions() override;
  void LoadOptions(bool startup) override;
  void SaveSnapshot() override;
  void RestoreSnapshot() override;
  void StartDemo() override;
  void StopDemo() override;
  void ApplyOptions() override;
  void Pause() override;
  void Resume() override;
  void LoadResources() override;
  int GetGameResult() override;

  void UncheckKindBoxes();
  // Only the active game's box ticked (when gameKind is a game index).
  void CheckKindBox();
  // The member game of a game index (null outside 0 to 4).
  CGameField* Game(int index);
  // The game index of a member game, -1 for another.
  int IndexOf(const CGameField* game);

  OConfig snapshotTree;
  CCollectorGame creatorGame;
  CCollapseGame fighterGame;
  CRemoverGame destructorGame;
  CTurnGame duelGame;
  CClassicCollapseGame chaserGame;
  CGameField* currentGame = nullptr;  // never null once the resources are loaded
  std::array<OClip*, kPieceClipCount> pieceClips{};  // owned
  std::array<OClip*, kBonusClipCount> bonusClips{};  // owned
  std::array<OClipCheckBox*, kGameCount> kindBoxes{};  // owned by the drawing list
  bool boardPressed = false;                           // the last press began on the board
  bool swallowNextClick = false;
  std::int32_t levelAtLastClick = 0;
  bool levelChangePending = false;
  std::int32_t pendingKind = 0;

 private:
  bool LoadPicturesOfPieces();
  void AddPanels();
  void AddKindBoxes();
  void LoadGameSounds();
  // Clear of the game being played, then game `index` becomes it.
  void SwitchTo(int index);
  // The game of `index` selected and its box ticked (1 to 5 from a save).
  void SelectSavedGame(int index);
  // The game of the save's "gamekind", with its board where it can be trusted.
  void RestoreSavedGame();
  void StartChosenGame();
  void ReadFighterRowTimes();
  void NewBoard(CGameField& game);
  bool IsHiddenWhilePaused();
  void ShowPiecesWithSkins();
  void ReadSkins(OConfig& tree);
  void WriteGamePart(OConfig& tree);
  void ApplySpeed();
  void ApplyDifficulty();
};
