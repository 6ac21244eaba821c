#pragma once
// The score hint of Creator and Destructor: the number beside the board that
// shows what the cluster under the pointer would bring.

#include <memory>

class AClipNum;
class OEngine;

inline constexpr char kScoreHintDigitFile[] = "clp/num.clp";
inline constexpr int kScoreHintDigits = 7;
inline constexpr double kScoreHintX = 633.0;
inline constexpr double kScoreHintY = 276.0;
inline constexpr int kScoreHintSpacing = 4;
inline constexpr int kScoreHintDepth = -100;

// A hint display on the screen showing 0.
std::unique_ptr<AClipNum> MakeScoreHintDisplay(OEngine* screen);
