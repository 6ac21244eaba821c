/*
 * Checks CGlobal, the holder of game-wide settings: its defaults, how Load and LoadOrReport read
 * the encrypted resource file into board sizes, speed bounds and per-difficulty tuning, and how
 * bad values or unreadable files are refused. Each test writes its own encrypted file under a
 * per-process temporary name through Write, and TearDown deletes all of them afterwards. Only the
 * reporting variants raise the fatal resource error; plain Load just returns false. Further tests
 * cover panel switching, BoardFitsArea, and the shipped resource file, played on BoardTest's
 * headless screen and game.
 */
#include "games/global.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/cipher.h"
#include "engine/clip.h"
#include "engine/config.h"
#include "engine/settings.h"
#include "tests/games/board_fixture.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fatal_check.h"
#include "tests/support/game_data.h"

namespace {

// Section names in the order of the game index, so kGames[g] builds the keys that are read back
// from m_boardSizes[g].
constexpr const char* kGames[kGameCount] = {"CollectorGame", "CollapseGame", "RemoverGame",
                                            "TurnGame", "CClassicCollapseGame"};
constexpr const char* kLevels[kDifficultyCount] = {"easy", "medium", "hard"};

// Sizes chosen so each (game, level) pair gets its own: columns minus rows is 6 + game, which
// fixes the game and then the level. For example, game 4 at level 2 is 20 by 10, and game 0 at
// level 0 is 10 by 4.
int TestColumns(int game, int level) { return 10 + 2 * game + level; }
int TestRows(int game, int level) { return 4 + game + level; }

// Every board size, each one different, as flat dotted keys.
std::string AllBoardSizes() {
  std::string text;
  for (int game = 0; game < kGameCount; ++game)
    for (int level = 0; level < kDifficultyCount; ++level) {
      // For game 0 at easy this writes "CollectorGame.easy.w = 10" and "CollectorGame.easy.h = 4".
      const std::string prefix = std::string(kGames[game]) + "." + kLevels[level];
      text += prefix + ".w = " + std::to_string(TestColumns(game, level)) + "\n";
      text += prefix + ".h = " + std::to_string(TestRows(game, level)) + "\n";
    }
  return text;
}

// Tests of this file run side by side in separate processes: each its own files.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "board_global_" + std::to_string(getpid()) + "_" + name;
}

class GlobalTest : public testing::Test {
 protected:
  // Every file of this process's TempPath goes with the test.
  void TearDown() override {
    // TempPath("") gives the directory plus the bare "board_global_<pid>_" prefix: the directory
    // part says where to look, and the file part is what every name of this process starts with.
    const std::filesystem::path prefix = TempPath("");
    // The error_code overloads keep a missing directory or a failed removal from throwing during
    // teardown.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.parent_path(), error)) {
      if (entry.path().filename().string().starts_with(prefix.filename().string())) {
        std::filesystem::remove(entry.path(), error);
      }
    }
  }

  std::string Write(const std::string& text, const char* name = kResourceFileName) {
    const std::string path = TempPath(name);
    // Encrypts with the resource key that Load reads with; the otherkey case below writes with a
    // different key to show a mismatch.
    EXPECT_TRUE(SaveEncryptedFile(path, text, kResourceConfigKey, kCipherKeyLength));
    return path;
  }

  void ExpectResourceFailureReported() {
    ExpectFatalError(platform, kResourceFailureExitCode,
                     "Unable loading game resources! (\"plnkgame.cfg\")\n Please reinstall.");
  }

  FakePlatform platform;
  CGlobal settings;
};

