// Every way the program starts deals one game: the box ticked, the rules
// played and the high-score table written are the same game from the start,
// after the first move and at the game's end.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"
#include "platform/keys.h"
#include "screens/game_over_dialog.h"
#include "screens/save_file.h"
#include "screens/scores_table.h"
#include "tests/screens/game_screen_fixture.h"

namespace {

constexpr int kNobody = 65534;

class GameStartTest : public GameScreenTest {
 protected:
  void WriteSave(const std::string& text) {
    std::filesystem::create_directories(SaveFile().parent_path());
    ASSERT_TRUE(SaveEncryptedFile(SaveFile().string(), text, kSaveFileKey, kCipherKeyLength));
  }

  // A run that leaves a board of game `index` saved, with Autosave on.
  void SaveAGameOf(int index) {
    Start();
    Game().autosave = true;
    Game().score = 0;
    ClickClip(Game().kindBoxes[index]);
    Tick();
    ASSERT_EQ(Game().IndexOf(Game().currentGame), index);
    Stop();
  }

  // The one game of the start: its box alone ticked, its rules, its kind.
  void ExpectOneGame(int index, const std::string& when) {
    EXPECT_EQ(Game().IndexOf(Game().currentGame), index) << when;
    EXPECT_EQ(Game().gameKind, index) << when;
    for (int kind = 0; kind < kGameCount; ++kind) {
      EXPECT_EQ(Game().kindBoxes[kind]->ticked, kind == index) << when << ", box " << kind;
    }
  }

  // A click on the board, on a group where there is one: the player's first
  // move, whose release reaches the game whatever its rules make of it.
  void MoveOnTheBoard(const std::string& what) {
    Settle();
    const int cell = std::max(ClusterCell(), 0);
    int x = 0, y = 0;
    CellCentre(cell, &x, &y);
    Press(x, y);
    ASSERT_TRUE(Game().boardPressed) << what << ": the press was on the board";
    Release(x, y);
    Settle();
  }

  // The game ended with a score that enters the table, the name given with
  // OK: the table's row for that score.
  std::string CategoryWritten(const std::string& what) {
    Game().score = 4321;
    Game().GameOver();
    EXPECT_EQ(g_currentScreen, g_gameOverWnd) << what;
    EXPECT_NE(g_gameOverWnd->nameEdit, nullptr) << what;
    Key(kKeyEnter);
    for (const auto& [score, row] : Game().scoresTable.rows) {
      if (score == 4321) return row.category;
    }
    return "no row";
  }
};

TEST_F(GameStartTest, TheGameShownIsTheGamePlayedAndTheGameScored) {
  struct Case {
    std::string what;
    std::function<void()> prepare;
    int index;
    bool unreadable = false;
  };
  std::vector<Case> cases = {
      {"no save", [] {}, kGameCreator},
      {"a save the player may not read",
       [this] {
         WriteSave("Game.Options.Autosave=1\nGame.Options.GameKind=3\ngamekind=4\n");
         std::filesystem::permissions(SaveFile(), std::filesystem::perms::none);
       },
       kGameCreator, true},
      {"a damaged save",
       [this] {
         std::filesystem::create_directories(SaveFile().parent_path());
         std::ofstream(SaveFile()) << "not a save file at all";
       },
       kGameCreator},
      {"autosave off: the options' game, not the board's",
       [this] { WriteSave("Game.Options.Autosave=0\nGame.Options.GameKind=1\ngamekind=4\n"); },
       kGameFighter},
      {"autosave on, a board the game refuses: a new one of its game",
       [this] { WriteSave("Game.Options.Autosave=1\nGame.Options.GameKind=1\ngamekind=5\n"); },
       kGameChaser},
  };
  for (int index = 0; index < kGameCount; ++index) {
    cases.push_back({"autosave on, a saved game " + std::to_string(index),
                     [this, index] { SaveAGameOf(index); }, index});
  }
  for (const Case& c : cases) {
    c.prepare();
    const bool asNobody = c.unreadable && geteuid() == 0;
    // Root reads any file: the start reads with nobody's rights then.
    if (asNobody) setfsuid(kNobody);
    Start();
    if (asNobody) setfsuid(0);
    EXPECT_EQ(Game().unreadSaveError != 0, c.unreadable) << c.what;
    ExpectOneGame(c.index, c.what + ", at the start");
    MoveOnTheBoard(c.what);
    ExpectOneGame(c.index, c.what + ", after the first move");
    EXPECT_EQ(CategoryWritten(c.what), ScoresCategory(c.index, Game().level)) << c.what;
    Stop();
    std::filesystem::remove_all(saveHome);
    platform.messageBoxes.clear();
  }
}

}  // namespace
