/*
 * Tests the resource config checker and writer against the game's shipped plnkgame.cfg text. Each
 * test starts from that text loaded into an OConfig. Some tests check it as shipped, or set single
 * keys to values CheckResourceConfig must flag or accept. Others drop whole lines to see missing
 * keys reported, or write the text through WriteResourceConfig into a per-test temporary folder. A
 * written file must decrypt with the resource key back to the exact text, equal the shipped file
 * byte for byte, and fail to load with the save-file key.
 */
#include "tools/resource_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/config.h"
#include "engine/settings.h"
#include "tests/support/game_data.h"
#include "tools/kit_files.h"

namespace {

// True when any message contains `part` as a substring, so tests can match a key name without
// knowing the full wording; an empty list gives false.
bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
  for (const std::string& problem : problems) {
    if (problem.find(part) != std::string::npos) return true;
  }
  return false;
}

// Each message ends in a newline, so an empty list joins to "", which tests compare against to
// print every fault on failure.
std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& problem : problems) all += problem + "\n";
  return all;
}

class ResourceConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    text = ResourceConfigText();
    // An empty text stops the test here, before any check runs on a config with no keys.
    ASSERT_FALSE(text.empty()) << "no readable plnkgame.cfg in " << GameFolder();
    config.LoadFromString(text);
    // A load error would make every later check on `config` meaningless, so it aborts the test.
    ASSERT_FALSE(config.errorFlag);
    // A parameterised test's name holds a slash: one folder, not two, so that
    // TearDown removes it all.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The random seed and the test's name go into the folder name so each test of a run writes to
    // its own folder.
    folder = std::filesystem::temp_directory_path() /
             ("plk_config_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "_" + name);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The text with its one line `line` taken out.
  std::string Without(const std::string& line) {
    std::string changed = text;
    const std::size_t at = changed.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    // Searching again from `at + 1` finds a second copy, which the erase below would otherwise
    // leave in place unnoticed.
    EXPECT_EQ(changed.find(line, at + 1), std::string::npos) << line << " is not unique";
    // If the line is absent, the failure is recorded and the text comes back unchanged.
    if (at != std::string::npos) changed.erase(at, line.size());
    return changed;
  }

  std::string text;
  OConfig config;
  std::filesystem::path folder;
};

TEST_F(ResourceConfigTest, ShippedTuningHasEveryKeyInRange) {
  EXPECT_EQ(Joined(CheckResourceConfig(config)), "");
  // The loop below relies on this count of 8 levels per difficulty.
  EXPECT_EQ(config.GetInt("CClassicCollapseGame.levelsCount", 0), 8);
  // A level the table leaves out would silently take zeros.
  for (const char* level : {"easy", "medium", "hard"}) {
    for (int i = 0; i < 8; ++i) {
      const std::string key = std::string("CClassicCollapseGame.") + level + ".level" +
                              std::to_string(i) + ".colors";
      EXPECT_GT(config.GetInt(key, 0), 0) << key;
    }
  }
}

struct BadValue {
  const char* key;
  int value;
  const char* why;
  // When set, a message must contain this text instead. For example, levelsCount 9 has to show up
  // as hard.level8.colors being missing.
  const char* reported = nullptr;  // the key the fault names, when not `key`
};

class ResourceConfigValueTest : public ResourceConfigTest,
                                public testing::WithParamInterface<BadValue> {};

