/*
 * The main game screen. It holds the score, level, speed, game kind, player name and scores table.
 * It draws the background, level indicator, buttons and score digits, and it owns the save file.
 * Each Tick does one thing: start a requested new game, pause when focus is lost, drag the window,
 * or blink the overlays and roll the score. Buttons open dialogs, and the dialogs report back
 * through OnChildClosed. Options move between the screen and the file through SaveOptionValues,
 * and a demo keeps a snapshot of them to restore when it stops.
 */
#include "screens/game_wnd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/clip.h"
#include "engine/clip_num.h"
#include "engine/controls.h"
#include "engine/fatal.h"
#include "engine/random.h"
#include "engine/window.h"
#include "games/global.h"
#include "platform/keys.h"
#include "screens/confirm_dialogs.h"
#include "screens/data_folder.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/options_dialog.h"

#ifndef PLK_WEB_PAGE
#error "PLK_WEB_PAGE (the web buttons' address) is set by the build"
#endif

// The new-game request, set by dialogs and by a load of the save file. Tick honours it only while
// no game-over dialog is shown.
bool g_newGameNeeded = false;

namespace {

constexpr int kBackgroundDepth = 10001;
constexpr int kLevelIndicatorX = 603;
constexpr int kLevelIndicatorY = 13;
constexpr int kLevelIndicatorDepth = -5;
constexpr int kOverlayDepth = -10;
constexpr int kPauseOverlayY = 250;
constexpr int kHintOverlayY = 300;
constexpr int kDemoOverlayX = 15;
constexpr int kDemoOverlayBottomGap = 40;
constexpr int kDemoHintBottomGap = 10;
constexpr char kDigitFile[] = "clp/num.clp";
constexpr int kScoreX = 635;
constexpr int kScoreY = 231;
constexpr int kScoreSpacing = 4;
constexpr int kScoreDepth = -100;

struct ButtonPlace {
  // A pointer to member, so one table row fills each named button field.
  OClipButton* AGameWnd::*button;
  int entry;
  int x, y, z;
};

// In the order the buttons are added.
constexpr ButtonPlace kButtonPlaces[] = {
    {&AGameWnd::webPanelButton, kButtonWebPanel, 595, 33, -1},
    {&AGameWnd::newGameButton, kButtonNewGame, 630, 45, -15},
    {&AGameWnd::optionsButton, kButtonOptions, 630, 77, -15},
    {&AGameWnd::top10Button, kButtonTop10, 630, 110, -15},
    {&AGameWnd::webButton, kButtonWeb, 630, 142, -15},
    {&AGameWnd::demoButton, kButtonDemo, 630, 175, -15},
    {&AGameWnd::exitButton, kButtonExit, 765, 10, -10},
    {&AGameWnd::minimizeButton, kButtonMinimize, 735, 10, -10},
    {&AGameWnd::helpButton, kButtonHelp, 710, 10, -10},
    {&AGameWnd::fullScreenButton, kButtonFullScreen, 680, 10, -10},
};

}  // namespace

const char* WebPageAddress() { return PLK_WEB_PAGE; }

AGameWnd::AGameWnd(OWindow* window, int x, int y, int width, int height)
    : OEngine(window, x, y, width, height), saveFileName(SaveFilePath()) {
  // The startup load reads the file but starts no game and shows no score, since the controls do
  // not exist yet. The write after it stores the options and the scores at once, and is skipped
  // with a message if the file could not be read.
  AGameWnd::LoadOptions(true);
  WriteSave(SavedPart::kOptionsAndScores);
}

AGameWnd::~AGameWnd() {
  // The digits leave the screen before the drawing list goes.
  scoreNumber.reset();
}

bool AGameWnd::Init() {
  // startup stays set until a demo stops or a later load runs. While it is set, StartDemo takes no
  // snapshot and NewGame drops the old one.
  startup = true;
  LoadResources();
  // Without its pictures the screen has nothing to put its controls on.
  if (FatalErrorPending()) return false;
  CreateControls();
  return true;
}

