/*
 * Unit tests for the screen engine OEngine: its drawing and control lists, what Tick does to
 * motion and to ending clips, dirty-rectangle copying, the Show/Close stack of screens, mouse
 * clicks and keyboard focus. Every screen is built on one OWindow over a FakePlatform, and the
 * assertions read that fake's recorded blits, window pixels, cursor and clipboard.
 * RecordingScreen, WatchedClip and RecordingControl log what reaches their overrides, and their
 * optional callbacks let a test act from inside a handler, for example by removing a clip or
 * closing the screen. Screens that take part in the stack are shown through the fixture's
 * `current` slot, which Show and Close rewrite.
 */
#include "engine/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/controls.h"
#include "engine/window.h"
#include "platform/keys.h"
#include "tests/engine/screen_fixtures.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_text_renderer.h"

namespace {

// The window's tick interval. A tick of this length is exactly one frame interval, so each such
// tick moves a clip by one step of its velocity.
constexpr int kInterval = 30;

// A screen that records what reaches its handlers.
class RecordingScreen : public OEngine {
 public:
  using OEngine::OEngine;

  // The control is recorded before the callback runs. A callback that deletes the control
  // therefore still leaves its pointer in `commands`, where it is only compared.
  void OnCommand(OClipControl* control) override {
    commands.push_back(control);
    if (onCommand) onCommand(control);
  }
  // `closedChildren` and `results` grow together, so results[i] is the result that
  // closedChildren[i] was closed with.
  void OnChildClosed(OEngine* child, int result) override {
    closedChildren.push_back(child);
    results.push_back(result);
    if (onChildClosed) onChildClosed(child, result);
  }
  // The screen calls this when a clip ends during Tick. The callback may remove the clip itself.
  void OnClipRemoved(OClip* clip) override {
    removed.push_back(clip);
    if (onClipRemoved) onClipRemoved(clip);
  }

  std::vector<OClipControl*> commands;
  std::vector<OEngine*> closedChildren;
  std::vector<int> results;
  std::vector<OClip*> removed;
  // The callbacks are empty by default, and each is tested before it is called.
  std::function<void(OClipControl*)> onCommand;
  std::function<void(OEngine*, int)> onChildClosed;
  std::function<void(OClip*)> onClipRemoved;
};

// A clip that reports its end and its deletion.
class WatchedClip : public OClip {
 public:
  // Both pointers may be null. The single frame gives AddClip something to draw, so the screen
  // accepts the clip.
  explicit WatchedClip(bool* deleted = nullptr, int* expired = nullptr)
      : deleted(deleted), expired(expired) {
    AddFrame(SolidPicture(10, 10, 0x336699));
  }
  // Setting the flag here lets a test see when the screen deletes the clip, and that it does so
  // once.
  ~WatchedClip() override {
    if (deleted != nullptr) *deleted = true;
  }
  // Counts the calls, so a test can tell an expiry that came once from one that came twice or
  // never.
  void OnExpire() override {
    if (expired != nullptr) ++*expired;
  }
  bool* deleted;
  int* expired;
};

// A control that records keys and characters and can be focused.
class RecordingControl : public OClipControl {
 public:
  RecordingControl() { AddFrame(SolidPicture(10, 10, 0x00AA00)); }
  int OnKeyDown(int key, int) override {
    keys.push_back(key);
    return 0;
  }
  void OnChar(char character, int) override { chars += character; }
  // Each call is kept in order, so a test can check exactly which focus changes the screen made,
  // not only the final state.
  void SetFocus(bool on) override {
    focused = on;
    focusCalls.push_back(on);
  }
  std::vector<int> keys;
  std::string chars;
  std::vector<bool> focusCalls;
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { window.SetTickInterval(kInterval); }

  std::unique_ptr<RecordingScreen> MakeScreen(int x, int y, int w, int h) {
    return std::make_unique<RecordingScreen>(&window, x, y, w, h);
  }

  // Makes a button with three looks of 20 x 10 and hands it to the screen with AddControl. The
  // test keeps only the raw pointer and never deletes it. AddControl's result is ignored.
  OClipButton* AddButton(OEngine& screen, int x, int y) {
    auto* button = new OClipButton();
    AddLooks(*button, 3, 20, 10);
    button->x = x;
    button->y = y;
    screen.AddControl(button);
    return button;
  }

