/*
 * Runs the help dialog over the game screen. HelpText supplies the whole marked-up rules text, and
 * BuildText lays it out into one text clip for the current page. TurnTo, ShowArrows and the page
 * buttons move between pages. Init builds the buttons and the text once, records the page count
 * that layout produced as lastPage, and hands the text clip to the dialog. Show resets to page 0
 * on each opening, and keys and button commands turn pages only while the matching arrow is
 * visible.
 */
#include "screens/help_dialog.h"

#include <algorithm>

#include "engine/clip_text.h"
#include "engine/controls.h"
#include "platform/keys.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

namespace {

// The text box is 480 by 395, with its top left corner at 50, 80 in the dialog; BuildText applies
// these on every layout.
constexpr int kTextX = 50;
constexpr int kTextY = 80;
constexpr int kTextWidth = 480;
constexpr int kTextHeight = 395;
constexpr double kTextDepth = -8;
constexpr double kOkDepth = -10;
constexpr double kArrowDepth = -4;
// The OK button sits 27 up from the dialog's bottom edge, and both page arrows sit 35 down from
// its top.
constexpr int kOkAboveBottom = 27;
constexpr int kArrowTop = 35;
constexpr int kPageDownMargin = 40;  // from the right edge
constexpr int kPageUpMargin = 70;    // from the right edge, past the page-down button's width
const FontRecord kHelpFont = {0xFFE908, 0x5F5F0F, 0, 11, "Arial"};

// Up and PageUp act alike, as do Down and PageDown, so either key of a pair turns the pages.
bool IsPageUpKey(int key) { return key == kKeyUp || key == kKeyPageUp; }
bool IsPageDownKey(int key) { return key == kKeyDown || key == kKeyPageDown; }

}  // namespace

// The text clip interprets the markup words (~center, ~bold, ~normal, ~justify). Each game name is
// followed by a blank line and a justified paragraph that opens with spaces as an indent.
std::string HelpText() {
  std::string text;
  text += " ~center ~bold Plinkora. ~normal \n \n";
  text +=
      "~justify     A cool arcade with new details. The goal is to clear the board of blocks "
      "of different colors. Click a cluster of two or more touching blots of one color to "
      "take it off the board: the bigger the cluster, the more points it brings. "
      "There are five games available in this pack: \n \n";
  text += "Destructor. \n \n";
  text +=
      "~justify     Clear the board with as few steps as possible, taking off as many blots "
      "as you can with each step. The game is over when the board is empty or no move is "
      "left. Fewer steps than the program expects earn you an extra bonus. \n \n";
  text += "Creator. \n \n";
  text +=
      "~justify     Clear the board and make as many points as possible: bigger blots bring "
      "more points. The game is over when no move is left or the board is empty. \n \n";
  text += "Chaser. \n \n";
  text +=
      "~justify     Clear the board, forming very big blots for many points and an extra "
      "bonus. A line of blots builds up at the bottom and is lifted into the board when it "
      "is full. Each level is faster and pays more. A big black bomb blows up the blots "
      "around it, a big colored bomb all the blots of its color. The game is over when the "
      "blots reach the top. \n \n";
  text += "Fighter. \n \n";
  text +=
      "~justify     Keep the blocks from filling the board to the top. Extremely big blocks "
      "earn an extra bonus, and the speed rises gradually. Eight "
      "tools will help you to cope with a level: \n";
  text += "     - blowing up an area; \n";
  text += "     - blowing up all the blocks (all the squares that are ";
  text += "in blocks will disappear); \n";
  text += "     - alter the color (a given color is changed for some other) \n";
  text += "     - blowing up all the groups (all the blocks belonging to ";
  text += "this goody are deleted); \n";
  text += "     - blowing up a horizontal line; \n";
  text += "     - blowing up a vertical line; \n";
  text += "     - a black hole (all the squares that are situated ";
  text += "out of a block will disappear); \n";
  text += "     - turning the board \n";
  text += "Remember that larger groups of blocks mean more points, and very ";
  text += "large groups earn hefty bonus toward your final score. \n \n";
  text += "Duel. \n \n";
  text +=
      "~justify     Play in turns against the computer: two blocks in the first turn, then "
      "three, four and so on. Each block you take adds points, and at the end of each series "
      "of turns the winner gets all the opponent's points. \n \n";
  text += " ~center Good luck !!!";
  return text;
}

