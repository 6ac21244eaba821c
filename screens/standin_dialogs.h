#pragma once
// Stand-ins for the program's dialogs until the real ones exist: each shows its
// dialog picture over the current screen and closes with a result (Enter or a
// left click: OK / yes; Esc or a right click: Cancel / no), doing only what the
// game screen relies on when it closes.

#include "engine/screen.h"

class OClipCheckBox;

class AStandinDialog : public OEngine {
 public:
  AStandinDialog(OWindow* window, int x, int y, int width, int height, int pictureEntry);
  // The dialog picture from the picture list.
  virtual bool Init();
  int OnKeyDown(int key, int modifiers) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  OClipControl* OnRButtonUp(int x, int y) override;
  virtual void OnOk() { Close(kResultOk); }
  virtual void OnCancel() { Close(kResultCancel); }

 private:
  int pictureEntry;
};

class AHelpWnd : public AStandinDialog {
 public:
  AHelpWnd(OWindow* window, int x, int y, int width, int height);
};

// Saves the save file when it opens; the game-over state ends when it closes.
class AGameOverWnd : public AStandinDialog {
 public:
  AGameOverWnd(OWindow* window, int x, int y, int width, int height);
  void Show(OEngine** slot) override;
  void OnOk() override;
  void OnCancel() override;
};

// Hands the game screen's own options back on OK.
class AOptionsWnd : public AStandinDialog {
 public:
  AOptionsWnd(OWindow* window, int x, int y, int width, int height);
  bool Init() override;
  void Show(OEngine** slot) override;

  int selectedLevel = 0;
  OClipCheckBox* soundBox = nullptr;     // in the drawing list
  OClipCheckBox* autosaveBox = nullptr;  // in the drawing list
};

class ATop10Wnd : public AStandinDialog {
 public:
  ATop10Wnd(OWindow* window, int x, int y, int width, int height);
  void OnOk() override;
  void OnCancel() override;
};

class AExitWnd : public AStandinDialog {
 public:
  AExitWnd(OWindow* window, int x, int y, int width, int height);
};

// Yes asks for a new game, after the game screen has reacted.
class ARestartWnd : public AStandinDialog {
 public:
  ARestartWnd(OWindow* window, int x, int y, int width, int height);
  void OnOk() override;
  void OnCancel() override;
};

class AClearTop10Wnd : public AStandinDialog {
 public:
  AClearTop10Wnd(OWindow* window, int x, int y, int width, int height);
};
