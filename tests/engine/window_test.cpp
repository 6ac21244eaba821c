/*
 * Tests for OWindow, driven through FakePlatform so that creation, the run loop, event dispatch,
 * placement, blitting, the clipboard and URL opening can be checked without a real display. Two
 * test windows stand in for the game. RecordingWindow logs every handler call as one line of text,
 * so a test can compare the exact order in which the base class calls its handlers. DrawingWindow
 * blits on chosen ticks, so a tick produces a frame. In each test, the FakePlatform declared in
 * scope is the platform the window talks to. That fake's clock, event queue and waits decide when
 * ticks fall, which lets the loop's timing be checked to the millisecond.
 */
#include "engine/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/fatal.h"
#include "platform/keys.h"
#include "platform/sdl_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fatal_check.h"
#include "tests/support/game_data.h"
#include "tests/support/scoped_variable.h"
#include "tools/art.h"
#include "tools/clip_writer.h"

namespace {

// Records every handler call as a line, and can close itself after some ticks.
class RecordingWindow : public OWindow {
 public:
  // What OnCreate returns. Setting it to false makes Create fail after OnCreate has run, so a test
  // can check that OnDestroy still follows.
  bool createResult = true;
  // ticks.size() is at least 1 when it is compared, so -1 never matches and the window never
  // closes itself. A value n makes the window close on its nth tick.
  int closeAfterTicks = -1;
  // One entry per handler call, in order. Most tests compare the whole vector, so any extra or
  // missing call fails them.
  std::vector<std::string> calls;
  // The elapsed value of each tick. Its size also counts the ticks for closeAfterTicks.
  std::vector<int> ticks;

  bool OnCreate() override {
    calls.push_back("create");
    return createResult;
  }
  void OnDestroy() override { calls.push_back("destroy"); }
  // After Close, this records whether the platform still has a window. Tests expect "window gone",
  // which shows that Close removes the window before returning, even from inside a tick.
  void OnTick(int elapsed) override {
    calls.push_back("tick " + std::to_string(elapsed));
    ticks.push_back(elapsed);
    if (static_cast<int>(ticks.size()) == closeAfterTicks) {
      Close();
      calls.push_back(GetPlatform().HasWindow() ? "window alive" : "window gone");
    }
  }
  void OnPaint(int value) override { calls.push_back("paint " + std::to_string(value)); }
  void OnMouseMove(int x, int y) override { Mouse("move", x, y); }
  void OnLButtonDown(int x, int y) override { Mouse("ldown", x, y); }
  void OnRButtonDown(int x, int y) override { Mouse("rdown", x, y); }
  void OnLButtonUp(int x, int y) override { Mouse("lup", x, y); }
  void OnRButtonUp(int x, int y) override { Mouse("rup", x, y); }
  void OnKeyDown(int key, int modifiers) override { Key("keydown", key, modifiers); }
  void OnKeyUp(int key, int modifiers) override { Key("keyup", key, modifiers); }
  // The char is widened to int before it is logged, so a byte above 127 shows as negative when
  // char is signed. See CharactersArriveAsSignedBytes.
  void OnChar(char character, int modifiers) override {
    Key("char", static_cast<int>(character), modifiers);
  }
  // clientWidth and clientHeight are read at the moment of the call, so the log shows whether the
  // base class updated them before calling OnSize.
  void OnSize() override {
    calls.push_back("size " + std::to_string(clientWidth) + "x" + std::to_string(clientHeight));
  }
  void OnCommand(OCommandItem* item) override {
    calls.push_back("command " + std::to_string(item->identifier));
  }
  // Logs the question and answers true only for x below 5, so the drag test can tell 4 from 5
  // apart.
  bool IsDragPoint(int x, int y) override {
    Mouse("drag?", x, y);
    return x < 5;
  }

 private:
  void Mouse(const char* what, int x, int y) {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void Key(const char* what, int value, int modifiers) {
    calls.push_back(std::string(what) + " " + std::to_string(value) + " m" +
                    std::to_string(modifiers));
  }
};

// Fixture with one platform and one window. Each test starts them fresh.
class WindowTest : public ::testing::Test {
 protected:
  // Makes a frameless window with a black background. It then clears the log so that "create" does
  // not appear in the tests' expected call lists.
  void CreateWindow(int width = kGameWidth, int height = kGameHeight) {
    window.backgroundColor = 0;
    window.noCaption = true;
    window.noSizingBorder = true;
    ASSERT_TRUE(window.Create("Plinkora", "OMainWindow", width, height, kShowNormal));
    window.calls.clear();
  }

