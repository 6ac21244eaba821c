#include "games/score_hint.h"

#include "engine/clip_num.h"

std::unique_ptr<AClipNum> MakeScoreHintDisplay(OEngine* screen) {
  return std::make_unique<AClipNum>(screen, kScoreHintDigitFile, 0, kScoreHintDigits,
                                    kScoreHintX, kScoreHintY, kScoreHintSpacing,
                                    kScoreHintDepth);
}
