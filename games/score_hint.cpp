/*
 * Builds the score hint number display and does the capped point sums that feed the running score.
 */
#include "games/score_hint.h"

#include <limits>

#include "engine/clip_num.h"
#include "games/global.h"

std::unique_ptr<AClipNum> MakeScoreHintDisplay(OEngine* screen) {
  return std::make_unique<AClipNum>(screen, kScoreHintDigitFile, 0, kScoreHintDigits,
                                    kScoreHintX, kScoreHintY, kScoreHintSpacing,
                                    kScoreHintDepth);
}

void EnsureScoreHint(std::unique_ptr<AClipNum>& hint, OEngine* screen) {
  if (!hint && screen) hint = MakeScoreHintDisplay(screen);
}

void ShowScoreHint(const std::unique_ptr<AClipNum>& hint, int value) {
  if (hint) hint->SetValue(value, false);
}

int CubePoints(int pieces) {
  constexpr long long kLargest = std::numeric_limits<int>::max();
  const long long n = pieces;
  // Cubed in 64 bits, then divided with truncation: 10 pieces give 1000 / 3 = 333, and 2000
  // pieces, whose 8e9 / 3 is past the int range, give INT_MAX.
  const long long points = n * n * n / 3;
  return static_cast<int>(points > kLargest ? kLargest : points);
}

int CappedSum(int score, int points) {
  constexpr long long kLargest = std::numeric_limits<int>::max();
  // Only the upper bound is capped.
  const long long sum = static_cast<long long>(score) + points;
  return static_cast<int>(sum > kLargest ? kLargest : sum);
}

void AddPoints(int points) { g_global.m_score = CappedSum(g_global.m_score, points); }