  // Declared before the window, so members are destroyed in reverse order and the window goes
  // first.
  FakePlatform platform;
  RecordingWindow window;
};

// --- Create ---

TEST_F(WindowTest, CreateMakesAHiddenFramelessWindowOfTheGivenSize) {
  CreateWindow();
  EXPECT_EQ(platform.className, "OMainWindow");
  EXPECT_EQ(platform.registeredBackground, 0);
  EXPECT_EQ(platform.title, "Plinkora");
  EXPECT_STREQ(window.title, "Plinkora");
  EXPECT_FALSE(platform.caption);
  EXPECT_FALSE(platform.sizingBorder);
  EXPECT_EQ(platform.createWidth, 800);
  EXPECT_EQ(platform.createHeight, 600);
  EXPECT_EQ(window.clientWidth, 800);
  EXPECT_EQ(window.clientHeight, 600);
  // Create leaves the window hidden. The show command is only stored, for a later Show.
  EXPECT_FALSE(platform.shown);
  EXPECT_EQ(window.showCommand, kShowNormal);
}

// Without the fixture's flags, the caption and the sizing border both stay on.
TEST_F(WindowTest, CreateKeepsCaptionAndSizingBorderUnlessTurnedOff) {
  ASSERT_TRUE(window.Create("t", "c", 100, 100, kShowNormal));
  EXPECT_TRUE(platform.caption);
  EXPECT_TRUE(platform.sizingBorder);
}

TEST_F(WindowTest, ZeroWidthOrHeightGivesThePlatformDefaultForBoth) {
  struct Case {
    int width, height;
  };
  // A new platform and window for each case, so no size carries over between cases.
  for (const Case c : {Case{0, 600}, Case{800, 0}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    FakePlatform fresh;
    RecordingWindow defaultSized;
    ASSERT_TRUE(defaultSized.Create("t", "c", c.width, c.height, kShowNormal));
    // When either side is zero, both sides go to the platform as 0, and the client size is
    // whatever the platform chose.
    EXPECT_EQ(fresh.createWidth, 0);
    EXPECT_EQ(fresh.createHeight, 0);
    EXPECT_EQ(defaultSized.clientWidth, FakePlatform::kDefaultWidth);
    EXPECT_EQ(defaultSized.clientHeight, FakePlatform::kDefaultHeight);
  }
}

// Each one ends the program with an exit code that is not success.
TEST_F(WindowTest, ADisplayOrWindowThatCannotStartIsAFatalError) {
  // noDesktop and noWindow are the platform's own explanation; an empty one means the platform has
  // none. message is the fatal error text that is expected.
  struct Case {
    bool refuseRegister, refuseCreate;
    const char* noDesktop;  // the platform's words
    const char* noWindow;
    const char* message;
    const char* caption;
  };
  const char* const noDesktop = "no desktop: set DISPLAY or WAYLAND_DISPLAY";
  const char* const noWindow = "the window cannot be drawn at 8 bits a pixel";
  // With no words from the platform, the fixed text is used under the caption "Error". The
  // platform's no-desktop words replace the text and come with an empty caption. Its no-window
  // words replace the text but keep "Error".
  for (const Case c : {Case{true, false, "", "", "Can't register window class", "Error"},
                       Case{true, false, noDesktop, "", noDesktop, ""},
                       Case{false, true, "", "", "Can't create window", "Error"},
                       Case{false, true, "", noWindow, noWindow, "Error"}}) {
    SCOPED_TRACE(c.message);
    FakePlatform fresh;
    fresh.refuseRegister = c.refuseRegister;
    fresh.refuseCreate = c.refuseCreate;
    fresh.noDesktopMessage = c.noDesktop;
    fresh.noWindowMessage = c.noWindow;
    RecordingWindow failing;
    EXPECT_FALSE(failing.Create("t", "c", 800, 600, kShowNormal));
    // Each failure is shown to the user exactly once.
    ASSERT_EQ(fresh.messageBoxes.size(), 1u);
    EXPECT_EQ(fresh.messageBoxes[0].caption, c.caption);
    ExpectFatalError(fresh, kNoWindowExitCode, c.message);
    EXPECT_FALSE(fresh.windowExists);
    // Registration and creation fail before OnCreate, so the window has nothing to undo.
    EXPECT_TRUE(failing.calls.empty());  // neither OnCreate nor OnDestroy
  }
}
// The exit code for a window that never started must differ from success.
static_assert(kNoWindowExitCode != 0, "a window that never started is no success");

// The real platform, asked for X11 where no display is named: SDL cannot
// start video, and the user is told what to set.
TEST(WindowOnSdl, VideoThatCannotStartWithoutADisplayIsTheNoDesktopError) {
  // With X11 forced and both display variables cleared for the test's scope, SDL has no display it
  // can open.
  const ScopedVariable driver("SDL_VIDEODRIVER", "x11");
  const ScopedVariable display("DISPLAY", nullptr);
  const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  SdlPlatform sdl;
  // SetPlatform returns the platform that was current before. It is put back before the first
  // ASSERT, so a failed assertion cannot leave the stack-allocated SDL platform installed.
  Platform* const before = SetPlatform(&sdl);
  RecordingWindow failing;
  // Standard error is captured to check that the fatal message is also written there, followed by
  // a newline.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(failing.Create("t", "c", 800, 600, kShowNormal));
  const std::string written = testing::internal::GetCapturedStderr();
  SetPlatform(before);
  // The failure is read back from here and the test process keeps running, so Create returning
  // false is all the caller sees.
  const std::optional<FatalError> error = TakeFatalError();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->exitCode, kNoWindowExitCode);
  EXPECT_EQ(error->message, sdl.NoDesktopMessage());
  // The wording must name the desktop and both variables a user could set.
  for (const char* words : {"graphical desktop", "DISPLAY (X11)", "WAYLAND_DISPLAY (Wayland)"}) {
    EXPECT_NE(error->message.find(words), std::string::npos) << words << " in " << error->message;
  }
  EXPECT_EQ(written, error->message + "\n");
  EXPECT_TRUE(failing.calls.empty());
}

// A refusal from OnCreate is the window's own choice. It is followed by OnDestroy and, unlike a
// platform failure, shows no message box.
TEST_F(WindowTest, FailingOnCreateIsFollowedByOnDestroy) {
  window.createResult = false;
  EXPECT_FALSE(window.Create("t", "c", 800, 600, kShowNormal));
  EXPECT_EQ(window.calls, (std::vector<std::string>{"create", "destroy"}));
  EXPECT_TRUE(platform.messageBoxes.empty());
}

// The base OnCreate returns false, so a plain OWindow cannot be created.
TEST_F(WindowTest, BaseOnCreateRefuses) {
  OWindow plain;
  EXPECT_FALSE(plain.Create("t", "c", 800, 600, kShowNormal));
}

// The window class's icons come from the icon file before the window is
// made: the data kit's two pictures, rows from the top, opaque. A file that
// is missing or not the two pictures leaves the window without icons, said on
// standard error, and the window is made all the same.
TEST_F(WindowTest, TheIconFileGivesTheWindowItsLargeAndSmallIcons) {
  // The process id in the directory name keeps concurrent runs from sharing files.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("plk_icons_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  // Writes a clip file and returns its path. A failed write is reported but does not stop the
  // test.
  const auto written = [&](const char* name, const ClipFileBuilder& builder) {
    const std::string path = (scratch / name).string();
    EXPECT_TRUE(builder.Write(path));
    return path;
  };
  // Files the window must reject. A valid file holds exactly two pictures, large then small. These
  // have only the large one, the two in the wrong order, or a third picture.
  ClipFileBuilder onlyLarge;
  ClipFileBuilder swapped;
  ClipFileBuilder three;
  onlyLarge.AddImage(OBitmap(kLargeIconSide, kLargeIconSide));
  for (int side : {kSmallIconSide, kLargeIconSide}) swapped.AddImage(OBitmap(side, side));
  for (int side : {kLargeIconSide, kSmallIconSide, kSmallIconSide}) three.AddImage(OBitmap(side, side));
  const std::string garbage = (scratch / "garbage.clp").string();
  std::ofstream(garbage) << "not a clip file";
  const ArtClip art = IconClips()[0];
  struct Case {
    std::string path;
    bool icons;
  };
  // Only the game's own icon file is expected to give icons.
  const Case cases[] = {
      {GamePath(art.path), true},
      {(scratch / "missing.clp").string(), false},
      {garbage, false},
      {written("one.clp", onlyLarge), false},
      {written("swapped.clp", swapped), false},
      {written("three.clp", three), false},
  };
  for (const Case& c : cases) {
    RecordingWindow made;
    // c.path lives in cases for the whole loop, so this pointer stays valid through Create.
    made.iconFile = c.path.c_str();
    // The fixture's platform is shared across cases, so earlier icons are cleared first.
    platform.icons.clear();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(made.Create("Plinkora", "OMainWindow", kGameWidth, kGameHeight, kShowNormal));
    const std::string said = testing::internal::GetCapturedStderr();
    // The fake records how many icons it had when the window was created. Equality with the final
    // count means every icon was set before the window existed.
    EXPECT_EQ(platform.iconsAtCreate, platform.icons.size()) << c.path << ": before the window";
    if (!c.icons) {
      EXPECT_TRUE(platform.icons.empty()) << c.path;
      EXPECT_EQ(said, "plinkora: " + c.path + " is missing or damaged; the window has no icon\n");
      continue;
    }
    EXPECT_EQ(said, "") << c.path;
    ASSERT_EQ(platform.icons.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const WindowIcon& icon = platform.icons[i];
      const ArtImage& drawn = art.images[i];
      // The first icon is the large one and the second the small one; both are square.
      EXPECT_EQ(icon.width, i == 0 ? kLargeIconSide : kSmallIconSide);
      EXPECT_EQ(icon.height, icon.width);
      ASSERT_EQ(icon.width, drawn.width);
      ASSERT_EQ(icon.pixels.size(), drawn.pixels.size());
      for (std::size_t p = 0; p < drawn.pixels.size(); ++p) {
        // Each pixel is the art pixel with its top byte forced to 0xFF, so it is fully opaque. For
        // example, 0x123456 becomes 0xFF123456.
        ASSERT_EQ(icon.pixels[p], 0xFF000000u | drawn.pixels[p]) << "icon " << i << ", pixel " << p;
      }
    }
  }
  std::filesystem::remove_all(scratch);
}

// 2000 characters go in and 1023 are kept.
TEST_F(WindowTest, LongTitleIsCutTo1023Characters) {
  const std::string longTitle(2000, 'T');
  ASSERT_TRUE(window.Create(longTitle.c_str(), "c", 800, 600, kShowNormal));
  EXPECT_EQ(std::strlen(window.title), 1023u);
}

// Defaults before Create: a 100 ms tick, a white background, no size, a caption, windowed, and an
// empty title.
TEST(WindowDefaults, MatchTheWindowTable) {
  OWindow plain;
  EXPECT_EQ(plain.GetTickInterval(), 100);
  EXPECT_EQ(plain.backgroundColor, 0xFFFFFF);
  EXPECT_EQ(plain.clientWidth, 0);
  EXPECT_FALSE(plain.noCaption);
  EXPECT_FALSE(plain.fullScreen);
  EXPECT_STREQ(plain.title, "");
}

// --- Run ---

TEST_F(WindowTest, TicksComeOnceTheIntervalHasPassedWithTheRealElapsedTime) {
  struct Case {
    int interval;
    std::uint32_t step;
    // Each clock read moves the fake clock on by step. With interval 30 and step 7, the reads go
    // 7, 14, 21, 28, 35, so the first tick carries 35, not 30. With interval 100 and step 30, they
    // go 30, 60, 90, 120. All four ticks match because each one is measured from the reading at
    // the previous tick.
    int expected;  // first clock reading at or past the interval
  };
  for (const Case c : {Case{30, 1, 30}, Case{30, 7, 35}, Case{30, 16, 32}, Case{30, 47, 47},
                       Case{100, 30, 120}}) {
    SCOPED_TRACE("interval " + std::to_string(c.interval) + " step " + std::to_string(c.step));
    FakePlatform fresh;
    RecordingWindow ticking;
    ASSERT_TRUE(ticking.Create("t", "c", 800, 600, kShowNormal));
    ticking.SetTickInterval(c.interval);
    ticking.closeAfterTicks = 4;
    fresh.stepPerRead = c.step;
    // Run returns 0 when the window closes itself.
    EXPECT_EQ(ticking.Run(), 0);
    EXPECT_EQ(ticking.ticks, std::vector<int>(4, c.expected));
  }
}

TEST_F(WindowTest, FirstTickIsNotBeforeTheIntervalAfterRunStarts) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 1;
  // The clock does not start at zero, so the first interval must count from the reading when Run
  // begins. 5000 plus 30 gives the stored 5030.
  platform.now = 5000;
  platform.stepPerRead = 1;
  window.Run();
  ASSERT_EQ(window.ticks.size(), 1u);
  EXPECT_EQ(window.ticks[0], 30);
  EXPECT_EQ(window.lastTickTime, 5030u);
}

TEST_F(WindowTest, LatenessIsNotMadeUpLater) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 3;
  // Right after the first tick the clock jumps by 100 ms: that tick gets 100
  // and the next one a full interval again, not a short one.
  int idles = 0;
  // Thirty idles of 1 ms bring the clock to the first tick, and the thirty-first idle is the jump.
  platform.onIdle = [&](FakePlatform& p) { p.now += (++idles == 31) ? 100 : 1; };
  window.Run();
  ASSERT_EQ(window.ticks.size(), 3u);
  EXPECT_EQ(window.ticks[0], 30);
  EXPECT_EQ(window.ticks[1], 100);
  EXPECT_EQ(window.ticks[2], 30);
}

