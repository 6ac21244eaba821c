/*
 * Fills the high-score dialog from the game screen's scores table. Show first tops the current
 * category up with filler lines, then FillTable writes its best rows into ten fixed pairs of name
 * and score texts, highest first, and places the buttons. The Clear button opens the clear-scores
 * confirmation; a yes, arriving through OnChildClosed, removes the category, writes the cleared
 * fillers, saves and refills. The texts are built once in Init and only re-rendered afterwards.
 */
#include "screens/top10_dialog.h"

#include <cstdio>

#include "engine/clip_text.h"
#include "engine/controls.h"
#include "screens/confirm_dialogs.h"
#include "screens/game_wnd.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "screens/scores_table.h"

namespace {

// Both buttons share the row at height minus 67: in a 560-high dialog that is y 493.
constexpr int kButtonsAboveBottom = 67;  // the buttons' top, from the dialog's bottom
constexpr int kFirstOkX = 10;
constexpr int kOkXBesideClear = 40;
constexpr int kClearMargin = 40;
constexpr double kButtonDepth = -40;
constexpr double kTextDepth = -300;
constexpr int kNameX = 43, kScoreX = 271;
constexpr int kFirstRowY = 84, kRowStep = 40;
constexpr int kNameWidth = 205;
constexpr int kFirstScoreWidth = 100, kScoreWidth = 85;
constexpr int kRowHeight = 26;
constexpr int kFillerRows = 11;  // the category always holds more than it shows
constexpr char kOpeningFiller[] = "00-00-00\tNOBODY\t%s\t0";
constexpr char kClearedFiller[] = "USD\tNOBODY\t%s\t0";
const FontRecord kRowFont = {0xFFE908, 0x541C27, 0, 14, "Arial"};

AClipText* MakeRowText(int x, int y, int width) {
  auto* text = new AClipText(nullptr, 0, 0, 0, 0, "");
  text->width = width;
  text->height = kRowHeight;
  text->x = x;
  text->y = y;
  text->z = kTextDepth;
  return text;
}

void RenderRowText(AClipText* text, int width, const std::string& line, int mode) {
  text->Clear();
  text->width = width;
  text->height = kRowHeight;
  text->font = kRowFont;
  text->shadow = false;
  text->SetText(line, mode, 0);
}

}  // namespace

ATop10Wnd::ATop10Wnd(OWindow* window, int x, int y, int width, int height)
    : AFramedWnd(window, x, y, width, height, nullptr, nullptr, nullptr) {}

std::string ATop10Wnd::Category() const {
  return ScoresCategory(g_gameScreen->gameKind, g_gameScreen->level);
}

bool ATop10Wnd::Init() {
  const DialogPlace row = DialogPlace::At(height - kButtonsAboveBottom);
  AddButtons({{kButtonClear, DialogPlace::FromEnd(kClearMargin), row, kButtonDepth,
               DialogCommand::kNone, &clearButton},
              {kButtonOk, DialogPlace::At(kFirstOkX), row, kButtonDepth, DialogCommand::kOk,
               &okButton}});
  FillPicture(kPictureTop10);
  AFramedWnd::Init();
  // Row i sits at y 84 + 40 × i, so the tenth row is at y 444; each text starts as two spaces and
  // is kept by the dialog, so later renders only replace its content.
  for (int i = 0; i < kTop10Rows; ++i) {
    const int y = kFirstRowY + kRowStep * i;
    nameTexts[i] = MakeRowText(kNameX, y, kNameWidth);
    scoreTexts[i] = MakeRowText(kScoreX, y, kFirstScoreWidth);
    nameTexts[i]->stopped = true;
    nameTexts[i]->shadow = true;
    nameTexts[i]->SetText("  ", kAlignLeft, 0);
    scoreTexts[i]->SetText("  ", kAlignLeft, 0);
    KeepClip(nameTexts[i]);
    KeepClip(scoreTexts[i]);
  }
  return true;
}

void ATop10Wnd::ShowRow(int row, const std::string& name, int score) {
  char scoreText[24];
  // "%8d" pads to eight characters, so 1234 becomes four spaces and 1234, which lines up under
  // right-aligned rendering.
  std::snprintf(scoreText, sizeof scoreText, "%8d \n", score);
  RenderRowText(nameTexts[row], kNameWidth, name + " \n ", kAlignLinesLeft);
  RenderRowText(scoreTexts[row], kScoreWidth, scoreText, kAlignLinesRight);
}

void ATop10Wnd::FillTable() {
  const std::string category = Category();
  const TScoresTable& table = g_gameScreen->scoresTable;
  int row = 0;
  bool anyScore = false;
  // Walking backwards takes the largest key first; rows of other categories are skipped, and the
  // loop stops after ten shown rows. With fewer matches, the lower rows keep what they showed
  // before.
  for (auto it = table.rows.rbegin(); it != table.rows.rend() && row < kTop10Rows; ++it) {
    if (it->second.category != category) continue;
    ShowRow(row++, it->second.name, it->first);
    anyScore = anyScore || it->first > 0;
  }
  // Clear appears only when a shown row scores above zero; OK then moves to x 40 beside it,
  // otherwise it is centred.
  SetClipVisible(clearButton, anyScore);
  const DialogPlace okX = anyScore ? DialogPlace::At(kOkXBesideClear) : DialogPlace::Centred();
  Place(okButton, okX, DialogPlace::At(height - kButtonsAboveBottom), kButtonDepth);
}

void ATop10Wnd::AddFillers(const char* format) {
  char line[64];
  std::snprintf(line, sizeof line, format, Category().c_str());
  // The category goes into the format once, and that same line is added eleven times.
  for (int i = 0; i < kFillerRows; ++i) g_gameScreen->scoresTable.AddLine(line);
}

void ATop10Wnd::ClearTable() {
  g_gameScreen->scoresTable.RemoveCategory(Category());
  AddFillers(kClearedFiller);
  g_gameScreen->SaveOptions();
  FillTable();
}

void ATop10Wnd::Show(OEngine** slot) {
  AddFillers(kOpeningFiller);
  FillTable();
  AFramedWnd::Show(slot);
  g_gameScreen->gameOverShown = false;
}

void ATop10Wnd::OnCommand(OClipControl* control) {
  AFramedWnd::OnCommand(control);
  if (control != nullptr && control == clearButton) ShowClearTop10();
}

void ATop10Wnd::OnChildClosed(OEngine* child, int result) {
  // A No answer, or any other child closing, leaves the table as it is.
  if (child != g_clearTop10Wnd || result != kResultOk) return;
  ClearTable();
  FillTable();
}

void ATop10Wnd::OnOk() { Close(kResultOk); }

void ATop10Wnd::OnCancel() { Close(kResultCancel); }
