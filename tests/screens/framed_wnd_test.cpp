/*
 * Tests the framed confirmation dialogs shown over another screen. ProbeScreen stands for the
 * screen below: FramedWndTest shows it in a slot, and each dialog is then shown with the same
 * slot. Closing a dialog reaches the probe through OnChildClosed, which records it, and hands the
 * slot back to the probe. The tests check the button layout, that Enter means yes and Esc means
 * no, click handling with its sound, and when the restart dialog sets g_newGameNeeded. They also
 * check the four frame strips, which copy darkened pixels of the screen below. The dialogs
 * g_exitWnd, g_restartWnd and g_clearTop10Wnd are globals of the program that SetUp starts.
 */
#include "screens/framed_wnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/clip.h"
#include "engine/controls.h"
#include "screens/confirm_dialogs.h"
#include "screens/image_lists.h"
#include "tests/screens/program_fixture.h"

namespace {

// A screen that records what the dialogs over it hand back.
class ProbeScreen : public OEngine {
 public:
  using OEngine::OEngine;
  // Records the child, its result and the value of g_newGameNeeded at the moment of the call. A
  // test can then tell whether the flag changed before or after the screen below reacted.
  void OnChildClosed(OEngine* child, int result) override {
    closedBy.push_back(child);
    results.push_back(result);
    newGameAtReaction.push_back(g_newGameNeeded);
  }
  std::vector<OEngine*> closedBy;
  std::vector<int> results;
  std::vector<bool> newGameAtReaction;
};

// Reads one pixel of a 24-bit bitmap as 0xRRGGBB. Each pixel takes three bytes stored blue, green,
// red, so p[2] is the red byte.
int PixelOf(const OBitmap& bitmap, int x, int y) {
  const unsigned char* p = bitmap.Row(y) + 3 * x;
  return p[2] << 16 | p[1] << 8 | p[0];
}

// Scales each channel by level/256, truncating, which is the darkening the strips are expected to
// apply. For example, 0x80C040 at level 210 gives 128*210/256 = 105, 192*210/256 = 157 and
// 64*210/256 = 52, that is 0x699D34.
int Darkened(int color, int level) {
  int out = 0;
  for (int shift : {16, 8, 0}) out |= (((color >> shift) & 0xFF) * level / 256) << shift;
  return out;
}

class FramedWndTest : public ProgramTest {
 protected:
  // Every test starts with the program already past the intro.
  void SetUp() override { StartPlaying(); }

  // The probe shown over an empty slot with its back buffer in one colour.
  void ShowProbe(int color, int x = 0, int y = 0, int width = kGameWidth,
                 int height = kGameHeight) {
    // ShowProbe is called again inside loops, so the slot is emptied first. Assigning a new probe
    // destroys the previous ProbeScreen.
    slot = nullptr;
    probe = std::make_unique<ProbeScreen>(&window, x, y, width, height);
    probe->backgroundColor = color;
    probe->Show(&slot);
  }