  FakePlatform platform;
  OWindow window;
  // The slot that Show writes the shown screen into. Close puts the screen that was underneath
  // back into it.
  OEngine* current = nullptr;
};

// ---- lists ----

TEST_F(ScreenTest, AddClipTakesOnlyClipsWithSomethingToDraw) {
  auto screen = MakeScreen(0, 0, 100, 100);
  OClip empty;
  // A null pointer and a clip with no frames are both refused, and neither is listed.
  EXPECT_FALSE(screen->AddClip(nullptr));
  EXPECT_FALSE(screen->AddClip(&empty));
  EXPECT_TRUE(screen->drawingList.empty());
  auto* framed = new WatchedClip();
  EXPECT_TRUE(screen->AddClip(framed));
  EXPECT_TRUE(screen->AddClip(framed));  // listed once, deleted once
  EXPECT_EQ(screen->drawingList.size(), 1u);
  // This clip has only sequences and no frames of its own, and it is still accepted.
  auto* sequenced = new OClip();
  AddLooks(*sequenced, 2, 5, 5);
  EXPECT_TRUE(screen->AddClip(sequenced));
  EXPECT_EQ(screen->drawingList.size(), 2u);
}

TEST_F(ScreenTest, RemoveClipDeletesOnlyListedClips) {
  auto screen = MakeScreen(0, 0, 100, 100);
  bool deleted = false;
  auto* clip = new WatchedClip(&deleted);
  screen->AddClip(clip);
  // The stranger lives on the stack and is not listed. RemoveClip must refuse it and must not
  // delete it.
  WatchedClip stranger;
  EXPECT_FALSE(screen->RemoveClip(&stranger));
  EXPECT_TRUE(screen->RemoveClip(clip));
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(screen->drawingList.empty());
}

TEST_F(ScreenTest, ControlRemovedAsAClipLeavesTheControlList) {
  auto screen = MakeScreen(0, 0, 100, 100);
  OClipButton* button = AddButton(*screen, 0, 0);
  OClipButton* other = AddButton(*screen, 50, 0);
  ASSERT_EQ(screen->controlList.size(), 2u);
  // Removing a control through RemoveClip must also take it out of controlList, so the list never
  // holds a deleted control.
  screen->RemoveClip(button);
  ASSERT_EQ(screen->controlList.size(), 1u);
  EXPECT_EQ(screen->controlList[0], other);
  screen->RemoveControl(other);
  EXPECT_TRUE(screen->controlList.empty());
  EXPECT_TRUE(screen->drawingList.empty());
}

TEST_F(ScreenTest, SortByDepthPutsFarClipsFirstAndKeepsEqualDepthsInOrder) {
  auto screen = MakeScreen(0, 0, 100, 100);
  std::vector<OClip*> clips;
  const double depths[] = {0, 5, 0, 10, 5, -3};
  for (double z : depths) {
    auto* clip = new WatchedClip();
    clip->z = z;
    clips.push_back(clip);
    screen->AddClip(clip);
  }
  screen->SortByDepth();
  // The depths are {0, 5, 0, 10, 5, -3}. The largest z comes first: 10 (clip 3), then 5 (1, 4),
  // then 0 (0, 2), then -3 (5). Equal depths keep the order in which they were added, so the sort
  // must be stable.
  const std::vector<OClip*> expected = {clips[3], clips[1], clips[4], clips[0], clips[2], clips[5]};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen->drawingList[i].get(), expected[i]) << i;
  }
}

// ---- tick ----

TEST_F(ScreenTest, MotionIsWholeFrameIntervalsCappedAtFive) {
  auto screen = MakeScreen(0, 0, 100, 100);
  auto* clip = new OClip();
  clip->AddFrame(SolidPicture(4, 4, 0xFF0000));
  clip->AddFrame(SolidPicture(4, 4, 0x00FF00));
  clip->vx = 2;
  clip->vy = -1;
  screen->AddClip(clip);
  const struct {
    int elapsed;
    double dx;
  } steps[] = {{29, 0}, {45, 2}, {60, 4}, {89, 4}, {150, 10}, {200, 10}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.elapsed);
    const double before = clip->x;
    const double beforeY = clip->y;
    // Reset before every step, so the timer shows only what this one tick added.
    clip->frameTimer = 0;
    screen->Tick(step.elapsed);
    EXPECT_DOUBLE_EQ(clip->x - before, step.dx);
    // vy is -1, half of vx and opposite in sign, so dy is always -dx / 2.
    EXPECT_DOUBLE_EQ(clip->y - beforeY, -step.dx / 2);
    // The animation gets the whole elapsed time (below the frame delay).
    if (step.elapsed < kDefaultFrameDelay) {
      EXPECT_EQ(clip->frameTimer, step.elapsed);
    }
  }
  // With `moves` off, a 60 ms tick, which would be two intervals, must leave x where it was.
  clip->moves = false;
  const double before = clip->x;
  screen->Tick(60);
  EXPECT_DOUBLE_EQ(clip->x, before);
}

