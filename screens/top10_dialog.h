#pragma once
// The high-score dialog: the ten best rows of the game and skill level chosen
// on the game screen, each a name and a score, and the Clear button that
// empties that category after a confirmation.

#include <string>

#include "screens/framed_wnd.h"

class AClipText;
class OClipButton;

inline constexpr int kTop10Rows = 10;

class ATop10Wnd : public AFramedWnd {
 public:
  ATop10Wnd(OWindow* window, int x, int y, int width, int height);

  // The Clear button asks the clear-scores confirmation.
  void OnCommand(OClipControl* control) override;
  // Yes from the confirmation clears the category.
  void OnChildClosed(OEngine* child, int result) override;
  // Tops the category up with filler rows, fills the rows, shows.
  void Show(OEngine** slot) override;
  bool Init() override;
  void OnOk() override;
  void OnCancel() override;

  void FillTable();
  void ClearTable();

  OClipButton* okButton = nullptr;  // the buttons and texts are in the
  OClipButton* clearButton = nullptr;  // drawing list after Init
  AClipText* nameTexts[kTop10Rows] = {};
  AClipText* scoreTexts[kTop10Rows] = {};

 private:
  // "%d" of the game screen's game index x 100 + skill level.
  std::string Category() const;
  void AddFillers(const char* format);
  void ShowRow(int row, const std::string& name, int score);
};
