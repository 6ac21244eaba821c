#pragma once
// The game screen's frame: everything on the 800 x 600 game screen that is not
// a game. The ten buttons, the score display, the skill-level indicator, the
// pause and demo overlays, dragging the captionless window by its top strip,
// full screen, the option state the dialogs read and change, the high-score
// table and the save file, and the reaction to every dialog that closes over
// it. AMyGame (screens/my_game.h) adds the games.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/config.h"
#include "engine/screen.h"
#include "screens/save_file.h"
#include "screens/scores_table.h"

class AClipNum;
class OClip;
class OClipButton;
class OClipControl;
class OWindow;

// The game screen starts a new game at its next tick (unless the game-over
// dialog it opened is still pending).
extern bool g_newGameNeeded;

// Layout of the game screen.
inline constexpr int kDragStripBottom = 10;   // a press at y <= this drags the window...
inline constexpr int kDragStripRight = 600;   // ...when x <= this
inline constexpr int kOverlayAreaWidth = 584;  // the overlays are centred over it
inline constexpr int kBlinkMilliseconds = 600;
inline constexpr int kScoreDigits = 7;

// The web page of the two web buttons (a build setting, http or https only).
const char* WebPageAddress();

class AGameWnd : public OEngine {
 public:
  AGameWnd(OWindow* window, int x, int y, int width, int height);
  ~AGameWnd() override;

  void Tick(int elapsed) override;
  OClipControl* OnMouseMove(int x, int y) override;
  OClipControl* OnRButtonDown(int x, int y) override;
  OClipControl* OnLButtonDown(int x, int y) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  // A window drag ends with the press.
  void EndPress() override;
  // The top strip (no button stands on it).
  bool IsDragPoint(int x, int y) const override;
  int OnKeyDown(int key, int modifiers) override;
  void OnCommand(OClipControl* control) override;
  void OnChildClosed(OEngine* child, int result) override;
  // Switches to full screen or windowed by windowMode, then shows the screen.
  void Show(OEngine** slot) override;

  // Pictures and game sounds, then the controls and the second load of the
  // save file (which starts the first game or continues the saved one).
  virtual bool Init();
  virtual void CreateControls();
  // Score 0, flags cleared; AMyGame then deals the board.
  virtual void NewGame();
  // The save file: SaveOptions writes the options and the tree (the
  // constructor's first save writes them before there is a game); LoadOptions
  // reads it (startup true from the constructor, false from CreateControls).
  virtual void SaveOptions();
  virtual void LoadOptions(bool startup);
  // The in-memory copy of the player's game kept during demo play.
  virtual void SaveSnapshot();
  virtual void RestoreSnapshot();
  virtual void StartDemo();
  virtual void StopDemo();
  // The game has ended outside demo play: final score, game-over dialog.
  virtual void GameOver();
  // The games take the options confirmed in the options dialog.
  virtual void ApplyOptions() {}
  virtual void Pause();
  virtual void Resume();
  virtual void LoadResources() {}
  // 0 while the game runs; AMyGame: 1 lost, 2 won or finished.
  virtual int GetGameResult() { return 0; }

  // Values used as indexes are kept inside their ranges.
  void ClampOptions();

  std::string playerName;
  TScoresTable scoresTable;
  OConfig saveTree;
  std::string saveFileName;  // the full path, in the user's data folder
  // Why the start could not read the save file; while not 0 nothing is saved.
  int unreadSaveError = 0;
  std::int32_t dragAnchorX = 0;
  std::int32_t dragAnchorY = 0;
  bool dragging = false;
  // The ten buttons and the clips below are owned by the drawing list.
  OClipButton* webPanelButton = nullptr;
  OClipButton* optionsButton = nullptr;
  OClipButton* newGameButton = nullptr;
  OClipButton* top10Button = nullptr;
  OClipButton* webButton = nullptr;
  OClipButton* minimizeButton = nullptr;
  OClipButton* helpButton = nullptr;
  OClipButton* exitButton = nullptr;
  OClipButton* demoButton = nullptr;
  OClipButton* fullScreenButton = nullptr;
  OClip* pauseOverlay = nullptr;
  OClip* hintOverlay = nullptr;  // shown while paused and during demo play
  OClip* demoOverlay = nullptr;
  OClip* background = nullptr;
  std::unique_ptr<AClipNum> scoreNumber;
  OClip* levelIndicator = nullptr;
  bool gameOverShown = false;
  bool startup = false;
  bool sound = true;
  bool autosave = false;
  bool demo = false;
  bool paused = false;
  std::int32_t level = 0;
  std::int32_t gameKind = 0;
  std::int32_t gameSpeed = kDefaultGameSpeed;
  std::int32_t score = 0;
  bool windowMode = false;
  std::string snapshotText;
  bool snapshotValid = false;

  // Memory of the tick.
  std::int32_t blinkTimer = 0;
  std::int32_t lastShownScore = 0;
  bool lastShownScoreSet = false;

 protected:
  // The clip held in `slot`, if any, leaves the screen; the slot becomes null.
  void RemoveOverlay(OClip*& slot);
  // A new clip copied from a list entry, placed and added to the screen.
  OClip* AddCopy(const OClip* source, double x, double y, double z);
  // The score display shows the value without animation.
  void ShowScore(int value);

 private:
  void PlaceButtons();
  // SaveOptions, telling a failure as one to keep `part`.
  void WriteSave(SavedPart part);
  void DragWindow();
  void BlinkAndScore(int elapsed);
  void ToggleFullScreen();
};