TEST_F(WindowTest, PendingEventsGoBeforeADueTick) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 1;
  // The first read already shows 50 ms, but the three queued events are handled before the tick,
  // in the order they were queued.
  platform.stepPerRead = 50;  // the tick is due at the first pass
  platform.Queue(FakePlatform::Mouse(EventType::MouseMove, 1, 2));
  platform.Queue(FakePlatform::Key(EventType::KeyDown, kKeySpace));
  platform.Queue(FakePlatform::Mouse(EventType::LButtonUp, 3, 4));
  window.Run();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"move 1,2", "keydown 32 m0", "lup 3,4",
                                                    "tick 50", "window gone", "destroy"}));
}

// Between ticks the loop sleeps for exactly the time still left: a loop that
// spun would never move a clock that only a wait moves, and one that slept a
// whole interval would tick late.
TEST_F(WindowTest, BetweenTicksTheLoopSleepsForTheTimeLeftAndTicksWhenItIsDue) {
  // waits lists the durations the loop asked the fake to sleep. With waitMovesClock set, each wait
  // moves the clock by exactly that amount.
  struct Case {
    int interval;
    std::uint32_t step;
    std::vector<int> waits;
    std::vector<int> ticks;
  };
  // With a step of 7 the loop reads 7 ms after the last tick (23 left) and,
  // after its sleep and the next step, ticks with the real 37.
  for (const Case& c : {Case{30, 0, {30, 30, 30}, {30, 30, 30}},
                        Case{30, 7, {23, 23, 23}, {37, 37, 37}},
                        Case{100, 0, {100, 100, 100}, {100, 100, 100}}}) {
    SCOPED_TRACE("interval " + std::to_string(c.interval) + " step " + std::to_string(c.step));
    FakePlatform fresh;
    RecordingWindow ticking;
    ASSERT_TRUE(ticking.Create("t", "c", 800, 600, kShowNormal));
    ticking.SetTickInterval(c.interval);
    ticking.closeAfterTicks = 3;
    fresh.now = 1000;
    fresh.stepPerRead = c.step;
    fresh.waitMovesClock = true;
    EXPECT_EQ(ticking.Run(), 0);
    // The fake's poll limit was not reached, so the loop did not spin.
    EXPECT_FALSE(fresh.pollLimitReached);
    EXPECT_EQ(fresh.waits, c.waits);
    EXPECT_EQ(ticking.ticks, c.ticks);
    EXPECT_EQ(fresh.polls, 7);  // two passes per tick and the quit
  }
}

