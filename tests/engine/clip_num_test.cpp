/*
 * Tests AClipNum, which shows a number as a row of digit clips loaded from one clip file. The
 * suite writes that file once before its tests run and removes it after the last one. Each test
 * builds numbers from it on an 800 x 600 screen. The tests check the digit sequence each position
 * shows, the placement and size of the row, and how animated rolls start and stop. They also check
 * that moves, velocity, visibility and transparency reach every digit, and that a missing file is
 * reported as a fatal error.
 */
#include "engine/clip_num.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/bitmap.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "tests/support/fatal_check.h"
#include "tools/clip_writer.h"

namespace {

constexpr int kDigitWidth = 16;
constexpr int kDigitHeight = 20;
constexpr int kFramesPerDigit = 4;

// A digit file like the game's: sequence k shows the digit k in
// kFramesPerDigit frames, the last one stopping the roll.
std::string WriteDigitFile() {
  // One file per process: ctest runs the tests of this suite side by side.
  const std::string path =
      ::testing::TempDir() + "clip_num_digits_" + std::to_string(getpid()) + ".clp";
  ClipFileBuilder builder;
  for (int digit = 0; digit < 10; ++digit) {
    const int sequence = builder.AddSequence();
    for (int frame = 0; frame < kFramesPerDigit; ++frame) {
      OBitmap picture(kDigitWidth, kDigitHeight);
      // Each frame gets its own colour, for example digit 2 frame 3 is 0x202023, so no two
      // pictures in the file are alike.
      picture.fillColor = 0x101010 * digit + frame;
      picture.Fill();
      ClipFrame record;
      record.image = builder.AddImage(picture);
      record.colorKey = kClipNoKey;
      // Only frame 3 stops the roll; frames 0 to 2 advance, so a rolling digit always comes to
      // rest on frame kFramesPerDigit - 1.
      record.action = frame == kFramesPerDigit - 1 ? ActionStop : ActionNext;
      builder.AddFrame(sequence, record);
    }
  }
  EXPECT_TRUE(builder.Write(path));
  return path;
}

class ClipNumTest : public ::testing::Test {
 protected:
  // The path is held in a static pointer so that every test of the suite reads the same file.
  // TearDownTestSuite deletes the file and then frees the pointer.
  static void SetUpTestSuite() { path = new std::string(WriteDigitFile()); }
  static void TearDownTestSuite() {
    std::remove(path->c_str());
    delete path;
  }

  // The argument order is value, digit count, x, y fixed at 50, spacing, and z fixed at 7. Later
  // tests rely on y = 50 and z = 7.
  std::unique_ptr<AClipNum> Number(int value, int count, double x = 0, int spacing = 2) {
    return std::make_unique<AClipNum>(&screen, path->c_str(), value, count, x, 50.0, spacing,
                                      7);
  }

