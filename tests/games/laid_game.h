#pragma once
// A real game on the headless board screen of board_fixture.h, inside the game
// folder (the games load their digit pictures by relative name), with the four
// side-panel pictures in place, and boards laid from text:
//
//   class CreatorTest : public GameTest<CCollectorGame> {};
//   TEST_F(CreatorTest, ...) { play.Lay({"001", "122"}); play.Click(0); ... }

#include <array>
#include <memory>

#include "engine/clip.h"
#include "engine/clip_num.h"
#include "tests/games/board_fixture.h"
#include "tests/support/game_data.h"

// The game with a board laid from text and the demo rule at hand.
template <typename Game>
class Laid : public Game {
 public:
  // A new game (NewGame at the rows' size) holding exactly the given normal
  // pieces, idle.
  void Lay(const BoardRows& rows) {
    ASSERT_TRUE(this->NewGame(static_cast<int>(rows.front().size()),
                              static_cast<int>(rows.size())));
    if (!this->m_bitmapsReady) this->ScaleBitmaps();
    for (std::uint32_t cell = 0; cell < this->m_map.m_count; ++cell) {
      const int color = ColorOfChar(rows[cell / this->m_map.m_width][cell % this->m_map.m_width]);
      if (color >= 0) this->PlaceNewPiece(color, cell);
    }
  }
  using Game::PlayDemoMove;
};

// The number a digit display shows.
inline int ShownValue(const AClipNum& number) {
  int value = 0;
  for (const OClip* digit : number.digits) value = value * 10 + digit->currentSequence;
  return value;
}

template <typename Game>
class GameTest : public BoardTest {
 protected:
  GameTest() {
    for (auto& panel : panels) panel = std::make_unique<OClip>();
    g_global.m_panelChaser = panels[0].get();
    g_global.m_panelBonusRound = panels[1].get();
    g_global.m_panelDuel = panels[2].get();
    g_global.m_panelDefault = panels[3].get();
    InitGame(play);
  }
  ~GameTest() override {
    play.Clear();
    g_global.m_panelChaser = g_global.m_panelBonusRound = nullptr;
    g_global.m_panelDuel = g_global.m_panelDefault = nullptr;
  }

  // Which of the panels (Chaser, bonus round, Duel, default) are visible.
  std::array<bool, 4> VisiblePanels() const {
    return {panels[0]->visible, panels[1]->visible, panels[2]->visible, panels[3]->visible};
  }
  void ShowEveryPanel() {
    for (auto& panel : panels) panel->visible = true;
  }

  // Frames of the game until it is idle; the number of frames, or -1.
  int SettlePlay(int limit = 2000) { return RunUntilIdle(play, limit); }

  InGameFolder folder;
  std::array<std::unique_ptr<OClip>, 4> panels;
  Laid<Game> play;
};
