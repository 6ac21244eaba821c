#pragma once
// The game screen of the whole program on the fake platform (ProgramTest),
// started past the intro, with helpers for its board and buttons.

#include <cstdint>

#include "engine/controls.h"
#include "tests/screens/program_fixture.h"

class GameScreenTest : public ProgramTest {
 protected:
  // The program's start: the window, every screen, the intro ended by a key,
  // the first game.
  void Start() {
    ProgramTest::Start();
    // A key ends the intro.
    if (g_currentScreen != g_gameScreen) Key(kKeySpace);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    Tick();
  }

  // A click in the middle of a clip of the game screen.
  void ClickClip(const OClip* clip) {
    ASSERT_NE(clip, nullptr);
    Click(static_cast<int>(clip->x) + clip->width / 2, static_cast<int>(clip->y) + clip->height / 2);
  }
  // Opens a dialog with its button, presses in the dialog's middle and, with
  // the button still down, closes the dialog with Esc.
  void PressOnDialogThenEscape(const OClipButton* opener) {
    ClickClip(opener);
    const OEngine& dialog = *g_currentScreen;
    ASSERT_NE(&dialog, g_gameScreen);
    Press(dialog.originX + dialog.width / 2, dialog.originY + dialog.height / 2);
    Key(kKeyEscape);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
  }
  void RightClick(int x, int y) {
    window.HandleMessage(FakePlatform::Mouse(EventType::RButtonDown, x, y));
    window.HandleMessage(FakePlatform::Mouse(EventType::RButtonUp, x, y));
  }
  // Waits until the board is at rest (at most a few seconds of game time).
  void Settle() {
    const CGameMap& map = Game().currentGame->m_map;
    for (int i = 0; i < 400 && (map.m_moving || map.m_exploding); ++i) Tick();
  }
  // The screen point in the middle of a board cell.
  void CellCentre(int cell, int* x, int* y) {
    const CGameField& field = *Game().currentGame;
    const double size = field.m_map.m_cellSize;
    *x = field.m_boardX + static_cast<int>((cell % field.m_map.m_width + 0.5) * size);
    *y = field.m_boardY + static_cast<int>((cell / field.m_map.m_width + 0.5) * size);
  }
  // A cell of a cluster of at least two pieces, -1 when the board has none.
  int ClusterCell() {
    CGameMap& map = Game().currentGame->m_map;
    for (std::uint32_t cell = 0; cell < map.m_count; ++cell) {
      if (map.GetClusterSize(cell) >= 2) return static_cast<int>(cell);
    }
    return -1;
  }
};