TEST_F(GlobalTest, StartsWithItsDefaultsBeforeTheFileIsRead) {
  EXPECT_EQ(settings.m_score, 0);
  EXPECT_EQ(settings.m_pieceLayer, 5);
  // Before any load, difficulty points at m_easy.
  EXPECT_EQ(settings.m_difficulty, &settings.m_easy);
  EXPECT_DOUBLE_EQ(settings.m_kvmin, 0.5);
  EXPECT_DOUBLE_EQ(settings.m_kvmax, 1.5);
  EXPECT_DOUBLE_EQ(settings.m_speedCoef, 1.0);
  EXPECT_TRUE(settings.m_soundOn);
  for (int skin : settings.m_skins) EXPECT_EQ(skin, 0);
  EXPECT_EQ(settings.m_panelChaser, nullptr);
  EXPECT_EQ(settings.m_panelBonusRound, nullptr);
  EXPECT_EQ(settings.m_panelDuel, nullptr);
  EXPECT_EQ(settings.m_panelDefault, nullptr);
  EXPECT_EQ(settings.m_pieceClips, nullptr);
  // -1 marks a size not yet read; the refusal tests look for it to show that a failed load stored
  // nothing.
  EXPECT_EQ(settings.m_boardSizes[kGameChaser][kDifficultyHard][kBoardRows], -1);
  for (const DifficultySettings* level : {&settings.m_easy, &settings.m_medium, &settings.m_hard}) {
    EXPECT_EQ(level->alphaStep, 15);
    EXPECT_DOUBLE_EQ(level->speed, 8.0);
    EXPECT_EQ(level->timeEndLevel, 209);
  }
}

TEST_F(GlobalTest, ReadsEveryKeyOfTheResourceFile) {
  // The three difficulties use three spellings the reader accepts: a one-line block, dotted keys,
  // and a multi-line block holding a // comment.
  const std::string text = AllBoardSizes() +
                           "kvmin = 0.25\n"
                           "kvmax = 2.75\n"
                           "easy = { alphaStep = 11 speed = 7 timeEndLevel = 300 }\n"
                           "medium.alphaStep = 12\nmedium.speed = 9\nmedium.timeEndLevel = 301\n"
                           "hard = {\n alphaStep = 13 // fast\n speed = 10\n timeEndLevel = 302\n}\n";
  // Set away from easy, so the check below shows that Load puts the difficulty back to m_easy.
  settings.m_difficulty = &settings.m_hard;
  ASSERT_TRUE(settings.Load(Write(text)));
  EXPECT_DOUBLE_EQ(settings.m_kvmin, 0.25);
  EXPECT_DOUBLE_EQ(settings.m_kvmax, 2.75);
  // The expected 2.5 is kvmax − kvmin (2.75 − 0.25), just as the default 1.0 is 1.5 − 0.5.
  EXPECT_DOUBLE_EQ(settings.m_speedCoef, 2.5);
  EXPECT_EQ(settings.m_difficulty, &settings.m_easy);
  EXPECT_EQ(settings.m_easy.alphaStep, 11);
  EXPECT_DOUBLE_EQ(settings.m_easy.speed, 7.0);
  EXPECT_EQ(settings.m_easy.timeEndLevel, 300);
  EXPECT_EQ(settings.m_medium.alphaStep, 12);
  EXPECT_DOUBLE_EQ(settings.m_medium.speed, 9.0);
  EXPECT_EQ(settings.m_medium.timeEndLevel, 301);
  EXPECT_EQ(settings.m_hard.alphaStep, 13);
  EXPECT_DOUBLE_EQ(settings.m_hard.speed, 10.0);
  EXPECT_EQ(settings.m_hard.timeEndLevel, 302);
  for (int game = 0; game < kGameCount; ++game)
    for (int level = 0; level < kDifficultyCount; ++level) {
      EXPECT_EQ(settings.m_boardSizes[game][level][kBoardColumns], TestColumns(game, level))
          << kGames[game] << "." << kLevels[level];
      EXPECT_EQ(settings.m_boardSizes[game][level][kBoardRows], TestRows(game, level))
          << kGames[game] << "." << kLevels[level];
    }
}