TEST_P(ResourceConfigValueTest, IsReported) {
  const BadValue& bad = GetParam();
  // Only this one key is overridden; every other value stays as shipped, so any fault found comes
  // from it.
  config.SetInt(bad.key, bad.value);
  const std::vector<std::string> problems = CheckResourceConfig(config);
  EXPECT_TRUE(Mentions(problems, bad.reported ? bad.reported : bad.key))
      << bad.why << "\n" << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ResourceConfigValueTest,
    testing::Values(
        BadValue{"CollectorGame.easy.h", 11, "11 rows of 58 pixels leave the board"},
        BadValue{"CollapseGame.easy.h", 9, "the next row no longer fits under 9 rows"},
        BadValue{"CClassicCollapseGame.hard.h", 14, "the next row no longer fits under 14 rows"},
        BadValue{"TurnGame.medium.w", 1, "one column is no board"},
        BadValue{"CClassicCollapseGame.levelsCount", 0, "no level: a bonus level of 0 colours"},
        BadValue{"CClassicCollapseGame.levelsCount", 501, "beyond the level table"},
        BadValue{"CClassicCollapseGame.levelsCount", 9, "level 8 is not in the table",
                 "CClassicCollapseGame.hard.level8.colors is missing"},
        BadValue{"CClassicCollapseGame.easy.level0.colors", 6, "colour 5 is the filler"},
        BadValue{"CClassicCollapseGame.easy.level0.colors", 0, "rand() % 0"},
        BadValue{"CClassicCollapseGame.easy.level0.rowCount", 0, "the row time step divides by it"},
        BadValue{"CClassicCollapseGame.medium.level1.bonusesCount", 8, "an empty bomb slot"},
        BadValue{"CClassicCollapseGame.easy.level0.timeRowEnd", 9, "0 ms per piece of 10 columns"},
        BadValue{"CClassicCollapseGame.easy.level0.rowBegin", 8, "all 8 rows filled at the start"},
        BadValue{"CClassicCollapseGame.easy.level2.timeOnLevel", 0, "a bonus round without time"},
        BadValue{"CClassicCollapseGame.easy.level2.colors", 7, "more colours than there are"},
        BadValue{"easy.timeEndLevel", 0, "the fill divides by it"},
        BadValue{"hard.alphaStep", 0, "explosions would never fade"},
        BadValue{"CollapseGame.hard.timeBuildLine", 41, "below 3 x 14 columns"},
        BadValue{"CollapseGame.medium.timeBuildLineStep", -1, "rows slower at every push"},
        BadValue{"CollapseGame.Probability.end", 1001, "a chance above one"}),
    [](const testing::TestParamInfo<BadValue>& info) {
      // The index prefix keeps names unique where a key repeats, as levelsCount and
      // easy.level0.colors do. Dots become underscores, so the fifth case is named
      // 4_CClassicCollapseGame_levelsCount.
      std::string name = std::to_string(info.index) + "_" + info.param.key;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(ResourceConfigTest, UsableEdgesPass) {
  // Each value sits exactly on a limit the checker must still accept, so a check made one step too
  // strict fails here.
  config.SetInt("CollapseGame.hard.timeBuildLine", 42);             // exactly 3 x 14 columns
  config.SetInt("CollapseGame.hard.timeBuildLineStep", 0);
  config.SetInt("CClassicCollapseGame.easy.level2.colors", 6);      // a bonus level may use all six
  config.SetInt("CClassicCollapseGame.easy.level0.timeRowEnd", 10); // 1 ms per piece
  config.SetInt("CollapseGame.easy.h", 8);                          // (8 + 1) x 58 = 522
  EXPECT_EQ(Joined(CheckResourceConfig(config)), "");
}

TEST_F(ResourceConfigTest, MissingKeysAreReported) {
  struct Case {
    const char* line;
    const char* key;
  };
  // Each line carries its newline so the whole line goes. The tab-indented lines are reported
  // under the CClassicCollapseGame prefix, while kvmin is reported bare.
  for (const Case& c : {Case{"\tlevelsCount = 8\n", "CClassicCollapseGame.levelsCount"},
                        Case{"kvmin = 0.5\n", "kvmin"},
                        Case{"\ttimeDoBonus5 = 3000\n", "CClassicCollapseGame.timeDoBonus5"}}) {
    // A fresh OConfig is used because the fixture's `config` still holds the full text.
    OConfig changed;
    changed.LoadFromString(Without(c.line));
    EXPECT_TRUE(Mentions(CheckResourceConfig(changed), std::string(c.key) + " is missing")) << c.key;
  }
}

TEST_F(ResourceConfigTest, SyntaxErrorFailsAndWritesNothing) {
  std::string broken = text;
  // The 11 characters are all of "kvmin = 0.5"; dropping the equals sign must make the text
  // unparsable.
  broken.replace(broken.find("kvmin = 0.5"), 11, "kvmin 0.5");
  const std::string path = (folder / "plnkgame.cfg").string();
  std::vector<std::string> problems;
  EXPECT_FALSE(WriteResourceConfig(broken, path, problems));
  EXPECT_TRUE(Mentions(problems, "syntax error")) << Joined(problems);
  // A failed write must leave no file behind, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ResourceConfigTest, WrittenFileReadsBackAndIsTheSameEveryTime) {
  const std::string first = (folder / "first.cfg").string();
  const std::string second = (folder / "second.cfg").string();
  std::vector<std::string> problems;
  ASSERT_TRUE(WriteResourceConfig(text, first, problems)) << Joined(problems);
  // Both writes share `problems`, so a message from either one shows in the failure.
  ASSERT_TRUE(WriteResourceConfig(text, second, problems)) << Joined(problems);

  std::string loaded;
  ASSERT_TRUE(LoadEncryptedFile(first, loaded, kResourceConfigKey, kCipherKeyLength));
  EXPECT_EQ(loaded, text);
  std::string a, b, shipped;
  ASSERT_TRUE(ReadTextFile(first, a));
  ASSERT_TRUE(ReadTextFile(second, b));
  ASSERT_TRUE(ReadTextFile(GamePath("plnkgame.cfg"), shipped));
  // Equal outputs from two writes mean the encrypted form depends only on the text and the key.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, shipped) << "the build's plnkgame.cfg differs from what the kit writes now";
  // Whole cipher blocks (one more when the length is a multiple of 8) and the check value.
  EXPECT_EQ(a.size(), text.size() - text.size() % 8 + 8 + 4);
}

TEST_F(ResourceConfigTest, WrongKeyDoesNotReadTheFile) {
  std::string loaded;
  // Loading with the save-file key must fail outright rather than return other text.
  EXPECT_FALSE(LoadEncryptedFile(GamePath("plnkgame.cfg"), loaded, kSaveFileKey, kCipherKeyLength));
}

}  // namespace
