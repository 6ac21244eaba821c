// Building every screen when the main window is created, and saving and
// deleting them when the loop has ended.
#include "engine/fatal.h"
#include "engine/notice.h"
#include "engine/window.h"
#include "games/global.h"
#include "platform/ending.h"
#include "screens/confirm_dialogs.h"
#include "screens/game_over_dialog.h"
#include "screens/help_dialog.h"
#include "screens/image_lists.h"
#include "screens/intro_wnd.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "screens/options_dialog.h"
#include "screens/top10_dialog.h"

namespace {

constexpr int kScreenBackground = 0xA4A4FC;
constexpr int kIntroBackground = 0xC8C8C8;
constexpr int kIntroSize = 600;
constexpr int kSplashSize = 400;  // the window while the intro runs

template <typename T, typename... Extra>
T* MakeDialog(OWindow* window, int x, int y, int width, int height, Extra... extra) {
  auto* dialog = new T(window, x, y, width, height, extra...);
  dialog->Init();
  dialog->backgroundColor = kScreenBackground;
  return dialog;
}

// The window as a splash in the middle of the desktop, showing the intro
// while the rest is loaded.
void ShowIntro(OWindow& window) {
  g_introScreen = new AIntroWnd(&window, 0, 0, kIntroSize, kIntroSize);
  g_introScreen->backgroundColor = kIntroBackground;
  g_introScreen->Init();
  window.CentreOnScreen(kSplashSize, kSplashSize);
  g_currentScreen = nullptr;
  g_introScreen->drawMode = DrawDirty;
  g_introScreen->Show(&g_currentScreen);
  // Seen at once: the rest is loaded before the loop presents anything.
  window.Present();
}

// The game as the player left it: a running demo gives it back first, and a
// score whose name is being asked for is stored as OK would store it. After a
// fatal error nothing is saved: what is on the screen may be incomplete. It
// draws only into the window's picture and shows nothing, so it also serves
// when the display is gone or a signal ends a game the window system holds
// (on another thread then, the main one held where it waits). A save that
// fails here is said on standard error alone: the program is ending.
void SaveAtEnd() {
  if (g_gameScreen == nullptr || FatalErrorPending()) return;
  const EndingScope ending;
  if (g_gameScreen->demo) g_gameScreen->StopDemo();
  if (g_gameOverWnd != nullptr) g_gameOverWnd->KeepAskedRow();
  g_gameScreen->SaveOptions();
}

template <typename T>
void Delete(T*& screen) {
  delete screen;
  screen = nullptr;
}

}  // namespace

// A fatal error on the way (a missing data file) ends the building at once:
// OnCreate fails, and OnDestroy takes down what was built.
bool OMainWindow::OnCreate() {
  g_gameScreen = new AMyGame(this, 0, 0, kGameWidth, kGameHeight);
  ShowIntro(*this);
  if (FatalErrorPending() || !LoadBackgrounds() || !LoadButtons() || !LoadPictures() ||
      !g_gameScreen->Init()) {
    return false;
  }
  g_gameScreen->backgroundColor = kScreenBackground;
  g_gameScreen->drawMode = DrawDirty;
  g_helpWnd = MakeDialog<AHelpWnd>(this, 20, 20, 560, 560, static_cast<OClip*>(nullptr));
  g_gameOverWnd = MakeDialog<AGameOverWnd>(this, 109, 150, 410, 310);
  g_optionsWnd = MakeDialog<AOptionsWnd>(this, 100, 20, 410, 560);
  g_top10Wnd = MakeDialog<ATop10Wnd>(this, 100, 20, 410, 560);
  g_restartWnd = MakeDialog<ARestartWnd>(this, 120, 200, 360, 210);
  g_clearTop10Wnd = MakeDialog<AClearTop10Wnd>(this, 120, 200, 360, 210);
  g_exitWnd = MakeDialog<AExitWnd>(this, 120, 200, 360, 210);
  InitInterfaceSounds(this);
  // Only a game built whole is saved when the program ends abruptly.
  SetEndingHandler(SaveAtEnd);
  return true;
}

void OMainWindow::OnDestroy() {
  SaveAtEnd();
  SetEndingHandler(nullptr);
  g_currentScreen = nullptr;
  Delete(g_introScreen);
  Delete(g_gameScreen);
  Delete(g_gameOverWnd);
  Delete(g_helpWnd);
  Delete(g_exitWnd);
  Delete(g_restartWnd);
  Delete(g_clearTop10Wnd);
  Delete(g_top10Wnd);
  Delete(g_optionsWnd);
  FreeButtons();
  FreeBackgrounds();
  FreePictures();
  // Voices go before the audio system does; back in the from-memory mode the
  // tables make their voices afresh when a window is created again.
  g_interfaceSound.Enable(this, OSound::kModeMemory);
  g_global.m_sound.Enable(this, OSound::kModeMemory);
}
