// A saved board from outside bytes: the configuration text is parsed and handed
// to the game base's LoadState, which must refuse what it cannot show and leave
// a board that then settles, on a screen that is not shown (nothing is drawn).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/config.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "games/game_field.h"
#include "games/global.h"

namespace {

constexpr int kFrame = 30;
// A small board area keeps the cell pictures small; boards up to 14 columns fit.
constexpr int kArea = 116;
constexpr int kPicturePixels = 8;
constexpr int kFrameLimit = 2000;

struct Board {
  Board() : screen(&window, 0, 0, kArea, kArea) {
    window.SetTickInterval(kFrame);
    g_global.m_soundOn = false;
    for (int i = 0; i < kPieceClipCount; ++i) {
      clips[i] = std::make_unique<OClip>();
      auto* picture = new OBitmap();
      picture->Create(kPicturePixels, kPicturePixels, 0x101010 * (i % 15));
      clips[i]->AddFrame(picture);
      table[i] = clips[i].get();
    }
    game.Init(&screen, table.data(), nullptr, 0, 0, kArea, kArea);
  }
  OWindow window;
  OEngine screen;
  std::array<std::unique_ptr<OClip>, kPieceClipCount> clips;
  std::array<OClip*, kPieceClipCount> table{};
  CGameField game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Board* board = new Board;
  OConfig state;
  state.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  CGameField& game = board->game;
  if (game.LoadState(state)) {
    for (int frame = 0; frame < kFrameLimit && (game.m_map.m_exploding || game.m_map.m_moving);
         ++frame) {
      board->screen.Tick(kFrame);
      game.Update(kFrame);
    }
    // A loaded board always comes to rest.
    if (game.m_map.m_exploding || game.m_map.m_moving) __builtin_trap();
  }
  game.Clear();
  return 0;
}
