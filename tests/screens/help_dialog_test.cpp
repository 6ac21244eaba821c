/*
 * Tests the help screen: the fixed pieces of the help text, how many lines a page holds, page
 * turning by keys and arrow buttons, closing and reopening, and where the controls sit. The
 * HelpTest fixture starts play and opens help before each test, so every test begins on page 0
 * with help as the current screen. RecordingRenderer wraps the FreeType renderer and is installed
 * through ScopedTextRenderer, so text is still measured and drawn for real while the row and
 * string of each drawn piece are noted. The paging tests need at least two pages (lastPage of 1 or
 * more).
 */
#include "screens/help_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/clip_text.h"
#include "engine/controls.h"
#include "platform/text_renderer.h"
#include "tests/screens/program_fixture.h"
#include "tests/support/fake_text_renderer.h"

namespace {

// The real renderer, noting where each piece of text is drawn.
class RecordingRenderer : public TextRenderer {
 public:
  bool Measure(std::string_view text, const TextStyle& style, int* width, int* height) override {
    return real->Measure(text, style, width, height);
  }
  bool Draw(const PixelTarget& target, int x, int y, std::string_view text,
            const TextStyle& style, int textColor, int backgroundColor) override {
    // drawnRows is a set, so several pieces drawn on one line count as one row; the page test
    // reasons about lines, not pieces.
    drawnRows.insert(y);
    texts.emplace_back(text);
    return real->Draw(target, x, y, text, style, textColor, backgroundColor);
  }
  // The real renderer keeps measuring and wrapping the same as in the program, so the recorded
  // rows are the ones the help screen really produces.
  std::unique_ptr<TextRenderer> real = MakeFreeTypeTextRenderer();
  std::set<int> drawnRows;
  std::vector<std::string> texts;
};

class HelpTest : public ProgramTest {
 protected:
  void SetUp() override {
    StartPlaying();
    ShowHelp();
    // The later tests depend on this: help is showing and its page starts at 0.
    ASSERT_EQ(g_currentScreen, g_helpWnd);
  }
  AHelpWnd& Help() { return *g_helpWnd; }
};

TEST(HelpText, KeepsItsFixedLinesAndEndsEveryLineButTheLastWithABlank) {
  const std::string text = HelpText();
  // rfind from position 0 only matches at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind(" ~center ~bold Plinkora. ~normal \n \n", 0), 0u);
  for (const char* piece :
       {"~justify     A cool arcade with new details. ", "There are five games available in this pack: \n \n",
        "Destructor. \n \n", "Creator. \n \n", "Chaser. \n \n", "Fighter. \n \n", "Duel. \n \n",
        "tools will help you to cope with a level: \n     - blowing up an area; \n",
        "     - blowing up all the blocks (all the squares that are in blocks will disappear); \n",
        "     - turning the board \nRemember that larger groups of blocks mean more points, and very "
        "large groups earn hefty bonus toward your final score. \n \n"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
  EXPECT_LT(text.find("Destructor."), text.find("Creator."));
  EXPECT_LT(text.find("Chaser."), text.find("Fighter."));
  EXPECT_LT(text.find("Fighter."), text.find("Duel."));
  const std::string ending = " ~center Good luck !!!";
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
  // The prefix check above puts a space before the first newline, so feed - 1 never goes below
  // zero.
  for (std::size_t feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n', feed + 1)) {
    EXPECT_EQ(text[feed - 1], ' ') << feed;
  }
}

TEST_F(HelpTest, APageHoldsTwentyThreeLinesOfSeventeenPixels) {
  RecordingRenderer recorder;
  ScopedTextRenderer scoped(&recorder);
  ASSERT_GE(Help().lastPage, 1);
  for (int page = 0; page <= Help().lastPage; ++page) {
    recorder.drawnRows.clear();
    Help().page = page;
    Help().BuildText();
    ASSERT_FALSE(recorder.drawnRows.empty()) << page;
    // Each line is 17 pixels tall and the first starts at row 0. So 23 lines sit at rows 0, 17, …
    // up to 22 * 17 = 374.
    for (int y : recorder.drawnRows) EXPECT_EQ(y % 17, 0) << page << " " << y;
    EXPECT_LE(*recorder.drawnRows.rbegin(), 22 * 17) << page;
    if (page < Help().lastPage) {
      // Every page but the last is filled at least to its 22nd line (row 21 * 17 = 357), so pages
      // are not cut short.
      EXPECT_GE(*recorder.drawnRows.rbegin(), 21 * 17) << page;
    }
  }
  // The first page starts with the title and the second goes on at the top.
  recorder.texts.clear();
  Help().page = 0;
  Help().BuildText();
  ASSERT_FALSE(recorder.texts.empty());
  // The first piece drawn is the title word, without the ~center and ~bold markup around it in the
  // text.
  EXPECT_EQ(recorder.texts.front(), "Plinkora.");
}

TEST_F(HelpTest, PagesTurnWithTheKeysAndStopAtTheEnds) {
  const int last = Help().lastPage;
  ASSERT_GE(last, 1);
  EXPECT_EQ(Help().page, 0);
  EXPECT_FALSE(Help().pageUpButton->visible);
  EXPECT_TRUE(Help().pageDownButton->visible);
  Key(kKeyPageUp);
  EXPECT_EQ(Help().page, 0);
  // Down and PageDown are used in turn; each moves one page, so last presses in total reach the
  // last page.
  for (int i = 0; i < last; ++i) Key(i % 2 ? kKeyDown : kKeyPageDown);
  EXPECT_EQ(Help().page, last);
  EXPECT_FALSE(Help().pageDownButton->visible);
  EXPECT_TRUE(Help().pageUpButton->visible);
  // Turning pages stops at both ends: PageUp on page 0 and PageDown on the last page leave the
  // page as it is.
  Key(kKeyPageDown);
  EXPECT_EQ(Help().page, last);
  Key(kKeyUp);
  EXPECT_EQ(Help().page, last - 1);
  EXPECT_EQ(g_currentScreen, g_helpWnd);
}

TEST_F(HelpTest, TheArrowButtonsTurnPagesAndReopeningStartsAtTheFirst) {
  ClickOn(Help(), Help().pageDownButton);
  EXPECT_EQ(Help().page, 1);
  EXPECT_TRUE(Help().pageUpButton->visible);
  ClickOn(Help(), Help().pageUpButton);
  EXPECT_EQ(Help().page, 0);
  ClickOn(Help(), Help().pageDownButton);
  // Enter closes help from page 1. Reopening must reset the page to 0 and hide the up arrow.
  Key(kKeyEnter);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  ShowHelp();
  EXPECT_EQ(Help().page, 0);
  EXPECT_FALSE(Help().pageUpButton->visible);
  Key(kKeyEscape);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  ShowHelp();
  ClickOn(Help(), Help().okButton);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(HelpTest, TheLayoutPutsTheTextBoxAndButtonsInTheirPlaces) {
  EXPECT_EQ(Help().text->x, 50);
  EXPECT_EQ(Help().text->y, 80);
  EXPECT_EQ(Help().text->z, -8);
  EXPECT_EQ(Help().text->font.size, 11);
  // The dialog is 560 pixels wide. For example, a 100-pixel OK button gives x = (560 - 100) / 2 =
  // 230.
  EXPECT_EQ(Help().okButton->x, (560 - Help().okButton->width) / 2);
  EXPECT_EQ(Help().okButton->y, 560 - Help().okButton->height - 27);
  EXPECT_EQ(Help().pageDownButton->x, 560 - Help().pageDownButton->width - 40);
  // The page-up button is placed using the page-down button's width, 30 pixels further left than
  // page-down.
  EXPECT_EQ(Help().pageUpButton->x, 560 - Help().pageDownButton->width - 70);
  EXPECT_TRUE(Help().pageUpButton->shapedHitTest);
}

}  // namespace