  static std::string* path;
  OEngine screen{nullptr, 0, 0, 800, 600};
};

std::string* ClipNumTest::path = nullptr;

TEST_F(ClipNumTest, ConstructionPutsEveryDigitOnTheScreen) {
  auto n = Number(0, 5);
  ASSERT_EQ(n->digits.size(), 5u);
  EXPECT_EQ(screen.drawingList.size(), 5u);
  // Each digit takes its width plus the spacing: (16 + 2) * 5 = 90.
  EXPECT_EQ(n->width, (kDigitWidth + 2) * 5);
  EXPECT_EQ(n->height, kDigitHeight);
  EXPECT_TRUE(n->visible);
  for (OClip* digit : n->digits) EXPECT_EQ(digit->z, 7);
  n.reset();
  EXPECT_TRUE(screen.drawingList.empty());
}

TEST_F(ClipNumTest, ValuesWithoutAnimation) {
  struct Case {
    int value;
    int count;
    std::vector<int> digits;
  } cases[] = {
      {120, 5, {0, 0, 1, 2, 0}},
      {123456, 4, {3, 4, 5, 6}},
      {7, 1, {7}},
  };
  // The value is padded with leading zeros to the digit count, so 120 in five positions gives
  // 0,0,1,2,0. Only the last digits are kept when it is too long, so 123456 in four positions
  // gives 3,4,5,6.
  for (const Case& c : cases) {
    auto n = Number(c.value, c.count);
    n->SetValue(c.value, false);
    for (int i = 0; i < c.count; ++i) {
      OClip* digit = n->digits[i];
      EXPECT_EQ(digit->currentSequence, c.digits[i]) << c.value << " position " << i;
      EXPECT_EQ(digit->currentFrame, 0);
      EXPECT_FALSE(digit->stopped);
    }
  }
}

// For 120 in five positions, the first two positions are leading zeros and rest stopped on the
// last frame of sequence 0. The trailing 0 counts as a digit of the number and rolls like the 1
// and the 2.
TEST_F(ClipNumTest, AnimatedValueRollsItsDigitsAndRestsLeadingZeros) {
  SeedRand(99);
  auto n = Number(0, 5);
  n->SetValue(120, true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(n->digits[i]->stopped);
    EXPECT_EQ(n->digits[i]->currentSequence, 0);
    EXPECT_EQ(n->digits[i]->currentFrame, kFramesPerDigit - 1);
  }
  const int expected[] = {1, 2, 0};
  for (int i = 2; i < 5; ++i) {
    EXPECT_FALSE(n->digits[i]->stopped);
    EXPECT_EQ(n->digits[i]->currentSequence, expected[i - 2]);
    EXPECT_GE(n->digits[i]->currentFrame, 0);
    EXPECT_LE(n->digits[i]->currentFrame, kFramesPerDigit - 2);
  }
}

// Zero counts as nothing but leading zeros, so no position rolls.
TEST_F(ClipNumTest, AnimatedZeroStopsEveryPosition) {
  auto n = Number(5, 3);
  n->SetValue(0, true);
  for (OClip* digit : n->digits) {
    EXPECT_TRUE(digit->stopped);
    EXPECT_EQ(digit->currentSequence, 0);
    EXPECT_EQ(digit->currentFrame, kFramesPerDigit - 1);
  }
}

// Over 300 rolls with seed 1, every start frame from 0 to 2 shows up. The stop frame is never
// picked as a start.
TEST_F(ClipNumTest, RandomStartFramesCoverAllButTheLast) {
  SeedRand(1);
  auto n = Number(0, 1);
  std::vector<int> seen(kFramesPerDigit, 0);
  for (int i = 0; i < 300; ++i) {
    n->SetValue(9, true);
    ++seen[n->digits[0]->currentFrame];
  }
  for (int f = 0; f < kFramesPerDigit - 1; ++f) EXPECT_GT(seen[f], 0) << f;
  EXPECT_EQ(seen[kFramesPerDigit - 1], 0);
}

// Animate stops or restarts the digits already shown; the number 42 stays 4, 2.
TEST_F(ClipNumTest, AnimateRestartsOrStopsWithoutChangingTheNumber) {
  auto n = Number(42, 2);
  n->Animate(false);
  for (OClip* digit : n->digits) {
    EXPECT_TRUE(digit->stopped);
    EXPECT_EQ(digit->currentFrame, kFramesPerDigit - 1);
  }
  n->Animate(true);
  EXPECT_EQ(n->digits[0]->currentSequence, 4);
  EXPECT_EQ(n->digits[1]->currentSequence, 2);
  for (OClip* digit : n->digits) {
    EXPECT_FALSE(digit->stopped);
    EXPECT_LE(digit->currentFrame, kFramesPerDigit - 2);
  }
}

// Digit i sits at x + i * (16 + 2), so the fraction of 100.7 is carried to every digit.
TEST_F(ClipNumTest, DigitsArePlacedFromTheUntruncatedPosition) {
  auto n = Number(0, 3, 100.7, 2);
  const double expected[] = {100.7, 118.7, 136.7};
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(n->digits[i]->x, expected[i]);
}

// SetValue makes every digit visible again, but the number's own visible flag stays false.
TEST_F(ClipNumTest, SetValueShowsHiddenDigitsButKeepsTheStoredVisibility) {
  auto n = Number(3, 2);
  n->Show(false);
  for (OClip* digit : n->digits) EXPECT_FALSE(digit->visible);
  n->SetValue(4, false);
  for (OClip* digit : n->digits) EXPECT_TRUE(digit->visible);
  EXPECT_FALSE(n->visible);
}

// Moving to the current position moves nothing. A shift of +10, -5 gives x 20 and y 50 - 5 = 45,
// and digit 1 moves by the same amount.
TEST_F(ClipNumTest, MoveToShiftsEveryDigitByTheSameAmount) {
  auto n = Number(12, 2, 10);
  const double x0 = n->digits[1]->x;
  n->MoveTo(n->x, n->y, n->z);
  EXPECT_DOUBLE_EQ(n->digits[1]->x, x0);
  n->MoveTo(n->x + 10, n->y - 5, n->z);
  EXPECT_DOUBLE_EQ(n->digits[1]->x, x0 + 10);
  EXPECT_DOUBLE_EQ(n->digits[1]->y, 45);
  EXPECT_DOUBLE_EQ(n->x, 20);
}

// The number's vx and vy are copied to each digit. Transparency is checked on frame 0 of the
// sequence each digit is showing.
TEST_F(ClipNumTest, VelocityAndTransparencyReachEveryDigit) {
  auto n = Number(12, 2);
  n->vx = 1.5;
  n->vy = -2;
  n->ApplyVelocity();
  n->SetTransparency(128);
  for (OClip* digit : n->digits) {
    EXPECT_DOUBLE_EQ(digit->vx, 1.5);
    EXPECT_DOUBLE_EQ(digit->vy, -2);
    EXPECT_EQ(digit->CurrentSequence()->frames[0]->transparency, 128);
  }
}

// FakePlatform catches the fatal report, which carries exit code 255, so the test goes on to check
// that no digits were made.
TEST(ClipNumFatal, AMissingDigitFileIsReportedAndShowsNoDigits) {
  FakePlatform platform;
  OEngine screen(nullptr, 0, 0, 100, 100);
  AClipNum number(&screen, "clp/no-such-digits.clp", 0, 3, 0, 0, 2, 0);
  ExpectFatalError(platform, 255, "Error: file clp/no-such-digits.clp not found!");
  EXPECT_TRUE(number.digits.empty());
  number.SetValue(42, true);  // goes on without pictures
}

}  // namespace
