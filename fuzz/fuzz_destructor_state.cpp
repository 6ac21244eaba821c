// A saved Destructor game from outside bytes: the configuration text is parsed
// and handed to the Destructor's LoadState, which must refuse what it cannot
// restore or leave a game that plays on: a move count the board can have,
// pieces of the normal colours, a score that clicks and the board-cleared bonus
// only raise and never wrap, and frames with clicks that run without fault. It
// runs in the data folder (PLINKORA_DATA, else the build's game folder beside
// the fuzz programs), whose digit pictures the score hint and the popups use.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_game_fixture.h"
#include "games/destructor_game.h"

namespace {

constexpr int kFramesPlayed = 120;

void RequireSound(const CRemoverGame& game) {
  if (game.m_stepsCount < 0 || static_cast<std::uint32_t>(game.m_stepsCount) > game.m_map.m_count)
    __builtin_trap();
  for (const auto& piece : game.m_map.m_cells)
    if (piece && (piece->m_color < 0 || piece->m_color >= kColorCount || !piece->m_clip))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* fuzzed = new FuzzedGame<CRemoverGame>;
  CRemoverGame& game = fuzzed->game;
  if (fuzzed->Load(data, size)) {
    RequireSound(game);
    const int loadedScore = g_global.m_score;
    fuzzed->Play(kFramesPlayed, true);
    RequireSound(game);
    // Clicks and the bonus only ever add.
    if (g_global.m_score < loadedScore) __builtin_trap();
    fuzzed->Save();
  }
  game.Clear();
  return 0;
}
