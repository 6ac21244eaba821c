#pragma once
// The dialog that ends every game: the final score, the sound of a won or a
// lost game, a save, and, when the score earns a place among the best of its
// game and skill level, the name field whose OK stores the new row and opens
// the high-score dialog.

#include <memory>
#include <string>

#include "screens/framed_wnd.h"

class AClipNum;
class OClipButton;
class OClipEdit;
class TScoresTable;

inline constexpr int kNameLimit = 15;
inline constexpr char kAnonymousName[] = "Anonymous";

// Whether a score earns the name field in its category: at least 1 and, when
// the category holds an 11th row, not below that row's score.
bool ScoreEntersTable(const TScoresTable& table, const std::string& category, int score);

class AGameOverWnd : public AFramedWnd {
 public:
  AGameOverWnd(OWindow* window, int x, int y, int width, int height);
  ~AGameOverWnd() override;

  // Requests the new game, saves, plays the result sound and lays the dialog
  // out with or without the name field.
  void Show(OEngine** slot) override;
  bool Init() override;
  // With the name field: stores the row, saves and opens the high scores.
  void OnOk() override;
  // Stores nothing; the new game follows.
  void OnCancel() override;
  // At the program's end: while the name is asked for, stores the row as OK
  // does, without a save or a dialog; the caller saves.
  void KeepAskedRow();

  OClip* gameOverPicture = nullptr;  // the clips are in the drawing list
  OClip* scoreBox = nullptr;
  OClipButton* okButton = nullptr;
  std::unique_ptr<AClipNum> scoreNumber;
  OClipEdit* nameEdit = nullptr;        // only while a name is asked for
  OClip* nameFieldPicture = nullptr;

 private:
  void LayOutWithoutName();
  void LayOutWithName();
  void MakeScoreNumber();
  void AddNameEntry();
  void RemoveNameEntry();
  // The row of the name field's text (Anonymous when empty), the date, the
  // category and the score; the name becomes the player's.
  void AddRow();
};
