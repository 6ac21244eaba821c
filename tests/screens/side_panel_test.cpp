// The side panels of the whole program: while a game runs exactly one of the
// four shows, the one of that game, however the game began.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls.h"
#include "games/global.h"
#include "screens/confirm_dialogs.h"
#include "screens/options_dialog.h"
#include "tests/screens/game_screen_fixture.h"

namespace {

class SidePanelTest : public GameScreenTest {
 public:
  // The ways to begin a game reach these from the table.
  using GameScreenTest::ClickClip;
  using GameScreenTest::Game;
  using GameScreenTest::Tick;

  // The game's box clicked with no score, as a player chooses a game.
  void Choose(int index) {
    g_global.m_score = 0;
    Game().score = 0;
    ClickClip(Game().kindBoxes[index]);
    Tick();
    ASSERT_EQ(Game().IndexOf(Game().currentGame), index);
  }

  // The program ended as the window's close does, and started again.
  void Relaunch() {
    Stop();
    Start();
    Tick();
  }

  // The skill level changed in the options and the restart answered yes.
  void ChangeLevel() {
    ClickClip(Game().optionsButton);
    ASSERT_EQ(g_currentScreen, g_optionsWnd);
    ClickOn(*g_optionsWnd, g_optionsWnd->levelGroup->boxes[(Game().level + 1) % 3]);
    ClickOn(*g_optionsWnd, g_optionsWnd->okButton);
    ASSERT_EQ(g_currentScreen, g_restartWnd);
    ClickOn(*g_restartWnd, g_restartWnd->yesButton);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    Tick();
  }

  // The names of the panels that show.
  static std::vector<std::string> ShownPanels() {
    const struct {
      const OClip* panel;
      const char* name;
    } panels[] = {{g_global.m_panelChaser, "Chaser"},
                  {g_global.m_panelBonusRound, "bonus round"},
                  {g_global.m_panelDuel, "Duel"},
                  {g_global.m_panelDefault, "default"}};
    std::vector<std::string> shown;
    for (const auto& p : panels) {
      if (p.panel != nullptr && p.panel->visible) shown.push_back(p.name);
    }
    return shown;
  }

  static std::string PanelOf(int index) {
    if (index == kGameChaser) return "Chaser";
    if (index == kGameDuel) return "Duel";
    return "default";
  }
};

TEST_F(SidePanelTest, EveryGameShowsItsOwnPanelAloneHoweverItBegan) {
  const struct {
    const char* name;
    std::function<void(SidePanelTest&, int)> begin;
  } ways[] = {
      {"dealt by its box", [](SidePanelTest& t, int) { t.Tick(); }},
      {"restarted by the new-game button",
       [](SidePanelTest& t, int) {
         t.ClickClip(t.Game().newGameButton);
         t.Tick();
       }},
      {"launched without a saved board", [](SidePanelTest& t, int) { t.Relaunch(); }},
      {"launched with its saved board",
       [](SidePanelTest& t, int) {
         t.Game().autosave = true;
         t.Relaunch();
       }},
      {"launched with a new game pending",
       [](SidePanelTest& t, int) {
         t.Game().autosave = true;
         g_newGameNeeded = true;
         t.Relaunch();
       }},
      {"restarted at another skill level", [](SidePanelTest& t, int) { t.ChangeLevel(); }},
      {"switched to from another game",
       [](SidePanelTest& t, int index) {
         t.Choose((index + 1) % kGameCount);
         t.Choose(index);
       }},
  };
  Start();
  for (const auto& way : ways) {
    for (int index = 0; index < kGameCount; ++index) {
      SCOPED_TRACE(std::string(way.name) + ", game " + std::to_string(index));
      Choose(index);
      way.begin(*this, index);
      ASSERT_EQ(Game().IndexOf(Game().currentGame), index);
      EXPECT_EQ(ShownPanels(), std::vector<std::string>{PanelOf(index)});
    }
  }
}

}  // namespace
