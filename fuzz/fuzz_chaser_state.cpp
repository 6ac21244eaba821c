// A saved Chaser game from outside bytes: the configuration text is parsed and
// handed to the Chaser's LoadState, which must refuse what it cannot restore or
// leave a game that plays on: a next row within the board's width, pieces of
// colours the game knows, a score that never wraps negative, and frames with
// clicks (the bonus game's too) that run without fault. It runs in the
// data folder (PLINKORA_DATA, else the build's game folder beside the fuzz
// programs), whose level table and digit pictures the game reads.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_game_fixture.h"
#include "games/chaser_bombs.h"
#include "games/classic_collapse_game.h"

namespace {

constexpr int kFramesPlayed = 120;

bool KnownColor(int color) {
  return (color >= 0 && color < kColorCount) || (color >= kFirstBonusColor && color <= kLastBomb);
}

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
  static auto* fuzzed = new FuzzedGame<CClassicCollapseGame>;
  CClassicCollapseGame& game = fuzzed->game;
  if (fuzzed->Load(data, size)) {
    RequireSound(game);
    fuzzed->Play(kFramesPlayed, true);
    RequireSound(game);
    fuzzed->Save();
  }
  game.Clear();
  return 0;
}
