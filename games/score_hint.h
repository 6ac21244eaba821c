#pragma once
// What the games share beside the board: the score hint display (the number
// that shows what the cluster under the pointer would bring, also the Duel's
// computer score) and the adding of points to the running score.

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
// Makes the hint display when there is none yet and there is a screen.
void EnsureScoreHint(std::unique_ptr<AClipNum>& hint, OEngine* screen);
// Shows the value on the hint without animation, when the hint exists.
void ShowScoreHint(const std::unique_ptr<AClipNum>& hint, int value);
// n x n x n / 3, what a cluster of n pieces brings in the Creator and the
// Duel: in 64 bits and capped, as the largest boards hold clusters whose cube
// no int can hold.
int CubePoints(int pieces);
// A score plus non-negative points, stopping at the largest score there is:
// a restored score may come from a damaged file.
int CappedSum(int score, int points);
// Adds non-negative points to the running score through CappedSum.
void AddPoints(int points);