  // The slot a shown screen occupies. A dialog shown with &slot takes it and, once closed, leaves
  // it pointing at the probe again.
  OEngine* slot = nullptr;
  std::unique_ptr<ProbeScreen> probe;
};

// 0, 1 and 2 pick the exit, restart and clear-top-10 dialogs. There is no range check, so callers
// pass only 0..2.
AConfirmWnd* Confirmation(int which) {
  AConfirmWnd* dialogs[] = {g_exitWnd, g_restartWnd, g_clearTop10Wnd};
  return dialogs[which];
}

TEST_F(FramedWndTest, ConfirmationButtonsStandWhereTheirDialogPutsThem) {
  struct Case {
    AConfirmWnd* dialog;
    int yesX, noMargin;
  } cases[] = {{g_exitWnd, 30, 30}, {g_restartWnd, 25, 30}, {g_clearTop10Wnd, 25, 25}};
  for (const Case& c : cases) {
    ASSERT_NE(c.dialog->yesButton, nullptr);
    EXPECT_EQ(c.dialog->okControl, c.dialog->yesButton);
    EXPECT_EQ(c.dialog->cancelControl, c.dialog->noButton);
    EXPECT_EQ(c.dialog->yesButton->x, c.yesX);
    // 210 - 80 = 130, the same row the no button must stand on.
    EXPECT_EQ(c.dialog->yesButton->y, 210 - 80);
    // For example, a 100-wide no button with a margin of 30 stands at 360 - 100 - 30 = 230.
    EXPECT_EQ(c.dialog->noButton->x, 360 - c.dialog->noButton->width - c.noMargin);
    EXPECT_EQ(c.dialog->noButton->y, 130);
    EXPECT_EQ(c.dialog->yesButton->z, -4);
    EXPECT_EQ(c.dialog->picture->x, 5);
    EXPECT_EQ(c.dialog->picture->z, 10);
    EXPECT_EQ(c.dialog->backgroundColor, 0xA4A4FC);
  }
}

TEST_F(FramedWndTest, EnterIsYesAndEscIsNoWhereverTheMouseIs) {
  for (int which = 0; which < 3; ++which) {
    AConfirmWnd* dialog = Confirmation(which);
    struct Step {
      int key;
      const OClip* hovered;
      int result;
    } steps[] = {{kKeyEnter, dialog->noButton, kResultOk},
                 {kKeyEscape, dialog->yesButton, kResultCancel}};
    for (const Step& step : steps) {
      ShowProbe(0x102030);
      // The cursor goes 5 pixels inside the button the key does not stand for: Enter hovers no and
      // Esc hovers yes. The result therefore shows that the key decides, not the hover. Adding
      // originX and originY turns dialog coordinates into window coordinates.
      platform.cursorX = dialog->originX + static_cast<int>(step.hovered->x) + 5;
      platform.cursorY = dialog->originY + static_cast<int>(step.hovered->y) + 5;
      dialog->Show(&slot);
      dialog->OnMouseMove(platform.cursorX, platform.cursorY);
      dialog->OnKeyDown(step.key, 0);
      // ShowProbe makes a fresh probe on every step, so exactly one recorded close is expected.
      ASSERT_EQ(probe->results.size(), 1u) << which;
      EXPECT_EQ(probe->results[0], step.result) << which;
      EXPECT_EQ(slot, probe.get());
    }
  }
}

TEST_F(FramedWndTest, ReleaseOnAButtonActsThenClicksOnceAndOnNothingIsSilent) {
  AConfirmWnd* dialog = g_clearTop10Wnd;
  ShowProbe(0x102030);
  dialog->Show(&slot);
  const int before = InterfacePlays(kSoundClick);
  // The point (200, 20) inside the dialog hits no control. The release there returns nullptr,
  // plays no click and closes nothing.
  dialog->OnLButtonDown(dialog->originX + 200, dialog->originY + 20);
  EXPECT_EQ(dialog->OnLButtonUp(dialog->originX + 200, dialog->originY + 20), nullptr);
  EXPECT_EQ(InterfacePlays(kSoundClick), before);
  EXPECT_TRUE(probe->results.empty());
  const int x = dialog->originX + static_cast<int>(dialog->noButton->x) + 10;
  const int y = dialog->originY + static_cast<int>(dialog->noButton->y) + 10;
  dialog->OnLButtonDown(x, y);
  // OnLButtonUp returns the control released on. Releasing on the no button closes with cancel and
  // plays the click exactly once.
  EXPECT_EQ(dialog->OnLButtonUp(x, y), dialog->noButton);
  ASSERT_EQ(probe->results.size(), 1u);
  EXPECT_EQ(probe->results[0], kResultCancel);
  EXPECT_EQ(InterfacePlays(kSoundClick), before + 1);
}

TEST_F(FramedWndTest, RestartYesRequestsTheNewGameAfterTheScreenBelowReacted) {
  ShowProbe(0);
  // The probe sees the flag still false when it reacts, yet the flag is true once OnOk returns. So
  // yes requests the new game only after the screen below has handled the close.
  g_newGameNeeded = false;
  g_restartWnd->Show(&slot);
  g_restartWnd->OnOk();
  EXPECT_FALSE(probe->newGameAtReaction.back());
  EXPECT_TRUE(g_newGameNeeded);
  // The flag is set true before cancel. The probe already sees it false when it reacts, and it
  // stays false afterwards.
  g_newGameNeeded = true;
  g_restartWnd->Show(&slot);
  g_restartWnd->OnCancel();
  EXPECT_FALSE(probe->newGameAtReaction.back());
  EXPECT_FALSE(g_newGameNeeded);
}

TEST_F(FramedWndTest, StripsShowTheScreenBelowDarkenedWithTheirLightCorners) {
  // The screen below is one colour throughout, so each strip pixel must be either that colour
  // darkened or that colour unchanged.
  constexpr int kBelow = 0x80C040;
  ShowProbe(kBelow);
  probe->RedrawAll();
  AFramedWnd* dialog = g_exitWnd;
  dialog->Show(&slot);
  const int w = dialog->width, h = dialog->height;
  const OBitmap& top = *dialog->topStrip->frames[0];
  const OBitmap& left = *dialog->leftStrip->frames[0];
  const OBitmap& bottom = *dialog->bottomStrip->frames[0];
  const OBitmap& right = *dialog->rightStrip->frames[0];
  EXPECT_EQ(top.pixels->width, w);
  EXPECT_EQ(top.pixels->height, 10);
  EXPECT_EQ(left.pixels->height, h);
  // The top and left strips are darkened at level 210, the bottom and right strips at 130.
  EXPECT_EQ(PixelOf(top, w - 1, 9), Darkened(kBelow, 210));
  EXPECT_EQ(PixelOf(left, 3, h - 1), Darkened(kBelow, 210));
  EXPECT_EQ(PixelOf(bottom, 9, 2), kBelow);  // covered by the left strip
  EXPECT_EQ(PixelOf(bottom, 10, 2), Darkened(kBelow, 130));
  EXPECT_EQ(PixelOf(right, 2, 9), kBelow);   // covered by the top strip
  EXPECT_EQ(PixelOf(right, 2, 10), Darkened(kBelow, 130));
  // The bottom strip starts 5 pixels above the dialog's bottom edge and the right strip 5 pixels
  // left of its right edge, while the left strip starts 5 pixels down.
  EXPECT_EQ(dialog->bottomStrip->y, h - 5);
  EXPECT_EQ(dialog->rightStrip->x, w - 5);
  EXPECT_EQ(dialog->leftStrip->y, 5);
  EXPECT_EQ(dialog->bottomStrip->z, 25);
  EXPECT_EQ(dialog->topStrip->z, 15);
  // The dialog's own picture drawn over the middle shows the screen nowhere.
  dialog->RedrawAll();
  // One pixel inside the dialog's corner lies in the 10-pixel-high top strip, so the window shows
  // the darkened colour there.
  EXPECT_EQ(platform.ScreenPixel(dialog->originX + 1, dialog->originY + 1), Darkened(kBelow, 210));
}

TEST_F(FramedWndTest, StripsShowThePartOfTheScreenUnderTheirOwnPlace) {
  // A screen below with a different colour in each quarter.
  ShowProbe(0);
  probe->RedrawAll();
  OBitmap& buffer = *probe->backBuffer;
  // Each pixel of the back buffer encodes its own position. Blue holds the low byte of x and green
  // the low byte of y. Red holds the high bits of x in its upper nibble and the high bits of y in
  // its lower nibble. Any pixel a strip copies therefore tells where it was taken from.
  for (int y = 0; y < kGameHeight; ++y) {
    for (int x = 0; x < kGameWidth; ++x) {
      unsigned char* p = buffer.Row(y) + 3 * x;
      p[0] = static_cast<unsigned char>(x & 0xFF);
      p[1] = static_cast<unsigned char>(y & 0xFF);
      p[2] = static_cast<unsigned char>((x >> 8) << 4 | (y >> 8));
    }
  }
  AFramedWnd* dialog = g_exitWnd;  // at (120, 200)
  dialog->Show(&slot);
  const auto below = [&](int x, int y) { return PixelOf(buffer, x, y); };
  const OBitmap& bottom = *dialog->bottomStrip->frames[0];
  // Bottom strip pixel (3, 4) must come from buffer point (123, 200 + 205 + 4) = (123, 409). That
  // is the dialog origin plus the strip's offset plus the pixel's own offset.
  EXPECT_EQ(PixelOf(bottom, 3, 4), below(120 + 3, 200 + 210 - 5 + 4));
  const OBitmap& right = *dialog->rightStrip->frames[0];
  // Right strip pixel (1, 2) maps to buffer point (120 + 355 + 1, 202) = (476, 202).
  EXPECT_EQ(PixelOf(right, 1, 2), below(120 + 360 - 5 + 1, 200 + 2));
}

TEST_F(FramedWndTest, StripsOverASmallerScreenKeepTheirFillWhereItHasNoPixels) {
  // The dialog reaches past the right and bottom of the screen below, which
  // stands 50 pixels right of and below the window's corner.
  ShowProbe(0x00FF00, 50, 50, 200, 200);
  probe->RedrawAll();
  AFramedWnd* dialog = g_exitWnd;
  dialog->Show(&slot);
  const OBitmap& top = *dialog->topStrip->frames[0];
  // Dialog x 120 lies at 70 on the screen below, which ends at 200.
  EXPECT_EQ(PixelOf(top, 129, 0), Darkened(0x00FF00, 210));
  // Column 130 of the top strip falls at 70 + 130 = 200 on the screen below, one past its last
  // column. There the strip keeps its own red fill, darkened at 210.
  EXPECT_EQ(PixelOf(top, 130, 0), Darkened(0xFF0000, 210));
  const OBitmap& bottom = *dialog->bottomStrip->frames[0];
  // The bottom strip lies at window y 405, which is 355 on the screen below and past its 200 rows,
  // so the pixel is the red fill darkened at 130.
  EXPECT_EQ(PixelOf(bottom, 20, 0), Darkened(0xFF0000, 130));
  dialog->Close(kResultCancel);
}

TEST_F(FramedWndTest, ASecondCloseOfAClosedDialogDoesNothing) {
  ShowProbe(0);
  g_exitWnd->Show(&slot);
  g_exitWnd->Close(kResultCancel);
  // The second Close carries a different result, yet it adds no record and leaves the slot with
  // the probe.
  g_exitWnd->Close(kResultOk);
  ASSERT_EQ(probe->results.size(), 1u);
  EXPECT_EQ(slot, probe.get());
}

}  // namespace
