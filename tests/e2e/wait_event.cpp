// SdlPlatform::WaitEvent on a real X display (wait_event_e2e.sh runs it under
// Xvfb), where it sleeps on the display connection rather than in a delay.
// The upper bounds are generous ones: a busy machine makes a wait longer by
// far less than a wait in the wrong unit or one that misses its wake-up. It
// never makes one shorter, so a wait that ends early is a wait that polls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/sdl_platform.h"

// After our names: Xlib's macros would rename them.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kBound = std::chrono::seconds(5);
constexpr int kShortWait = 20;
// Below the short wait by more than the clock's rounding to milliseconds.
constexpr auto kShortWaitAtLeast = milliseconds(15);
constexpr int kLongWait = 60'000;
// Where the event pushed from the other thread points, so that a mouse move
// the display itself sends is not taken for it.
constexpr int kPushedX = 321;
constexpr int kPushedY = 123;

class WaitEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform.RegisterWindowClass("OMainWindow", 0)) << SDL_GetError();
    ASSERT_EQ(std::string(SDL_GetCurrentVideoDriver()), "x11");
    // SDL sleeps on the display only with a window to wake the sleep through;
    // the real program has one.
    ASSERT_TRUE(platform.CreateMainWindow("Plinkora wait", kGameWidth, kGameHeight, false, false))
        << SDL_GetError();
    platform.ShowMainWindow(true);
    platform.Present();
  }

  void Drain() {
    PlatformEvent event;
    while (platform.PollEvent(&event)) {
    }
  }

  // Waits and takes what came, until the pushed mouse move is among it or
  // the bound has passed; the time that took.
  Clock::duration WaitForPushedMove() {
    const Clock::time_point start = Clock::now();
    bool found = false;
    while (!found && Clock::now() - start < kBound) {
      platform.WaitEvent(kLongWait);
      PlatformEvent event;
      while (platform.PollEvent(&event)) {
        found = found ||
                (event.type == EventType::MouseMove && event.x == kPushedX && event.y == kPushedY);
      }
    }
    EXPECT_TRUE(found) << "the pushed event did not arrive";
    return Clock::now() - start;
  }

  SdlPlatform platform;
};

// The display's own events (the window mapped, shown, focused) end waits as
// well: the wait measured is one that left no event queued, so only its time
// ended it.
TEST_F(WaitEventTest, ShortWaitWithNothingQueuedLastsItsTime) {
  const Clock::time_point start = Clock::now();
  Clock::duration took{};
  do {
    Drain();
    const Clock::time_point before = Clock::now();
    platform.WaitEvent(kShortWait);
    took = Clock::now() - before;
  } while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && Clock::now() - start < kBound);
  ASSERT_FALSE(SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) << "the display never fell quiet";
  EXPECT_GE(took, kShortWaitAtLeast);
  EXPECT_LT(took, kBound);
}

// The event comes while the main thread sleeps (most likely: the other thread
// first lets it start), which only the display's wake-up can end.
TEST_F(WaitEventTest, EventPushedFromAnotherThreadEndsALongWait) {
  std::thread pusher([] {
    std::this_thread::sleep_for(milliseconds(200));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = kPushedX;
    motion.motion.y = kPushedY;
    EXPECT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
  });
  const Clock::duration took = WaitForPushedMove();
  pusher.join();
  EXPECT_LT(took, kBound);
}

// SDL wakes its wait with an event sent over a second connection, which the
// X server may take after the window is gone: that ends nothing.
TEST_F(WaitEventTest, AnEventSentToAWindowThatIsGoneEndsNothing) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; window == nullptr && id < 1000; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  const ::Window gone = info.info.x11.window;
  platform.DestroyMainWindow();
  XSync(info.info.x11.display, False);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 32;
  XSendEvent(other, gone, False, NoEventMask, &event);
  XSync(other, False);  // the error comes back here
  XCloseDisplay(other);
  EXPECT_TRUE(platform.CreateMainWindow("Plinkora wait", kGameWidth, kGameHeight, false, false));
}

}  // namespace
