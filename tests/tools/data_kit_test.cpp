// The data set the build made: every file the game loads is there and valid
// for the game's own readers, within what the layout and the games need.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "games/game_field.h"
#include "tests/support/fake_audio_device.h"
#include "tests/support/game_data.h"
#include "tools/data_set.h"
#include "tools/kit_files.h"

// gtest finds it beside Rect, in the global namespace.
void PrintTo(const Rect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
}

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kScreen = 0xA4A4FC;

std::uint32_t PixelAt(const OBitmap& picture, int x, int y) {
  const unsigned char* p = picture.Row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Contrast of two colours as readers of small text judge it: the ratio of
// their relative luminances, each raised by 0.05.
double Luminance(std::uint32_t rgb) {
  double sum = 0;
  const double weights[] = {0.0722, 0.7152, 0.2126};  // blue, green, red
  for (int i = 0; i < 3; ++i) {
    const double c = ((rgb >> (8 * i)) & 0xFF) / 255.0;
    sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each channel of a JPEG-coded pixel within tolerance of the colour.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

std::string Clip(const std::string& name) { return "clp/" + name + ".clp"; }

// A piece's clip name: its skin (0 to 2), then its colour (1 to 6).
std::string PieceName(int skin, int color) {
  return {static_cast<char>('0' + skin), static_cast<char>('0' + color)};
}

// The frames a clip shows: its own, or those of sequence k.
const std::vector<std::unique_ptr<OBitmap>>& Frames(const OClip& clip, int sequence = 0) {
  return clip.sequenceCount > 1 ? clip.sequences[static_cast<std::size_t>(sequence)]->frames : clip.frames;
}

class ClipFileTest : public testing::Test {
 protected:
  // Loads a clip the way the game does; a failure is the game's fatal error.
  OClip& Load(const std::string& name) {
    clips.push_back(std::make_unique<OClip>());
    EXPECT_TRUE(clips.back()->LoadFromFile(GamePath(Clip(name)).c_str())) << name;
    return *clips.back();
  }

  std::vector<std::unique_ptr<OClip>> clips;
};

TEST_F(ClipFileTest, PiecesAreSquareOpaqueAndNeverPureWhite) {
  for (int skin = 0; skin < 3; ++skin) {
    for (int color = 1; color <= 6; ++color) {
      const std::string name = PieceName(skin, color);
      const OClip& piece = Load(name);
      // The normal and the highlighted look: the clip's own two frames, still.
      ASSERT_LE(piece.sequenceCount, 1) << name;
      ASSERT_EQ(piece.frames.size(), 2u) << name;
      for (const auto& look : piece.frames) {
        const OBitmap& frame = *look;
        EXPECT_EQ(frame.frameAction, ActionStop) << name;
        EXPECT_EQ(frame.pixels->width, frame.pixels->height) << name;
        EXPECT_EQ(frame.pixels->width, piece.frames[0]->pixels->width) << name;
        EXPECT_GE(frame.pixels->width, 58) << name << ": enlarged on a 10-column board";
        EXPECT_EQ(frame.pixels->mask, nullptr) << name;
        int white = 0;
        for (int y = 0; y < frame.pixels->height; ++y) {
          for (int x = 0; x < frame.pixels->width; ++x) white += PixelAt(frame, x, y) == kWhite;
        }
        EXPECT_EQ(white, 0) << name << ": white is the key of the scaled piece";
      }
    }
  }
}

// The board shows a piece scaled to its cell, keyed on the white frame that
// scaling adds: no pixel inside may turn white. Cells of 10, 12, 14 and 15
// columns, their highlighted sizes and the options' previews, for both looks.
TEST_F(ClipFileTest, ScaledPiecesShowNoHoles) {
  for (int skin = 0; skin < 3; ++skin) {
    for (int color = 1; color <= 6; ++color) {
      const std::string name = PieceName(skin, color);
      const OClip& piece = Load(name);
      ASSERT_FALSE(piece.frames.empty()) << name;
      for (const auto& look : piece.frames) {
        for (int size : {58, 54, 48, 44, 41, 37, 38, 34, 30}) {
          const std::unique_ptr<OBitmap> scaled = look->Scaled(size, size);
          ASSERT_NE(scaled, nullptr) << name << " at " << size;
          ASSERT_EQ(scaled->pixels->width, size + 2);
          for (int y = 1; y <= size; ++y) {
            for (int x = 1; x <= size; ++x) {
              ASSERT_NE(PixelAt(*scaled, x, y), kWhite)
                  << name << " at " << size << ": " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

// The highlighted look against the normal one, both scaled as the board scales
// them and compared at the same size, so only what the pictures show counts:
// the mean difference of the channels over the cell, and how much brighter
// the highlighted look's rim (the outer two pixels) is.
struct HighlightMargin {
  double meanDifference = 0;
  double rimContrast = 1;
};

HighlightMargin MeasureHighlight(const OClip& piece, int cell) {
  const int side = cell - kHighlightShrink;
  const std::unique_ptr<OBitmap> normal = piece.FirstPicture()->Scaled(side, side);
  const std::unique_ptr<OBitmap> lit = HighlightPicture(&piece)->Scaled(side, side);
  double difference = 0, normalRim = 0, litRim = 0;
  int rim = 0;
  // Inside the one-pixel frame that scaling adds.
  for (int y = 1; y <= side; ++y) {
    for (int x = 1; x <= side; ++x) {
      const std::uint32_t a = PixelAt(*normal, x, y), b = PixelAt(*lit, x, y);
      for (int shift = 0; shift <= 16; shift += 8) {
        difference +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      }
      if (std::min({x, y, side + 1 - x, side + 1 - y}) <= 2) {
        normalRim += Luminance(a);
        litRim += Luminance(b);
        ++rim;
      }
    }
  }
  return {difference / (3.0 * side * side), (litRim / rim + 0.05) / (normalRim / rim + 0.05)};
}

// A highlighted group must read at a glance in every skin and colour: a face
// plainly changed and a rim plainly lighter than the normal piece's edge.
TEST_F(ClipFileTest, HighlightedPiecesStandOutFromTheirNormalLook) {
  constexpr double kClearDifference = 30;  // of 255, averaged over the cell
  constexpr double kClearRim = 1.5;        // contrast of the rims
  for (int skin = 0; skin < 3; ++skin) {
    for (int color = 1; color <= 6; ++color) {
      const std::string name = PieceName(skin, color);
      const OClip& piece = Load(name);
      ASSERT_NE(piece.FirstPicture(), nullptr) << name;
      for (int cell : {58, 48, 41, 38}) {
        const HighlightMargin margin = MeasureHighlight(piece, cell);
        EXPECT_GE(margin.meanDifference, kClearDifference) << name << " in cells of " << cell;
        EXPECT_GE(margin.rimContrast, kClearRim) << name << " in cells of " << cell;
      }
    }
  }
}

// The games make every tool's board picture with the zoom code: one frame of
// the cell size with a mask that is solid in the middle and clear at the corners.
TEST_F(ClipFileTest, BonusToolsZoomToEveryCellSize) {
  for (const char* name : {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "cb0", "cb1", "cb2", "cb3", "cb4"}) {
    OClip& tool = Load(name);
    for (unsigned size : {58u, 48u, 41u, 38u}) {
      const std::unique_ptr<OClip> zoom = MakeZoomClip(&tool, size, size, 1);
      ASSERT_NE(zoom, nullptr) << name << " at " << size;
      ASSERT_EQ(zoom->frames.size(), 1u);
      const OBitmap& frame = *zoom->frames[0];
      const int side = frame.pixels->width;
      ASSERT_EQ(side, static_cast<int>(size) + 2) << name;
      ASSERT_NE(frame.pixels->mask, nullptr) << name;
      const unsigned char* mask = frame.pixels->mask.get();  // bottom-up rows of `side` bytes
      EXPECT_LT(mask[static_cast<std::size_t>(side / 2) * side + side / 2], 16) << name << ": solid middle";
      EXPECT_GT(mask[0], 240) << name << ": clear corner";
      EXPECT_GT(mask[static_cast<std::size_t>(side - 1) * side + side - 1], 240) << name << ": clear corner";
    }
  }
}

TEST_F(ClipFileTest, BonusToolsArePairsOnBlackAndWhite) {
  for (const char* name : {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "cb0", "cb1", "cb2", "cb3", "cb4"}) {
    const OClip& tool = Load(name);
    ASSERT_LE(tool.sequenceCount, 1) << name;
    ASSERT_GE(tool.frames.size(), 2u) << name;
    const OBitmap& black = *tool.frames[0];
    const OBitmap& white = *tool.frames[1];
    const int size = black.pixels->width;
    ASSERT_EQ(black.pixels->height, size) << name;
    ASSERT_EQ(white.pixels->width, size) << name;
    ASSERT_EQ(white.pixels->height, size) << name;
    EXPECT_EQ(PixelAt(black, 0, 0), 0u) << name;
    EXPECT_EQ(PixelAt(white, 0, 0), kWhite) << name;
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const std::uint32_t b = PixelAt(black, x, y), w = PixelAt(white, x, y);
        // On white every channel is at least the one on black: a valid blend.
        for (int shift = 0; shift <= 16; shift += 8) ASSERT_GE((w >> shift) & 0xFF, (b >> shift) & 0xFF) << name;
        opaque += b == w;
      }
    }
    EXPECT_GT(opaque, size * size / 3) << name << ": the tool covers a good part of its square";
  }
}

TEST_F(ClipFileTest, DigitsRollIntoPlaceAndRest) {
  const OClip& digits = Load("num");
  ASSERT_EQ(digits.sequenceCount, 10);
  const std::size_t length = digits.sequences[0]->frames.size();
  ASSERT_GE(length, 2u);
  for (int k = 0; k < 10; ++k) {
    const auto& frames = Frames(digits, k);
    ASSERT_EQ(frames.size(), length) << "digit " << k;
    for (std::size_t f = 0; f < length; ++f) {
      const OBitmap& frame = *frames[f];
      EXPECT_EQ(frame.pixels->width, digits.sequences[0]->frames[0]->pixels->width);
      EXPECT_LE(frame.pixels->width, 19) << "7 digits with spacing 4 from x 633 end before 800";
      EXPECT_LE(frame.pixels->height, 22) << "the panel label stands 23 pixels below the score";
      // Frame 0 and the last frame are the digit at rest; the roll runs between them.
      const bool rests = f == 0 || f + 1 == length;
      EXPECT_EQ(frame.frameAction, rests ? ActionStop : ActionNext) << k << "/" << f;
      EXPECT_EQ(frame.colorKey, static_cast<std::int32_t>(PixelAt(frame, 0, 0)));
    }
  }
}

// Where a frame's ink lies: every pixel that is not its colour key.
struct Ink {
  Rect bounds;
  int count = 0;
  double centreX = 0, centreY = 0;
};

Ink InkOf(const OBitmap& frame) {
  Ink ink;
  ink.bounds = {frame.pixels->width, frame.pixels->height, 0, 0};
  for (int y = 0; y < frame.pixels->height; ++y) {
    for (int x = 0; x < frame.pixels->width; ++x) {
      if (static_cast<std::int32_t>(PixelAt(frame, x, y)) == frame.colorKey) continue;
      ink.bounds = {std::min(ink.bounds.left, x), std::min(ink.bounds.top, y),
                    std::max(ink.bounds.right, x + 1), std::max(ink.bounds.bottom, y + 1)};
      ++ink.count;
      ink.centreX += x;
      ink.centreY += y;
    }
  }
  if (ink.count > 0) {
    ink.centreX /= ink.count;
    ink.centreY /= ink.count;
  }
  return ink;
}

// A number set without animation shows frame 0 and stays there while a dialog
// holds the screen's ticks: it is the digit at rest, whole and in the place
// where the roll into it ends, and the roll itself moves by small steps.
TEST_F(ClipFileTest, DigitsStandWholeAtFrameZeroWhereTheirRollEnds) {
  constexpr double kLargestRollStep = 4;
  const OClip& digits = Load("num");
  ASSERT_EQ(digits.sequenceCount, 10);
  for (int k = 0; k < 10; ++k) {
    const auto& frames = Frames(digits, k);
    ASSERT_GE(frames.size(), 2u) << "digit " << k;
    const OBitmap& first = *frames.front();
    const Ink atRest = InkOf(first);
    const Ink rolled = InkOf(*frames.back());
    ASSERT_GT(rolled.count, 0) << "digit " << k;
    EXPECT_EQ(atRest.count, rolled.count) << "digit " << k << ": frame 0 is cut off";
    EXPECT_EQ(atRest.bounds, rolled.bounds) << "digit " << k;
    EXPECT_NEAR(atRest.centreX, rolled.centreX, 0.01) << "digit " << k;
    EXPECT_NEAR(atRest.centreY, rolled.centreY, 0.01) << "digit " << k;
    const Rect& b = atRest.bounds;
    EXPECT_LE(std::abs(b.left - (first.pixels->width - b.right)), 1)
        << "digit " << k << " centred across";
    EXPECT_LE(std::abs(b.top - (first.pixels->height - b.bottom)), 1)
        << "digit " << k << " centred down";
    for (std::size_t f = 2; f < frames.size(); ++f) {
      const double step = InkOf(*frames[f]).centreY - InkOf(*frames[f - 1]).centreY;
      EXPECT_LE(std::abs(step), kLargestRollStep) << "digit " << k << " frame " << f;
    }
  }
}

struct Looks {
  const char* name;
  std::vector<int> sequences;  // accepted sequence counts
  int maxWidth;
  int maxHeight;
};

TEST_F(ClipFileTest, ButtonsAndCheckBoxesHaveTheirLooksAndFit) {
  const std::vector<int> button = {3}, box = {2, 6}, any = {0, 1, 2, 3, 6};
  const Looks table[] = {
      {"but0", button, 165, 30}, {"but1", button, 165, 30}, {"but2", button, 165, 31},
      {"but3", button, 165, 31}, {"but4", button, 30, 20}, {"but5", button, 25, 22},
      {"but6", button, 35, 22},  {"but7", any, 380, 45},   {"but8", button, 165, 31},
      {"but9", box, 240, 40},    {"but10", box, 28, 51},   {"but11", button, 34, 40},
      {"but12", button, 30, 40}, {"but13", button, 40, 40}, {"but14", any, 800, 600},
      {"but15", any, 800, 600},  {"but16", button, 150, 40}, {"but17", button, 150, 40},
      {"but18", button, 150, 40}, {"but19", button, 150, 70}, {"but20", button, 150, 70},
      {"but21", any, 800, 600},  {"but22", button, 200, 60}, {"but23", button, 30, 22},
      {"but24", box, 170, 30},   {"but25", box, 170, 30},   {"but26", box, 170, 30},
      {"but27", box, 170, 30},   {"but28", box, 170, 30}};
  for (const Looks& looks : table) {
    const OClip& clip = Load(looks.name);
    const int sequences = clip.sequenceCount;
    EXPECT_NE(std::find(looks.sequences.begin(), looks.sequences.end(), sequences), looks.sequences.end())
        << looks.name << " has " << sequences << " sequences";
    EXPECT_GT(clip.width, 0) << looks.name;
    EXPECT_LE(clip.width, looks.maxWidth) << looks.name;
    EXPECT_LE(clip.height, looks.maxHeight) << looks.name;
    for (int k = 0; k < std::max(sequences, 1); ++k) {
      for (const auto& frame : Frames(clip, k)) {
        // A look is one still frame: ActionNext would make it flicker.
        EXPECT_NE(frame->frameAction, ActionNext) << looks.name << " look " << k;
      }
    }
  }
  // The score digits (8, spacing 15) stand 55 pixels into the score box.
  EXPECT_GE(Load("but7").width, 55 + 8 * (12 + 15));
}

TEST_F(ClipFileTest, LevelIndicatorShowsOneStillFramePerLevel) {
  const OClip& level = Load("bg0");
  // One sequence: the frames are the clip's own, so SetFrame(level, -1) picks them.
  EXPECT_EQ(level.sequenceCount, 0);
  ASSERT_EQ(level.frames.size(), 3u);
  for (const auto& frame : level.frames) EXPECT_EQ(frame->frameAction, ActionStop);
  EXPECT_LE(level.width, 76);
  EXPECT_LE(level.height, 20);
}

TEST_F(ClipFileTest, PanelsAndOverlaysFitTheirPlaces) {
  struct Limit {
    const char* name;
    int maxWidth;
    int maxHeight;
  };
  const int demoHeight = Load("bg5").height;
  for (const Limit& limit : {Limit{"bg1", 120, 22}, Limit{"bg7", 55, 22}, Limit{"bg8", 140, 22},
                             Limit{"bg9", 55, 22}, Limit{"bg2", 400, 30}, Limit{"bg3", 400, 35},
                             Limit{"bg4", 584, demoHeight + 10}, Limit{"bg5", 584, 40},
                             Limit{"bg6", 584, 50}, Limit{"n0", 580, 580}, Limit{"n2", 500, 380},
                             Limit{"n3", 430, 350}}) {
    const OClip& clip = Load(limit.name);
    ASSERT_FALSE(Frames(clip).empty()) << limit.name;
    EXPECT_LE(clip.width, limit.maxWidth) << limit.name;
    EXPECT_LE(clip.height, limit.maxHeight) << limit.name;
    // Cut out around the text: the corner is background.
    const OBitmap& frame = *Frames(clip)[0];
    EXPECT_EQ(frame.colorKey, static_cast<std::int32_t>(PixelAt(frame, 0, 0))) << limit.name;
  }
}

TEST_F(ClipFileTest, DialogPicturesFillTheirDialogsWithoutKey) {
  struct Dialog {
    const char* name;
    int width;
    int height;
  };
  for (const Dialog& dialog : {Dialog{"jp0", 550, 550}, Dialog{"jp1", 400, 550}, Dialog{"jp2", 400, 550},
                               Dialog{"jp3", 0, 0}, Dialog{"jp4", 350, 200}, Dialog{"jp5", 350, 200},
                               Dialog{"jp6", 400, 300}, Dialog{"jp7", 350, 200}, Dialog{"jp8", 0, 0},
                               Dialog{"jp9", 800, 600}}) {
    const OClip& clip = Load(dialog.name);
    ASSERT_EQ(clip.frames.size(), 1u) << dialog.name;
    const OBitmap& frame = *clip.frames[0];
    if (dialog.width > 0) {
      EXPECT_EQ(frame.pixels->width, dialog.width) << dialog.name;
      EXPECT_EQ(frame.pixels->height, dialog.height) << dialog.name;
    }
    EXPECT_NE(frame.colorKey, static_cast<std::int32_t>(PixelAt(frame, 0, 0))) << dialog.name << " is opaque";
  }
}

// Text sprites are drawn on their own background colour and cut out on it, so
// the pictures must hold that colour where the text goes.
TEST_F(ClipFileTest, TextBackdropsHaveTheTextsColours) {
  struct Backdrop {
    const char* name;
    int x;
    int y;
    std::uint32_t color;
  };
  for (const Backdrop& spot :
       {Backdrop{"jp0", 50 - 5 + 240, 80 - 5 + 200, 0x5F5F0F},
        Backdrop{"jp2", 43 - 5 + 100, 84 - 5 + 13, 0x541C27},
        Backdrop{"jp2", 271 - 5 + 40, 84 - 5 + 9 * 40 + 13, 0x541C27},
        Backdrop{"jp9", 700, 320, kScreen}, Backdrop{"jp9", 640, 318, kScreen}}) {
    const OClip& clip = Load(spot.name);
    ASSERT_FALSE(clip.frames.empty()) << spot.name;
    const std::uint32_t pixel = PixelAt(*clip.frames[0], spot.x, spot.y);
    EXPECT_TRUE(Near(pixel, spot.color, 6)) << spot.name << " at " << spot.x << "," << spot.y << ": " << std::hex
                                            << pixel;
  }
}

TEST_F(ClipFileTest, IntroPairFitsTheSplash) {
  const OClip& still = Load("i1");
  ASSERT_EQ(still.frames.size(), 1u);
  const OBitmap& splash = *still.frames[0];
  EXPECT_GE(splash.pixels->width, 400);
  EXPECT_GE(splash.pixels->height, 400);
  // The intro keys the still picture on this colour: it would show holes.
  for (int y = 0; y < splash.pixels->height; ++y) {
    for (int x = 0; x < splash.pixels->width; ++x) ASSERT_NE(PixelAt(splash, x, y), 0x004129u) << x << "," << y;
  }
  const OClip& glow = Load("i2");
  EXPECT_LE(glow.width, 397);
  EXPECT_LE(glow.height, 338);
}

// The intro draws its version text, yellow with a black shadow and cut out of
// its own background, at (18, 337): what shows around the letters is the
// splash's plaque, which must give the yellow nearly the best contrast any
// colour can and close inside the 400 x 400 splash.
TEST_F(ClipFileTest, IntroVersionTextStandsOnAPlaqueInsideTheSplash) {
  constexpr std::uint32_t kVersionText = 0xFFE908;
  constexpr int kTextX = 18, kTextY = 337, kColumn = 80;
  const OClip& still = Load("i1");
  ASSERT_EQ(still.frames.size(), 1u);
  const OBitmap& splash = *still.frames[0];
  ASSERT_GE(splash.pixels->height, 400);
  const double best = std::max(Contrast(kVersionText, 0x000000), Contrast(kVersionText, kWhite));
  double worst = best;
  // Two lines of 8-point text with their shadow.
  for (int y = kTextY; y < kTextY + 25; ++y) {
    for (int x = kTextX; x < kTextX + 115; ++x) {
      worst = std::min(worst, Contrast(PixelAt(splash, x, y), kVersionText));
    }
  }
  EXPECT_GE(worst, 0.95 * best) << "the best contrast is " << best;

  const auto isFace = [&](int y) {
    return Contrast(PixelAt(splash, kColumn, y), kVersionText) >= 0.95 * best;
  };
  int y = kTextY;
  while (y < 400 && isFace(y)) ++y;
  EXPECT_LT(y, 395) << "the face reaches the splash's edge";
  bool rim = false;
  for (int below = y; below < std::min(y + 6, 400); ++below) {
    const std::uint32_t p = PixelAt(splash, kColumn, below);
    rim = rim || ((p >> 16) > 0x90 && (p >> 16) > (p & 0xFF) + 0x40);
  }
  EXPECT_TRUE(rim) << "a gold rim closes the plaque below the text at row " << y;
  const std::uint32_t edge = PixelAt(splash, kColumn, 399);
  EXPECT_GT(edge & 0xFF, edge >> 16)
      << "the splash's own backdrop at its bottom edge: " << std::hex << edge;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

unsigned Le16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

struct WaveCase {
  const char* path;
  double maxSeconds;  // landing and next-row sounds come in bursts: keep them short
};

class WaveFileTest : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveFileTest, HasTheCanonicalHeaderAndGentleSamples) {
  std::string bytes;
  ASSERT_TRUE(ReadTextFile(GamePath(GetParam().path), bytes)) << GetParam().path;
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes, 16), 16u);
  EXPECT_EQ(Le16(bytes, 20), 1u) << "PCM";
  EXPECT_EQ(Le16(bytes, 22), 1u) << "mono";
  const std::uint32_t rate = Le32(bytes, 24);
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(Le32(bytes, 28), rate * 2);
  EXPECT_EQ(Le16(bytes, 32), 2u);
  EXPECT_EQ(Le16(bytes, 34), 16u);
  const std::uint32_t dataSize = Le32(bytes, 40);
  EXPECT_EQ(dataSize, bytes.size() - 44) << "the data must follow the header directly";

  const std::size_t count = dataSize / 2;
  ASSERT_GT(count, 0u);
  EXPECT_LE(static_cast<double>(count) / rate, GetParam().maxSeconds);
  int peak = 0;
  for (std::size_t i = 0; i < count; ++i) {
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(Le16(bytes, 44 + 2 * i))));
  }
  EXPECT_GT(peak, 32767 / 5) << "audible";
  EXPECT_LT(peak, 32767 * 7 / 10) << "headroom, not harsh";
  // Starts and ends at rest: no click.
  EXPECT_LT(std::abs(static_cast<std::int16_t>(Le16(bytes, 44))), 600);
  EXPECT_LT(std::abs(static_cast<std::int16_t>(Le16(bytes, 44 + 2 * (count - 1)))), 100);

  // The game's own sound loader takes it, and a voice can be made of it.
  const std::string path = GamePath(GetParam().path);
  OSound table;
  EXPECT_TRUE(table.Load(1, path.c_str()));
  FakeAudioDevice device;
  ASSERT_TRUE(device.Open());
  {
    OSoundData voice(&device);
    ASSERT_TRUE(voice.Create(path.c_str()));
    EXPECT_EQ(voice.GetDataSize(), dataSize);
    voice.Fill();
    ASSERT_EQ(device.voices.size(), 1u) << "the device refused the samples";
    EXPECT_EQ(device.voices[0].samples.size(), dataSize);
  }
  WaveFormat format;
  std::uint32_t size = 0;
  ASSERT_TRUE(ReadWaveHeader(std::vector<unsigned char>(bytes.begin(), bytes.end()), &format, &size));
  EXPECT_EQ(format.formatTag, kWavePcmTag);
  EXPECT_EQ(format.bitsPerSample, 16);
}

INSTANTIATE_TEST_SUITE_P(
    AllSounds, WaveFileTest,
    testing::Values(WaveCase{"wav/g1.wav", 0.5}, WaveCase{"wav/g2.wav", 0.1}, WaveCase{"wav/g3.wav", 0.1},
                    WaveCase{"wav/g4.wav", 0.1}, WaveCase{"wav/g5.wav", 0.5}, WaveCase{"wav/g6.wav", 1},
                    WaveCase{"wav/g7.wav", 1}, WaveCase{"wav/g8.wav", 1}, WaveCase{"wav/g9.wav", 1},
                    WaveCase{"wav/i0.wav", 0.1}, WaveCase{"wav/i1.wav", 0.5}, WaveCase{"wav/i2.wav", 0.5},
                    WaveCase{"wav/i3.wav", 1.5}, WaveCase{"wav/i4.wav", 1.5}),
    [](const testing::TestParamInfo<WaveCase>& info) {
      std::string name = info.param.path;
      return name.substr(4, name.size() - 8);
    });

TEST(WaveFiles, AreDistinct) {
  std::vector<std::string> all;
  for (const char* name : {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "i0", "i1", "i2", "i3", "i4"}) {
    std::string bytes;
    ASSERT_TRUE(ReadTextFile(GamePath(std::string("wav/") + name + ".wav"), bytes)) << name;
    EXPECT_EQ(std::count(all.begin(), all.end(), bytes), 0) << name << " repeats another sound";
    all.push_back(bytes);
  }
}

// The window's icons: the large and the small one the program hands the
// window system, each a corner of the board drawn at its size: a group of
// three pieces of one colour and a piece of another.
TEST_F(ClipFileTest, WindowIconsAreALargeAndASmallCornerOfTheBoard) {
  const OClip& icon = Load("icon");
  ASSERT_EQ(icon.frames.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const OBitmap& picture = *icon.frames[i];
    const int side = i == 0 ? kLargeIconSide : kSmallIconSide;
    ASSERT_EQ(picture.pixels->width, side);
    ASSERT_EQ(picture.pixels->height, side);
    EXPECT_EQ(picture.pixels->mask, nullptr) << side << ": opaque, as the icon is";
    // The mean colour of each quarter, a piece each.
    std::vector<std::uint32_t> means;
    const int half = side / 2;
    for (int quarter = 0; quarter < 4; ++quarter) {
      std::uint32_t sums[3] = {};
      for (int y = quarter / 2 * half; y < (quarter / 2 + 1) * half; ++y) {
        for (int x = quarter % 2 * half; x < (quarter % 2 + 1) * half; ++x) {
          for (int c = 0; c < 3; ++c) sums[c] += (PixelAt(picture, x, y) >> (8 * c)) & 0xFF;
        }
      }
      std::uint32_t mean = 0;
      for (int c = 0; c < 3; ++c) mean |= sums[c] / (half * half) << (8 * c);
      means.push_back(mean);
    }
    EXPECT_TRUE(Near(means[0], means[1], 2) && Near(means[0], means[2], 2))
        << side << ": the group's three pieces";
    EXPECT_FALSE(Near(means[0], means[3], 60)) << side << ": the other piece stands apart";
  }
}

// The kit run again gives the very bytes the build put into the game folder:
// the same data on every build, and nothing in the folder left over from older kits.
TEST(DataSet, IsTheSameOnEveryRun) {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("plk_data_set_" + std::to_string(::getpid()));
  fs::create_directories(scratch / "data");
  const std::string text = ResourceConfigText();
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(WriteBinaryFile((scratch / "data" / kConfigSourceFile).string(),
                              std::vector<std::uint8_t>(text.begin(), text.end())));
  std::vector<std::string> problems;
  ASSERT_TRUE(WriteDataSet((scratch / "data").string(), (scratch / "game").string(), problems));
  EXPECT_TRUE(problems.empty());

  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "game")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string relative = fs::relative(entry.path(), scratch / "game").string();
    std::string fresh, built;
    ASSERT_TRUE(ReadTextFile(entry.path().string(), fresh));
    ASSERT_TRUE(ReadTextFile(GamePath(relative), built)) << relative << " is missing from the build";
    EXPECT_TRUE(fresh == built) << relative << " differs between runs";
  }
  // 87 clip files, 14 wave files and the resource configuration.
  EXPECT_EQ(files, 87 + 14 + 1);
  fs::remove_all(scratch);
}

}  // namespace
