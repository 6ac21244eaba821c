#pragma once
// The program's main window and the pointers through which every screen reaches
// the others. The window builds all screens when it is created and saves and
// deletes them when the loop ends; in between it forwards every tick, mouse
// event and key to the one current screen and repaints the stack of shown
// screens. Dialogs open through the seven openers, modally over the current
// screen.

#include "engine/window.h"

class OEngine;
class AMyGame;
class AIntroWnd;
class AGameOverWnd;
class AHelpWnd;
class AOptionsWnd;
class ATop10Wnd;
class AExitWnd;
class ARestartWnd;
class AClearTop10Wnd;

inline constexpr char kWindowTitle[] = "Plinkora";
inline constexpr char kWindowClassName[] = "OMainWindow";
// The window class's icons (OWindow::iconFile), drawn by the data kit.
inline constexpr char kIconFile[] = "clp/icon.clp";
inline constexpr int kFrameMilliseconds = 30;

class OMainWindow : public OWindow {
 public:
  // Builds every screen; a missing data file ends the program instead.
  bool OnCreate() override;
  // Stops a running demo, saves, deletes every screen and the image lists.
  void OnDestroy() override;
  void OnTick(int elapsed) override;
  void OnPaint(int unused) override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  // Only to a current screen that saw the press.
  void OnLButtonUp(int x, int y) override;
  void OnRButtonUp(int x, int y) override;
  // F3 minimises the window first; every key then goes to the current screen.
  void OnKeyDown(int key, int modifiers) override;
  void OnKeyUp(int key, int modifiers) override;
  void OnChar(char character, int modifiers) override;
  // The current screen's answer.
  bool IsDragPoint(int x, int y) override;
};

// The screen that receives every tick and input event (null: they are dropped).
extern OEngine* g_currentScreen;
extern AMyGame* g_gameScreen;
extern AIntroWnd* g_introScreen;
extern AGameOverWnd* g_gameOverWnd;
extern AHelpWnd* g_helpWnd;
extern AOptionsWnd* g_optionsWnd;
extern ATop10Wnd* g_top10Wnd;
extern AExitWnd* g_exitWnd;
extern ARestartWnd* g_restartWnd;
extern AClearTop10Wnd* g_clearTop10Wnd;

// Each shows its dialog over the current screen. A dialog not made yet (null)
// opens nothing.
void ShowGameOver();
void ShowHelp();
void ShowClearTop10();
void ShowTop10();
void ShowExit();
void ShowOptions();
void ShowRestart();
