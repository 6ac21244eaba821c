/*
 * Drives the program's intro splash through the ProgramTest fixture, which starts the whole
 * program on the fake platform with the intro as the current screen. Each test feeds ticks, mouse
 * events and key events through the main window. It then reads the screen globals
 * (g_currentScreen, g_introScreen, g_gameScreen) and the fake platform's recorded window moves and
 * blits. The tests pin the splash layout, the pulsing picture's ten-step level, the handover to
 * the game screen after five seconds or on input, and the fatal report when a picture file is
 * missing.
 */
#include "screens/intro_wnd.h"

#include <gtest/gtest.h>

#include "engine/clip.h"
#include "engine/clip_text.h"
#include "screens/confirm_dialogs.h"
#include "tests/screens/program_fixture.h"
#include "tests/support/fatal_check.h"

namespace {

class IntroTest : public ProgramTest {
 protected:
  // Start() runs the program's window creation, which shows the intro, so every test begins with
  // the intro current.
  void SetUp() override { Start(); }
  OEngine* Intro() { return g_introScreen; }
};

TEST_F(IntroTest, StartShowsTheIntroAsASplashInTheMiddleOfTheDesktop) {
  EXPECT_EQ(g_currentScreen, Intro());
  ASSERT_FALSE(platform.windowRectCalls.empty());
  // 1280 x 1024 desktop: the 400 x 400 splash at (440, 312).
  EXPECT_EQ(platform.windowRectCalls.front(), (FakePlatform::WindowRect{440, 312, 400, 400}));
  EXPECT_EQ(Intro()->drawMode, DrawDirty);
  EXPECT_EQ(Intro()->backgroundColor, 0xC8C8C8);
  // The splash is on the screen before the loop runs.
  EXPECT_GT(platform.blits.size(), 0u);
  EXPECT_NE(g_helpWnd, nullptr);
  EXPECT_NE(g_exitWnd, nullptr);
}

TEST_F(IntroTest, VersionTextAndPicturesStandWhereTheIntroPutsThem) {
  AIntroWnd& intro = *g_introScreen;
  EXPECT_EQ(intro.pulsingPicture->x, 3);
  EXPECT_EQ(intro.pulsingPicture->y, 62);
  EXPECT_EQ(intro.versionText->x, 18);
  EXPECT_EQ(intro.versionText->y, 337);
  EXPECT_EQ(intro.versionText->z, -1000);
  EXPECT_TRUE(intro.versionText->shadow);
  EXPECT_EQ(intro.stillPicture->frames[0]->colorKey, 0x004129);
  EXPECT_EQ(intro.pulsingPicture->frames[0]->transparency, 255);
}

TEST_F(IntroTest, ThePulsingPictureStepsByTenAndTurnsAtTheEnds) {
  AIntroWnd& intro = *g_introScreen;
  Tick();
  EXPECT_EQ(intro.level, 245);
  // From 245, twenty-three more steps of 10 reach 245 - 230 = 15.
  Ticks(23);
  EXPECT_EQ(intro.level, 15);
  Tick();
  EXPECT_EQ(intro.level, 5);
  Tick();  // 5 - 10 reaches the end: the direction turns, the level stays
  EXPECT_EQ(intro.level, 5);
  EXPECT_EQ(intro.direction, 1);
  Tick();
  EXPECT_EQ(intro.level, 15);
  EXPECT_EQ(intro.pulsingPicture->frames[0]->transparency, 15);
}

TEST_F(IntroTest, WithoutInputTheGameScreenTakesOverOnTheFirstTickPastFiveSeconds) {
  // At 30 ms per tick, 166 ticks make 4980 ms, still under five seconds; the 167th tick brings the
  // total to 5010 ms.
  Ticks(166);  // 4980 ms
  EXPECT_EQ(g_currentScreen, Intro());
  Tick();
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  // The 800 x 600 game window is centred on the 1280 x 1024 desktop: (1280 - 800) / 2 = 240 and
  // (1024 - 600) / 2 = 212.
  EXPECT_EQ(platform.windowRectCalls.back(), (FakePlatform::WindowRect{240, 212, 800, 600}));
  EXPECT_EQ(g_gameScreen->underlying, nullptr);
  EXPECT_EQ(Intro()->backBuffer, nullptr);
}

TEST_F(IntroTest, APressAloneKeepsTheIntroAndTheReleaseEndsIt) {
  Press(50, 50);
  EXPECT_EQ(g_currentScreen, Intro());
  Release(50, 50);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(IntroTest, TheKeyThatEndsTheIntroDoesNotReachTheGameScreen) {
  // Only the key-down is sent. The intro ends on it, and the game screen must not take it as its
  // own Escape.
  window.HandleMessage(FakePlatform::Key(EventType::KeyDown, kKeyEscape));
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_FALSE(Game().paused);  // Esc on the game screen pauses it
  Key(kKeyEscape);
  EXPECT_TRUE(Game().paused);
}

TEST_F(IntroTest, ACloseAskedTwiceHandsOverOnce) {
  Click(10, 10);
  const std::size_t moves = platform.windowRectCalls.size();
  // The click already handed over, so a second Close and a tick past five seconds must not move
  // the window again.
  g_introScreen->Close(kResultOk);
  g_introScreen->Tick(6000);
  EXPECT_EQ(platform.windowRectCalls.size(), moves);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_EQ(g_gameScreen->underlying, nullptr);
  // Cancelling the exit dialog must return to the game screen, not to the closed intro.
  ShowExit();
  g_exitWnd->Close(kResultCancel);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

using IntroFatalTest = ProgramTest;

TEST_F(IntroFatalTest, AMissingPictureIsReportedWithItsMessage) {
  // Taken before the working folder changes, while the build's data folder is still current.
  const std::filesystem::path still = std::filesystem::absolute(kIntroStillFile);
  const std::filesystem::path data = saveHome / "data";
  std::filesystem::create_directories(data / "clp");
  // Runs from a data folder with an empty clp folder, so the intro's relative picture paths find
  // nothing there.
  std::filesystem::current_path(data);
  {
    // The first picture fails, its pointer stays null, and the fatal error names i1.clp.
    AIntroWnd intro(nullptr, 0, 0, 600, 600);
    EXPECT_EQ(intro.stillPicture, nullptr);
    ExpectFatalError(platform, kMissingFileExitCode, "File i1.clp not found!!!");
  }
  std::filesystem::copy_file(still, data / kIntroStillFile);
  AIntroWnd intro(nullptr, 0, 0, 600, 600);
  EXPECT_NE(intro.stillPicture, nullptr);
  EXPECT_EQ(intro.pulsingPicture, nullptr);
  ExpectFatalError(platform, kMissingFileExitCode, "File i2.clp not found!!!");
}

}  // namespace