TEST_F(ScreenTest, EndedClipIsRemovedInTheSameTickAndTheNextStillUpdates) {
  auto screen = MakeScreen(0, 0, 100, 100);
  bool deleted = false;
  int expired = 0;
  auto* ending = new WatchedClip(&deleted, &expired);
  // A lifetime of 30 ends the clip in the first 30 ms tick. It must be reported to OnClipRemoved,
  // told of its expiry once, deleted and unlisted, all in that tick, while the clip after it still
  // gets its full 30 ms.
  ending->lifetime = 30;
  auto* next = new OClip();
  next->AddFrame(SolidPicture(4, 4, 0));
  next->AddFrame(SolidPicture(4, 4, 0));
  screen->AddClip(ending);
  screen->AddClip(next);
  screen->Tick(30);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(expired, 1);
  ASSERT_EQ(screen->removed.size(), 1u);
  EXPECT_EQ(screen->removed[0], ending);
  ASSERT_EQ(screen->drawingList.size(), 1u);
  EXPECT_EQ(next->frameTimer, 30);
}

TEST_F(ScreenTest, HandlerThatRemovesTheEndingClipItselfIsSafe) {
  auto screen = MakeScreen(0, 0, 100, 100);
  bool deleted = false;
  int expired = 0;
  auto* ending = new WatchedClip(&deleted, &expired);
  ending->lifetime = 10;
  screen->AddClip(ending);
  // The handler removes the ending clip itself, while Tick is also about to remove it. The clip
  // must still be deleted exactly once and leave the list empty.
  screen->onClipRemoved = [&](OClip* clip) { screen->RemoveClip(clip); };
  screen->Tick(30);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(expired, 0);  // it was gone before its expiry could be told
  EXPECT_TRUE(screen->drawingList.empty());
}

// ---- dirty rectangles ----

class DirtyScreenTest : public ScreenTest {
 protected:
  DirtyScreenTest() {
    // The screen lies at (10, 20) in the window, so a back-buffer point (x, y) appears at window
    // pixel (10 + x, 20 + y). The blit and pixel checks below rely on this.
    screen = MakeScreen(10, 20, 200, 100);
    screen->drawMode = DrawDirty;
  }
  OClip* AddBox(int x, int y, int color) {
    auto* clip = new OClip();
    clip->AddFrame(SolidPicture(10, 10, color));
    clip->x = x;
    clip->y = y;
    screen->AddClip(clip);
    return clip;
  }
  // Show copies the whole screen out once. Clearing the record leaves only the blits of later
  // ticks to count.
  void ShowAndSettle() {
    screen->Show(&current);
    platform.blits.clear();
  }
  std::unique_ptr<RecordingScreen> screen;
};

TEST_F(DirtyScreenTest, QuietTickDrawsAndCopiesNothing) {
  AddBox(5, 5, 0xFF0000);
  ShowAndSettle();
  screen->Tick(kInterval);
  EXPECT_TRUE(platform.blits.empty());
}

TEST_F(DirtyScreenTest, HidingRepaintsOldAndNewShowingOnlyNew) {
  OClip* clip = AddBox(5, 5, 0xFF0000);
  ShowAndSettle();
  clip->visible = false;
  clip->x = 50;
  screen->Tick(kInterval);
  // Both rectangles are repainted; the clip no longer shows at either.
  ASSERT_EQ(platform.blits.size(), 2u);
  EXPECT_EQ(platform.blits[0].x, 10 + 5);
  EXPECT_EQ(platform.blits[1].x, 10 + 50);
  // (7, 7) lies inside the old box. It must show the background now, even though the clip was both
  // hidden and moved in the same tick.
  EXPECT_EQ(platform.ScreenPixel(10 + 7, 20 + 7), 0);
  platform.blits.clear();
  clip->visible = true;
  screen->Tick(kInterval);
  ASSERT_EQ(platform.blits.size(), 1u);
  EXPECT_EQ(platform.blits[0].x, 10 + 50);
  EXPECT_EQ(platform.ScreenPixel(10 + 55, 20 + 7), 0xFF0000);
}

TEST_F(DirtyScreenTest, OverlappingChangesMergeAndDistantOnesStayApart) {
  // Each box is 10 x 10. After a one-pixel move, a spans 0..11 and b spans 5..16 across, with old
  // and new places overlapping. Their union is 0..16 by 0..15, which gives one blit at window x 10
  // + 0 with width 16 and height 15.
  OClip* a = AddBox(0, 0, 0xFF0000);
  OClip* b = AddBox(5, 5, 0x00FF00);
  OClip* far = AddBox(150, 60, 0x0000FF);
  ShowAndSettle();
  a->x += 1;
  b->x += 1;
  screen->Tick(kInterval);
  ASSERT_EQ(platform.blits.size(), 1u);
  EXPECT_EQ(platform.blits[0].x, 10);
  EXPECT_EQ(platform.blits[0].width, 16);
  EXPECT_EQ(platform.blits[0].height, 15);
  platform.blits.clear();
  // The change near the origin and the one at (150, 60) do not overlap, so they stay two blits.
  // The list is emptied once the tick has copied them out.
  a->x += 1;
  far->y += 1;
  screen->Tick(kInterval);
  ASSERT_EQ(platform.blits.size(), 2u);
  EXPECT_TRUE(screen->dirtyList.empty());
}