// Each wait returns at once and each read adds 1 ms. One millisecond after a tick, 29 ms remain,
// so the loop asks for 29, 28 and so on down to 1, then ticks at 30. The same countdown repeats
// for the second tick.
TEST_F(WindowTest, AWaitCutShortIsFollowedByOneForTheRestAndTheTickStillComesFirstDue) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 2;
  platform.stepPerRead = 1;  // every wait returns at once
  window.Run();
  std::vector<int> left;
  for (int wait = 29; wait >= 1; --wait) left.push_back(wait);
  std::vector<int> expected = left;
  expected.insert(expected.end(), left.begin(), left.end());
  EXPECT_EQ(platform.waits, expected);
  EXPECT_EQ(window.ticks, (std::vector<int>{30, 30}));
}

TEST_F(WindowTest, EventsEndTheSleepAndAreHandledBeforeTheLoopSleepsAgain) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 1;
  // The key is queued at the start and is handled before the first sleep. The mouse event is due
  // 10 ms after the clock's start at 1000.
  platform.now = 1000;
  platform.waitMovesClock = true;
  platform.Queue(FakePlatform::Key(EventType::KeyDown, kKeySpace));
  platform.QueueAt(1010, FakePlatform::Mouse(EventType::MouseMove, 1, 2));
  window.Run();
  // Woken 10 ms into its 30 by the mouse, the loop sleeps the 20 left.
  EXPECT_EQ(platform.waits, (std::vector<int>{30, 20}));
  EXPECT_EQ(window.calls, (std::vector<std::string>{"keydown 32 m0", "move 1,2", "tick 30",
                                                    "window gone", "destroy"}));
}

