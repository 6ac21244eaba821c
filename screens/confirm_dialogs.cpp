/*
 * Builds the yes/no confirmation dialogs on the framed dialog base. Each subclass only chooses its
 * picture entry and its two button margins. AConfirmWnd::Init adds both buttons on one row, fills
 * the picture and then runs the base Init. OnOk and OnCancel close with the OK or Cancel result,
 * and the restart dialog also sets g_newGameNeeded around its Close.
 */
#include "screens/confirm_dialogs.h"

#include "screens/game_wnd.h"
#include "screens/image_lists.h"

namespace {

constexpr int kButtonsAboveBottom = 80;  // the buttons' top, from the dialog's bottom
constexpr double kButtonDepth = -4;
constexpr int kExitMargin = 30;
constexpr int kRestartYesMargin = 25;
constexpr int kRestartNoMargin = 30;
constexpr int kClearMargin = 25;

}  // namespace

AConfirmWnd::AConfirmWnd(OWindow* window, int x, int y, int width, int height,
                         int pictureEntry, int yesMargin, int noMargin)
    : AFramedWnd(window, x, y, width, height, nullptr, nullptr, nullptr),
      pictureEntry(pictureEntry),
      yesMargin(yesMargin),
      noMargin(noMargin) {}

bool AConfirmWnd::Init() {
  // The row's top is kButtonsAboveBottom pixels above the bottom edge, so in a 200-pixel-high
  // dialog both buttons start at y 120.
  const DialogPlace row = DialogPlace::At(height - kButtonsAboveBottom);
  // Yes is measured from the left edge and no from the right: with width 300, a 60-wide no button
  // and margin 30, the no button stands at 300 - 60 - 30 = 210.
  AddButtons({
      {kButtonYes, DialogPlace::At(yesMargin), row, kButtonDepth, DialogCommand::kOk, &yesButton},
      {kButtonNo, DialogPlace::FromEnd(noMargin), row, kButtonDepth, DialogCommand::kCancel,
       &noButton},
  });
  // The base Init places the picture and hands it to the drawing list, so the picture is filled
  // before that call.
  FillPicture(pictureEntry);
  return AFramedWnd::Init();
}

void AConfirmWnd::OnOk() { Close(kResultOk); }

void AConfirmWnd::OnCancel() { Close(kResultCancel); }

AExitWnd::AExitWnd(OWindow* window, int x, int y, int width, int height)
    : AConfirmWnd(window, x, y, width, height, kPictureExit, kExitMargin, kExitMargin) {}

ARestartWnd::ARestartWnd(OWindow* window, int x, int y, int width, int height)
    : AConfirmWnd(window, x, y, width, height, kPictureRestart, kRestartYesMargin,
                  kRestartNoMargin) {}

void ARestartWnd::OnOk() {
  // The screen below reacts inside Close; the request made after it wins.
  Close(kResultOk);
  g_newGameNeeded = true;
}

void ARestartWnd::OnCancel() {
  // Cleared before Close, so the screen below finds no new-game request while it reacts to Cancel.
  g_newGameNeeded = false;
  Close(kResultCancel);
}

AClearTop10Wnd::AClearTop10Wnd(OWindow* window, int x, int y, int width, int height)
    : AConfirmWnd(window, x, y, width, height, kPictureClearTop10, kClearMargin, kClearMargin) {}
