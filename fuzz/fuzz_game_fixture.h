#pragma once
// What the saved-game fuzz targets share: one game of a kind on a screen that is
// never shown, run in the data folder (PLINKORA_DATA, else the build's game
// folder beside the fuzz programs) for its resource file and digit pictures,
// with plain pictures for its pieces and bonus pieces. The input is a state
// text for the game's LoadState.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/config.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "games/game_field.h"
#include "games/global.h"
#include "platform/platform.h"
#include "screens/data_folder.h"

inline constexpr int kFuzzFrame = 30;
inline constexpr int kFuzzPicturePixels = 8;
// Prime, so the clicks of a game spread over the board.
inline constexpr int kFuzzClickStride = 37;

// A picture clip: the colour in its first frame, white in the others, so a
// bonus picture zoomed from a pair of frames (on black, on white) gets a mask.
inline std::unique_ptr<OClip> FuzzPicture(int color, int frames) {
  auto clip = std::make_unique<OClip>();
  for (int i = 0; i < frames; ++i) {
    auto* picture = new OBitmap();
    picture->Create(kFuzzPicturePixels, kFuzzPicturePixels, i == 0 ? color : 0xFFFFFF);
    clip->AddFrame(picture);
  }
  return clip;
}

// Enters the data folder; a member before the game, whose construction may
// already read the resource file.
struct InFuzzDataFolder {
  InFuzzDataFolder() {
    const std::string folder = FindDataFolder("../game");
    if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
  }
};

template <typename Game>
struct FuzzedGame {
  FuzzedGame() : screen(&window, 0, 0, kGameWidth, kGameHeight) {
    window.SetTickInterval(kFuzzFrame);
    g_global.m_soundOn = false;
    for (int i = 0; i < kPieceClipCount; ++i) {
      pieces[i] = FuzzPicture(0x101010 * (i % 15), 1);
      pieceTable[i] = pieces[i].get();
    }
    for (int i = 0; i < kBonusClipCount; ++i) {
      bonus[i] = FuzzPicture(0xFF0000 - i * 0x100, 2);
      bonusTable[i] = bonus[i].get();
    }
    game.Init(&screen, pieceTable.data(), bonusTable.data(), kBoardAreaX, kBoardAreaY,
              kBoardAreaWidth, kBoardAreaHeight);
  }

  // The input as a state text, handed to the game; false when it is refused.
  bool Load(const std::uint8_t* data, std::size_t size) {
    OConfig state;
    state.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    return game.LoadState(state);
  }

  // Frames as the game screen runs them, until the game is over; when asked, a
  // click before each on a cell that strides through the board, as a player
  // makes them. The running score is looked at after every frame: a restored
  // score near the largest int that wrapped as it grew would show negative.
  void Play(int frames, bool clicking) {
    for (int frame = 0; frame < frames && !game.m_gameOver; ++frame) {
      const auto cells = static_cast<int>(game.m_map.m_count);
      if (clicking && cells > 0) game.Click(frame * kFuzzClickStride % cells);
      screen.Tick(kFuzzFrame);
      game.Update(kFuzzFrame);
      if (g_global.m_score < 0) __builtin_trap();
    }
  }

  // What the game writes of itself must not fault either.
  void Save() {
    OConfig saved;
    game.SaveState(saved);
  }

  InFuzzDataFolder dataFolder;
  OWindow window;
  OEngine screen;
  std::array<std::unique_ptr<OClip>, kPieceClipCount> pieces;
  std::array<std::unique_ptr<OClip>, kBonusClipCount> bonus;
  std::array<OClip*, kPieceClipCount> pieceTable{};
  std::array<OClip*, kBonusClipCount> bonusTable{};
  Game game;
};