TEST_F(DirtyScreenTest, MergeKeepsPairsThatGrewTogetherAfterThePass) {
  std::vector<Rect> dirty;
  OEngine::MergeRect(dirty, {0, 0, 10, 10});
  OEngine::MergeRect(dirty, {20, 0, 30, 10});
  // Rectangles whose edges only meet, at x = 10 and x = 20, do not count as overlapping, so all
  // three stay listed.
  OEngine::MergeRect(dirty, {10, 0, 20, 10});  // touches both: no overlap
  EXPECT_EQ(dirty.size(), 3u);
  // This rectangle overlaps all three. The merged result must go on absorbing the rectangles it
  // grew to overlap during the pass, ending as the single 0..30.
  OEngine::MergeRect(dirty, {5, 5, 25, 8});     // overlaps all three
  ASSERT_EQ(dirty.size(), 1u);
  EXPECT_EQ(dirty[0].left, 0);
  EXPECT_EQ(dirty[0].right, 30);
  // A zero-width rectangle (left equals right) is dropped rather than listed.
  OEngine::MergeRect(dirty, {40, 40, 40, 50});  // empty: not listed
  EXPECT_EQ(dirty.size(), 1u);
}

TEST_F(DirtyScreenTest, FirstDirtyRedrawOfANewBackBufferPaintsItAll) {
  AddBox(5, 5, 0xFF0000);
  screen->Show(&current);
  screen->Close(kResultOk);
  // After Close there is no back buffer. Show without a slot makes a new one and does no full
  // redraw, so the first dirty tick must paint the background as well as the box.
  screen->Show(nullptr);  // a fresh, white back buffer and no full redraw
  screen->Tick(kInterval);
  EXPECT_EQ(PixelAt(*screen->backBuffer, 100, 50), 0);
  EXPECT_EQ(PixelAt(*screen->backBuffer, 7, 7), 0xFF0000);
}

TEST_F(DirtyScreenTest, RemovedClipIsRepaintedAway) {
  OClip* clip = AddBox(30, 30, 0xFF0000);
  ShowAndSettle();
  EXPECT_EQ(platform.ScreenPixel(10 + 35, 20 + 35), 0xFF0000);
  screen->RemoveClip(clip);
  screen->Tick(kInterval);
  EXPECT_EQ(platform.ScreenPixel(10 + 35, 20 + 35), 0);
}

TEST_F(DirtyScreenTest, CopiesStayInsideTheBackBuffer) {
  // The box starts partly above and left of the screen. It then moves to x 195, where its right
  // edge, 205, lies past the width of 200. Every blit must still stay within the screen's window
  // area, from (10, 20) to (210, 120).
  OClip* clip = AddBox(-5, -5, 0xFF0000);
  ShowAndSettle();
  clip->x = 195;
  screen->Tick(kInterval);
  for (const auto& blit : platform.blits) {
    EXPECT_GE(blit.x, 10);
    EXPECT_GE(blit.y, 20);
    EXPECT_LE(blit.x + blit.width, 10 + 200);
    EXPECT_LE(blit.y + blit.height, 20 + 100);
  }
  EXPECT_EQ(platform.ScreenPixel(10 + 2, 20 + 2), 0);
  EXPECT_EQ(platform.ScreenPixel(10 + 197, 20 + 2), 0xFF0000);
}

// This screen keeps its default draw mode rather than DrawDirty. Even when clips are removed, it
// must leave no dirty rectangles behind after a tick.
TEST_F(ScreenTest, FullRedrawScreenKeepsNoDirtyRectangles) {
  auto screen = MakeScreen(0, 0, 100, 100);
  for (int i = 0; i < 3; ++i) screen->AddClip(new WatchedClip());
  screen->Show(&current);
  while (!screen->drawingList.empty()) screen->RemoveClip(screen->drawingList[0].get());
  screen->Tick(kInterval);
  EXPECT_TRUE(screen->dirtyList.empty());
}

// ---- show and close ----