// 0xFFFFFF00 is 256 ms short of the 32-bit wrap. Eight ticks of 35 ms span 280 ms, so the clock
// ends at 24, yet every elapsed value still reads 35.
TEST_F(WindowTest, TicksGoOnAcrossTheClockWrap) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 8;
  platform.now = 0xFFFFFF00u;
  platform.stepPerRead = 7;
  window.Run();
  EXPECT_FALSE(platform.pollLimitReached);
  EXPECT_EQ(window.ticks, std::vector<int>(8, 35));
  EXPECT_LT(window.lastTickTime, 0x100u);  // the last ticks came after the wrap
}

// Closing inside the second tick ends the loop: the window is destroyed once, OnDestroy is called
// last, and Run returns 0.
TEST_F(WindowTest, CloseDestroysTheWindowAndTheLoopEndsWithOnDestroy) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 2;
  platform.stepPerRead = 10;
  EXPECT_EQ(window.Run(), 0);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"tick 30", "tick 30", "window gone",
                                                    "destroy"}));
  EXPECT_EQ(platform.destroyCalls, 1);
  EXPECT_FALSE(platform.pollLimitReached);
}

// Create installs a drag callback that asks the window's IsDragPoint. Close removes it again.
TEST_F(WindowTest, ThePlatformsDragTestAsksTheWindowWhileItExists) {
  CreateWindow();
  ASSERT_TRUE(platform.dragTest);
  EXPECT_TRUE(platform.dragTest(4, 7));
  EXPECT_FALSE(platform.dragTest(5, 7));
  EXPECT_EQ(window.calls, (std::vector<std::string>{"drag? 4,7", "drag? 5,7"}));
  window.Close();
  EXPECT_FALSE(platform.dragTest);
}

// A close event from the system at clock 50 ends the run in the same way as Close: no window
// remains, OnDestroy is called last, and Run returns 0.
TEST_F(WindowTest, TheSystemsCloseTakesTheSamePath) {
  CreateWindow();
  platform.stepPerRead = 1;
  platform.QueueAt(50, FakePlatform::Of(EventType::Close));
  EXPECT_EQ(window.Run(), 0);
  EXPECT_FALSE(platform.windowExists);
  EXPECT_EQ(window.calls.back(), "destroy");
  EXPECT_FALSE(platform.pollLimitReached);
}

// The window is already gone after the first Close, so the second call reaches no platform
// destroy.
TEST_F(WindowTest, CloseWithoutAWindowDoesNothing) {
  CreateWindow();
  window.Close();
  platform.destroyCalls = 0;
  window.Close();
  EXPECT_EQ(platform.destroyCalls, 0);
}

// The quit event's code becomes Run's result, and OnDestroy is still called last.
TEST_F(WindowTest, RunReturnsTheQuitEventsExitCode) {
  CreateWindow();
  platform.stepPerRead = 1;
  platform.QueueAt(10, FakePlatform::Quit(7));
  EXPECT_EQ(window.Run(), 7);
  EXPECT_EQ(window.calls.back(), "destroy");
}

TEST_F(WindowTest, EveryHandledEventAndTickIsPresented) {
  CreateWindow();
  window.SetTickInterval(30);
  window.closeAfterTicks = 2;
  platform.stepPerRead = 10;
  platform.Queue(FakePlatform::Mouse(EventType::MouseMove, 1, 1));
  // Counting starts after CreateWindow, so any presents made during creation are not included.
  const int before = platform.presentCalls;
  window.Run();
  EXPECT_EQ(platform.presentCalls - before, 3);  // one event, two ticks
}

// Blits a pixel on the ticks it is told, so those ticks present a frame.
class DrawingWindow : public OWindow {
 public:
  // The 1-based numbers of the ticks that blit.
  std::vector<int> drawOnTicks;
  // ticks is at least 1 when compared, so 0 never closes the window.
  int closeAfterTicks = 0;

  bool OnCreate() override { return true; }
  void OnTick(int) override {
    ++ticks;
    if (std::find(drawOnTicks.begin(), drawOnTicks.end(), ticks) != drawOnTicks.end()) {
      // A single zeroed pixel is enough to make the tick draw a frame.
      const unsigned char pixel[4] = {};
      GetPlatform().Blit(PixelView{pixel, 4, 1, 1}, 0, 0);
    }
    if (ticks == closeAfterTicks) Close();
  }

 private:
  // Counts ticks from 1, and is checked against drawOnTicks and closeAfterTicks.
  int ticks = 0;
};

// A wait a tick, and one more after each event: a mouse move comes in the
// wait before tick 2 and in the one before tick 7.
TEST_F(WindowTest, TheFrameReportCountsTicksFramesWaitsAndEventsOnlyWhenAsked) {
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "asked" : "not asked");
    FakePlatform fresh;
    fresh.waitMovesClock = true;
    DrawingWindow drawing;
    ASSERT_TRUE(drawing.Create("t", "c", 800, 600, kShowNormal));
    drawing.SetTickInterval(30);
    drawing.reportFrames = asked;
    drawing.drawOnTicks = {3, 4, 7};
    drawing.closeAfterTicks = 12;
    fresh.QueueAt(40, FakePlatform::Mouse(EventType::MouseMove, 1, 1));
    fresh.QueueAt(200, FakePlatform::Mouse(EventType::MouseMove, 2, 2));
    ::testing::internal::CaptureStderr();
    drawing.Run();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Totals run from the start of Run. By tick 5 there have been 150 ms (5 × 30), two drawing
    // ticks (3 and 4), five waits plus one, and one event. By tick 10 the line shows 300 ms, three
    // drawing ticks, twelve waits and two events. The mouse events do not count as presented.
    // Closing at tick 12 means no third line.
    const std::string expected = asked ? "frames: tick=5 ms=150 presented=2 waits=6 events=1\n"
                                         "frames: tick=10 ms=300 presented=3 waits=12 events=2\n"
                                       : "";
    EXPECT_EQ(said, expected);
  }
}