// The text clip is created here and held by pendingText, with text as a plain pointer to it, so it
// is freed if Init never runs.
AHelpWnd::AHelpWnd(OWindow* window, int x, int y, int width, int height, OClip* content)
    : AFramedWnd(window, x, y, width, height, content, nullptr, nullptr),
      pendingText(std::make_unique<AClipText>(nullptr, 0, 0, 0, 0, "")) {
  text = pendingText.get();
}

AHelpWnd::~AHelpWnd() = default;

bool AHelpWnd::Init() {
  // The OK button goes in before the picture and the framed dialog's own setup; the arrows go in
  // after them.
  AddButtons({{kButtonHelpOk, DialogPlace::Centred(), DialogPlace::FromEnd(kOkAboveBottom),
               kOkDepth, DialogCommand::kOk, &okButton}});
  FillPicture(kPictureHelp);
  AFramedWnd::Init();
  AddButtons({{kButtonPageUp, DialogPlace::At(0), DialogPlace::At(kArrowTop), kArrowDepth,
               DialogCommand::kNone, &pageUpButton},
              {kButtonPageDown, DialogPlace::FromEnd(kPageDownMargin),
               DialogPlace::At(kArrowTop), kArrowDepth, DialogCommand::kNone, &pageDownButton}});
  // FromEnd places only the page-down arrow by the right edge. Page-up is set by hand to sit left
  // of it: in a dialog 600 wide with a 30-wide arrow, x = 600 - 30 - 70 = 500.
  pageUpButton->x = width - pageDownButton->width - kPageUpMargin;
  pageUpButton->shapedHitTest = true;
  pageDownButton->shapedHitTest = true;
  // Re-sorts the drawing list so the arrows added after the base Init take their place by depth
  // among the other clips.
  SortByDepth();
  BuildText();
  // lastPage is whatever page count the first layout of the full text reports; the arrows and the
  // clamp in OnKeyDown measure against it.
  lastPage = text->pageCount;
  // From here the dialog owns the text clip; pendingText is empty and text stays valid.
  KeepClip(pendingText.release());
  return true;
}

// Each call clears the clip and sets every layout field again before SetText, so a page turn uses
// the same box and font as the first layout and only the page differs.
void AHelpWnd::BuildText() {
  const std::string help = HelpText();
  text->Clear();
  text->x = kTextX;
  text->y = kTextY;
  text->z = kTextDepth;
  text->width = kTextWidth;
  text->height = kTextHeight;
  text->font = kHelpFont;
  text->shadow = false;
  text->cursorX = 0;
  text->SetText(help, kAlignJustify, page);
  text->stopped = true;
}

// On page 0 only page-down shows; on lastPage only page-up shows.
void AHelpWnd::ShowArrows() {
  SetClipVisible(pageUpButton, page != 0);
  SetClipVisible(pageDownButton, page != lastPage);
}

void AHelpWnd::TurnTo(int newPage) {
  page = newPage;
  BuildText();
  RedrawAll();
}

// Rebuilds at page 0 before the base Show, so a dialog closed on a later page reopens at the
// start.
void AHelpWnd::Show(OEngine** slot) {
  page = 0;
  BuildText();
  text->SetFrame(0, 0);
  ShowArrows();
  AFramedWnd::Show(slot);
}

// A paging key does nothing while its arrow is hidden. The clamp then keeps page inside
// 0..lastPage before the arrows are refreshed and the key goes on to the framed dialog.
int AHelpWnd::OnKeyDown(int key, int modifiers) {
  if (IsPageUpKey(key) && pageUpButton->visible) TurnTo(page - 1);
  if (IsPageDownKey(key) && pageDownButton->visible) TurnTo(page + 1);
  page = std::clamp(page, 0, lastPage);
  ShowArrows();
  return AFramedWnd::OnKeyDown(key, modifiers);
}

// The base dialog handles OK first; a page arrow then turns one page, and the arrows are refreshed
// for the new page.
void AHelpWnd::OnCommand(OClipControl* control) {
  AFramedWnd::OnCommand(control);
  if (control == pageUpButton) TurnTo(page - 1);
  if (control == pageDownButton) TurnTo(page + 1);
  ShowArrows();
}

void AHelpWnd::OnOk() { Close(kResultOk); }

void AHelpWnd::OnCancel() { Close(kResultCancel); }

void AHelpWnd::Close(int result) { AFramedWnd::Close(result); }

// Nothing is marked while there is no game screen.
void AHelpWnd::Tick(int elapsed) {
  OEngine::Tick(elapsed);
  if (g_gameScreen != nullptr) g_gameScreen->present = true;
}
