// A saved Duel from outside bytes: the configuration text is parsed and handed
// to the Duel's LoadState, which must refuse what it cannot restore or leave a
// game that plays on: a known side on turn, a range from 2 whose lower bound
// passes the upper by one at most, scores of at least 0, the computer's score
// display and the turn text in place, pieces of normal colours, and frames of
// both sides' decisions that run without fault. It runs in the data folder
// (PLINKORA_DATA, else the build's game folder beside the fuzz programs), whose
// digit pictures the game reads.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_game_fixture.h"
#include "games/turn_game.h"

namespace {

// Long enough for several decisions of each side.
constexpr int kFramesPlayed = 200;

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
  static auto* fuzzed = new FuzzedGame<CTurnGame>;
  CTurnGame& game = fuzzed->game;
  if (fuzzed->Load(data, size)) {
    RequireSound(game);
    // The demo plays the player's side, so both sides decide.
    game.StartDemo();
    fuzzed->Play(kFramesPlayed, false);
    RequireSound(game);
    fuzzed->Save();
  }
  game.Clear();
  return 0;
}
