#pragma once
// A non-negative number shown as a row of digit sprites on a screen: the score,
// the popups over the board, the counters and the final score. Each position is
// a copy of one prototype clip whose sequence k shows the digit k; a changed
// number can roll into place by starting its digits at random frames.

#include <string>
#include <vector>

#include "engine/clip.h"

class OEngine;

class AClipNum {
 public:
  // Loads the digit clip file (a fatal error when it cannot be loaded), puts `count`
  // digit clips on the owner screen at (x, y) with the given depth and shows
  // `value` without animation.
  AClipNum(OEngine* owner, const char* path, int value, int count, double x, double y,
           int spacing, int depth);
  AClipNum(const AClipNum&) = delete;
  AClipNum& operator=(const AClipNum&) = delete;
  // Takes the digit clips off the owner screen, last first.
  virtual ~AClipNum();

  // Loads the prototype; a file that cannot be loaded is reported as a fatal
  // error, "Error: file %s not found!" with kMissingFileExitCode, and leaves the
  // prototype without pictures.
  void LoadPrototype(const char* path);
  // Shows the value, rightmost digit first; with animation the digits start at
  // random frames, and leading zeros rest on their last frame.
  void SetValue(int value, bool animate);
  // Restarts the digits at random frames, or stops them on their last frame.
  void Animate(bool on);
  void Show(bool visible);
  void MoveTo(double x, double y, double z);
  void SetTransparency(int level);
  // Copies vx, vy and vz into every digit.
  void ApplyVelocity();

  double x, y;
  double width, height;  // (digit width + spacing) x count, digit height
  double z;
  int digitCount;
  double vx, vy, vz;
  bool visible;
  std::vector<OClip*> digits;  // leftmost first; owned by the owner's clip list
  OEngine* owner;
  OClip prototype;
  int spacing;
};
