#pragma once
// The three yes/no confirmations: quit, start a new game, clear the high
// scores of one game and level. Yes (Enter) closes with 0, no (Esc) with 1;
// the screen below reacts to the result.

#include "screens/framed_wnd.h"

class OClipButton;

// A confirmation with its picture and the yes and no buttons; the margins
// put the buttons the dialog's own distance from its edges.
class AConfirmWnd : public AFramedWnd {
 public:
  AConfirmWnd(OWindow* window, int x, int y, int width, int height, int pictureEntry,
              int yesMargin, int noMargin);
  bool Init() override;
  void OnOk() override;
  void OnCancel() override;

  OClipButton* yesButton = nullptr;  // in the drawing list after Init
  OClipButton* noButton = nullptr;

 private:
  int pictureEntry;
  int yesMargin;
  int noMargin;
};

// Yes: the game screen then ends the program.
class AExitWnd : public AConfirmWnd {
 public:
  AExitWnd(OWindow* window, int x, int y, int width, int height);
};

// Yes asks for a new game only after the screen below has reacted to the
// result; no withdraws the request before it does.
class ARestartWnd : public AConfirmWnd {
 public:
  ARestartWnd(OWindow* window, int x, int y, int width, int height);
  void OnOk() override;
  void OnCancel() override;
};

// Yes: the high-score dialog below clears the category.
class AClearTop10Wnd : public AConfirmWnd {
 public:
  AClearTop10Wnd(OWindow* window, int x, int y, int width, int height);
};
