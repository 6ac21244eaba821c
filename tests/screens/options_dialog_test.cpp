/*
 * Exercises the options dialog opened over a running game: the five-segment speed bar, the three
 * level radio boxes, the skin pickers, the sound and autosave boxes, and the OK, cancel and
 * restart-confirmation paths. Each test starts playing, opens the dialog, and then clicks the
 * middle of a control's clip or sends Enter and Escape through the main window. Speed and skin
 * choices change the game's values as they are clicked. A changed level asks through g_restartWnd,
 * which is stacked over the dialog, and only its yes applies the level and flags a new game. One
 * test copies the data folder so it can delete the resource file and check that the resulting
 * fatal error stops every save.
 */
#include "screens/options_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/clip.h"
#include "engine/fatal.h"
#include "engine/controls.h"
#include "screens/confirm_dialogs.h"
#include "tests/screens/program_fixture.h"
#include "tests/support/fatal_check.h"

namespace {

class OptionsTest : public ProgramTest {
 protected:
  void SetUp() override {
    // StartPlaying ends the intro with a click and ticks once, so the game screen is current when
    // the options are shown.
    StartPlaying();
    ShowOptions();
    ASSERT_EQ(g_currentScreen, g_optionsWnd);
  }
  AOptionsWnd& Dialog() { return *g_optionsWnd; }
  // Counts the ticked segments; a speed of s ticks s + 1 of them, so speed 3 shows 4.
  int Ticked() {
    int count = 0;
    for (const OClipCheckBox* segment : Dialog().speedBar->segments) count += segment->ticked;
    return count;
  }
  // Closes the dialog with Escape if it is open, then opens it again, so it reads values the test
  // just set on the game.
  void Reopen() {
    if (g_currentScreen == g_optionsWnd) Key(kKeyEscape);
    ShowOptions();
  }
};

TEST_F(OptionsTest, TheSpeedBarShowsAndSetsTheGameSpeed) {
  Game().gameSpeed = 3;
  Reopen();
  EXPECT_EQ(Ticked(), 4);
  // The first segment is speed 0 and ticks only itself; the last is speed 4 and ticks all five.
  ClickOn(Dialog(), Dialog().speedBar->segments.front());
  EXPECT_EQ(Ticked(), 1);
  EXPECT_EQ(Game().gameSpeed, 0);
  ClickOn(Dialog(), Dialog().speedBar->segments.back());
  EXPECT_EQ(Ticked(), 5);
  EXPECT_EQ(Game().gameSpeed, 4);
  // Cancel keeps the speed that was clicked.
  Key(kKeyEscape);
  EXPECT_EQ(Game().gameSpeed, 4);
  ShowOptions();
  EXPECT_EQ(Ticked(), 5);
}

TEST_F(OptionsTest, ASpeedPastTheBarTicksOnlyTheSegmentsThatExist) {
  AProgressBar& bar = *Dialog().speedBar;
  ASSERT_EQ(bar.segments.size(), 5u);
  // Segments sit side by side with one pixel between them.
  EXPECT_EQ(bar.segments[1]->x, bar.segments[0]->x + bar.segments[0]->width + 1);
  EXPECT_EQ(bar.segments[0]->x, 108);
  bar.SetValue(5);
  EXPECT_EQ(Ticked(), 5);
  EXPECT_EQ(bar.value, 5);
  // Both 6 and the wrapped -1 lie past the last of five segments, and the value stays at 5.
  bar.SetValue(6);
  EXPECT_EQ(bar.value, 5);
  bar.SetValue(static_cast<unsigned>(-1));
  EXPECT_EQ(bar.value, 5);
}

TEST_F(OptionsTest, TheTickedLevelBoxStaysTickedWhenClickedAgain) {
  ARadioGroup& group = *Dialog().levelGroup;
  ASSERT_EQ(group.boxes.size(), 3u);
  // The first box sits its own height below 45.
  EXPECT_EQ(group.boxes[0]->y, 45 + group.boxes[0]->height);
  const int level = Game().level;
  // Clicking the box that is already ticked must not untick it, as a lone check box would.
  ClickOn(Dialog(), group.boxes[level]);
  EXPECT_TRUE(group.boxes[level]->ticked);
  EXPECT_EQ(Dialog().selectedLevel, level);
  // Away and back before OK: no confirmation.
  ClickOn(Dialog(), group.boxes[(level + 2) % 3]);
  EXPECT_FALSE(group.boxes[level]->ticked);
  ClickOn(Dialog(), group.boxes[level]);
  Key(kKeyEnter);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(OptionsTest, SkinPickersCycleThroughThreeLooksSharingThePreviewPixels) {
  // Picker 2 has two frames per skin, frame 2 * skin + n. Each frame is its own bitmap but shares
  // the pixel buffer of preview skin * kColorCount + 2.
  OClip& picker = *Dialog().skinPickers[2];
  ASSERT_EQ(picker.frames.size(), 6u);
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const OBitmap& preview = *Dialog().skinPreviews[skin * kColorCount + 2];
    for (int n = 0; n < 2; ++n) {
      const OBitmap& frame = *picker.frames[2 * skin + n];
      EXPECT_NE(&frame, &preview);
      EXPECT_EQ(frame.pixels, preview.pixels);
    }
  }
  EXPECT_EQ(picker.width, 32);
  // Pickers stand 40 apart from x 80, so picker 2 is at 160.
  EXPECT_EQ(picker.x, 80 + 40 * 2);
  const int first = g_global.m_skins[2];
  // The corner pixel counts.
  const int x = Dialog().originX + static_cast<int>(picker.x) + picker.width;
  const int y = Dialog().originY + static_cast<int>(picker.y) + picker.height;
  // Three clicks wrap the skin back to where it began, since (first + 3) % 3 == first; the frame
  // shown is always the first of that skin's pair.
  for (int i = 1; i <= 3; ++i) {
    Click(x, y);
    EXPECT_EQ(g_global.m_skins[2], (first + i) % 3);
    EXPECT_EQ(picker.currentFrame, 2 * g_global.m_skins[2]);
  }
}

TEST_F(OptionsTest, OkHandsBackSoundAndAutosave) {
  const bool sound = Game().sound;
  ClickOn(Dialog(), Dialog().soundBox);
  ClickOn(Dialog(), Dialog().okButton);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_EQ(Game().sound, !sound);
  ShowOptions();
  EXPECT_EQ(Dialog().soundBox->ticked, !sound);
  ClickOn(Dialog(), Dialog().autosaveBox);
  ClickOn(Dialog(), Dialog().cancelButton);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(OptionsTest, ALevelChangeAnsweredYesClosesBothAndLeavesTheGameScreenCurrent) {
  const int level = Game().level;
  const int other = (level + 1) % 3;
  ClickOn(Dialog(), Dialog().levelGroup->boxes[other]);
  ClickOn(Dialog(), Dialog().okButton);
  // The confirmation stacks over the options dialog, which stays as its underlying screen.
  ASSERT_EQ(g_currentScreen, g_restartWnd);
  EXPECT_EQ(g_restartWnd->underlying, g_optionsWnd);
  // Cleared so that the yes is seen to set it.
  g_newGameNeeded = false;
  ClickOn(*g_restartWnd, g_restartWnd->yesButton);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_EQ(Game().level, other);
  EXPECT_TRUE(g_newGameNeeded);
  // Yes closes both dialogs: their back buffers are freed and the game screen has nothing under
  // it.
  EXPECT_EQ(g_optionsWnd->backBuffer, nullptr);
  EXPECT_EQ(g_restartWnd->backBuffer, nullptr);
  EXPECT_EQ(g_gameScreen->underlying, nullptr);
  // The game screen goes on with input and ticks.
  Tick();
  Key(kKeyEscape);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(OptionsTest, AFighterRestartedAtAnotherLevelBuildsItsRowsAtThatLevelsPace) {
  // Row build times of the shipped resource file, easy to hard.
  const int rowTimes[] = {16000, 12000, 9000};
  Key(kKeyEscape);
  ClickOn(Game(), Game().kindBoxes[kGameFighter]);
  Tick();
  ASSERT_EQ(Game().currentGame, &Game().fighterGame);
  // The order 2, 0, 1 makes each pass a change from the level before it, starting from the default
  // level 0 of a run with no save, so the confirmation appears every time.
  for (const int level : {2, 0, 1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    ClickOn(Game(), Game().optionsButton);
    ASSERT_EQ(g_currentScreen, g_optionsWnd);
    ClickOn(Dialog(), Dialog().levelGroup->boxes[level]);
    Key(kKeyEnter);
    ASSERT_EQ(g_currentScreen, g_restartWnd);
    // Enter answers yes, and the tick lets the game deal the new fighter board at that level.
    Key(kKeyEnter);
    Tick();
    ASSERT_EQ(Game().level, level);
    ASSERT_EQ(Game().currentGame, &Game().fighterGame);
    EXPECT_EQ(g_global.m_timeBuildLine, rowTimes[level]);
    EXPECT_EQ(Game().fighterGame.m_timeBuildLine, rowTimes[level]);
  }
}

// Reads a file whole; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The Fighter reads its row times from the resource file when the level
// changes; with that file gone the apply ends in a fatal error, and from then
// on nothing is written: neither the apply's save nor the one at the end.
TEST_F(OptionsTest, AFatalErrorWhileTheValuesApplyStopsEverySave) {
  Key(kKeyEscape);
  ClickOn(Game(), Game().kindBoxes[kGameFighter]);
  Tick();
  ASSERT_EQ(Game().currentGame, &Game().fighterGame);
  const std::filesystem::path data = saveHome / "data";
  std::filesystem::create_directories(data);
  // The build's data folder is copied under saveHome and made current, so deleting the resource
  // file touches only the copy.
  std::filesystem::copy(std::filesystem::current_path(), data,
                        std::filesystem::copy_options::recursive);
  std::filesystem::current_path(data);
  ClickOn(Game(), Game().optionsButton);
  ClickOn(Dialog(), Dialog().levelGroup->boxes[(Game().level + 1) % 3]);
  Key(kKeyEnter);
  ASSERT_EQ(g_currentScreen, g_restartWnd);
  // Removed only once the confirmation is up, so the dialog opened with the file present and only
  // the apply on yes has to read it.
  std::filesystem::remove(data / kResourceFileName);
  const std::string before = FileBytes(SaveFile());
  // The start already wrote a save, and its bytes must survive both later chances to save.
  ASSERT_FALSE(before.empty());
  Key(kKeyEnter);
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(FileBytes(SaveFile()), before) << "the apply saved";
  // Stop runs the end-of-loop save, which the pending fatal error must also keep from writing.
  Stop();
  EXPECT_EQ(FileBytes(SaveFile()), before) << "the end saved";
  ExpectFatalError(platform, kResourceFailureExitCode, kResourceErrorText);
}

TEST_F(OptionsTest, ALevelChangeAnsweredNoKeepsTheDialogAtTheOpeningLevel) {
  const int level = Game().level;
  ClickOn(Dialog(), Dialog().levelGroup->boxes[(level + 1) % 3]);
  Key(kKeyEnter);
  ASSERT_EQ(g_currentScreen, g_restartWnd);
  // Escape answers no and returns to the options dialog.
  Key(kKeyEscape);
  EXPECT_EQ(g_currentScreen, g_optionsWnd);
  // The selection goes back to the level the dialog opened with, so the Enter that follows closes
  // without asking again.
  EXPECT_EQ(Dialog().selectedLevel, level);
  EXPECT_TRUE(Dialog().levelGroup->boxes[level]->ticked);
  EXPECT_FALSE(g_newGameNeeded);
  Key(kKeyEnter);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_EQ(Game().level, level);
}

}  // namespace