TEST_F(ScreenTest, ShowStacksAndCloseHandsTheResultDown) {
  auto below = MakeScreen(0, 0, 200, 200);
  auto dialog = MakeScreen(50, 50, 100, 100);
  below->Show(&current);
  EXPECT_EQ(current, below.get());
  EXPECT_EQ(below->underlying, nullptr);
  dialog->Show(&current);
  EXPECT_EQ(current, dialog.get());
  EXPECT_EQ(dialog->underlying, below.get());
  // The screen underneath is told to skip its next redraw while the dialog is on it.
  EXPECT_TRUE(below->skipNextRedraw);
  ASSERT_NE(dialog->backBuffer, nullptr);

  bool sawBelowCurrent = false;
  // This runs inside Close. It checks that, by the time the handler runs, the stack is already
  // restored and the screen below has been copied out whole (x 0, width 200).
  below->onChildClosed = [&](OEngine*, int) {
    // Already off the stack and redrawn when the screen below hears of it.
    sawBelowCurrent = current == below.get() && dialog->underlying == nullptr &&
                      !platform.blits.empty() && platform.blits.back().x == 0 &&
                      platform.blits.back().width == 200;
  };
  platform.blits.clear();
  dialog->Close(kResultCancel);
  EXPECT_TRUE(sawBelowCurrent);
  EXPECT_EQ(current, below.get());
  EXPECT_EQ(dialog->backBuffer, nullptr);
  ASSERT_EQ(below->closedChildren.size(), 1u);
  EXPECT_EQ(below->closedChildren[0], dialog.get());
  EXPECT_EQ(below->results[0], kResultCancel);

  // The dialog is no longer on the stack, so a second Close must neither notify the screen below
  // again nor change `current`.
  dialog->Close(kResultOk);  // a second close does nothing more
  EXPECT_EQ(below->closedChildren.size(), 1u);
  EXPECT_EQ(current, below.get());
}

TEST_F(ScreenTest, ScreenBelowSkipsOneRedrawAfterAClose) {
  auto below = MakeScreen(0, 0, 200, 200);
  auto dialog = MakeScreen(50, 50, 100, 100);
  below->Show(&current);
  dialog->Show(&current);
  dialog->Close(kResultOk);
  platform.blits.clear();
  // A change the skipped tick leaves for the next one.
  below->backgroundColor = 0x123456;
  below->Tick(kInterval);
  EXPECT_TRUE(platform.blits.empty());
  below->Tick(kInterval);
  EXPECT_EQ(platform.blits.size(), 1u);
}

TEST_F(ScreenTest, CloseOverAnEmptySlotCallsNobody) {
  auto intro = MakeScreen(0, 0, 100, 100);
  intro->Show(&current);
  EXPECT_EQ(current, intro.get());
  // With nothing underneath, Close frees the back buffer but leaves `current` pointing at the
  // closed screen, and it sets no skip.
  intro->Close(kResultOk);
  EXPECT_EQ(intro->backBuffer, nullptr);
  EXPECT_EQ(current, intro.get());
  EXPECT_FALSE(intro->skipNextRedraw);
}

TEST_F(ScreenTest, ShowWithoutASlotOnlyMakesTheBackBuffer) {
  auto screen = MakeScreen(0, 0, 100, 100);
  screen->Show(nullptr);
  ASSERT_NE(screen->backBuffer, nullptr);
  // Without a slot, Show still makes a back buffer as wide as the screen, but it copies nothing to
  // the window.
  EXPECT_EQ(screen->backBuffer->pixels->width, 100);
  EXPECT_TRUE(platform.blits.empty());
}

TEST_F(ScreenTest, ChildClosedHandlerMayOpenAnotherScreen) {
  auto below = MakeScreen(0, 0, 200, 200);
  auto first = MakeScreen(10, 10, 50, 50);
  auto second = MakeScreen(20, 20, 50, 50);
  below->Show(&current);
  first->Show(&current);
  below->onChildClosed = [&](OEngine* child, int) {
    // This opens a second dialog from inside the first one's close notification. The new dialog
    // must stack on `below`, not on the closing screen.
    if (child == first.get()) second->Show(&current);
  };
  first->Close(kResultOk);
  EXPECT_EQ(current, second.get());
  EXPECT_EQ(second->underlying, below.get());
  second->Close(kResultCancel);
  EXPECT_EQ(current, below.get());
  EXPECT_EQ(below->results, (std::vector<int>{kResultOk, kResultCancel}));
}

