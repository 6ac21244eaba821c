// Building every screen when the main window is created, and saving and
// deleting them when the loop has ended.
#include "engine/window.h"
#include "games/global.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "screens/standin_dialogs.h"

namespace {

constexpr int kScreenBackground = 0xA4A4FC;

template <typename T>
T* MakeDialog(OWindow* window, int x, int y, int width, int height) {
  auto* dialog = new T(window, x, y, width, height);
  dialog->Init();
  dialog->backgroundColor = kScreenBackground;
  return dialog;
}

// The game screen in the middle of the desktop, at its own size.
void ShowGameScreen(OWindow& window) {
  int desktopWidth = 0, desktopHeight = 0;
  window.GetScreenSize(&desktopWidth, &desktopHeight);
  window.SetPosition((desktopWidth - kGameWidth) / 2, (desktopHeight - kGameHeight) / 2,
                     kGameWidth, kGameHeight);
  g_gameScreen->Show(&g_currentScreen);
}

}  // namespace

bool OMainWindow::OnCreate() {
  g_gameScreen = new AMyGame(this, 0, 0, kGameWidth, kGameHeight);
  LoadBackgrounds();
  LoadButtons();
  LoadPictures();
  g_gameScreen->Init();
  g_gameScreen->backgroundColor = kScreenBackground;
  g_gameScreen->drawMode = DrawDirty;
  g_helpWnd = MakeDialog<AHelpWnd>(this, 20, 20, 560, 560);
  g_gameOverWnd = MakeDialog<AGameOverWnd>(this, 109, 150, 410, 310);
  g_optionsWnd = MakeDialog<AOptionsWnd>(this, 100, 20, 410, 560);
  g_top10Wnd = MakeDialog<ATop10Wnd>(this, 100, 20, 410, 560);
  g_restartWnd = MakeDialog<ARestartWnd>(this, 120, 200, 360, 210);
  g_clearTop10Wnd = MakeDialog<AClearTop10Wnd>(this, 120, 200, 360, 210);
  g_exitWnd = MakeDialog<AExitWnd>(this, 120, 200, 360, 210);
  InitInterfaceSounds(this);
  ShowGameScreen(*this);
  return true;
}

void OMainWindow::OnDestroy() {
  if (g_gameScreen != nullptr) {
    if (g_gameScreen->demo) g_gameScreen->StopDemo();
    g_gameScreen->SaveOptions();
  }
  g_currentScreen = nullptr;
  delete g_gameScreen;
  delete g_gameOverWnd;
  delete g_helpWnd;
  delete g_exitWnd;
  delete g_restartWnd;
  delete g_clearTop10Wnd;
  delete g_top10Wnd;
  delete g_optionsWnd;
  g_gameScreen = nullptr;
  g_gameOverWnd = nullptr;
  g_helpWnd = nullptr;
  g_exitWnd = nullptr;
  g_restartWnd = nullptr;
  g_clearTop10Wnd = nullptr;
  g_top10Wnd = nullptr;
  g_optionsWnd = nullptr;
  FreeButtons();
  FreeBackgrounds();
  FreePictures();
  // Voices go before the audio system does.
  g_interfaceSound.Disable();
  g_global.m_sound.Disable();
}