OClip* AGameWnd::AddCopy(const OClip* source, double x, double y, double z) {
  auto* clip = new OClip(source);
  clip->x = x;
  clip->y = y;
  clip->z = z;
  // A refused clip is deleted and null is returned, so every caller checks for null.
  if (!AddClip(clip)) {
    delete clip;
    return nullptr;
  }
  return clip;
}

void AGameWnd::PlaceButtons() {
  for (const ButtonPlace& place : kButtonPlaces) {
    auto* button = new OClipButton();
    button->CopyFrom(g_buttons[place.entry]);
    button->x = place.x;
    button->y = place.y;
    button->z = place.z;
    if (!AddControl(button)) {
      delete button;
      button = nullptr;
    }
    // A refused button leaves its field null, and OnCommand never reaches it because it returns
    // early on a null control.
    this->*place.button = button;
  }
}

void AGameWnd::CreateControls() {
  SeedRand(static_cast<unsigned>(std::clock()));
  // Defaults that the LoadOptions call below overwrites with the file's values.
  sound = true;
  playerName.clear();
  background = AddCopy(g_pictures[kPictureGameScreen], 0, 0, kBackgroundDepth);
  dragging = false;
  demo = false;
  levelIndicator = AddCopy(g_backgrounds[kBackgroundLevel], kLevelIndicatorX,
                           kLevelIndicatorY, kLevelIndicatorDepth);
  PlaceButtons();
  SortByDepth();
  scoreNumber = std::make_unique<AClipNum>(this, kDigitFile, 0, kScoreDigits, kScoreX, kScoreY,
                                           kScoreSpacing, kScoreDepth);
  LoadOptions(false);
  // The indicator's frame index is the level itself.
  if (levelIndicator != nullptr) levelIndicator->SetFrame(level, -1);
  g_interfaceSound.enabled = sound;
}

void AGameWnd::ClampOptions() {
  // For example, with kLevelCount 5, level 7 becomes 4 and -1 becomes 0.
  level = std::clamp(level, 0, kLevelCount - 1);
  gameSpeed = std::clamp(gameSpeed, 0, kSpeedSteps - 1);
  gameKind = std::clamp(gameKind, 0, kGameCount - 1);
}

void AGameWnd::ShowScore(int value) {
  if (scoreNumber != nullptr) scoreNumber->SetValue(value, false);
  // The next frames compare with what is shown, so they do not roll it again.
  lastShownScore = value;
  lastShownScoreSet = true;
}

// --- Frame ---

void AGameWnd::Tick(int elapsed) {
  // Only one branch runs per tick, and a pending new game comes before pausing, dragging or
  // blinking.
  if (g_newGameNeeded && !gameOverShown) {
    NewGame();
    g_newGameNeeded = false;
    RedrawAll();
  } else if (window != nullptr && !window->HasFocus() && !paused && !demo) {
    Pause();
  } else if (dragging) {
    DragWindow();
  } else {
    BlinkAndScore(elapsed);
  }
  OEngine::Tick(elapsed);
}

void AGameWnd::DragWindow() {
  if (window == nullptr) return;
  int cursorX = 0, cursorY = 0;
  window->GetCursorPos(&cursorX, &cursorY);
  // The window moves by the cursor's distance from where the press began: anchor x 50 and cursor x
  // 60 move it 10 pixels right.
  window->SetPosition(window->windowX + cursorX - dragAnchorX,
                      window->windowY + cursorY - dragAnchorY, window->clientWidth,
                      window->clientHeight);
}

void AGameWnd::BlinkAndScore(int elapsed) {
  if (demo || paused) {
    // The timer collects elapsed milliseconds and toggles the overlays once it passes
    // kBlinkMilliseconds. The hint blinks only when paused, so during a demo it stays shown.
    blinkTimer += elapsed;
    if (blinkTimer > kBlinkMilliseconds) {
      blinkTimer = 0;
      if (pauseOverlay != nullptr) SetClipVisible(pauseOverlay, !pauseOverlay->visible);
      if (hintOverlay != nullptr && paused) SetClipVisible(hintOverlay, !hintOverlay->visible);
    }
  }
  // The first frame adopts the current score without rolling the digits.
  if (!lastShownScoreSet) {
    lastShownScore = score;
    lastShownScoreSet = true;
  }
  if (score != lastShownScore) {
    lastShownScore = score;
    // Unlike ShowScore, this passes true, so a change during play is rolled rather than set.
    if (scoreNumber != nullptr) scoreNumber->SetValue(score, true);
  }
}

