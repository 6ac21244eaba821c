/*
 * Checks CScorePopups, which shows a score as a digit display above the clicked cell, lets it rise
 * and fade in steps driven by Update, and removes it from the screen when its fade ends or on
 * Clear. The fixture lays a 10 by 2 board, so cell 14 is column 4 of row 1. popupTime is the time
 * the tests pass to Update, which gathers it and takes one fade step once it exceeds the delay.
 */
#include "games/score_popups.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/clip_num.h"
#include "tests/games/laid_game.h"

namespace {

class ScorePopupsTest : public BoardTest {
 protected:
  ScorePopupsTest() { game.Lay({"0123450123", "0123450123"}); }

  const AClipNum& Popup(std::size_t i) const { return *popups.m_popups.at(i); }
  double CellLeft(int column) const { return kBoardAreaX + column * game.m_map.m_cellSize; }

  InGameFolder folder;
  // true makes both the rise speed and the fade step follow g_global.m_speedCoef; the tests'
  // unscaled instances pass false.
  CScorePopups popups{true};
  int popupTime = 0;
};

TEST_F(ScorePopupsTest, PopupIsCentredOnItsColumnsLeftEdgeWithItsBottomOnTheRowsTop) {
  popups.Show(game, 14, 1234, 1.0, false);  // column 4, row 1
  ASSERT_EQ(popups.m_popups.size(), 1u);
  const AClipNum& popup = Popup(0);
  // x is the column's left edge minus half the popup width, truncated to int; the bottom sits on
  // row 1's top, one cell below the board's top.
  EXPECT_EQ(popup.x, static_cast<int>(static_cast<int>(CellLeft(4)) - popup.width * 0.5));
  EXPECT_DOUBLE_EQ(popup.y + popup.height, kBoardAreaY + game.m_map.m_cellSize);
  EXPECT_EQ(popup.z, g_global.m_pieceLayer - 1);
  EXPECT_EQ(ShownValue(popup), 1234);
  EXPECT_TRUE(popup.visible);
  EXPECT_TRUE(popups.IsShown());
  EXPECT_EQ(popups.m_popupAlphas, (std::vector<int>{0}));
}

TEST_F(ScorePopupsTest, PopupsAtTheBoardsEdgesAreKeptOnIt) {
  // Column 0 of a board at x 10: half the popup's width left of 10 is below 0.
  popups.Show(game, 0, 5, 1.0, false);
  EXPECT_EQ(Popup(0).x, kPopupLeftMargin);
  // The last column: the right edge ends at the board's width.
  popups.Show(game, 9, 5, 1.0, false);
  EXPECT_EQ(Popup(1).x, static_cast<int>(kBoardAreaWidth - Popup(1).width));
  EXPECT_LE(Popup(1).x + Popup(1).width, kBoardAreaWidth);
}

TEST_F(ScorePopupsTest, PopupRisesAtItsSpeedTimesTheCoefficientUnlessUnscaled) {
  g_global.m_speedCoef = 1.5;
  CScorePopups unscaled(false);
  popups.Show(game, 3, 1, 2.0, false);
  unscaled.Show(game, 3, 1, 2.0, false);
  // Speed 2.0 times coefficient 1.5 gives vy −3 (upward), while unscaled keeps −2; one screen tick
  // then moves the digit by vy.
  for (const OClip* digit : Popup(0).digits) EXPECT_DOUBLE_EQ(digit->vy, -3.0);
  for (const OClip* digit : unscaled.m_popups[0]->digits) EXPECT_DOUBLE_EQ(digit->vy, -2.0);
  const double y = Popup(0).digits[0]->y;
  screen.Tick(kTestFrame);
  EXPECT_DOUBLE_EQ(Popup(0).digits[0]->y, y - 3.0);
}

TEST_F(ScorePopupsTest, PopupFadesFrom15To240AndTheSeventeenthStepDeletesIt) {
  const std::size_t clips = ClipsOnScreen();
  popups.Show(game, 3, 7, 1.0, false);
  ASSERT_EQ(ClipsOnScreen(), clips + kPopupDigits);
  std::vector<int> levels;
  for (int step = 0; step < 30 && popups.IsShown(); ++step) {
    popups.Update(60, 100, popupTime);  // not past the delay yet
    popups.Update(60, 100, popupTime);  // 120 > 100: one step
    if (!popups.IsShown()) break;
    levels.push_back(popups.m_popupAlphas[0]);
    // What the screen draws follows.
    for (const OClip* digit : Popup(0).digits)
      EXPECT_EQ(digit->layers[0]->transparency, popups.m_popupAlphas[0]);
  }
  std::vector<int> expected;
  // Sixteen levels, 15 to 240; the seventeenth step ends the popup, and its digits leave the
  // screen.
  for (int level = 15; level <= 240; level += 15) expected.push_back(level);
  EXPECT_EQ(levels, expected);
  EXPECT_FALSE(popups.IsShown());
  EXPECT_EQ(ClipsOnScreen(), clips);
}

TEST_F(ScorePopupsTest, FadeWaitsUntilTheGatheredTimeExceedsTheDelay) {
  popups.Show(game, 3, 7, 1.0, false);
  // 100 does not exceed the delay, so the time gathers. Adding 1 makes 101 > 100, so one step is
  // taken and the gathered time goes back to 0, not to the 1 over.
  popups.Update(100, 100, popupTime);
  EXPECT_EQ(popups.m_popupAlphas[0], 0);
  EXPECT_EQ(popupTime, 100);
  popups.Update(1, 100, popupTime);
  EXPECT_EQ(popups.m_popupAlphas[0], 15);
  EXPECT_EQ(popupTime, 0);
}

TEST_F(ScorePopupsTest, FadeStepCarriesTheCoefficientUnlessUnscaled) {
  g_global.m_speedCoef = 1.5;
  CScorePopups unscaled(false);
  popups.Show(game, 3, 7, 1.0, false);
  unscaled.Show(game, 3, 7, 1.0, false);
  int otherTime = 0;
  popups.Update(200, 100, popupTime);
  unscaled.Update(200, 100, otherTime);
  EXPECT_EQ(popups.m_popupAlphas[0], 22);  // trunc(15 x 1.5)
  EXPECT_EQ(unscaled.m_popupAlphas[0], 15);
}

TEST_F(ScorePopupsTest, PopupsFadeInStepAndTheOlderStaysAhead) {
  popups.Show(game, 3, 1, 1.0, false);
  popups.Update(101, 100, popupTime);
  popups.Update(101, 100, popupTime);
  popups.Show(game, 5, 2, 1.0, false);
  popups.Update(101, 100, popupTime);
  // Each Update moves every popup one step. The first had two steps (30) before the second
  // appeared, so they stand at 45 and 15.
  EXPECT_EQ(popups.m_popupAlphas, (std::vector<int>{45, 15}));
  // The older goes first; the newer fades on alone.
  while (popups.m_popups.size() == 2) popups.Update(101, 100, popupTime);
  ASSERT_EQ(popups.m_popups.size(), 1u);
  EXPECT_EQ(ShownValue(Popup(0)), 2);
  // When the first steps past 240 and is deleted, the second, 30 behind, reaches 210 + 15.
  EXPECT_EQ(popups.m_popupAlphas[0], 240 - 30 + 15);
}

TEST_F(ScorePopupsTest, ClearTakesEveryPopupOffTheScreen) {
  const std::size_t clips = ClipsOnScreen();
  popups.Show(game, 3, 1, 1.0, false);
  popups.Show(game, 4, 1, 1.0, false);
  popups.Clear();
  EXPECT_FALSE(popups.IsShown());
  EXPECT_TRUE(popups.m_popupAlphas.empty());
  EXPECT_EQ(ClipsOnScreen(), clips);
}

}  // namespace
