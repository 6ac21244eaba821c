#pragma once
// A board game on a headless screen for the game-base tests: the fake platform,
// a window ticking every 30 ms, the game screen at 800 x 600, 18 piece picture
// clips and 13 bonus clips drawn in code, and the minimal board game that also
// counts its settles and records its clicks.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "games/game_field.h"
#include "games/global.h"
#include "tests/games/board_text.h"
#include "tests/support/board_game.h"
#include "tests/support/fake_platform.h"

inline constexpr int kTestFrame = 30;

class TestGame : public SizedBoardGame {
 public:
  void OnSettled() override { ++settles; }
  void Click(int cell) override {
    clicks.push_back(cell);
    CGameField::Click(cell);
  }

  // A new board holding exactly the given pieces, idle.
  void Lay(const BoardRows& rows) {
    LayColors(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
              [&](std::uint32_t cell) {
                return ColorOfChar(rows[cell / m_map.m_width][cell % m_map.m_width]);
              });
  }

  using CGameField::CheckState;
  using CGameField::PlayDemoMove;

  int settles = 0;
  std::vector<int> clicks;
};

class BoardTest : public testing::Test {
 protected:
  BoardTest() {
    window.SetTickInterval(kTestFrame);
    screen.drawMode = DrawDirty;
    screen.Show(nullptr);
    g_global.m_easy = DifficultySettings{15, 209, 8};
    g_global.m_difficulty = &g_global.m_easy;
    g_global.m_speedCoef = 1.0;
    g_global.m_soundOn = true;
    g_global.m_score = 0;
    for (auto& skin : g_global.m_skins) skin = 0;
    CGameField::s_explosionAlpha = 0;
    InitGame(game);
  }

  void InitGame(CGameField& field) {
    field.Init(&screen, pictures.pieceTable.data(), pictures.bonusTable.data(), kBoardAreaX,
               kBoardAreaY, kBoardAreaWidth, kBoardAreaHeight);
  }

  // One frame as the game screen runs it: the screen moves the clips, then the
  // game gets the game time.
  void Frame(CGameField& field, int milliseconds = kTestFrame) {
    screen.Tick(milliseconds);
    field.Update(static_cast<int>(milliseconds * g_global.m_speedCoef));
  }

  // Frames until the board is idle; the number of frames, or -1.
  int RunUntilIdle(CGameField& field, int limit = 2000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame(field);
      if (!field.m_map.m_exploding && !field.m_map.m_moving) return frame;
    }
    return -1;
  }
  int RunUntilIdle() { return RunUntilIdle(game); }

  // Every piece rests exactly on its cell, still, on the screen.
  void ExpectPiecesAtRest(const CGameField& field) {
    const double cell = field.m_map.m_cellSize;
    for (std::uint32_t i = 0; i < field.m_map.m_count; ++i) {
      const CPiece* piece = field.m_map.At(i);
      if (!piece) continue;
      ASSERT_NE(piece->m_clip, nullptr);
      EXPECT_FALSE(piece->m_moving) << "cell " << i;
      EXPECT_DOUBLE_EQ(piece->m_clip->x, kBoardAreaX + (i % field.m_map.m_width) * cell)
          << "cell " << i;
      EXPECT_DOUBLE_EQ(piece->m_clip->y, kBoardAreaY + (i / field.m_map.m_width) * cell)
          << "cell " << i;
      EXPECT_EQ(piece->m_clip->vx, 0);
      EXPECT_EQ(piece->m_clip->vy, 0);
      EXPECT_TRUE(OnScreen(piece->m_clip)) << "cell " << i;
    }
  }

  // The next frame's dirty redraw leaves the back buffer as a whole redraw
  // would paint it: nothing that changed was missed.
  void ExpectDirtyRedrawComplete(const std::string& when) {
    screen.Tick(0);
    const OBitmap& buffer = *screen.backBuffer;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(buffer.pixels->width);
    std::vector<std::string> rows;
    for (int y = 0; y < buffer.pixels->height; ++y)
      rows.emplace_back(reinterpret_cast<const char*>(buffer.Row(y)), rowBytes);
    screen.RedrawAll();
    for (int y = 0; y < buffer.pixels->height; ++y) {
      const std::string whole(reinterpret_cast<const char*>(buffer.Row(y)), rowBytes);
      if (whole == rows[y]) continue;
      std::size_t x = 0;
      while (whole[x] == rows[y][x]) ++x;
      ADD_FAILURE() << when << ": the dirty redraw missed pixel (" << x / 3 << ", " << y << ")";
      return;
    }
  }

  bool OnScreen(const OClip* clip) const {
    for (const auto& listed : screen.drawingList)
      if (listed.get() == clip) return true;
    return false;
  }
  std::size_t ClipsOnScreen() const { return screen.drawingList.size(); }

  FakePlatform platform;
  OWindow window;
  OEngine screen{&window, 0, 0, kGameWidth, kGameHeight};
  TestPictures pictures;
  TestGame game;
};
