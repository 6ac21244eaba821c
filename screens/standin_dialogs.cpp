/*
 * Provides simple picture dialogs. Each AStandinDialog shows one entry of g_pictures and closes on
 * Enter, Escape, a left click outside any control, or a right click. Subclasses choose the picture
 * and act on the game screen: game over marks a new game as needed, saves the options and plays a
 * sound. The options dialog adds Sound and Autosave boxes and fills them from the game screen on
 * each Show. The restart dialog records its answer in g_newGameNeeded, and the game-over and
 * top-ten dialogs clear gameOverShown when they close.
 */
#include "screens/standin_dialogs.h"

#include "engine/clip.h"
#include "engine/controls.h"
#include "platform/keys.h"
#include "screens/game_wnd.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

namespace {

constexpr int kPictureInset = 5;
constexpr int kPictureDepth = 10;
constexpr int kBoxDepth = -1;
constexpr int kBoxX = 130;
constexpr int kSoundBoxY = 390;
constexpr int kAutosaveBoxY = 430;

// Returns null when the dialog refuses the control; the box is then deleted, and SetTicked skips
// it.
OClipCheckBox* AddBox(OEngine& dialog, double y) {
  auto* box = new OClipCheckBox();
  box->CopyFrom(g_buttons[kButtonOptionCheck]);
  box->x = kBoxX;
  box->y = y;
  box->z = kBoxDepth;
  if (!dialog.AddControl(box)) {
    delete box;
    return nullptr;
  }
  return box;
}

void SetTicked(OClipCheckBox* box, bool ticked) {
  if (box == nullptr) return;
  if (ticked) {
    box->Check();
  } else {
    box->Uncheck();
  }
}

}  // namespace

AStandinDialog::AStandinDialog(OWindow* window, int x, int y, int width, int height,
                               int entry)
    : OEngine(window, x, y, width, height), pictureEntry(entry) {}

bool AStandinDialog::Init() {
  // An entry outside g_pictures shows no picture, but Init still succeeds.
  if (pictureEntry < 0 || pictureEntry >= static_cast<int>(g_pictures.size())) return true;
  auto* picture = new OClip(g_pictures[pictureEntry]);
  picture->x = kPictureInset;
  picture->y = kPictureInset;
  picture->z = kPictureDepth;
  // The dialog takes the picture only when AddClip accepts it.
  if (!AddClip(picture)) delete picture;
  return true;
}

int AStandinDialog::OnKeyDown(int key, int modifiers) {
  // Enter and Escape are handled here; every other key goes on to the engine.
  if (key == kKeyEnter) {
    OnOk();
    return 0;
  }
  if (key == kKeyEscape) {
    OnCancel();
    return 0;
  }
  return OEngine::OnKeyDown(key, modifiers);
}

OClipControl* AStandinDialog::OnLButtonUp(int x, int y) {
  OClipControl* control = OEngine::OnLButtonUp(x, y);
  // A click on a box only ticks it.
  if (control == nullptr) OnOk();
  return control;
}

OClipControl* AStandinDialog::OnRButtonUp(int x, int y) {
  // The engine sees the click first, then any right click cancels and reports no control.
  OEngine::OnRButtonUp(x, y);
  OnCancel();
  return nullptr;
}

AHelpWnd::AHelpWnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureHelp) {}

AGameOverWnd::AGameOverWnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureGameOver) {}

void AGameOverWnd::Show(OEngine** slot) {
  // This is set even when there is no game screen.
  g_newGameNeeded = true;
  if (g_gameScreen != nullptr) {
    g_gameScreen->SaveOptions();
    // Only a result of 2 plays the won sound; any other result plays the lost one.
    const bool lost = g_gameScreen->GetGameResult() != 2;
    g_interfaceSound.Play(lost ? kSoundGameLost : kSoundGameWon, false);
  }
  AStandinDialog::Show(slot);
}

void AGameOverWnd::OnOk() {
  Close(kResultOk);
  if (g_gameScreen != nullptr) g_gameScreen->gameOverShown = false;
}

void AGameOverWnd::OnCancel() {
  Close(kResultCancel);
  if (g_gameScreen != nullptr) g_gameScreen->gameOverShown = false;
}

AOptionsWnd::AOptionsWnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureOptions) {}

bool AOptionsWnd::Init() {
  AStandinDialog::Init();
  soundBox = AddBox(*this, kSoundBoxY);
  autosaveBox = AddBox(*this, kAutosaveBoxY);
  return true;
}

void AOptionsWnd::Show(OEngine** slot) {
  if (g_gameScreen != nullptr) {
    // Each opening ticks the boxes afresh from the game screen, so unconfirmed ticks from an
    // earlier opening are dropped.
    selectedLevel = g_gameScreen->level;
    SetTicked(soundBox, g_gameScreen->sound);
    SetTicked(autosaveBox, g_gameScreen->autosave);
  }
  AStandinDialog::Show(slot);
}

ATop10Wnd::ATop10Wnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureTop10) {}

void ATop10Wnd::OnOk() {
  Close(kResultOk);
  if (g_gameScreen != nullptr) g_gameScreen->gameOverShown = false;
}

// Cancel closes with kResultOk, just as OK does.
void ATop10Wnd::OnCancel() { OnOk(); }

AExitWnd::AExitWnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureExit) {}

ARestartWnd::ARestartWnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureRestart) {}

void ARestartWnd::OnOk() {
  Close(kResultOk);
  // OK sets the flag after closing, while Cancel clears it before closing.
  g_newGameNeeded = true;
}

void ARestartWnd::OnCancel() {
  g_newGameNeeded = false;
  Close(kResultCancel);
}

AClearTop10Wnd::AClearTop10Wnd(OWindow* window, int x, int y, int width, int height)
    : AStandinDialog(window, x, y, width, height, kPictureClearTop10) {}
