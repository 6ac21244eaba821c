// A saved Chaser game from outside bytes: the configuration text is parsed and
// handed to the Chaser's LoadState, which must refuse what it cannot restore or
// leave a game that plays on: a next row within the board's width, pieces of
// colours the game knows, and frames that run without fault. It runs in the
// data folder (PLINKORA_DATA, else the build's game folder beside the fuzz
// programs), whose level table and digit pictures the game reads.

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
#include "games/classic_collapse_game.h"
#include "games/global.h"
#include "screens/data_folder.h"

namespace {

constexpr int kFrame = 30;
constexpr int kPicturePixels = 8;
constexpr int kFramesPlayed = 120;

std::unique_ptr<OClip> Picture(int color, int frames) {
  auto clip = std::make_unique<OClip>();
  for (int i = 0; i < frames; ++i) {
    auto* picture = new OBitmap();
    picture->Create(kPicturePixels, kPicturePixels, i == 0 ? color : 0xFFFFFF);
    clip->AddFrame(picture);
  }
  return clip;
}

bool KnownColor(int color) {
  return (color >= 0 && color < kColorCount) || (color >= kFirstBonusColor && color <= kLastBomb);
}

struct Chaser {
  Chaser() : screen(&window, 0, 0, kGameWidth, kGameHeight) {
    const std::string folder = FindDataFolder("../game");
    if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
    window.SetTickInterval(kFrame);
    g_global.m_soundOn = false;
    for (int i = 0; i < kPieceClipCount; ++i) {
      pieces[i] = Picture(0x101010 * (i % 15), 1);
      pieceTable[i] = pieces[i].get();
    }
    // Bomb pictures are zoomed from a picture on black and the same on white.
    for (int i = 0; i < kBonusClipCount; ++i) {
      bonus[i] = Picture(0xFF0000 - i * 0x100, 2);
      bonusTable[i] = bonus[i].get();
    }
    game = std::make_unique<CClassicCollapseGame>();
    game->Init(&screen, pieceTable.data(), bonusTable.data(), kBoardAreaX, kBoardAreaY,
               kBoardAreaWidth, kBoardAreaHeight);
  }
  OWindow window;
  OEngine screen;
  std::array<std::unique_ptr<OClip>, kPieceClipCount> pieces;
  std::array<std::unique_ptr<OClip>, kBonusClipCount> bonus;
  std::array<OClip*, kPieceClipCount> pieceTable{};
  std::array<OClip*, kBonusClipCount> bonusTable{};
  std::unique_ptr<CClassicCollapseGame> game;
};

void RequireSound(const CClassicCollapseGame& game) {
  if (game.m_rowLength < 0) __builtin_trap();
  if (!game.m_nextRow.empty() && game.m_nextRow.size() != game.m_map.m_width) __builtin_trap();
  for (const auto& slot : game.m_nextRow)
    if (slot && (!KnownColor(slot->m_color) || !slot->m_clip)) __builtin_trap();
  for (const auto& piece : game.m_map.m_cells)
    if (piece && (!KnownColor(piece->m_color) || !piece->m_clip)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Chaser* chaser = new Chaser;
  OConfig state;
  state.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  CClassicCollapseGame& game = *chaser->game;
  if (game.LoadState(state)) {
    RequireSound(game);
    for (int frame = 0; frame < kFramesPlayed; ++frame) {
      chaser->screen.Tick(kFrame);
      game.Update(kFrame);
    }
    RequireSound(game);
    OConfig saved;
    game.SaveState(saved);
  }
  game.Clear();
  return 0;
}
