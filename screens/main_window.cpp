#include "screens/main_window.h"

#include "engine/fatal.h"
#include "engine/screen.h"
#include "platform/keys.h"
#include "screens/confirm_dialogs.h"
#include "screens/game_over_dialog.h"
#include "screens/help_dialog.h"
#include "screens/my_game.h"
#include "screens/options_dialog.h"
#include "screens/top10_dialog.h"

OEngine* g_currentScreen = nullptr;
AMyGame* g_gameScreen = nullptr;
AIntroWnd* g_introScreen = nullptr;
AGameOverWnd* g_gameOverWnd = nullptr;
AHelpWnd* g_helpWnd = nullptr;
AOptionsWnd* g_optionsWnd = nullptr;
ATop10Wnd* g_top10Wnd = nullptr;
AExitWnd* g_exitWnd = nullptr;
ARestartWnd* g_restartWnd = nullptr;
AClearTop10Wnd* g_clearTop10Wnd = nullptr;

void OMainWindow::OnTick(int elapsed) {
  // A fatal error during play (a data file gone) ends the loop; main ends the process.
  if (FatalErrorPending()) {
    Close();
    return;
  }
  if (g_currentScreen != nullptr) g_currentScreen->Tick(elapsed);
}

void OMainWindow::OnPaint(int /*unused*/) {
  if (g_gameScreen != nullptr) g_gameScreen->RedrawAll();
  if (g_currentScreen == nullptr) return;
  g_currentScreen->RedrawUnderlying();
  g_currentScreen->RedrawAll();
}

void OMainWindow::OnMouseMove(int x, int y) {
  if (g_currentScreen != nullptr) g_currentScreen->OnMouseMove(x, y);
}

void OMainWindow::OnLButtonDown(int x, int y) {
  if (g_currentScreen != nullptr) g_currentScreen->OnLButtonDown(x, y);
}

bool OMainWindow::IsDragPoint(int x, int y) {
  return g_currentScreen != nullptr && g_currentScreen->IsDragPoint(x, y);
}

void OMainWindow::OnRButtonDown(int x, int y) {
  if (g_currentScreen != nullptr) g_currentScreen->OnRButtonDown(x, y);
}

void OMainWindow::OnLButtonUp(int x, int y) {
  // A release acts only on the screen that saw its press: one begun on a
  // dialog closed since, or on the intro, is nothing to the game screen.
  if (g_currentScreen != nullptr && g_currentScreen->leftButtonDown) {
    g_currentScreen->OnLButtonUp(x, y);
  }
}

void OMainWindow::OnRButtonUp(int x, int y) {
  if (g_currentScreen != nullptr) g_currentScreen->OnRButtonUp(x, y);
}

void OMainWindow::OnKeyDown(int key, int modifiers) {
  if (key == kKeyF3) Minimize(false);
  if (g_currentScreen != nullptr) g_currentScreen->OnKeyDown(key, modifiers);
}

void OMainWindow::OnKeyUp(int key, int modifiers) {
  if (g_currentScreen != nullptr) g_currentScreen->OnKeyUp(key, modifiers);
}

void OMainWindow::OnChar(char character, int modifiers) {
  if (g_currentScreen != nullptr) g_currentScreen->OnChar(character, modifiers);
}

namespace {

// The screen below ends its press and its window drag (OEngine::Show): the
// release reaches the dialog.
void ShowDialog(OEngine* dialog) {
  if (dialog != nullptr) dialog->Show(&g_currentScreen);
}

}  // namespace

void ShowGameOver() { ShowDialog(g_gameOverWnd); }
void ShowHelp() { ShowDialog(g_helpWnd); }
void ShowClearTop10() { ShowDialog(g_clearTop10Wnd); }
void ShowTop10() { ShowDialog(g_top10Wnd); }
void ShowExit() { ShowDialog(g_exitWnd); }
void ShowOptions() { ShowDialog(g_optionsWnd); }
void ShowRestart() { ShowDialog(g_restartWnd); }
