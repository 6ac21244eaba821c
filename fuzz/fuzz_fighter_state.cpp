// A saved Fighter game from outside bytes: the configuration text is parsed and
// handed to the Fighter's LoadState, which must refuse what it cannot restore or
// leave a game that plays on: a next row as wide as the board whose first
// rowLength slots are filled, a piece time of at least 1 ms, pieces of colours
// the game knows, and frames that run without fault. It runs in the data folder
// (PLINKORA_DATA, else the build's game folder beside the fuzz programs), whose
// resource file and digit pictures the game reads.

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
#include "games/collapse_game.h"
#include "games/global.h"
#include "screens/data_folder.h"

namespace {

constexpr int kFrame = 30;
constexpr int kPicturePixels = 8;
constexpr int kFramesPlayed = 120;

// A picture clip; bonus pictures are a picture on black and the same on white.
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
  return (color >= 0 && color < kColorCount) || IsFighterBonus(color);
}

struct Fighter {
  Fighter() : screen(&window, 0, 0, kGameWidth, kGameHeight) {
    const std::string folder = FindDataFolder("../game");
    if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
    window.SetTickInterval(kFrame);
    g_global.m_soundOn = false;
    for (int i = 0; i < kPieceClipCount; ++i) {
      pieces[i] = Picture(0x101010 * (i % 15), 1);
      pieceTable[i] = pieces[i].get();
    }
    for (int i = 0; i < kBonusClipCount; ++i) {
      bonus[i] = Picture(0xFF0000 - i * 0x100, 2);
      bonusTable[i] = bonus[i].get();
    }
    game = std::make_unique<CCollapseGame>();
    game->Init(&screen, pieceTable.data(), bonusTable.data(), kBoardAreaX, kBoardAreaY,
               kBoardAreaWidth, kBoardAreaHeight);
  }
  OWindow window;
  OEngine screen;
  std::array<std::unique_ptr<OClip>, kPieceClipCount> pieces;
  std::array<std::unique_ptr<OClip>, kBonusClipCount> bonus;
  std::array<OClip*, kPieceClipCount> pieceTable{};
  std::array<OClip*, kBonusClipCount> bonusTable{};
  std::unique_ptr<CCollapseGame> game;
};

void RequireSound(const CCollapseGame& game) {
  if (game.m_timeFragStep < 1) __builtin_trap();
  if (game.m_nextRow.size() != game.m_map.m_width) __builtin_trap();
  if (game.m_rowLength < 0 || game.m_rowLength > static_cast<int>(game.m_nextRow.size()))
    __builtin_trap();
  for (int slot = 0; slot < static_cast<int>(game.m_nextRow.size()); ++slot) {
    const CPiece* piece = game.m_nextRow[slot].get();
    if ((piece != nullptr) != (slot < game.m_rowLength)) __builtin_trap();
    if (piece && (!KnownColor(piece->m_color) || !piece->m_clip)) __builtin_trap();
  }
  for (const auto& piece : game.m_map.m_cells)
    if (piece && (!KnownColor(piece->m_color) || !piece->m_clip)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fighter* fighter = new Fighter;
  OConfig state;
  state.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  CCollapseGame& game = *fighter->game;
  if (game.LoadState(state)) {
    RequireSound(game);
    for (int frame = 0; frame < kFramesPlayed && !game.m_gameOver; ++frame) {
      fighter->screen.Tick(kFrame);
      game.Update(kFrame);
    }
    RequireSound(game);
    OConfig saved;
    game.SaveState(saved);
  }
  game.Clear();
  return 0;
}
