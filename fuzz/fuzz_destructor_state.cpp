// A saved Destructor game from outside bytes: the configuration text is parsed
// and handed to the Destructor's LoadState, which must refuse what it cannot
// restore or leave a game that plays on: a move count the board can have,
// pieces of the normal colours, a score that a board-cleared bonus never turns
// negative, and frames that run without fault. It runs in the data folder
// (PLINKORA_DATA, else the build's game folder beside the fuzz programs), whose
// digit pictures the score hint and the popups use.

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
#include "games/destructor_game.h"
#include "games/global.h"
#include "screens/data_folder.h"

namespace {

constexpr int kFrame = 30;
constexpr int kPicturePixels = 8;
constexpr int kFramesPlayed = 120;

struct Destructor {
  Destructor() : screen(&window, 0, 0, kGameWidth, kGameHeight) {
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
    game.Init(&screen, pieceTable.data(), nullptr, kBoardAreaX, kBoardAreaY, kBoardAreaWidth,
              kBoardAreaHeight);
  }
  OWindow window;
  OEngine screen;
  std::array<std::unique_ptr<OClip>, kPieceClipCount> pieces;
  std::array<OClip*, kPieceClipCount> pieceTable{};
  CRemoverGame game;
};

void RequireSound(const CRemoverGame& game) {
  if (game.m_stepsCount < 0 || static_cast<std::uint32_t>(game.m_stepsCount) > game.m_map.m_count)
    __builtin_trap();
  for (const auto& piece : game.m_map.m_cells)
    if (piece && (piece->m_color < 0 || piece->m_color >= kColorCount || !piece->m_clip))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Destructor* destructor = new Destructor;
  OConfig state;
  state.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  CRemoverGame& game = destructor->game;
  if (game.LoadState(state)) {
    RequireSound(game);
    const int loadedScore = g_global.m_score;
    for (int frame = 0; frame < kFramesPlayed; ++frame) {
      destructor->screen.Tick(kFrame);
      game.Update(kFrame);
    }
    RequireSound(game);
    // Only the bonus can be paid without a click, and it is never negative.
    if (g_global.m_score < loadedScore) __builtin_trap();
    OConfig saved;
    game.SaveState(saved);
  }
  game.Clear();
  return 0;
}