// --- Mouse and keys ---

bool AGameWnd::IsDragPoint(int x, int y) const {
  // Presses in the top-left area, up to kDragStripRight and kDragStripBottom, move the window
  // instead of reaching a control.
  return y <= kDragStripBottom && x <= kDragStripRight;
}

OClipControl* AGameWnd::OnLButtonDown(int x, int y) {
  if (IsDragPoint(x, y)) {
    dragAnchorX = x;
    dragAnchorY = y;
    dragging = true;
    leftButtonDown = true;  // the screen saw the press: its release ends the drag
    return nullptr;
  }
  OClipControl* control = OEngine::OnLButtonDown(x, y);
  // Any press other than on the demo button ends the demo.
  if (demo && control != demoButton) StopDemo();
  return control;
}

OClipControl* AGameWnd::OnLButtonUp(int x, int y) {
  dragging = false;
  OClipControl* control = OEngine::OnLButtonUp(x, y);
  // A release while paused only resumes play and plays no click.
  if (paused) {
    Resume();
  } else if (control != nullptr) {
    g_interfaceSound.Play(kSoundClick, false);
  }
  return control;
}

void AGameWnd::EndPress() {
  dragging = false;
  OEngine::EndPress();
}

OClipControl* AGameWnd::OnRButtonDown(int /*x*/, int /*y*/) {
  if (!paused && !demo) Pause();
  return nullptr;
}

OClipControl* AGameWnd::OnMouseMove(int x, int y) { return OEngine::OnMouseMove(x, y); }

int AGameWnd::OnKeyDown(int key, int modifiers) {
  // During a demo, a key only stops the demo; it still goes to the base handler.
  if (demo) {
    StopDemo();
  } else {
    // Any key resumes a paused game first. Escape and Pause then pause it again with new overlays,
    // and F1 sets the score to 0 and opens the game-over dialog.
    if (paused) Resume();
    if (key == kKeyEscape && !paused) Pause();
    if (key == kKeyF1) {
      score = 0;
      ShowGameOver();
    }
    if (key == kKeyPause && !paused) Pause();
  }
  return OEngine::OnKeyDown(key, modifiers);
}

// --- Buttons and dialogs ---

void AGameWnd::ToggleFullScreen() {
  if (window == nullptr) return;
  if (window->fullScreen) {
    window->SetWindowed();
  } else {
    window->SetFullScreen();
  }
  // windowMode follows the state the window actually reached.
  windowMode = window->fullScreen;
}

void AGameWnd::OnCommand(OClipControl* control) {
  if (control == nullptr) return;
  if (control == optionsButton) ShowOptions();
  if (control == demoButton) {
    if (paused) Resume();
    StartDemo();
  }
  if (control == top10Button) ShowTop10();
  if (control == exitButton) ShowExit();
  if (control == minimizeButton && window != nullptr) window->Minimize(false);
  if (control == helpButton) ShowHelp();
  if (control == fullScreenButton) ToggleFullScreen();
  if (control == webPanelButton || control == webButton) ShellOpen(WebPageAddress());
  // The confirmation appears only when there are points to lose; with a score of 0 the new game is
  // requested at once. During a demo the button does nothing.
  if (control == newGameButton && !demo) {
    if (score > 0) {
      ShowRestart();
    } else {
      g_newGameNeeded = true;
    }
  }
}