// --- The message table ---

TEST_F(WindowTest, EventsReachTheirHandlers) {
  CreateWindow();
  // The two flags together are logged as m3.
  platform.modifiers = kModShift | kModCtrl;
  struct Case {
    PlatformEvent event;
    const char* call;
  };
  // Mouse coordinates up to 65535 pass through unchanged. A paint event and a show event that
  // hides the window both end in OnPaint(0).
  const Case cases[] = {
      {FakePlatform::Mouse(EventType::MouseMove, 10, 20), "move 10,20"},
      {FakePlatform::Mouse(EventType::LButtonDown, 65535, 3), "ldown 65535,3"},
      {FakePlatform::Mouse(EventType::LButtonUp, 1, 65534), "lup 1,65534"},
      {FakePlatform::Mouse(EventType::RButtonDown, 5, 6), "rdown 5,6"},
      {FakePlatform::Mouse(EventType::RButtonUp, 7, 8), "rup 7,8"},
      {FakePlatform::Key(EventType::KeyDown, kKeyF3), "keydown 114 m3"},
      {FakePlatform::Key(EventType::KeyUp, kKeyEscape), "keyup 27 m3"},
      {FakePlatform::Of(EventType::Paint), "paint 0"},
      {PlatformEvent{.type = EventType::Show, .shown = false}, "paint 0"},
  };
  for (const Case& c : cases) {
    window.calls.clear();
    window.HandleMessage(c.event);
    EXPECT_EQ(window.calls, std::vector<std::string>{c.call});
  }
}

TEST_F(WindowTest, ModifiersAreReadWhenTheKeyIsHandled) {
  CreateWindow();
  platform.modifiers = 0;
  platform.Queue(FakePlatform::Key(EventType::KeyDown, kKeyA));
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  // Alt, set only after the event was polled, appears as m4. This shows the modifiers are read
  // when the key is handled.
  platform.modifiers = kModAlt;  // changed between queueing and handling
  window.HandleMessage(event);
  EXPECT_EQ(window.calls, std::vector<std::string>{"keydown 65 m4"});
}

TEST_F(WindowTest, CharactersArriveAsSignedBytes) {
  CreateWindow();
  struct Case {
    int code;
    int received;
  };
  // Codes up to 127 keep their value. Above that they arrive minus 256, so 0xE9, which is 233,
  // arrives as -23, and 255 arrives as -1.
  for (const Case c : {Case{'A', 65}, Case{kCharBackspace, 8}, Case{kCharCtrlA, 1},
                       Case{127, 127}, Case{128, -128}, Case{0xE9, -23}, Case{255, -1}}) {
    window.calls.clear();
    window.HandleMessage(FakePlatform::Char(c.code));
    EXPECT_EQ(window.calls, std::vector<std::string>{"char " + std::to_string(c.received) + " m0"})
        << "code " << c.code;
  }
}

// OnSize sees the platform's new size of 400 by 300, not the 800 by 600 from creation.
TEST_F(WindowTest, SizeUpdatesTheClientSizeBeforeOnSize) {
  CreateWindow();
  platform.clientWidth = 400;
  platform.clientHeight = 300;
  window.HandleMessage(FakePlatform::Of(EventType::Size));
  EXPECT_EQ(window.calls, std::vector<std::string>{"size 400x300"});
}

// 0x10005 keeps only its low 16 bits and becomes 5. Both items with identifier 5 get the command,
// and the item with 7 does not.
TEST_F(WindowTest, CommandsGoToEveryItemWithTheLow16BitsOfTheIdentifier) {
  CreateWindow();
  for (std::uint16_t id : {5, 7, 5}) {
    window.commandItems.push_back(std::make_unique<OCommandItem>(OCommandItem{id}));
  }
  window.DispatchCommand(0x10005);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"command 5", "command 5"}));
}

// --- Show, position, full screen ---

TEST_F(WindowTest, ShowShowsInTheStartUpStateAndPaints) {
  CreateWindow();
  window.Show();
  EXPECT_TRUE(platform.shown);
  EXPECT_EQ(window.calls, std::vector<std::string>{"paint 0"});
}

// A window created with kShowHidden stays hidden on Show and does not paint.
TEST_F(WindowTest, ShowWithTheHiddenStateNeitherShowsNorPaints) {
  ASSERT_TRUE(window.Create("t", "c", 800, 600, kShowHidden));
  window.calls.clear();
  window.Show();
  EXPECT_FALSE(platform.shown);
  EXPECT_TRUE(window.calls.empty());
}

// A zero size keeps the last stored 400 by 400, while the new corner is taken. Every call passes
// the stored rectangle to the platform.
TEST_F(WindowTest, SetPositionStoresNonZeroSizesAndShows) {
  CreateWindow();
  window.SetPosition(100, 50, 400, 400);
  window.SetPosition(112, 84, 0, 0);
  EXPECT_EQ(window.windowX, 112);
  EXPECT_EQ(window.windowY, 84);
  EXPECT_EQ(window.clientWidth, 400);
  EXPECT_EQ(platform.windowRectCalls,
            (std::vector<FakePlatform::WindowRect>{{100, 50, 400, 400}, {112, 84, 400, 400}}));
  EXPECT_TRUE(platform.shown);
}

