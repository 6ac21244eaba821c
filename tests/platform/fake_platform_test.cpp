// The fake platform that the other tests drive: its script and its records
// must be right for their results to mean anything.
#include "tests/support/fake_platform.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"

namespace {

// Collects the key of every event that can be polled right now. It stops at the first false, so
// timed events that are not yet due stay queued.
std::vector<int> DeliveredKeys(FakePlatform& platform) {
  std::vector<int> keys;
  PlatformEvent event;
  while (platform.PollEvent(&event)) keys.push_back(event.key);
  return keys;
}

// The clock starts 16 ticks before the 32-bit wrap. Untimed key 0 comes first, then key 1, which
// is due now. Advance(8) reaches 0xFFFFFFF8, giving 2 and then 22 in the order they were queued.
// Advance(0x17) wraps to 0x0F, one short of 0x10, so nothing comes; one more tick gives key 3. Due
// times must count across the wrap, since 0x10 is numerically below the starting clock.
TEST(FakePlatform, TimedEventsComeWhenDueInTimeOrderAcrossTheWrap) {
  FakePlatform platform;
  platform.now = 0xFFFFFFF0u;
  platform.QueueAt(0x10, FakePlatform::Key(EventType::KeyDown, 3));        // after the wrap
  platform.QueueAt(0xFFFFFFF8u, FakePlatform::Key(EventType::KeyDown, 2));
  platform.QueueAt(0xFFFFFFF8u, FakePlatform::Key(EventType::KeyDown, 22));  // same time
  platform.QueueAt(0xFFFFFFF0u, FakePlatform::Key(EventType::KeyDown, 1));
  platform.Queue(FakePlatform::Key(EventType::KeyDown, 0));  // untimed: first
  EXPECT_EQ(DeliveredKeys(platform), (std::vector<int>{0, 1}));
  platform.Advance(8);
  EXPECT_EQ(DeliveredKeys(platform), (std::vector<int>{2, 22}));
  platform.Advance(0x17);  // now 0x0F
  EXPECT_TRUE(DeliveredKeys(platform).empty());
  platform.Advance(1);
  EXPECT_EQ(DeliveredKeys(platform), (std::vector<int>{3}));
  EXPECT_EQ(platform.PendingEvents(), 0u);
}

// A posted quit goes ahead of a key that was already queued and carries its exit code.
TEST(FakePlatform, PostedQuitComesBeforeQueuedEvents) {
  FakePlatform platform;
  platform.Queue(FakePlatform::Key(EventType::KeyDown, kKeyA));
  platform.PostQuit(4);
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::Quit);
  EXPECT_EQ(event.exitCode, 4);
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.key, kKeyA);
}

// Each read returns the clock and then steps it, so the reads give 0 and 5 and leave it at 10.
// onIdle runs only on the poll that finds nothing, and its 100 brings the clock to 110.
TEST(FakePlatform, ClockStepsPerReadAndIdleRunsOnlyWhenNothingIsDelivered) {
  FakePlatform platform;
  platform.stepPerRead = 5;
  EXPECT_EQ(platform.Milliseconds(), 0u);
  EXPECT_EQ(platform.Milliseconds(), 5u);
  int idles = 0;
  platform.onIdle = [&](FakePlatform& p) {
    ++idles;
    p.Advance(100);
  };
  platform.Queue(FakePlatform::Of(EventType::Paint));
  PlatformEvent event;
  EXPECT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(idles, 0);
  EXPECT_FALSE(platform.PollEvent(&event));
  EXPECT_EQ(idles, 1);
  EXPECT_EQ(platform.now, 110u);
}