void AGameWnd::OnChildClosed(OEngine* child, int result) {
  if (child == g_restartWnd) {
    // OK requests a new game and Cancel withdraws the request.
    g_newGameNeeded = result == kResultOk;
  } else if (child == g_optionsWnd && g_optionsWnd != nullptr) {
    // A cancelled options dialog changes nothing and skips the redraw.
    if (result != kResultOk) return;
    level = g_optionsWnd->selectedLevel;
    // A missing checkbox counts as unticked.
    sound = g_optionsWnd->soundBox != nullptr && g_optionsWnd->soundBox->ticked;
    g_interfaceSound.enabled = sound;
    autosave = g_optionsWnd->autosaveBox != nullptr && g_optionsWnd->autosaveBox->ticked;
    ClampOptions();
    ApplyOptions();
    if (levelIndicator != nullptr) levelIndicator->SetFrame(level, -1);
    AGameWnd::SaveOptions();
    return;
  }
  if (child == g_exitWnd && g_exitWnd != nullptr && result == kResultOk) {
    if (window != nullptr) window->Close();
    return;
  }
  // All other dialogs, and a cancelled exit, end in a full redraw.
  RedrawDirty();
  RedrawAll();
}

void AGameWnd::Show(OEngine** slot) {
  if (window != nullptr) {
    // Applies the window mode loaded from the save file.
    if (windowMode) {
      window->SetFullScreen();
    } else {
      window->SetWindowed();
    }
    // A full screen that could not be had is saved as windowed.
    windowMode = window->fullScreen;
  }
  OEngine::Show(slot);
}

// --- Game, pause, demo ---

void AGameWnd::NewGame() {
  score = 0;
  ShowScore(0);
  g_newGameNeeded = false;
  gameOverShown = false;
  snapshotText.clear();
  // During startup the snapshot is dropped, so stopping a demo has nothing to restore.
  if (startup) snapshotValid = false;
}

void AGameWnd::GameOver() {
  ShowScore(score);
  if (scoreNumber != nullptr) scoreNumber->Animate(false);
  RedrawAll();
  ShowGameOver();
  // This stays set until the game-over dialog clears it, so Tick does not start the game that
  // dialog requests too early.
  gameOverShown = true;
}

void AGameWnd::Pause() {
  paused = true;
  const OClip* pause = g_backgrounds[kBackgroundPause];
  const OClip* hint = g_backgrounds[kBackgroundHint];
  // Centred across the overlay area: a 200-wide picture in an 800-wide area gets x 300.
  pauseOverlay = AddCopy(pause, (kOverlayAreaWidth - pause->width) / 2, kPauseOverlayY,
                         kOverlayDepth);
  hintOverlay = AddCopy(hint, (kOverlayAreaWidth - hint->width) / 2, kHintOverlayY,
                        kOverlayDepth);
}

void AGameWnd::RemoveOverlay(OClip*& slot) {
  if (slot == nullptr) return;
  RemoveClip(slot);
  slot = nullptr;
}

void AGameWnd::Resume() {
  paused = false;
  RemoveOverlay(pauseOverlay);
  RemoveOverlay(hintOverlay);
}

void AGameWnd::StartDemo() {
  if (paused) Resume();
  if (demo) return;
  const OClip* demoPicture = g_backgrounds[kBackgroundDemo];
  // The demo picture sits kDemoOverlayBottomGap pixels above the bottom edge, and the hint sits 30
  // pixels lower, over the picture's lower part.
  demoOverlay = AddCopy(demoPicture, kDemoOverlayX, height - demoPicture->height -
                        kDemoOverlayBottomGap, kOverlayDepth);
  hintOverlay = AddCopy(g_backgrounds[kBackgroundHint], kDemoOverlayX,
                        height - demoPicture->height - kDemoHintBottomGap, kOverlayDepth);
  // At startup there is no game state worth restoring, so no snapshot is taken.
  if (!startup) SaveSnapshot();
  demo = true;
}

void AGameWnd::StopDemo() {
  demo = false;
  RestoreSnapshot();
  RemoveOverlay(demoOverlay);
  RemoveOverlay(hintOverlay);
  RedrawAll();
  // startup ends once the first demo stops, so later demos take a snapshot.
  startup = false;
}

// --- The save file's option part ---

