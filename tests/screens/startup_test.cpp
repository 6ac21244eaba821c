// Start-up and shut-down of the whole program on the fake platform.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/confirm_dialogs.h"
#include "screens/game_over_dialog.h"
#include "screens/help_dialog.h"
#include "screens/intro_wnd.h"
#include "platform/ending.h"
#include "screens/options_dialog.h"
#include "screens/save_file.h"
#include "screens/scores_table.h"
#include "screens/top10_dialog.h"
#include "tests/screens/program_fixture.h"
#include "tests/support/fatal_check.h"

namespace {

using StartupTest = ProgramTest;

TEST_F(StartupTest, TheSplashStandsInTheMiddleOfAnyDesktop) {
  struct Case {
    int desktopWidth, desktopHeight, x, y;
  } cases[] = {{800, 600, 200, 100}, {1280, 1024, 440, 312}, {1024, 768, 312, 184},
               {640, 480, 120, 40},  {320, 240, 0, 0},      {1024, 300, 312, 0}};
  for (const Case& c : cases) {
    platform.desktopWidth = c.desktopWidth;
    platform.desktopHeight = c.desktopHeight;
    platform.windowRectCalls.clear();
    Start();
    ASSERT_FALSE(platform.windowRectCalls.empty());
    EXPECT_EQ(platform.windowRectCalls.front(), (FakePlatform::WindowRect{c.x, c.y, 400, 400}))
        << c.desktopWidth;
    Stop();
  }
}

// The splash is presented before the rest is loaded, so it is on the screen
// when a missing button stops the loading with its message.
TEST_F(StartupTest, TheSplashIsOnTheScreenWhenAMissingButtonEndsTheLoading) {
  const std::filesystem::path data = saveHome / "data";
  std::filesystem::create_directories(data);
  std::filesystem::copy(std::filesystem::current_path(), data,
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(data / "clp" / "but7.clp");
  std::filesystem::current_path(data);
  window.noCaption = true;
  EXPECT_FALSE(window.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight, kShowNormal));
  EXPECT_GT(platform.framesShown, 0);
  EXPECT_NE(platform.ScreenPixel(200, 200), 0);
  ExpectFatalError(platform, kMissingFileExitCode, "Error: file clp/but7.clp not found!");
}

TEST_F(StartupTest, EveryScreenIsMadeWithItsPlaceAndColour) {
  Start();
  struct Case {
    const OEngine* screen;
    int x, y, width, height;
  } cases[] = {{g_gameScreen, 0, 0, 800, 600},       {g_introScreen, 0, 0, 600, 600},
               {g_helpWnd, 20, 20, 560, 560},        {g_gameOverWnd, 109, 150, 410, 310},
               {g_optionsWnd, 100, 20, 410, 560},    {g_top10Wnd, 100, 20, 410, 560},
               {g_restartWnd, 120, 200, 360, 210},   {g_clearTop10Wnd, 120, 200, 360, 210},
               {g_exitWnd, 120, 200, 360, 210}};
  for (const Case& c : cases) {
    ASSERT_NE(c.screen, nullptr);
    EXPECT_EQ(c.screen->originX, c.x);
    EXPECT_EQ(c.screen->originY, c.y);
    EXPECT_EQ(c.screen->width, c.width);
    EXPECT_EQ(c.screen->height, c.height);
    const bool dialog = c.screen != g_gameScreen && c.screen != g_introScreen;
    if (dialog) {
      EXPECT_EQ(c.screen->backgroundColor, 0xA4A4FC) << c.x;
      EXPECT_EQ(c.screen->drawMode, DrawFull) << c.x;
    }
  }
  EXPECT_EQ(g_gameScreen->drawMode, DrawDirty);
  EXPECT_EQ(g_gameScreen->backgroundColor, 0xA4A4FC);
}

TEST_F(StartupTest, ClosingWithADialogOpenStillSavesAndDeletesEveryScreen) {
  StartPlaying();
  Game().gameSpeed = 1;
  ShowOptions();
  ASSERT_EQ(g_currentScreen, g_optionsWnd);
  std::filesystem::remove(SaveFile());
  window.HandleMessage(FakePlatform::Of(EventType::Close));
  Stop();
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
  EXPECT_EQ(g_optionsWnd, nullptr);
  EXPECT_EQ(g_introScreen, nullptr);
  EXPECT_EQ(g_gameScreen, nullptr);
  StartPlaying();
  EXPECT_EQ(Game().gameSpeed, 1);
}

// A save that fails during play (the options' OK, here) is told in the box
// at that save, once for its cause; a save that fails at the close is said on
// standard error alone.
TEST_F(StartupTest, AFailedSaveIsToldAtThatSaveOnceAndNotAtTheClose) {
  const std::string box = "Your game could not be saved:\n" + SaveFile().string() +
                          "\nIs a directory.\n\nWhat was saved before is kept as it was. "
                          "The game\ngoes on and tries again at its next save.";
  const std::string line = "plinkora: cannot save " + SaveFile().string() + ": Is a directory\n";
  struct Case {
    const char* what;
    int optionSaves;
    std::vector<std::string> boxes;
    std::string said;
  };
  const Case cases[] = {
      {"at the close only", 0, {}, line},
      {"one save during play", 1, {box}, line + line},
      {"two saves during play", 2, {box}, line + line + line},
  };
  for (const Case& c : cases) {
    StartPlaying();
    // The save is replaced by a rename, which a folder at its name refuses.
    std::filesystem::remove(SaveFile());
    std::filesystem::create_directory(SaveFile());
    testing::internal::CaptureStderr();
    for (int save = 0; save < c.optionSaves; ++save) {
      ShowOptions();
      ASSERT_EQ(g_currentScreen, g_optionsWnd) << c.what;
      Key(kKeyEnter);
      ASSERT_EQ(g_currentScreen, g_gameScreen) << c.what;
    }
    Stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
    std::vector<std::string> shown;
    for (const auto& record : platform.messageBoxes) shown.push_back(record.text);
    EXPECT_EQ(shown, c.boxes) << c.what;
    platform.messageBoxes.clear();
    std::filesystem::remove_all(saveHome);
  }
}

// Every save makes the folder of the save's own name where it is missing, as a
// first start needs, and never the folder a link at that name leads into: a
// link into a folder not made yet (a share not mounted) stays, and the save
// makes nothing there, saves nothing and says so until that folder is there.
TEST_F(StartupTest, ASaveMakesItsOwnFolderButNeverTheOneALinkLeadsInto) {
  namespace fs = std::filesystem;
  const fs::path unmounted = saveHome / "not mounted";
  const fs::path target = unmounted / "game.dat";
  const auto saveDuringPlay = [this] {
    ShowOptions();
    ASSERT_EQ(g_currentScreen, g_optionsWnd);
    Key(kKeyEnter);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
  };
  fs::create_directories(SaveFile().parent_path());
  fs::create_symlink(target, SaveFile());
  testing::internal::CaptureStderr();
  StartPlaying();
  saveDuringPlay();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(unmounted)) << "no folder is made at the link's end";
  EXPECT_EQ(fs::read_symlink(SaveFile()), target) << "the link stays";
  EXPECT_NE(said.find("plinkora: cannot save " + target.string() + ": No such file or directory\n"),
            std::string::npos)
      << said;
  ASSERT_EQ(platform.messageBoxes.size(), 1u) << "told once for its cause";
  EXPECT_NE(platform.messageBoxes.front().text.find(target.string() + "\nNo such file or directory."),
            std::string::npos)
      << platform.messageBoxes.front().text;