// With waitMovesClock set, a wait moves the clock by its timeout but no further than the next
// timed event, reaching 1040 rather than 1060. It does not move while an event can already be
// delivered. Every timeout is recorded, moved or not.
TEST(FakePlatform, AWaitIsRecordedAndMovesTheClockOnlyWhenAskedAsFarAsItWouldSleep) {
  FakePlatform platform;
  platform.now = 1000;
  platform.WaitEvent(30);
  EXPECT_EQ(platform.now, 1000u);  // by default a wait returns at once
  platform.waitMovesClock = true;
  platform.WaitEvent(30);
  EXPECT_EQ(platform.now, 1030u);
  platform.QueueAt(1040, FakePlatform::Key(EventType::KeyDown, kKeyA));
  platform.WaitEvent(30);
  EXPECT_EQ(platform.now, 1040u);  // woken by the timed event
  platform.WaitEvent(30);
  EXPECT_EQ(platform.now, 1040u);  // which is still pending
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  platform.Queue(FakePlatform::Of(EventType::Paint));
  platform.WaitEvent(30);
  EXPECT_EQ(platform.now, 1040u);
  EXPECT_EQ(platform.waits, (std::vector<int>{30, 30, 30, 30, 30}));
}

// Three empty polls pass. The fourth yields a Quit with kPollLimitExitCode, so a loop that never
// quits still ends.
TEST(FakePlatform, ARunawayLoopIsStoppedByTheCountOfPolls) {
  FakePlatform platform;
  platform.pollLimit = 3;
  PlatformEvent event;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(platform.PollEvent(&event));
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::Quit);
  EXPECT_EQ(event.exitCode, FakePlatform::kPollLimitExitCode);
  EXPECT_TRUE(platform.pollLimitReached);
}

TEST(FakePlatform, BlitsAreRecordedAndPaintedOntoTheScreenClipped) {
  FakePlatform platform;
  // Two rows, bottom-up as the engine stores them: the top row comes last.
  const unsigned char pixels[2][6] = {{0x03, 0x02, 0x01, 0x06, 0x05, 0x04},
                                      {0x30, 0x20, 0x10, 0x60, 0x50, 0x40}};
  // A stride of -6 starts at the last stored row and walks upward. Pixel bytes are read lowest
  // first, so 0x30,0x20,0x10 reads as 0x102030.
  const PixelView view{pixels[1], -6, 2, 2};
  // At x -1, picture column 0 falls off the left, so screen x 0 shows column 1. Rows 598 and 599
  // fit, and row 600 reads -1.
  platform.Blit(view, -1, 598);
  ASSERT_EQ(platform.blits.size(), 1u);
  EXPECT_EQ(platform.blits[0].PixelAt(0, 0), 0x102030);
  EXPECT_EQ(platform.blits[0].PixelAt(1, 1), 0x040506);
  EXPECT_EQ(platform.ScreenPixel(0, 598), 0x405060);
  EXPECT_EQ(platform.ScreenPixel(0, 599), 0x040506);
  EXPECT_EQ(platform.ScreenPixel(0, 600), -1);
  EXPECT_EQ(platform.ScreenPixel(-1, 598), -1);
  // Two presents of one blit count as two calls but one frame shown.
  platform.Present();
  platform.Present();
  EXPECT_EQ(platform.presentCalls, 2);
  EXPECT_EQ(platform.framesShown, 1);
}

TEST(FakePlatform, ShowingAndResizingQueueTheirEvents) {
  FakePlatform platform;
  // The events poll out in the order Size then Show. Full screen reports the game's size as the
  // client size, not the 1000x700 rect.
  ASSERT_TRUE(platform.RegisterWindowClass("c", 0));
  ASSERT_TRUE(platform.CreateMainWindow("t", 800, 600, false, false));
  platform.SetWindowRect(10, 20, 1000, 700);
  std::vector<EventType> types;
  PlatformEvent event;
  while (platform.PollEvent(&event)) types.push_back(event.type);
  EXPECT_EQ(types, (std::vector<EventType>{EventType::Size, EventType::Show}));
  EXPECT_EQ(platform.screenWidth, 1000);
  EXPECT_EQ(platform.screenHeight, 700);
  EXPECT_TRUE(platform.SetFullScreen(true));
  int width = 0, height = 0;
  platform.GetClientSize(&width, &height);
  EXPECT_EQ(width, kGameWidth);
  EXPECT_EQ(height, kGameHeight);
}

}  // namespace
