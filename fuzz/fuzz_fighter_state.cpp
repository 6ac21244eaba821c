// A saved Fighter game from outside bytes: the configuration text is parsed and
// handed to the Fighter's LoadState, which must refuse what it cannot restore or
// leave a game that plays on: a next row as wide as the board whose first
// rowLength slots are filled, a piece time of at least 1 ms, pieces of colours
// the game knows, a score that clicks only raise and never wrap, and frames
// with clicks that run without fault. It runs in the data folder
// (PLINKORA_DATA, else the build's game folder beside the fuzz programs), whose
// resource file and digit pictures the game reads.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_game_fixture.h"
#include "games/collapse_bonus.h"
#include "games/collapse_game.h"

namespace {

constexpr int kFramesPlayed = 120;

bool KnownColor(int color) {
  return (color >= 0 && color < kColorCount) || IsFighterBonus(color);
}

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
  static auto* fuzzed = new FuzzedGame<CCollapseGame>;
  CCollapseGame& game = fuzzed->game;
  if (fuzzed->Load(data, size)) {
    RequireSound(game);
    const int loadedScore = g_global.m_score;
    fuzzed->Play(kFramesPlayed, true);
    RequireSound(game);
    // Clicks only ever add: a score below the restored one has wrapped.
    if (g_global.m_score < loadedScore) __builtin_trap();
    fuzzed->Save();
  }
  game.Clear();
  return 0;
}