TEST_F(WindowTest, CentreOnScreenKeepsTheTopLeftCornerOnTheScreen) {
  CreateWindow();
  struct Case {
    int screenWidth, screenHeight, width, height, x, y;
  } cases[] = {{1280, 1024, 800, 600, 240, 212}, {640, 480, 800, 600, 0, 0},
               {700, 800, 800, 600, 0, 100},     {1024, 500, 800, 600, 112, 0},
               {800, 600, 800, 600, 0, 0}};
  for (const Case& c : cases) {
    platform.desktopWidth = c.screenWidth;
    platform.desktopHeight = c.screenHeight;
    window.CentreOnScreen(c.width, c.height);
    EXPECT_EQ(platform.windowRectCalls.back(),
              (FakePlatform::WindowRect{c.x, c.y, c.width, c.height}))
        << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(window.windowX, c.x);
    EXPECT_EQ(window.windowY, c.y);
  }
}

// In full screen, SetPosition neither moves the window nor changes the stored place and size.
TEST_F(WindowTest, SetPositionWhileFullScreenChangesNothing) {
  CreateWindow();
  window.SetPosition(10, 20, 800, 600);
  ASSERT_TRUE(window.SetFullScreen());
  platform.windowRectCalls.clear();
  window.SetPosition(300, 400, 200, 100);
  EXPECT_TRUE(platform.windowRectCalls.empty());
  EXPECT_EQ(window.windowX, 10);
  EXPECT_EQ(window.windowY, 20);
  EXPECT_EQ(window.clientWidth, 800);
  EXPECT_EQ(window.clientHeight, 600);
}

// When already in full screen, the second call returns true without asking the platform again.
TEST_F(WindowTest, SecondSetFullScreenIsTrueAtOnce) {
  CreateWindow();
  EXPECT_TRUE(window.SetFullScreen());
  EXPECT_TRUE(window.SetFullScreen());
  EXPECT_EQ(platform.fullScreenCalls, std::vector<bool>{true});
  EXPECT_TRUE(window.fullScreen);
}

// When the platform refuses full screen, the window goes back to the stored rectangle and both
// flags stay false.
TEST_F(WindowTest, RefusedFullScreenPutsTheWindowBack) {
  CreateWindow();
  window.SetPosition(10, 20, 800, 600);
  platform.windowRectCalls.clear();
  platform.refuseFullScreen = true;
  EXPECT_FALSE(window.SetFullScreen());
  EXPECT_FALSE(window.fullScreen);
  EXPECT_FALSE(platform.fullScreen);
  EXPECT_EQ(platform.windowRectCalls, (std::vector<FakePlatform::WindowRect>{{10, 20, 800, 600}}));
}

// Leaving a state the window is not in only places the window again, with no full-screen call to
// the platform.
TEST_F(WindowTest, SetWindowedWhileWindowedOnlyMovesTheWindow) {
  CreateWindow();
  window.SetPosition(30, 40, 800, 600);
  platform.windowRectCalls.clear();
  EXPECT_TRUE(window.SetWindowed());
  EXPECT_TRUE(platform.fullScreenCalls.empty());
  EXPECT_EQ(platform.windowRectCalls, (std::vector<FakePlatform::WindowRect>{{30, 40, 800, 600}}));
}

// Leaving full screen first turns it off on the platform, then restores the stored rectangle.
TEST_F(WindowTest, SetWindowedLeavesFullScreenForTheStoredPlace) {
  CreateWindow();
  window.SetPosition(30, 40, 800, 600);
  ASSERT_TRUE(window.SetFullScreen());
  platform.windowRectCalls.clear();
  EXPECT_TRUE(window.SetWindowed());
  EXPECT_FALSE(window.fullScreen);
  EXPECT_FALSE(platform.fullScreen);
  EXPECT_EQ(platform.fullScreenCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(platform.windowRectCalls, (std::vector<FakePlatform::WindowRect>{{30, 40, 800, 600}}));
}

// A drag that the window system made (SetDragTest) moved the window where
// the program did not put it: leaving full screen goes back there.
TEST_F(WindowTest, SetWindowedLeavesFullScreenForWhereTheWindowWas) {
  CreateWindow();
  window.SetPosition(30, 40, 800, 600);
  // The platform reports a different corner than the stored one. The window returns to that
  // corner, with the stored size.
  platform.windowX = 230;
  platform.windowY = 140;
  ASSERT_TRUE(window.SetFullScreen());
  platform.windowRectCalls.clear();
  EXPECT_TRUE(window.SetWindowed());
  EXPECT_EQ(platform.windowRectCalls,
            (std::vector<FakePlatform::WindowRect>{{230, 140, 800, 600}}));
}

// --- Blit ---

// A picture whose pixel (x, y) has the colour 0x01yyxx, so every copied pixel
// tells where it came from.
std::unique_ptr<OBitmap> CoordinatePicture(int width, int height) {
  // Three bytes per pixel: x, y, then 1, lowest byte first, matching CoordinateColor. Coordinates
  // above 255 would wrap, but these pictures stay small.
  auto picture = std::make_unique<OBitmap>(width, height);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = picture->Row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(x);
      row[3 * x + 1] = static_cast<unsigned char>(y);
      row[3 * x + 2] = 1;
    }
  }
  return picture;
}