TEST_F(GlobalTest, BoardSizesComeFromNestedBlocksAsWell) {
  // The nested block follows the flat keys for the same game, so its 30 by 29 replaces the flat 20
  // by 10 at hard, read back through kGameChaser.
  std::string text = AllBoardSizes() + "CClassicCollapseGame = { hard = { w = 30 h = 29 } }\n";
  ASSERT_TRUE(settings.Load(Write(text)));
  EXPECT_EQ(settings.m_boardSizes[kGameChaser][kDifficultyHard][kBoardColumns], 30);
  EXPECT_EQ(settings.m_boardSizes[kGameChaser][kDifficultyHard][kBoardRows], 29);
}

TEST_F(GlobalTest, MissingTuningKeysTakeTheirDefaults) {
  ASSERT_TRUE(settings.Load(Write(AllBoardSizes())));
  EXPECT_DOUBLE_EQ(settings.m_speedCoef, 1.0);
  for (const DifficultySettings* level : {&settings.m_easy, &settings.m_medium, &settings.m_hard}) {
    EXPECT_EQ(level->alphaStep, 15);
    EXPECT_DOUBLE_EQ(level->speed, 8.0);
    EXPECT_EQ(level->timeEndLevel, 209);
  }
}

TEST_F(GlobalTest, SpeedIsReadAsAWholeNumber) {
  // 8.9 becomes 8: the value is taken as an integer and then stored in the double.
  ASSERT_TRUE(settings.Load(Write(AllBoardSizes() + "easy.speed = 8.9\n")));
  EXPECT_DOUBLE_EQ(settings.m_easy.speed, 8.0);
}

TEST_F(GlobalTest, KeysBeforeASyntaxErrorStand) {
  // Reading stops at the bad line, yet Load still succeeds: kvmin before it is kept, and kvmax
  // after it keeps its default 1.5.
  ASSERT_TRUE(settings.Load(Write(AllBoardSizes() + "kvmin = 0.75\nbroken here\nkvmax = 9\n")));
  EXPECT_DOUBLE_EQ(settings.m_kvmin, 0.75);
  EXPECT_DOUBLE_EQ(settings.m_kvmax, 1.5);
}

struct ResourceCase {
  const char* name;
  const char* extra;  // replaces one value, later keys win
};
void PrintTo(const ResourceCase& c, std::ostream* os) { *os << c.name; }

class UnusableResourceValue : public GlobalTest, public testing::WithParamInterface<ResourceCase> {};

TEST_P(UnusableResourceValue, IsRefusedAndNothingChanges) {
  // kvmin = 0.1 comes before the bad value, so m_kvmin staying 0.5 shows that a refused file
  // changes nothing at all, not even keys read before the fault. The -1 board size shows the same
  // for sizes.
  std::string text = AllBoardSizes() + "kvmin = 0.1\n" + GetParam().extra;
  EXPECT_FALSE(settings.Load(Write(text)));
  EXPECT_DOUBLE_EQ(settings.m_kvmin, 0.5);
  EXPECT_EQ(settings.m_boardSizes[kGameCreator][kDifficultyEasy][kBoardColumns], -1);
}

TEST_P(UnusableResourceValue, IsReportedAsTheFatalResourceFailure) {
  const std::string path = Write(AllBoardSizes() + GetParam().extra);
  EXPECT_FALSE(settings.LoadOrReport(path));
  ExpectResourceFailureReported();
}

// Each case breaks one rule: zero or negative sizes, an explicit -1 (the unread marker), 73
// columns whose cells are too narrow, 8 by 9 which is taller than the area, and a negative
// timeBuildLineStep.
INSTANTIATE_TEST_SUITE_P(
    Values, UnusableResourceValue,
    testing::Values(ResourceCase{"ZeroColumns", "TurnGame.medium.w = 0\n"},
                    ResourceCase{"NegativeRows", "CollectorGame.easy.h = -4\n"},
                    ResourceCase{"MissingMeansMinusOne", "RemoverGame.hard.h = -1\n"},
                    ResourceCase{"CellsTooNarrow", "CollapseGame.easy.w = 73\n"},
                    ResourceCase{"TallerThanTheArea",
                                 "CClassicCollapseGame.easy.w = 8\nCClassicCollapseGame.easy.h = 9\n"},
                    ResourceCase{"FighterRowsSlowingAtEveryPush",
                                 "CollapseGame.medium.timeBuildLineStep = -1\n"}),
    [](const testing::TestParamInfo<ResourceCase>& info) { return std::string(info.param.name); });

