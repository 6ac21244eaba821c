/*
 * Checks the seeded generator: its values stay within 0..kRandMax and reach both ends, each seed
 * repeats its sequence, and seed 1 gives the hand-worked first value.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(Random, StaysWithinRangeAndCoversIt) {
  SeedRand(7);
  int lowest = kRandMax, highest = 0;
  for (int i = 0; i < 200000; ++i) {
    int r = Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, kRandMax);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  // Coming within 16 of both ends over 200000 draws shows the whole range is reached.
  EXPECT_LT(lowest, 16);
  EXPECT_GT(highest, kRandMax - 16);
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  auto take = [](unsigned seed) {
    SeedRand(seed);
    std::vector<int> v;
    for (int i = 0; i < 8; ++i) v.push_back(Rand());
    return v;
  };
  EXPECT_EQ(take(42), take(42));
  EXPECT_NE(take(42), take(43));
}

TEST(Random, SeedOneGivesTheStandardExampleSequence) {
  // Worked by hand: 1 * 1103515245 + 12345 = 1103527590; / 65536 = 16838.
  SeedRand(1);
  EXPECT_EQ(Rand(), 16838);
}
