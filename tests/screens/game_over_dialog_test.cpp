/*
 * Tests the game-over dialog. First the ScoreEntersTable rule is checked on a bare TScoresTable,
 * then the dialog is checked in the running program through GameOverTest, which sets a score and
 * shows the dialog. A qualifying score adds a name field prefilled from the player name. Enter or
 * OK stores the row, saves, and moves on to the high scores. Esc stores nothing, and F1 gives up
 * without a name field. The last test checks that a stored row is still there after Stop and
 * StartPlaying.
 */
#include "screens/game_over_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/clip_text.h"
#include "engine/controls.h"
#include "screens/image_lists.h"
#include "screens/scores_table.h"
#include "screens/top10_dialog.h"
#include "tests/screens/program_fixture.h"

namespace {

// Builds one table line of four tab-separated fields: a fixed first field, the name, the category
// and the score.
std::string Row(int score, const char* category = "0", const char* name = "Ann") {
  return std::string("1-1-126\t") + name + "\t" + category + "\t" + std::to_string(score);
}

TEST(ScoreEntersTable, TheThresholdIsTheEleventhRowOfTheCategory) {
  TScoresTable table;
  // An empty table lets any positive score in, but not 0.
  EXPECT_TRUE(ScoreEntersTable(table, "0", 1));
  EXPECT_FALSE(ScoreEntersTable(table, "0", 0));
  // Scores 500 down to 50 in steps of 50 make ten rows, and the row of 0 is the eleventh in
  // category "0". The twenty rows in category "1" do not count, so 20 enters and 0 does not.
  for (int score = 500; score >= 50; score -= 50) table.AddLine(Row(score));
  table.AddLine(Row(0));
  for (int i = 0; i < 20; ++i) table.AddLine(Row(9000, "1"));  // another category
  EXPECT_TRUE(ScoreEntersTable(table, "0", 20));
  EXPECT_FALSE(ScoreEntersTable(table, "0", 0));
  TScoresTable high;
  // The eleventh row holds 300, so 300 enters and 299 does not. A score equal to the eleventh row
  // enters, except 0, which failed in both tables above.
  for (int i = 0; i < 10; ++i) high.AddLine(Row(1000));
  high.AddLine(Row(300));
  high.AddLine(Row(100));
  EXPECT_TRUE(ScoreEntersTable(high, "0", 300));
  EXPECT_FALSE(ScoreEntersTable(high, "0", 299));
}

class GameOverTest : public ProgramTest {
 protected:
  void SetUp() override { StartPlaying(); }
  AGameOverWnd& Dialog() { return *g_gameOverWnd; }
  void OpenWithScore(int score) {
    Game().score = score;
    ShowGameOver();
    // A failing ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(g_currentScreen, g_gameOverWnd);
  }
  std::string FirstRowName() {
    const auto& rows = Game().scoresTable.rows;
    // rbegin is the row with the highest score, since the tests compare rows.rbegin()->first with
    // the score stored. An empty table gives an empty string.
    return rows.empty() ? std::string() : rows.rbegin()->second.name;
  }
};

TEST_F(GameOverTest, F1GivesUpWithoutANameFieldTheLostSoundAndASave) {
  // The save file is removed first, so finding it afterwards shows that F1 wrote it.
  std::filesystem::remove(SaveFile());
  Key(kKeyF1);
  ASSERT_EQ(g_currentScreen, g_gameOverWnd);
  EXPECT_EQ(Dialog().nameEdit, nullptr);
  EXPECT_TRUE(g_newGameNeeded);
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
  EXPECT_EQ(InterfacePlays(kSoundGameLost), 1);
  EXPECT_EQ(InterfacePlays(kSoundGameWon), 0);
  EXPECT_EQ(Dialog().scoreBox->y, 155);
  EXPECT_EQ(Dialog().gameOverPicture->y, 90);
  // The OK button's bottom edge sits 50 pixels above the bottom of the 310-pixel dialog.
  EXPECT_EQ(Dialog().okButton->y, 310 - Dialog().okButton->height - 50);
  Key(kKeyEnter);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_FALSE(Game().gameOverShown);
}

TEST_F(GameOverTest, AQualifyingScoreAsksForTheNameStartingFromAnonymous) {
  // A name of spaces only becomes Anonymous, both in the field and in playerName.
  Game().playerName = "   ";
  OpenWithScore(1500);
  ASSERT_NE(Dialog().nameEdit, nullptr);
  EXPECT_EQ(Dialog().nameEdit->text, "Anonymous");
  EXPECT_EQ(Game().playerName, "Anonymous");
  EXPECT_TRUE(Dialog().nameEdit->focused);
  EXPECT_EQ(Dialog().nameEdit->caret, 0);
  EXPECT_EQ(Dialog().nameEdit->limit, 15);
  EXPECT_EQ(Dialog().scoreBox->y, 105);
  EXPECT_EQ(Dialog().nameEdit->y, 200);
  EXPECT_EQ(Dialog().nameFieldPicture->y, 170);
  EXPECT_EQ(Dialog().gameOverPicture->z, -10);
  // Typed at the caret, up to the limit.
  Type("Zed Q. Longname");
  // The caret starts at 0 and the limit is 15. Typed text goes in before "Anonymous", which is 9
  // characters, so only the 6 characters "Zed Q." fit.
  EXPECT_EQ(Dialog().nameEdit->text, "Zed Q.Anonymous");
}

TEST_F(GameOverTest, EnterStoresTheNameSavesAgainAndShowsTheHighScores) {
  OpenWithScore(1500);
  Key(kKeyEnd);
  // End moves the caret past the text, and 15 backspaces clear as many characters as the limit
  // allows.
  for (int i = 0; i < 15; ++i) window.HandleMessage(FakePlatform::Char(kKeyBack));
  Type("Zed");
  // The save file is removed after typing, so the file found later is the one Enter wrote.
  std::filesystem::remove(SaveFile());
  Key(kKeyEnter);
  EXPECT_EQ(g_currentScreen, g_top10Wnd);
  // The high scores are shown over the game screen, not over the closed game-over dialog.
  EXPECT_EQ(g_top10Wnd->underlying, g_gameScreen);
  EXPECT_EQ(Dialog().nameEdit, nullptr);
  EXPECT_EQ(Dialog().nameFieldPicture, nullptr);
  EXPECT_EQ(Game().playerName, "Zed");
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
  EXPECT_FALSE(Game().gameOverShown);
  const auto& best = *Game().scoresTable.rows.rbegin();
  EXPECT_EQ(best.first, 1500);
  EXPECT_EQ(best.second.name, "Zed");
  EXPECT_EQ(best.second.category, ScoresCategory(Game().gameKind, Game().level));
  Key(kKeyEnter);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(GameOverTest, AClearedNameIsStoredAsAnonymous) {
  Game().playerName = "Bo";
  OpenWithScore(700);
  // The caret is at 0, so two deletes clear "Bo".
  Key(kKeyDelete);
  Key(kKeyDelete);
  EXPECT_EQ(Dialog().nameEdit->text, "");
  ClickOn(Dialog(), Dialog().okButton);
  EXPECT_EQ(g_currentScreen, g_top10Wnd);
  EXPECT_EQ(FirstRowName(), "Anonymous");
}

TEST_F(GameOverTest, EscStoresNothingAndTheNewGameFollows) {
  OpenWithScore(1500);
  const std::size_t rows = Game().scoresTable.rows.size();
  Key(kKeyEscape);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_EQ(Game().scoresTable.rows.size(), rows);
  EXPECT_EQ(Dialog().nameEdit, nullptr);
  EXPECT_TRUE(g_newGameNeeded);
  EXPECT_FALSE(Game().gameOverShown);
  // The next Tick starts the new game that Esc requested, and that resets the score to 0.
  Tick();
  EXPECT_EQ(Game().score, 0);
}

TEST_F(GameOverTest, ANameStoredSurvivesARestartOfTheProgram) {
  OpenWithScore(4321);
  Key(kKeyEnd);
  for (int i = 0; i < 15; ++i) window.HandleMessage(FakePlatform::Char(kKeyBack));
  Type("Keeper");
  Key(kKeyEnter);
  // The first Enter stores the name and opens the high scores; the second Enter closes them.
  Key(kKeyEnter);
  Stop();
  StartPlaying();
  ShowTop10();
  ASSERT_EQ(g_currentScreen, g_top10Wnd);
  EXPECT_EQ(FirstRowName(), "Keeper");
  EXPECT_EQ(Game().scoresTable.rows.rbegin()->first, 4321);
}

}  // namespace
