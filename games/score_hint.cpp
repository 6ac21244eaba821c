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

void AddPoints(int points) {
  constexpr long long kLargest = std::numeric_limits<int>::max();
  const long long sum = static_cast<long long>(g_global.m_score) + points;
  g_global.m_score = static_cast<int>(sum > kLargest ? kLargest : sum);
}
