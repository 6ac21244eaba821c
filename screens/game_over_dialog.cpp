/*
 * The dialog shown when a game ends. Init builds the picture, the OK button, the game-over clip,
 * the score box and an 8-digit number. Each Show saves, plays the result sound and picks one of
 * two layouts, depending on ScoreEntersTable. In the name layout, OK adds a row to the game
 * screen's scores table, saves, closes and opens the high scores. Otherwise OK or Cancel close and
 * leave the new game to the game screen's Tick. The game screen is reached through g_gameScreen,
 * and the dialog shares g_newGameNeeded and gameOverShown with it.
 */
#include "screens/game_over_dialog.h"

#include <cstdio>
#include <ctime>

#include "engine/clip.h"
#include "engine/clip_num.h"
#include "engine/controls.h"
#include "screens/game_wnd.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "screens/scores_table.h"

namespace {

constexpr char kDigitFile[] = "clp/num.clp";
constexpr int kScoreDigitCount = 8;
constexpr int kFirstDigitSpacing = 2;  // replaced at every opening
constexpr int kDigitSpacing = 15;
constexpr int kDigitsRight = 55;       // of the score box's left edge
constexpr int kDigitsDown = 10;
constexpr int kRankOfThreshold = 11;   // the row a score must reach
constexpr int kGameResultWon = 2;      // what GetGameResult gives for a won game
constexpr double kOkDepth = -4;
constexpr double kBoxDepth = 2;
constexpr double kDigitDepth = 0;
constexpr double kNamePictureDepth = -2;
constexpr double kNameEditDepth = -1;
constexpr double kGameOverDepthWithName = -10;
constexpr int kFirstOkMargin = 15;
constexpr int kOkMarginWithName = 30;
constexpr int kOkMarginWithoutName = 50;
constexpr int kFirstGameOverX = 138, kFirstGameOverY = 55;
constexpr int kFirstDigitsX = 70;
constexpr int kBoxYWithName = 105, kBoxYWithoutName = 155;
constexpr int kGameOverYWithName = 70, kGameOverYWithoutName = 90;
constexpr int kNamePictureY = 170, kNameEditY = 200;
constexpr int kNameFontSize = 13;
constexpr int kNameTextColor = 0xFFE908;
constexpr Rect kNameInset{11, 9, 25, 5};  // left, top, and the right and bottom margins

AGameWnd* Game() { return g_gameScreen; }

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

// Rows are walked from the last to the first, counting only this category. When an 11th row
// exists, its key decides: if it holds 500, a score of 500 enters and 499 does not. With fewer
// rows, any score of 1 or more enters.
bool ScoreEntersTable(const TScoresTable& table, const std::string& category, int score) {
  if (score < 1) return false;
  int rank = 0;
  for (auto it = table.rows.rbegin(); it != table.rows.rend(); ++it) {
    if (it->second.category != category) continue;
    if (++rank == kRankOfThreshold) return score >= it->first;
  }
  return true;
}

AGameOverWnd::AGameOverWnd(OWindow* window, int x, int y, int width, int height)
    : AFramedWnd(window, x, y, width, height, nullptr, nullptr, nullptr) {}

// The number is destroyed here, before the other members and the base.
AGameOverWnd::~AGameOverWnd() { scoreNumber.reset(); }

bool AGameOverWnd::Init() {
  FillPicture(kPictureGameOver);
  // Both layouts in Show place the OK button again, so this first position only lasts until then.
  AddButtons({{kButtonOk, DialogPlace::At(10), DialogPlace::FromEnd(kFirstOkMargin), kOkDepth,
               DialogCommand::kOk, &okButton}});
  AFramedWnd::Init();
  gameOverPicture = new OClip(g_backgrounds[kBackgroundGameOver]);
  gameOverPicture->x = kFirstGameOverX;
  gameOverPicture->y = kFirstGameOverY;
  KeepClip(gameOverPicture);
  scoreBox = new OClip(g_buttons[kButtonScoreBox]);
  Place(scoreBox, DialogPlace::Centred(), DialogPlace::At(kBoxYWithName), kBoxDepth);
  // Init accepts a missing game screen and shows 0. Show, the layouts and the OK and Cancel
  // handlers dereference it and need it set.
  const int score = Game() != nullptr ? Game()->score : 0;
  scoreNumber = std::make_unique<AClipNum>(this, kDigitFile, score, kScoreDigitCount,
                                           kFirstDigitsX, kBoxYWithName, kFirstDigitSpacing,
                                           static_cast<int>(kDigitDepth));
  KeepClip(scoreBox);
  // Sorted after the adds, so drawing order follows the depths just set.
  SortByDepth();
  return true;
}

void AGameOverWnd::MakeScoreNumber() {
  scoreNumber.reset();
  // The digits sit inside the score box: a box at (100, 155) puts them at (155, 165), 15 pixels
  // apart.
  scoreNumber = std::make_unique<AClipNum>(
      this, kDigitFile, Game()->score, kScoreDigitCount, scoreBox->x + kDigitsRight,
      scoreBox->y + kDigitsDown, kDigitSpacing, static_cast<int>(kDigitDepth));
}

void AGameOverWnd::RemoveNameEntry() {
  // Works when no name entry exists. Both pointers are null afterwards, so OnOk and the layouts
  // see no name field.
  if (nameEdit != nullptr) RemoveControl(nameEdit);
  if (nameFieldPicture != nullptr) RemoveClip(nameFieldPicture);
  nameEdit = nullptr;
  nameFieldPicture = nullptr;
}

void AGameOverWnd::LayOutWithoutName() {
  RemoveNameEntry();
  gameOverPicture->x = (width - gameOverPicture->width) / 2;
  gameOverPicture->y = kGameOverYWithoutName;
  Place(scoreBox, DialogPlace::Centred(), DialogPlace::At(kBoxYWithoutName), kBoxDepth);
  Place(okButton, DialogPlace::Centred(), DialogPlace::FromEnd(kOkMarginWithoutName), kOkDepth);
  MakeScoreNumber();
}

void AGameOverWnd::AddNameEntry() {
  nameFieldPicture = new OClip(g_backgrounds[kBackgroundNameField]);
  Place(nameFieldPicture, DialogPlace::Centred(), DialogPlace::At(kNamePictureY),
        kNamePictureDepth);
  KeepClip(nameFieldPicture);
  nameEdit = new OClipEdit();
  nameEdit->CopyFrom(g_buttons[kButtonScoreBox]);
  Place(nameEdit, DialogPlace::Centred(), DialogPlace::At(kNameEditY), kNameEditDepth);
  nameEdit->font.textColor = kNameTextColor;
  nameEdit->font.style = 0;
  nameEdit->font.size = kNameFontSize;
  std::snprintf(nameEdit->font.faceName, sizeof nameEdit->font.faceName, "%s", "Arial");
  nameEdit->textBox = {kNameInset.left, kNameInset.top, nameEdit->width - kNameInset.right,
                       nameEdit->height - kNameInset.bottom};
  nameEdit->SetFocus(true);
  KeepControl(nameEdit);
}

void AGameOverWnd::LayOutWithName() {
  RemoveNameEntry();
  Place(scoreBox, DialogPlace::Centred(), DialogPlace::At(kBoxYWithName), kBoxDepth);
  MakeScoreNumber();
  Place(okButton, DialogPlace::Centred(), DialogPlace::FromEnd(kOkMarginWithName), kOkDepth);
  AddNameEntry();
  AGameWnd& game = *Game();
  // An empty or all-space name is shown as Anonymous.
  if (IsBlank(game.playerName)) game.playerName = kAnonymousName;
  nameEdit->text = game.playerName.substr(0, kNameLimit);
  nameEdit->limit = kNameLimit;
  nameEdit->RenderText();
  nameEdit->SetFocus(true);
  Place(gameOverPicture, DialogPlace::Centred(), DialogPlace::At(kGameOverYWithName),
        kGameOverDepthWithName);
}

void AGameOverWnd::Show(OEngine** slot) {
  AGameWnd& game = *Game();
  // The request is set before the save, so the file records that a new game is due. Tick still
  // holds it back while gameOverShown is set.
  g_newGameNeeded = true;
  game.SaveOptions();
  g_interfaceSound.Play(game.GetGameResult() == kGameResultWon ? kSoundGameWon : kSoundGameLost, false);
  const std::string category = ScoresCategory(game.gameKind, game.level);
  if (ScoreEntersTable(game.scoresTable, category, game.score)) {
    LayOutWithName();
  } else {
    LayOutWithoutName();
  }
  AFramedWnd::Show(slot);
}

void AGameOverWnd::AddRow() {
  AGameWnd& game = *Game();
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  // Only an empty field becomes Anonymous here; a field of spaces is stored as typed.
  std::string name = nameEdit->text.substr(0, kNameLimit);
  if (name.empty()) name = kAnonymousName;
  game.playerName = name;
  char scoreText[16];
  // The score is right-aligned in 7 characters, so 1234 becomes "   1234".
  std::snprintf(scoreText, sizeof scoreText, "%7d", game.score);
  game.scoresTable.AddLine(ScoresDateText(day) + "\t" + name + "\t" +
                           ScoresCategory(game.gameKind, game.level) + "\t" + scoreText);
}

void AGameOverWnd::KeepAskedRow() {
  // Without the name field there is no row to store.
  if (nameEdit == nullptr) return;
  AddRow();
  RemoveNameEntry();
}

void AGameOverWnd::OnOk() {
  if (nameEdit != nullptr) {
    AddRow();
    Game()->SaveOptions();
    // The dialog closes first, so the high-score dialog opens after this one has gone.
    Close(kResultOk);
    ShowTop10();
  } else {
    Close(kResultOk);
    // Clearing gameOverShown lets the next Tick act on the request and start the new game.
    g_newGameNeeded = true;
    Game()->gameOverShown = false;
  }
  RemoveNameEntry();
}

void AGameOverWnd::OnCancel() {
  RemoveNameEntry();
  Close(kResultCancel);
  g_newGameNeeded = true;
  Game()->gameOverShown = false;
}
