/*
 * Shows a number as a row of OClip digits, each a copy of one prototype clip read from a file,
 * with the digit value selecting the prototype's sequence. The constructor registers every digit
 * with the owning OEngine, and SetValue recopies the prototype into each digit from right to left,
 * taking value % 10 and then dividing by ten. Show, MoveTo, SetTransparency and ApplyVelocity pass
 * the number's state down to each digit, and the destructor asks the engine to remove them.
 */
#include "engine/clip_num.h"

#include "engine/fatal.h"
#include "engine/random.h"
#include "engine/screen.h"

namespace {

// A frame from 0 to frames - 2 chosen at random, as the digits' rolling start.
int RandomFrame(int frames) {
  // Rand() scaled into 0 to 1, times frames - 1, truncated: 10 frames and a Rand() at half of
  // kRandMax give frame 4.
  return static_cast<int>(Rand() * (1.0 / kRandMax) * (frames - 1));
}

}  // namespace

AClipNum::AClipNum(OEngine* owner, const char* path, int value, int count, double x,
                   double y, int spacing, int depth)
    : x(x), y(y), width(0), height(0), z(depth), digitCount(count), vx(0), vy(0), vz(0),
      visible(true), owner(owner), spacing(spacing) {
  LoadPrototype(path);
  // One prototype width plus spacing per digit: 20 wide, spacing 2, 4 digits gives 88.
  width = static_cast<double>(prototype.width + spacing) * count;
  height = prototype.height;
  int column = static_cast<int>(x);
  for (int i = 0; i < count; ++i) {
    auto* digit = new OClip(&prototype);
    digit->x = column;
    digit->y = y;
    digit->z = z;
    digit->SetFrame(0, 0);
    column += digit->width + spacing;
    // A prototype without pictures gives digits the screen refuses; they
    // would draw nothing anyway.
    if (!owner->AddClip(digit)) {
      delete digit;
      continue;
    }
    digits.push_back(digit);
  }
  SetValue(value, false);
  visible = true;
}

AClipNum::~AClipNum() {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) owner->RemoveClip(*it);
}

void AClipNum::LoadPrototype(const char* path) {
  if (prototype.LoadFromFile(path)) return;
  // A clip file that cannot be loaded is reported with kMissingFileExitCode.
  ReportFatalError(kMissingFileExitCode, std::string("Error: file ") + path + " not found!");
}

void AClipNum::SetValue(int value, bool animate) {
  int rest = value;
  // Right to left: 407 on three digits sets 7, 0, 4; with two digits the 4 is dropped. A negative
  // value gives negative digits, which SetFrame maps to sequence 0.
  for (int i = static_cast<int>(digits.size()) - 1; i >= 0; --i) {
    OClip* digit = digits[i];
    const int d = rest % 10;
    // CopyFrom resets position and state, so x, y and z are set again after it.
    digit->CopyFrom(&prototype);
    digit->x = x + i * (digit->width + spacing);
    digit->y = y;
    digit->z = z;
    const int frames = digit->frameCount;
    if (!animate) {
      digit->stopped = false;
      digit->SetFrame(0, d);
    } else if (rest != 0) {
      digit->stopped = false;
      digit->SetFrame(RandomFrame(frames), d);
    } else {
      digit->stopped = true;
      digit->SetFrame(frames - 1, d);
    }
    rest /= 10;
  }
}

void AClipNum::Animate(bool on) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    OClip* digit = *it;
    const int frames = digit->frameCount;
    digit->stopped = !on;
    // Sequence -1 keeps each digit's current sequence; turning animation off stops on the last
    // frame.
    digit->SetFrame(on ? RandomFrame(frames) : frames - 1, -1);
  }
}

void AClipNum::Show(bool show) {
  for (OClip* digit : digits) owner->SetClipVisible(digit, show);
  visible = show;
}

void AClipNum::MoveTo(double newX, double newY, double newZ) {
  for (OClip* digit : digits) {
    // Digits move by the difference, so their offsets from the number's origin are kept.
    digit->x += newX - x;
    digit->y += newY - y;
    digit->z += newZ - z;
  }
  x = newX;
  y = newY;
  z = newZ;
}

void AClipNum::SetTransparency(int level) {
  for (OClip* digit : digits) digit->SetTransparency(level);
}

void AClipNum::ApplyVelocity() {
  for (OClip* digit : digits) {
    // Only hands the velocity to the digits; the number's own x, y and z are not moved by it.
    digit->vx = vx;
    digit->vy = vy;
    digit->vz = vz;
  }
}
