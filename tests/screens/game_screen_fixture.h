#pragma once
// The whole program on the fake platform: the main window created as the
// entry point creates it, in the data folder the build made, with the save
// file in a folder of this test process's own. Input goes through the main
// window, as the platform's events would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/controls.h"
#include "games/global.h"
#include "platform/keys.h"
#include "screens/data_folder.h"
#include "screens/game_wnd.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "tests/support/fake_platform.h"
#include "tests/support/game_data.h"

inline constexpr int kTestFrame = 30;

class GameScreenTest : public testing::Test {
 protected:
  GameScreenTest() {
    startFolder = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::absolute(GameFolder()));
    saveHome = std::filesystem::path(testing::TempDir()) /
               ("plk_screens_" + std::to_string(getpid()));
    std::filesystem::remove_all(saveHome);
    setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
    g_newGameNeeded = false;
    EXPECT_TRUE(g_global.Load());
  }

  ~GameScreenTest() override {
    if (started) window.OnDestroy();
    std::filesystem::current_path(startFolder);
    std::filesystem::remove_all(saveHome);
  }

  // The program's start: the window, every screen, the first game.
  void Start() {
    window.backgroundColor = 0;
    window.noCaption = true;
    window.noSizingBorder = true;
    ASSERT_TRUE(window.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight,
                              kShowNormal));
    window.SetTickInterval(kFrameMilliseconds);
    window.Show();
    started = true;
    ASSERT_NE(g_gameScreen, nullptr);
    // A key ends the intro.
    if (g_currentScreen != g_gameScreen) Key(kKeySpace);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    Tick();
  }

  // Ends the program as the loop's end does, so that it can start again.
  void Stop() {
    window.OnDestroy();
    started = false;
  }

  AMyGame& Game() { return *g_gameScreen; }
  std::filesystem::path SaveFile() const { return saveHome / "plinkora" / kSaveFileName; }

  void Tick(int elapsed = kTestFrame) { window.OnTick(elapsed); }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }
  void Press(int x, int y) {
    platform.cursorX = x;
    platform.cursorY = y;
    window.HandleMessage(FakePlatform::Mouse(EventType::LButtonDown, x, y));
  }
  void Release(int x, int y) {
    platform.cursorX = x;
    platform.cursorY = y;
    window.HandleMessage(FakePlatform::Mouse(EventType::LButtonUp, x, y));
  }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  void ClickClip(const OClip* clip) {
    ASSERT_NE(clip, nullptr);
    Click(static_cast<int>(clip->x) + clip->width / 2, static_cast<int>(clip->y) + clip->height / 2);
  }
  void RightClick(int x, int y) {
    window.HandleMessage(FakePlatform::Mouse(EventType::RButtonDown, x, y));
    window.HandleMessage(FakePlatform::Mouse(EventType::RButtonUp, x, y));
  }
  void Key(int key) {
    window.HandleMessage(FakePlatform::Key(EventType::KeyDown, key));
    window.HandleMessage(FakePlatform::Key(EventType::KeyUp, key));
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

  FakePlatform platform;
  OMainWindow window;
  bool started = false;
  std::filesystem::path startFolder;
  std::filesystem::path saveHome;
};