TEST_F(ScreenTest, ShowAndCloseMoveTheHoverToTheCursor) {
  auto below = MakeScreen(0, 0, 200, 200);
  auto dialog = MakeScreen(100, 100, 100, 100);
  OClipButton* belowButton = AddButton(*below, 10, 10);
  OClipButton* dialogButton = AddButton(*dialog, 10, 10);
  // The cursor is in window pixels. At (105, 105), below's button (10..30 across) is not under it,
  // so it stays normal. The dialog's button lies at 110..130 in the window, so the later (115,
  // 115) is over it.
  platform.cursorX = 105;  // client pixels: the dialog's button at its origin + 10
  platform.cursorY = 105;
  below->Show(&current);
  EXPECT_EQ(belowButton->currentSequence, kLookNormal);
  platform.cursorX = 115;
  platform.cursorY = 115;
  dialog->Show(&current);
  EXPECT_EQ(dialogButton->currentSequence, kLookHover);
  platform.cursorX = 15;
  platform.cursorY = 15;
  // After Close, the hover is recomputed at the cursor, (15, 15), which lies over below's button.
  dialog->Close(kResultOk);
  EXPECT_EQ(belowButton->currentSequence, kLookHover);
}

TEST_F(ScreenTest, RedrawUnderlyingDrawsTheChainLowestFirst) {
  auto bottom = MakeScreen(0, 0, 300, 300);
  auto middle = MakeScreen(10, 10, 200, 200);
  auto top = MakeScreen(20, 20, 100, 100);
  bottom->Show(&current);
  middle->Show(&current);
  top->Show(&current);
  platform.blits.clear();
  // The screens under `top` are drawn bottom first: a 300-wide blit and then a 200-wide one, with
  // no blit for `top` itself.
  top->RedrawUnderlying();
  ASSERT_EQ(platform.blits.size(), 2u);
  EXPECT_EQ(platform.blits[0].width, 300);
  EXPECT_EQ(platform.blits[1].width, 200);
}

// ---- the click ----

TEST_F(ScreenTest, PressMarksReleaseClicksAndNothingStaysPressed) {
  // Mouse coordinates are window pixels. The button at (10, 10) inside a screen at (100, 100)
  // spans 110..130, so (115, 115) hits it.
  auto screen = MakeScreen(100, 100, 200, 200);
  OClipButton* button = AddButton(*screen, 10, 10);
  OClipButton* other = AddButton(*screen, 60, 10);
  screen->Show(&current);
  EXPECT_EQ(screen->OnLButtonDown(115, 115), button);
  EXPECT_TRUE(screen->leftButtonDown);
  EXPECT_TRUE(button->pressed);
  EXPECT_FALSE(other->pressed);
  EXPECT_EQ(screen->OnLButtonUp(115, 115), button);
  EXPECT_FALSE(screen->leftButtonDown);
  ASSERT_EQ(screen->commands.size(), 1u);
  EXPECT_EQ(screen->commands[0], button);
  EXPECT_FALSE(button->pressed);
  EXPECT_FALSE(other->pressed);
}

TEST_F(ScreenTest, PressOutsideThenReleaseOnAButtonDoesNotClick) {
  auto screen = MakeScreen(0, 0, 200, 200);
  OClipButton* button = AddButton(*screen, 10, 10);
  screen->Show(&current);
  // The press lands on empty space. Moving onto the button then shows its hover look, but the
  // release is no click and leaves the hover look in place.
  EXPECT_EQ(screen->OnLButtonDown(150, 150), nullptr);
  EXPECT_EQ(screen->OnMouseMove(15, 15), button);
  EXPECT_EQ(button->currentSequence, kLookHover);
  EXPECT_EQ(screen->OnLButtonUp(15, 15), nullptr);
  EXPECT_TRUE(screen->commands.empty());
  EXPECT_EQ(button->currentSequence, kLookHover);
}

TEST_F(ScreenTest, AScreenThatLosesTheInputMidPressEndsThePress) {
  auto below = MakeScreen(0, 0, 300, 300);
  auto dialog = MakeScreen(150, 150, 100, 100);
  OClipButton* belowButton = AddButton(*below, 10, 10);
  OClipButton* dialogButton = AddButton(*dialog, 10, 10);  // client (160, 160)
  below->Show(&current);
  const auto showDialog = [&] { dialog->Show(&current); };
  const auto closeDialog = [&] { dialog->Close(kResultCancel); };
  // `start` makes the screen current, the press is held on the button under
  // (x, y), `away` takes the input to the other screen, where the release
  // lands, and `back` returns it.
  const struct {
    const char* what;
    RecordingScreen* pressed;
    OClipButton* button;
    int x, y;
    std::function<void()> start, away, back;
  } cases[] = {
      {"a dialog opens over the press", below.get(), belowButton, 15, 15, [] {}, showDialog,
       closeDialog},
      {"the dialog closes under the press", dialog.get(), dialogButton, 165, 165, showDialog,
       closeDialog, showDialog},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.start();
    ASSERT_EQ(c.pressed->OnLButtonDown(c.x, c.y), c.button);
    c.away();
    // Handing the input to another screen must end the press on the screen that lost it.
    EXPECT_FALSE(c.pressed->leftButtonDown);
    EXPECT_FALSE(c.button->pressed);
    // The release goes to whichever screen is current at that moment, not to the screen that was
    // pressed.
    current->OnLButtonUp(c.x, c.y);
    c.back();
    ASSERT_EQ(current, c.pressed);
    // The mouse over the button shows its hover look; a press begun beside it
    // and released on it is no click.
    c.pressed->OnMouseMove(c.x, c.y);
    EXPECT_EQ(c.button->currentSequence, kLookHover);
    c.pressed->OnLButtonDown(c.x + 40, c.y + 40);
    c.pressed->OnLButtonUp(c.x, c.y);
    EXPECT_TRUE(c.pressed->commands.empty());
  }
}