TEST_F(GlobalTest, UnreadableFilesAreReportedAsTheFatalResourceFailure) {
  EXPECT_FALSE(settings.LoadOrReport(TempPath("missing.cfg")));
  ExpectResourceFailureReported();

  const std::string damaged = Write(AllBoardSizes(), "damaged.cfg");
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    // Overwriting the byte at offset 20 spoils the encrypted text.
    file.seekp(20);
    file.put('\x5A');
  }
  EXPECT_FALSE(settings.Load(damaged));
  // Plain Load only returns false; raising the fatal report is left to LoadOrReport.
  EXPECT_FALSE(FatalErrorPending()) << "only the reporting load reports";
  EXPECT_FALSE(settings.LoadOrReport(damaged));
  ExpectResourceFailureReported();

  const std::string otherKey = TempPath("otherkey.cfg");
  // Same text, but encrypted with the save-file key, so reading it with the resource key fails.
  ASSERT_TRUE(SaveEncryptedFile(otherKey, AllBoardSizes(), kSaveFileKey, kCipherKeyLength));
  EXPECT_FALSE(settings.Load(otherKey));
  EXPECT_FALSE(settings.LoadOrReport(otherKey));
  ExpectResourceFailureReported();
}

TEST_F(GlobalTest, ReaderOfTheResourceFileHandsBackItsTree) {
  OConfig tree;
  // LoadResourceConfig hands back the whole tree, so keys CGlobal itself does not read, such as
  // this one, are still reachable.
  ASSERT_TRUE(LoadResourceConfig(tree, Write(AllBoardSizes() + "CollapseGame.Probability.end = 150\n")));
  EXPECT_EQ(tree.GetInt("CollapseGame.Probability.end", 0), 150);
  OConfig untouched;
  // A missing file fails quietly here and is reported only by the OrReport variant; the later
  // success leaves no error pending.
  EXPECT_FALSE(LoadResourceConfig(untouched, TempPath("none.cfg")));
  EXPECT_FALSE(LoadResourceConfigOrReport(untouched, TempPath("none.cfg")));
  ExpectResourceFailureReported();
  EXPECT_TRUE(LoadResourceConfigOrReport(tree, Write(AllBoardSizes())));
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(GlobalTest, ExactlyOnePanelIsShown) {
  OClip chaser, bonus, duel, fallback;
  settings.m_panelChaser = &chaser;
  settings.m_panelBonusRound = &bonus;
  settings.m_panelDuel = &duel;
  settings.m_panelDefault = &fallback;
  // Renders the four visibility flags as four letters, one per panel, with a dot for a hidden one.
  const auto shown = [&] {
    return std::string{chaser.visible ? 'c' : '.', bonus.visible ? 'b' : '.',
                       duel.visible ? 'd' : '.', fallback.visible ? 'f' : '.'};
  };
  settings.ShowChaserPanel();
  EXPECT_EQ(shown(), "c...");
  settings.ShowBonusRoundPanel();
  EXPECT_EQ(shown(), ".b..");
  settings.ShowDuelPanel();
  EXPECT_EQ(shown(), "..d.");
  settings.ShowDefaultPanel();
  EXPECT_EQ(shown(), "...f");
  settings.HidePanels();
  EXPECT_EQ(shown(), "....");
  // Missing panels are skipped.
  settings.m_panelDuel = nullptr;
  settings.ShowDuelPanel();
  EXPECT_EQ(shown(), "....");
  // Showing another panel still works while a member of the set is null, and it hides the rest.
  settings.ShowChaserPanel();
  EXPECT_EQ(shown(), "c...");
}

TEST(BoardArea, HoldsBoardsWhoseCellsAreWideEnoughAndWhoseRowsFit) {
  // 580 / 72 ≈ 8.06 px per column passes and 580 / 73 ≈ 7.95 fails. With 12 columns of about 48.3
  // px and rows as tall, 11 rows take about 532 px and fit, while 13 take about 628 and do not.
  EXPECT_TRUE(BoardFitsArea(15, 15, 580, 580));
  EXPECT_TRUE(BoardFitsArea(72, 1, 580, 580));
  EXPECT_FALSE(BoardFitsArea(73, 1, 580, 580));
  EXPECT_TRUE(BoardFitsArea(12, 11, 580, 580));
  EXPECT_FALSE(BoardFitsArea(12, 13, 580, 580));
  EXPECT_FALSE(BoardFitsArea(0, 5, 580, 580));
  EXPECT_FALSE(BoardFitsArea(5, 0, 580, 580));
  // Zero, negative and 2^40-sized boards must all be refused.
  EXPECT_FALSE(BoardFitsArea(-5, -5, 580, 580));
  EXPECT_FALSE(BoardFitsArea(1LL << 40, 1LL << 40, 580, 580));
}

// The resource file the data kit made for the game.
class ShippedResources : public BoardTest {};

// Every size in the shipped file must pass the same area check that refuses the bad test values
// above.
TEST_F(ShippedResources, LoadAndEveryBoardFitsTheArea) {
  CGlobal shipped;
  ASSERT_TRUE(shipped.Load(GamePath(kResourceFileName)));
  for (int game = 0; game < kGameCount; ++game)
    for (int level = 0; level < kDifficultyCount; ++level)
      EXPECT_TRUE(BoardFitsArea(shipped.m_boardSizes[game][level][kBoardColumns],
                                shipped.m_boardSizes[game][level][kBoardRows], kBoardAreaWidth,
                                kBoardAreaHeight));
}

TEST_F(ShippedResources, FadeMovesEveryFrameAtTheSlowestSpeed) {
  CGlobal shipped;
  ASSERT_TRUE(shipped.Load(GamePath(kResourceFileName)));
  // The game screen's slowest setting, and a frame of the real 30 ms at it.
  g_global.m_speedCoef = shipped.m_kvmin;
  // Game time for one frame, scaled by kvmin, as the screen passes it at its slowest speed.
  const int gameTime = static_cast<int>(kTestFrame * shipped.m_kvmin);
  for (const DifficultySettings* level : {&shipped.m_easy, &shipped.m_medium, &shipped.m_hard}) {
    // Each difficulty's settings are copied into g_global.m_easy, which m_difficulty points at by
    // default.
    g_global.m_easy = *level;
    // The fade level is shared, so it is reset and each difficulty's fade starts from 0.
    CGameField::s_explosionAlpha = 0;
    // The two 0s at the top left are the only cluster; every other piece is a single, so the click
    // starts one fade.
    game.Lay({"0012345012", "1234501234"});
    game.Click(0);
    int last = 0;
    int frames = 0;
    while (game.m_map.m_exploding && frames < 1000) {
      screen.Tick(kTestFrame);
      game.Update(gameTime);
      ++frames;
      if (!game.m_map.m_exploding) break;
      const int now = game.m_map.At(0)->m_clip->frames.front()->transparency;
      // Transparency must rise by at least 1 each frame, so the scaled alphaStep never truncates
      // to no movement; 1000 frames bound the loop.
      EXPECT_GE(now, last + 1) << "alphaStep " << level->alphaStep << ", frame " << frames;
      last = now;
    }
    EXPECT_FALSE(game.m_map.m_exploding) << "alphaStep " << level->alphaStep;
  }
}

}  // namespace
