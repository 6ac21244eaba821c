#include "engine/random.h"

#include <cstdint>

namespace {
// The portable linear congruential generator given as the example in the C
// standard: fixed constants, so a seed gives the same game everywhere.
std::uint32_t s_state = 1;
constexpr std::uint32_t kMultiplier = 1103515245u;
constexpr std::uint32_t kIncrement = 12345u;
}  // namespace

int Rand() {
  s_state = s_state * kMultiplier + kIncrement;
  return static_cast<int>((s_state / 65536u) % 32768u);
}

void SeedRand(unsigned seed) { s_state = seed; }
