#include "games/score_hint.h"

#include <limits>

#include "engine/clip_num.h"
#include "games/global.h"

std::unique_ptr<AClipNum> MakeScoreHintDisplay(OEngine* screen) {
  return std::make_unique<AClipNum>(screen, kScoreHintDigitFile, 0, kScoreHintDigits,
                                    kScoreHintX, kScoreHintY, kScoreHintSpacing,
                                    kScoreHintDepth);
}

void AddPoints(int points) {
  constexpr long long kLargest = std::numeric_limits<int>::max();
  const long long sum = static_cast<long long>(g_global.m_score) + points;
  g_global.m_score = static_cast<int>(sum > kLargest ? kLargest : sum);
}