  fs::create_directory(unmounted);  // the share is mounted
  saveDuringPlay();
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "saved through the link";
  EXPECT_EQ(fs::read_symlink(SaveFile()), target);

  fs::remove_all(SaveFile().parent_path());  // the save's own folder goes, link and all
  saveDuringPlay();
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(SaveFile()))) << "its folder is made again";
  EXPECT_EQ(platform.messageBoxes.size(), 1u);
}

// The death test's process forks from this one, so its save lands in this
// test's folder, where the test then reads it.
class ForkedDeathTests {
 public:
  ForkedDeathTests() : style_(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "fast");
  }
  ~ForkedDeathTests() { GTEST_FLAG_SET(death_test_style, style_); }
  ForkedDeathTests(const ForkedDeathTests&) = delete;
  ForkedDeathTests& operator=(const ForkedDeathTests&) = delete;

 private:
  std::string style_;
};

TEST_F(StartupTest, ALostDisplaySavesTheGameAsTheNormalCloseDoes) {
  const ForkedDeathTests forked;
  StartPlaying();
  Game().gameSpeed = 1;
  std::filesystem::remove(SaveFile());
  EXPECT_EXIT(EndForLostDisplay(":1"), testing::ExitedWithCode(kDisplayLostExitCode),
              "display :1 was lost");
  OConfig tree;
  SaveOptionValues values;
  TScoresTable scores;
  ASSERT_TRUE(ReadSaveFile(SaveFile().string(), tree, values, scores));
  EXPECT_EQ(values.gameSpeed, 1);
}

