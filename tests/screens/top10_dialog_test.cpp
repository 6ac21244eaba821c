/*
 * Tests the high-scores dialog on the running program: where its buttons and rows sit for an empty
 * table, when the Clear button shows, what the clear confirmation does on No and Yes, and that
 * repeated openings do not pile up filler rows. Each test starts playing and then empties the
 * score table, so a test's rows are only the ones it adds itself.
 */
#include "screens/top10_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/clip_text.h"
#include "engine/controls.h"
#include "screens/confirm_dialogs.h"
#include "screens/scores_table.h"
#include "tests/screens/program_fixture.h"

namespace {

class Top10Test : public ProgramTest {
 protected:
  void SetUp() override {
    StartPlaying();
    // Emptied after StartPlaying, so no rows from any category remain before a test begins.
    Game().scoresTable.Clear();
  }
  ATop10Wnd& Dialog() { return *g_top10Wnd; }
  std::string Category() { return ScoresCategory(Game().gameKind, Game().level); }
  // AddLine reads one tab-separated line whose last three fields are the name, the category and
  // the score; the first field is held fixed.
  void AddRow(int score, const std::string& name, const std::string& category) {
    Game().scoresTable.AddLine("1-2-126\t" + name + "\t" + category + "\t" + std::to_string(score));
  }
  // Saves the table to text and counts each "NOBODY\t<category>\t" in it; searching on from one
  // past each match counts every row once, so ten filler rows give 10.
  int NobodyRowsSaved() {
    std::string text;
    Game().scoresTable.Save(text);
    int count = 0;
    for (std::size_t at = text.find("NOBODY\t" + Category() + "\t"); at != std::string::npos;
         at = text.find("NOBODY\t" + Category() + "\t", at + 1)) {
      ++count;
    }
    return count;
  }
};

TEST_F(Top10Test, AFreshTableShowsTenNobodiesWithoutClearAndOkCentred) {
  ShowTop10();
  ASSERT_EQ(g_currentScreen, g_top10Wnd);
  EXPECT_FALSE(Dialog().clearButton->visible);
  // Centred in the 410-wide dialog: the left gap is (410 - width) / 2.
  EXPECT_EQ(Dialog().okButton->x, (410 - Dialog().okButton->width) / 2);
  EXPECT_EQ(Dialog().okButton->y, 560 - 67);
  // Rows start at 84 and are 40 apart, so the tenth row sits at 84 + 360 = 444.
  EXPECT_EQ(Dialog().nameTexts[9]->y, 84 + 40 * 9);
  EXPECT_EQ(Dialog().scoreTexts[0]->x, 271);
  EXPECT_EQ(Dialog().nameTexts[0]->font.backgroundColor, 0x541C27);
  EXPECT_FALSE(Dialog().nameTexts[0]->shadow);
}

TEST_F(Top10Test, OneScoreOfTheCategoryShowsClearAndMovesOk) {
  AddRow(1500, "Ann", Category());
  AddRow(99999, "Other", "1");  // category 1 never shows under category 0
  ShowTop10();
  EXPECT_TRUE(Dialog().clearButton->visible);
  EXPECT_EQ(Dialog().okButton->x, 40);
  EXPECT_EQ(Dialog().clearButton->x, 410 - Dialog().clearButton->width - 40);
  Key(kKeyEscape);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(Top10Test, ClearAnsweredNoKeepsTheRowsAndYesLeavesNobodiesAndSaves) {
  AddRow(1500, "Ann", Category());
  ShowTop10();
  ClickOn(Dialog(), Dialog().clearButton);
  ASSERT_EQ(g_currentScreen, g_clearTop10Wnd);
  Key(kKeyEscape);
  EXPECT_EQ(g_currentScreen, g_top10Wnd);
  EXPECT_TRUE(Dialog().clearButton->visible);
  ClickOn(Dialog(), Dialog().clearButton);
  // The save is removed first, so its presence afterwards shows that answering Yes wrote it again.
  std::filesystem::remove(SaveFile());
  ClickOn(*g_clearTop10Wnd, g_clearTop10Wnd->yesButton);
  EXPECT_EQ(g_currentScreen, g_top10Wnd);
  EXPECT_FALSE(Dialog().clearButton->visible);
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
  for (const auto& [score, row] : Game().scoresTable.rows) {
    if (row.category == Category()) {
      EXPECT_EQ(row.name, "NOBODY");
    }
  }
  ClickOn(Dialog(), Dialog().okButton);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(Top10Test, ManyOpeningsNeverSaveMoreThanTenNobodies) {
  // Each opening fills the empty category with filler rows and Enter closes the dialog; after four
  // openings exactly ten must remain.
  for (int i = 0; i < 4; ++i) {
    ShowTop10();
    Key(kKeyEnter);
  }
  EXPECT_EQ(NobodyRowsSaved(), 10);
}

}  // namespace
