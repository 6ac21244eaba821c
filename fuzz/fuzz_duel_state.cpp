// A saved Duel from outside bytes: the configuration text is parsed and handed
// to the Duel's LoadState, which must refuse what it cannot restore or leave a
// game that plays on: a known side on turn, a range from 2 whose lower bound
// passes the upper by one at most, scores of at least 0, the computer's score
// display and the turn text in place, pieces of normal colours, and frames of
// both sides' decisions that run without fault. It runs in the data folder
// (PLINKORA_DATA, else the build's game folder beside the fuzz programs), whose
// digit pictures the game reads.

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
#include "engine/clip_num.h"
#include "engine/config.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "games/global.h"
#include "games/turn_game.h"
#include "screens/data_folder.h"

namespace {

constexpr int kFrame = 30;
constexpr int kPicturePixels = 8;
// Long enough for several decisions of each side.
constexpr int kFramesPlayed = 200;

struct Duel {
  Duel() : screen(&window, 0, 0, kGameWidth, kGameHeight) {
    const std::string folder = FindDataFolder("../game");
    if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
    window.SetTickInterval(kFrame);
    g_global.m_soundOn = false;
    for (int i = 0; i < kPieceClipCount; ++i) {
      pieces[i] = std::make_unique<OClip>();
      auto* picture = new OBitmap();
      picture->Create(kPicturePixels, kPicturePixels, 0x101010 * (i % 15));
      pieces[i]->AddFrame(picture);
      pieceTable[i] = pieces[i].get();
    }
    game = std::make_unique<CTurnGame>();
    game->Init(&screen, pieceTable.data(), nullptr, kBoardAreaX, kBoardAreaY, kBoardAreaWidth,
               kBoardAreaHeight);
  }
  OWindow window;
  OEngine screen;
  std::array<std::unique_ptr<OClip>, kPieceClipCount> pieces;
  std::array<OClip*, kPieceClipCount> pieceTable{};
  std::unique_ptr<CTurnGame> game;
};

void RequireSound(const CTurnGame& game) {
  if (game.m_whoseTurn != kPlayerTurn && game.m_whoseTurn != kComputerTurn) __builtin_trap();
  if (game.m_series < 2 || game.m_curentSeries < 2) __builtin_trap();
  if (game.m_curentSeries > game.m_series + 1) __builtin_trap();
  if (game.m_compScores < 0 || g_global.m_score < 0) __builtin_trap();
  if (!game.m_compScoreDisplay || !game.m_turnText) __builtin_trap();
  for (const auto& piece : game.m_map.m_cells)
    if (piece && (piece->m_color < 0 || piece->m_color >= kColorCount || !piece->m_clip))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Duel* duel = new Duel;
  OConfig state;
  state.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  CTurnGame& game = *duel->game;
  if (game.LoadState(state)) {
    RequireSound(game);
    // The demo plays the player's side, so both sides decide.
    game.StartDemo();
    for (int frame = 0; frame < kFramesPlayed && !game.m_gameOver; ++frame) {
      duel->screen.Tick(kFrame);
      game.Update(kFrame);
    }
    RequireSound(game);
    OConfig saved;
    game.SaveState(saved);
  }
  game.Clear();
  return 0;
}