TEST_F(ScreenTest, PressLeaveReturnReleaseClicksOnce) {
  auto screen = MakeScreen(0, 0, 200, 200);
  OClipButton* button = AddButton(*screen, 10, 10);
  screen->Show(&current);
  std::vector<int> looks;
  screen->OnLButtonDown(15, 15);
  looks.push_back(button->currentSequence);
  screen->OnMouseMove(100, 100);
  looks.push_back(button->currentSequence);
  screen->OnMouseMove(15, 15);
  looks.push_back(button->currentSequence);
  screen->OnLButtonUp(15, 15);
  looks.push_back(button->currentSequence);
  // Pressed, normal while away, pressed again on return, and hover after the release. A single
  // command is sent.
  EXPECT_EQ(looks, (std::vector<int>{kLookPressed, kLookNormal, kLookPressed, kLookHover}));
  EXPECT_EQ(screen->commands.size(), 1u);
}

TEST_F(ScreenTest, InvisibleControlsGetNoMouse) {
  auto screen = MakeScreen(0, 0, 200, 200);
  auto* box = new OClipCheckBox();
  AddLooks(*box, 2, 20, 20);
  // Hidden, the check box gets neither the press nor the release, so it stays unticked. Shown, the
  // same clicks tick it.
  box->visible = false;
  screen->AddControl(box);
  screen->OnLButtonDown(5, 5);
  EXPECT_EQ(screen->OnLButtonUp(5, 5), nullptr);
  EXPECT_FALSE(box->ticked);
  box->visible = true;
  screen->OnLButtonDown(5, 5);
  EXPECT_EQ(screen->OnLButtonUp(5, 5), box);
  EXPECT_TRUE(box->ticked);
}

// A check box's click reaches OnCommand as a button's does, and the release
// ends its press: one more release alone toggles nothing.
TEST_F(ScreenTest, ACheckBoxTogglesOnceAtTheReleaseOfItsPress) {
  auto screen = MakeScreen(0, 0, 200, 200);
  auto* box = new OClipCheckBox();
  AddLooks(*box, 2, 20, 20);
  screen->AddControl(box);
  screen->OnLButtonDown(5, 5);
  EXPECT_EQ(screen->OnLButtonUp(5, 5), box);
  EXPECT_TRUE(box->ticked);
  EXPECT_EQ(screen->commands, std::vector<OClipControl*>{box});
  EXPECT_FALSE(box->pressed);
  EXPECT_EQ(screen->OnLButtonUp(5, 5), nullptr);
  EXPECT_TRUE(box->ticked);
  EXPECT_EQ(screen->commands.size(), 1u);
}

TEST_F(ScreenTest, ClickHandlerMayRemoveTheClickedControl) {
  auto screen = MakeScreen(0, 0, 200, 200);
  AddButton(*screen, 10, 10);
  // The test expects the click to go to the first-added of two buttons at the same point. The
  // handler deletes it, and the second must be left unpressed.
  OClipButton* after = AddButton(*screen, 10, 10);  // under the same point
  screen->Show(&current);
  screen->onCommand = [&](OClipControl* control) { screen->RemoveControl(control); };
  screen->OnLButtonDown(15, 15);
  // The handler deleted the clicked button; nothing of it is returned or touched.
  EXPECT_EQ(screen->OnLButtonUp(15, 15), nullptr);
  ASSERT_EQ(screen->controlList.size(), 1u);
  EXPECT_EQ(screen->controlList[0], after);
  EXPECT_FALSE(after->pressed);
}

