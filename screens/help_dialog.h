#pragma once
// The help dialog: the rules of the five games as one marked-up text, shown
// justified a page at a time in a text sprite. The arrow buttons and the Up,
// Down, PageUp and PageDown keys turn the pages; OK, Enter and Esc close it.

#include <memory>
#include <string>

#include "screens/framed_wnd.h"

class AClipText;
class OClipButton;

// The help text in the text sprites' markup.
std::string HelpText();

class AHelpWnd : public AFramedWnd {
 public:
  AHelpWnd(OWindow* window, int x, int y, int width, int height, OClip* content);
  ~AHelpWnd() override;

  // The screen's tick; the game screen keeps presenting what it draws.
  void Tick(int elapsed) override;
  // The paging keys, then the framed dialog's keys.
  int OnKeyDown(int key, int modifiers) override;
  void OnCommand(OClipControl* control) override;
  // Every opening starts at page 0.
  void Show(OEngine** slot) override;
  void Close(int result) override;
  // Renders the text once to learn its last page.
  bool Init() override;
  void OnOk() override;
  void OnCancel() override;

  // Lays the whole text out again and draws the current page.
  void BuildText();

  OClipButton* okButton = nullptr;  // the buttons and the text are in the
  OClipButton* pageUpButton = nullptr;  // drawing list after Init
  OClipButton* pageDownButton = nullptr;
  AClipText* text = nullptr;
  int page = 0;
  int lastPage = 0;

 private:
  // The page buttons show only where there is a page to turn to.
  void ShowArrows();
  void TurnTo(int newPage);

  std::unique_ptr<AClipText> pendingText;  // until Init adds it
};