int CoordinateColor(int x, int y) { return 0x010000 | (y << 8) | x; }

TEST_F(WindowTest, BlitCopiesTheWholePicture) {
  CreateWindow();
  auto picture = CoordinatePicture(6, 4);
  window.Blit(picture.get(), 100, 200);
  ASSERT_EQ(platform.blits.size(), 1u);
  const FakePlatform::BlitRecord& blit = platform.blits[0];
  EXPECT_EQ(blit.x, 100);
  EXPECT_EQ(blit.y, 200);
  EXPECT_EQ(blit.width, 6);
  EXPECT_EQ(blit.height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(blit.PixelAt(x, y), CoordinateColor(x, y));
  }
  // Screen pixel (105, 203) holds source pixel (5, 3), because the blit was placed at (100, 200).
  EXPECT_EQ(platform.ScreenPixel(105, 203), CoordinateColor(5, 3));
}

TEST_F(WindowTest, BlitOfAnAreaLandsWhereTheAreaLies) {
  CreateWindow();
  auto picture = CoordinatePicture(10, 10);
  struct Case {
    Rect area;
    int x, y, width, height;  // expected block, in client pixels
    int sourceLeft, sourceTop;
  };
  // An area is given as left, top, right, bottom in picture pixels. {2, 1, 5, 4} yields a 3 by 3
  // block placed at (10+2, 20+1). {8, 7, 12, 20} is cut to the picture's 10 by 10, giving 2 by 3.
  // {-2, -3, 3, 2} is cut to start at (0, 0) and lands at the picture's own corner.
  const Case cases[] = {
      {{2, 1, 5, 4}, 12, 21, 3, 3, 2, 1},
      {{5, 4, 2, 1}, 15, 24, 3, 3, 5, 4},     // reversed: the size is |right - left|
      {{8, 7, 12, 20}, 18, 27, 2, 3, 8, 7},   // clipped to the picture
      {{-2, -3, 3, 2}, 10, 20, 3, 2, 0, 0},   // left of and above the picture
  };
  for (const Case& c : cases) {
    platform.blits.clear();
    window.Blit(picture.get(), 10, 20, &c.area);
    ASSERT_EQ(platform.blits.size(), 1u);
    const FakePlatform::BlitRecord& blit = platform.blits[0];
    EXPECT_EQ(blit.x, c.x);
    EXPECT_EQ(blit.y, c.y);
    ASSERT_EQ(blit.width, c.width);
    ASSERT_EQ(blit.height, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        EXPECT_EQ(blit.PixelAt(x, y), CoordinateColor(c.sourceLeft + x, c.sourceTop + y));
      }
    }
  }
}

// Nothing is blitted for a null picture, an empty picture, an area entirely outside the picture,
// or an area with zero width ({2, 2, 2, 3}).
TEST_F(WindowTest, BlitOfNothingCopiesNothing) {
  CreateWindow();
  OBitmap empty;
  auto picture = CoordinatePicture(4, 4);
  const Rect outside{10, 10, 20, 20};
  const Rect zero{2, 2, 2, 3};
  window.Blit(nullptr, 0, 0);
  window.Blit(&empty, 0, 0);
  window.Blit(picture.get(), 0, 0, &outside);
  window.Blit(picture.get(), 0, 0, &zero);
  EXPECT_TRUE(platform.blits.empty());
}

// --- Clipboard ---

TEST_F(WindowTest, ClipboardTextIsCutToNCharactersAndAZero) {
  CreateWindow();
  struct Case {
    std::optional<std::string> clipboard;
    int n;
    bool written;
    std::string expected;
  };
  // n is the most characters copied. Copying stops at the first zero, so "ab\0cd" gives "ab". With
  // n of 0, only the zero is written and the call still returns true. An absent or empty clipboard
  // returns false and leaves the buffer untouched.
  const Case cases[] = {
      {std::nullopt, 100, false, ""},
      {std::string(), 100, false, ""},
      {std::string("hello"), 100, true, "hello"},
      {std::string("hello world"), 5, true, "hello"},
      {std::string("hello"), 5, true, "hello"},
      {std::string("hello"), 0, true, ""},
      {std::string("ab\0cd", 5), 100, true, "ab"},
  };
  for (const Case& c : cases) {
    platform.clipboard = c.clipboard;
    // 102 bytes: 100 characters and the zero, plus one spare byte that the check after the zero
    // can read.
    char buffer[102];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(window.GetClipboardText(buffer, c.n), c.written);
    if (!c.written) {
      EXPECT_EQ(buffer[0], 'x');  // untouched
      continue;
    }
    EXPECT_EQ(std::string(buffer), c.expected);
    // For "hello world" with n of 5, the buffer holds "hello" and a zero, and byte 6 must still be
    // 'x'.
    EXPECT_EQ(buffer[c.expected.size() + 1], 'x');  // nothing past the zero
  }
}

// --- ShellOpen ---

TEST(ShellOpen, OpensOnlyWebAddresses) {
  struct Case {
    const char* target;
    bool opened;
  };
  // Only http and https open, in any letter case, with something after the scheme, no spaces, and
  // nothing before the scheme. Other schemes, paths and empty text open nothing.
  const Case cases[] = {
      {"https://plinkora.example/?r=pnk", true},
      {"http://plinkora.example/", true},
      {"HTTPS://PLINKORA.EXAMPLE/", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://a b", false},
      {" https://a", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // A fresh platform for each case, so each count covers one call only.
    FakePlatform platform;
    ShellOpen(c.target);
    EXPECT_EQ(platform.openUrlCalls.size(), c.opened ? 1u : 0u) << c.target;
  }
}

}  // namespace