namespace {

SaveOptionValues OptionsOf(const AGameWnd& screen) {
  SaveOptionValues values;
  values.autosave = screen.autosave;
  values.sound = screen.sound;
  values.paused = screen.paused;
  values.level = screen.level;
  values.gameSpeed = screen.gameSpeed;
  values.gameKind = screen.gameKind;
  values.playerName = screen.playerName;
  values.newGameNeeded = g_newGameNeeded;
  values.windowMode = screen.windowMode;
  values.score = screen.score;
  return values;
}

// The fields a load of the file sets (the score is not in the file).
void SetFileOptions(AGameWnd& screen, const SaveOptionValues& values) {
  screen.autosave = values.autosave;
  screen.sound = values.sound;
  screen.paused = values.paused;
  screen.level = values.level;
  screen.gameSpeed = values.gameSpeed;
  screen.gameKind = values.gameKind;
  screen.playerName = values.playerName;
  g_newGameNeeded = values.newGameNeeded;
  screen.windowMode = values.windowMode;
}

}  // namespace

void AGameWnd::LoadOptions(bool startupLoad) {
  // values start from the current state, so a skipped read leaves every field as it is.
  SaveOptionValues values = OptionsOf(*this);
  // A file the start could not read is not read again: this run plays with
  // the reset options and saves nothing over it.
  if (unreadSaveError == 0 &&
      !ReadSaveFile(saveFileName, saveTree, values, scoresTable, &unreadSaveError)) {
    // A failed read also drops the running game, the demo and its snapshot.
    score = 0;
    demo = false;
    snapshotValid = false;
    snapshotText.clear();
  }
  SetFileOptions(*this, values);
  if (!startupLoad) {
    // After startup, a load without autosave always begins a new game.
    if (!autosave) NewGame();
    startup = false;
    ShowScore(score);
  }
  g_interfaceSound.enabled = sound;
}

void AGameWnd::SaveOptions() { WriteSave(SavedPart::kGame); }

void AGameWnd::WriteSave(SavedPart part) {
  // After a fatal error what the screen holds may be incomplete: the file keeps
  // the last whole state.
  if (FatalErrorPending()) return;
  // The in-memory tree is updated even when no file is written.
  WriteOptionKeys(saveTree, OptionsOf(*this), scoresTable);
  // With no save path, nothing is written; SaveFilePathIn has already said so once.
  if (saveFileName.empty()) return;
  if (unreadSaveError != 0) {
    SayLeftAsItIs(saveFileName, unreadSaveError);
    return;
  }
  // A failed save leaves the old file as it was; the player is told why, and
  // of the file written, which a link at the save's name may put elsewhere. A
  // folder that cannot be synced after the rename already holds the new file.
  if (!EnsureSaveFolder(saveFileName)) {
    SayNotSaved(saveFileName, errno, part);
    return;
  }
  const ReplaceOutcome saved = WriteSaveFile(saveFileName, saveTree);
  if (!saved) {
    SayNotSaved(saved.file, saved.error, part);
  } else if (saved.folderError != 0) {
    std::fprintf(stderr, "plinkora: saved %s, but could not sync its folder: %s\n",
                 saved.file.c_str(), std::strerror(saved.folderError));
  }
}

void AGameWnd::SaveSnapshot() {
  snapshotText = MakeSnapshotText(OptionsOf(*this));
  snapshotValid = true;
}

void AGameWnd::RestoreSnapshot() {
  if (!snapshotValid) return;
  // Only the play fields and the score are restored; the player name and the window mode keep
  // their current values.
  SaveOptionValues values = OptionsOf(*this);
  ReadSnapshotText(snapshotText, values);
  sound = values.sound;
  autosave = values.autosave;
  paused = values.paused;
  level = values.level;
  gameSpeed = values.gameSpeed;
  score = values.score;
  gameKind = values.gameKind;
  // Snapshot values are clamped the same way as values chosen in the options dialog.
  ClampOptions();
  ShowScore(score);
  RedrawAll();
  // Cleared so the restore does not also start a new game on the next Tick.
  g_newGameNeeded = false;
}
