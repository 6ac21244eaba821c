#pragma once
// The shared pictures of the application screens and their sounds: buttons,
// overlays, panels and dialog pictures loaded once at start-up from numbered
// clip files, and the interface sound table. The lists hold prototypes: a
// screen copies an entry into a clip of its own (OClip::CopyFrom).

#include <vector>

#include "engine/sound.h"

class OClip;
class OClipButton;
class OWindow;

inline constexpr int kButtonFileCount = 29;      // "clp/but0.clp" .. "clp/but28.clp"
inline constexpr int kBackgroundFileCount = 10;  // "clp/bg0.clp" .. "clp/bg9.clp"
inline constexpr int kPictureFileCount = 10;     // "clp/jp0.clp" .. "clp/jp9.clp"
inline constexpr int kInterfaceSoundCount = 5;   // "wav/i0.wav" .. "wav/i4.wav"

// Interface sound ids.
enum InterfaceSound : int {
  kSoundClick = 0,
  kSoundGameWon = 3,
  kSoundGameLost = 4,
};

// Entries of g_buttons.
enum ButtonEntry : int {
  kButtonNewGame = 0,
  kButtonOptions = 1,
  kButtonTop10 = 2,
  kButtonWeb = 3,
  kButtonMinimize = 4,
  kButtonHelp = 5,
  kButtonExit = 6,
  kButtonScoreBox = 7,
  kButtonDemo = 8,
  kButtonOptionCheck = 9,
  kButtonLevelBox = 10,
  kButtonWebPanel = 11,
  kButtonPageUp = 12,
  kButtonPageDown = 13,
  kButtonOk = 16,
  kButtonCancel = 17,
  kButtonClear = 18,
  kButtonYes = 19,
  kButtonNo = 20,
  kButtonHelpOk = 22,
  kButtonFullScreen = 23,
  kButtonDestructorBox = 24,
  kButtonCreatorBox = 25,
  kButtonChaserBox = 26,
  kButtonFighterBox = 27,
  kButtonDuelBox = 28,
};

// Entries of g_backgrounds.
enum BackgroundEntry : int {
  kBackgroundLevel = 0,
  kBackgroundPanelDefault = 1,
  kBackgroundNameField = 2,
  kBackgroundGameOver = 3,
  kBackgroundHint = 4,
  kBackgroundDemo = 5,
  kBackgroundPause = 6,
  kBackgroundPanelBonusRound = 7,
  kBackgroundPanelDuel = 8,
  kBackgroundPanelChaser = 9,
};

// Entries of g_pictures.
enum PictureEntry : int {
  kPictureHelp = 0,
  kPictureOptions = 1,
  kPictureTop10 = 2,
  kPictureClearTop10 = 4,
  kPictureExit = 5,
  kPictureGameOver = 6,
  kPictureRestart = 7,
  kPictureGameScreen = 9,
};

extern std::vector<OClipButton*> g_buttons;  // owned
extern std::vector<OClip*> g_backgrounds;    // owned
extern std::vector<OClip*> g_pictures;       // owned
extern OSound g_interfaceSound;

// Each loads its files in index order; the first that cannot be loaded is
// reported as a fatal error ("Error: file %s not found!", kMissingFileExitCode),
// the list is left empty and the result is false. LoadButtons and
// LoadBackgrounds do nothing when loaded already; LoadPictures appends ten more
// on every call.
bool LoadButtons();
bool LoadBackgrounds();
bool LoadPictures();
void FreeButtons();
void FreeBackgrounds();
void FreePictures();
// Loads the interface sounds; a missing wave file leaves its id silent.
bool InitInterfaceSounds(OWindow* window);