// The ends that save: the loop's end and a lost display (in a forked process
// whose save the test then reads).
enum class End { kClose, kLostDisplay };

class ScoreAtTheEndTest : public ProgramTest {
 protected:
  void EndProgram(End end) {
    if (end == End::kClose) {
      Stop();
      return;
    }
    const ForkedDeathTests forked;
    EXPECT_EXIT(EndForLostDisplay(":1"), testing::ExitedWithCode(kDisplayLostExitCode),
                "display :1 was lost");
  }
  void ReadSave() {
    OConfig tree;
    ASSERT_TRUE(ReadSaveFile(SaveFile().string(), tree, saved, savedScores));
  }
  static std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    return ScoresDateText(day);
  }

  SaveOptionValues saved;
  TScoresTable savedScores;
};

// Whatever ends the program while the game-over dialog asks for the name, the
// row is stored as OK would store it, and no dialog opens (the high scores
// would add their filler rows); Esc, the player's choice, stores nothing.
TEST_F(ScoreAtTheEndTest, ANameBeingAskedForIsStoredBeforeTheSave) {
  struct Case {
    End end;
    const char* typed;  // replaces the name in the field; null: Esc instead
    const char* stored;  // null: no row
  } cases[] = {{End::kClose, "Zed", "Zed"},          {End::kLostDisplay, "Zed", "Zed"},
               {End::kClose, "", "Anonymous"},       {End::kLostDisplay, "", "Anonymous"},
               {End::kClose, nullptr, nullptr},      {End::kLostDisplay, nullptr, nullptr}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.end == End::kClose ? "close" : "lost display") +
                             ", typed " + (c.typed != nullptr ? c.typed : "Esc");
    StartPlaying();
    Game().playerName = "Bo";
    Game().level = 2;
    Game().score = 777;
    ShowGameOver();
    ASSERT_EQ(g_currentScreen, g_gameOverWnd) << what;
    ASSERT_NE(g_gameOverWnd->nameEdit, nullptr) << what;
    if (c.typed != nullptr) {
      Key(kKeyEnd);
      for (int i = 0; i < 15; ++i) window.HandleMessage(FakePlatform::Char(kKeyBack));
      Type(c.typed);
    } else {
      Key(kKeyEscape);
    }
    const std::string category = ScoresCategory(Game().gameKind, 2);
    const std::string before = Today();
    EndProgram(c.end);
    const std::string after = Today();
    ReadSave();
    EXPECT_TRUE(saved.newGameNeeded) << what;
    if (c.stored == nullptr) {
      EXPECT_TRUE(savedScores.rows.empty()) << what;
      EXPECT_EQ(saved.playerName, "Bo") << what;
    } else {
      ASSERT_EQ(savedScores.rows.size(), 1u) << what;
      const auto& [score, row] = *savedScores.rows.begin();
      EXPECT_EQ(score, 777) << what;
      EXPECT_EQ(row.name, c.stored) << what;
      EXPECT_EQ(row.category, category) << what;
      EXPECT_TRUE(row.date == before || row.date == after) << what << ": " << row.date;
      EXPECT_EQ(saved.playerName, c.stored) << what;
    }
    EXPECT_TRUE(platform.messageBoxes.empty()) << what;
    if (started) Stop();
    std::filesystem::remove_all(saveHome);
  }
}

}  // namespace