TEST_F(ScreenTest, ClickHandlerMayCloseTheScreenAndDeleteEverything) {
  auto below = MakeScreen(0, 0, 300, 300);
  auto dialog = MakeScreen(0, 0, 200, 200);
  AddButton(*dialog, 10, 10);
  AddButton(*dialog, 40, 10);
  below->Show(&current);
  dialog->Show(&current);
  // The handler closes the dialog and deletes all its clips in the middle of OnLButtonUp. The
  // release must return null and touch none of them afterwards.
  dialog->onCommand = [&](OClipControl*) {
    dialog->Close(kResultOk);
    dialog->DeleteAll();
  };
  dialog->OnLButtonDown(15, 15);
  EXPECT_EQ(dialog->OnLButtonUp(15, 15), nullptr);
  EXPECT_EQ(current, below.get());
  EXPECT_EQ(below->results, std::vector<int>{kResultOk});
}

// ---- keys ----

class KeyScreenTest : public ScreenTest {
 protected:
  KeyScreenTest() : renderer(8, 16), scope(&renderer) {
    screen = MakeScreen(0, 0, 300, 100);
    edit = new OClipEdit();
    AddLooks(*edit, 3, 200, 20);
    edit->textBox = {0, 0, 200, 20};
    // The edit field is added before the recording control, and Tab moves focus in that order.
    screen->AddControl(edit);
    after = new RecordingControl();
    screen->AddControl(after);
  }
  FakeTextRenderer renderer;
  ScopedTextRenderer scope;
  std::unique_ptr<RecordingScreen> screen;
  OClipEdit* edit;
  RecordingControl* after;
};

TEST_F(KeyScreenTest, TabMovesTheFocusToTheNextControl) {
  // With nothing focused, Tab focuses nobody and makes no SetFocus call.
  screen->OnKeyDown(kKeyTab, 0);  // nothing focused: nothing happens
  EXPECT_FALSE(edit->focused);
  EXPECT_TRUE(after->focusCalls.empty());
  edit->SetFocus(true);
  screen->OnKeyDown(kKeyTab, 0);
  EXPECT_FALSE(edit->focused);
  EXPECT_EQ(after->focusCalls, std::vector<bool>{true});
  EXPECT_TRUE(after->keys.empty());  // nothing else receives the Tab
  // From the last control, Tab wraps back to the first. The recording control gets SetFocus(false)
  // and the edit field regains focus.
  screen->OnKeyDown(kKeyTab, 0);     // from the last back to the first
  EXPECT_TRUE(edit->focused);
  EXPECT_EQ(after->focusCalls, (std::vector<bool>{true, false}));
}

TEST_F(KeyScreenTest, KeysAndCharactersReachOnlyFocusedControls) {
  screen->OnKeyDown(kKeyLeft, 0);
  screen->OnChar('a', 0);
  EXPECT_TRUE(after->keys.empty());
  EXPECT_TRUE(after->chars.empty());
  after->SetFocus(true);
  // V without Ctrl and Insert with only Shift are not pastes. They reach the focused control as
  // ordinary keys, and the unfocused edit field gets nothing.
  screen->OnKeyDown(kKeyV, 0);  // V without Ctrl is an ordinary key
  screen->OnKeyDown(kKeyInsert, kModShift);
  screen->OnChar('a', 0);
  EXPECT_EQ(after->keys, (std::vector<int>{kKeyV, kKeyInsert}));
  EXPECT_EQ(after->chars, "a");
  EXPECT_EQ(edit->text, "");
}

TEST_F(KeyScreenTest, PasteTakesAtMostOneHundredCharacters) {
  edit->SetFocus(true);
  after->SetFocus(true);
  // With no clipboard text, Ctrl+V pastes nothing into either control.
  platform.clipboard = std::nullopt;
  screen->OnKeyDown(kKeyV, kModCtrl);
  EXPECT_EQ(edit->text, "");
  EXPECT_TRUE(after->chars.empty());

  std::string long_text;
  // 150 letters cycling a..z, longer than kPasteLimit, so truncation shows.
  for (int i = 0; i < 150; ++i) long_text += static_cast<char>('a' + i % 26);
  platform.clipboard = long_text;
  // Both controls are focused, and each receives the same truncated text as characters.
  screen->OnKeyDown(kKeyV, kModCtrl);
  EXPECT_EQ(edit->text, long_text.substr(0, kPasteLimit));
  EXPECT_EQ(after->chars, long_text.substr(0, kPasteLimit));

  platform.clipboard = "xy";
  // Ctrl+Insert and Ctrl+Shift+Numpad0 paste too, each adding "xy". None of the three paste keys
  // is delivered as a key.
  screen->OnKeyDown(kKeyInsert, kModCtrl);
  screen->OnKeyDown(kKeyNumpad0, kModCtrl | kModShift);
  EXPECT_EQ(after->chars, long_text.substr(0, kPasteLimit) + "xyxy");
  EXPECT_TRUE(after->keys.empty());
}

}  // namespace
