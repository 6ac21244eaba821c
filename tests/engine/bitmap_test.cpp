/*
 * Checks the core of `OBitmap`. This covers the bottom-up, 4-byte-aligned pixel layout with its
 * extra row; failed `Create` calls; clipped `Fill` and `Draw`; the colour-key, mask and
 * transparency rules for blending; pixel records shared between owners with a share count; and
 * text drawn and measured through a text renderer that can be swapped out. `Reference` is the
 * blend rule, written out independently of the engine code. `Unique` and `UniqueSource` give every
 * source pixel its own colour, so a pixel drawn from the wrong place shows. The text tests set the
 * global current font and put it back, because every bitmap reads it.
 */
#include "engine/bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/text_renderer.h"
#include "tests/engine/screen_fixtures.h"
#include "tests/support/fake_text_renderer.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

// Gives a writable reference to a mask byte. Rows are `width` bytes and are stored bottom-up, like
// the pixels.
unsigned char& MaskAt(OBitmap& b, int x, int y) {
  PixelRecord& r = *b.pixels;
  return r.mask[static_cast<std::size_t>(r.width) * (r.height - 1 - y) + x];
}

// s + floor((d - s) * p / 256), floor toward minus infinity.
int Reference(int d, int s, int p) {
  // p is the level of see-through, where 0 copies the source. For example, d = 0, s = 255 and p =
  // 128 give n = -32640, which rounds down to -128, for a result of 127. With d = 255, s = 0 and p
  // = 255 the result is 254, not 255.
  const int n = (d - s) * p;
  return s + (n >= 0 ? n / 256 : -((-n + 255) / 256));
}

// Every source pixel a colour of its own that never equals the background.
int Unique(int x, int y) { return 0x800000 | (x << 8) | y; }

std::unique_ptr<OBitmap> UniqueSource(int w, int h) {
  // The two-argument constructor fills the picture with white.
  auto b = std::make_unique<OBitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelAt(*b, x, y, Unique(x, y));
  return b;
}

TEST(OBitmapCreate, LayoutIsBottomUpWithStrideRuleAndExtraRow) {
  struct Case {
    int width, stride;
  };
  // The stride is 3 * width rounded up to a multiple of 4. So width 1 gives 4, width 4 stays at
  // 12, and width 7 goes from 21 to 24.
  const Case cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {800, 2400}, {7, 24}};
  for (const Case& c : cases) {
    OBitmap b;
    ASSERT_EQ(b.Create(c.width, 3, 0x302010), 1);
    const PixelRecord& r = *b.pixels;
    EXPECT_EQ(r.stride, static_cast<std::uint32_t>(c.stride)) << c.width;
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, 3);
    EXPECT_EQ(b.GetBits(), r.pixels);
    // Rows are stored bottom-up, so picture row y starts at `pixels + (height - 1 - y) * stride`.
    EXPECT_EQ(b.Row(0), r.pixels + 2 * c.stride);  // top row is last in memory
    EXPECT_EQ(b.Row(2), r.pixels);
    EXPECT_EQ(b.fillColor, 0x302010);
    // The bytes are blue, green, red; the extra row above the top is zeroed.
    EXPECT_EQ(b.Row(0)[3 * (c.width - 1)], 0x10);
    EXPECT_EQ(b.Row(0)[3 * (c.width - 1) + 1], 0x20);
    EXPECT_EQ(b.Row(0)[3 * (c.width - 1) + 2], 0x30);
    // The extra row starts at `height * stride`, here 3 * stride.
    EXPECT_EQ(r.pixels[3 * c.stride], 0);
  }
}

TEST(OBitmapCreate, DefaultsAndFillColourRules) {
  OBitmap empty;
  EXPECT_EQ(empty.pixels->pixels, nullptr);
  EXPECT_EQ(empty.pixels->width, 0);
  EXPECT_EQ(empty.fillColor, kWhite);
  EXPECT_EQ(empty.colorKey, -1);
  EXPECT_EQ(empty.transparency, 0);
  EXPECT_EQ(empty.frameAction, 0);

  OBitmap white(4, 2);
  EXPECT_EQ(PixelAt(white, 3, 1), kWhite);

  OBitmap b;
  b.fillColor = 0x123456;
  b.xOffset = 7;
  b.colorKey = 5;
  // A colour of -1 fills with the current fill colour. `Create` keeps the offset and the colour
  // key untouched.
  ASSERT_EQ(b.Create(2, 2, -1), 1);  // -1 keeps the fill colour
  EXPECT_EQ(PixelAt(b, 1, 1), 0x123456);
  EXPECT_EQ(b.xOffset, 7);
  EXPECT_EQ(b.colorKey, 5);
}

TEST(OBitmapCreate, UnallocatableSizesFailAndLeaveAnEmptyPicture) {
  // Besides zero and negative sizes, `Create` refuses sizes whose byte count would overflow.
  // 100000 by 100000 already needs 3 * 10^10 bytes.
  const int sizes[][2] = {{-1, 5}, {5, -1}, {0, 5}, {INT_MAX, 2}, {100000, 100000}, {2, INT_MAX}};
  for (const auto& s : sizes) {
    // The picture starts at 3 x 3, so the test shows that a failed `Create` also drops the pixels
    // it had before.
    OBitmap b(3, 3);
    EXPECT_EQ(b.Create(s[0], s[1], 0), 0) << s[0] << " x " << s[1];
    EXPECT_EQ(b.pixels->pixels, nullptr);
    EXPECT_EQ(b.pixels->width, 0);
    EXPECT_EQ(b.pixels->height, 0);
    OBitmap target(4, 4);
    target.Draw(&b, 0, 0);  // drawing from and into it does nothing
    b.Draw(&target, 0, 0);
    b.Fill(nullptr);
    EXPECT_EQ(PixelAt(target, 0, 0), kWhite);
  }
}

TEST(OBitmapFill, ClipsTheAreaToThePicture) {
  struct Case {
    Rect area;
    // `Rect` right and bottom are exclusive. For example, {2, 1, 5, 3} fills columns 2 to 4 and
    // rows 1 to 2. An area of zero width, an inverted area, or one wholly outside the picture
    // fills nothing.
    int left, top, right, bottom;  // expected filled block, inclusive; left > right: none
  };
  const Case cases[] = {
      {{2, 1, 5, 3}, 2, 1, 4, 2},       {{-5, -5, 3, 2}, 0, 0, 2, 1},
      {{6, 4, 20, 20}, 6, 4, 7, 5},     {{8, 0, 12, 6}, 1, 0, 0, 0},
      {{-9, -9, 0, 0}, 1, 0, 0, 0},     {{3, 3, 3, 5}, 1, 0, 0, 0},
      {{5, 2, 2, 4}, 1, 0, 0, 0},       {{-1, -1, 100, 100}, 0, 0, 7, 5},
  };
  for (const Case& c : cases) {
    OBitmap b;
    ASSERT_EQ(b.Create(8, 6, kBlack), 1);
    b.fillColor = 0xABCDEF;
    b.Fill(&c.area);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(PixelAt(b, x, y), in ? 0xABCDEF : kBlack)
            << "area " << c.area.left << "," << c.area.top << " at " << x << "," << y;
      }
    }
  }
}

TEST(OBitmapSetColorKey, MinusOneTakesTheTopLeftPixel) {
  OBitmap b(3, 3);
  // `Row(0)` is the top row. Its first three bytes are blue, green and red, so the key read back
  // is 0x302010.
  unsigned char* topLeft = b.Row(0);
  topLeft[0] = 0x10;
  topLeft[1] = 0x20;
  topLeft[2] = 0x30;
  b.SetColorKey(-1);
  EXPECT_EQ(b.colorKey, 0x302010);
  b.SetColorKey(0x00FF00);
  EXPECT_EQ(b.colorKey, 0x00FF00);
}

struct ClipCase {
  const char* name;
  int x, y;
  bool hasArea;
  Rect area;
  // Expected destination block, inclusive (left > right: nothing drawn).
  int left, top, right, bottom;
};

class OBitmapDrawClip : public ::testing::TestWithParam<ClipCase> {};

// Each destination pixel inside the block shows source pixel (dx - x, dy - y);
// every other keeps the background.
TEST_P(OBitmapDrawClip, WritesExactlyTheClippedBlock) {
  const ClipCase& c = GetParam();
  auto source = UniqueSource(10, 10);
  OBitmap dest;
  ASSERT_EQ(dest.Create(100, 100, kBlack), 1);
  // The area is in source coordinates, and the block keeps its place. In AreaKeepsItsPlace, source
  // columns 4 to 7 drawn at x = 20 land at destination columns 24 to 27, not at 20. Likewise, in
  // AreaMovedOffTheLeft, area 0 to 5 drawn at -5 falls wholly off the left.
  dest.Draw(source.get(), c.x, c.y, c.hasArea ? &c.area : nullptr);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool in = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
      ASSERT_EQ(PixelAt(dest, x, y), in ? Unique(x - c.x, y - c.y) : kBlack) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OBitmapDrawClip,
    ::testing::Values(
        ClipCase{"NegativePosition", -3, -2, false, {}, 0, 0, 6, 7},
        ClipCase{"AreaKeepsItsPlace", 20, 30, true, {4, 4, 8, 8}, 24, 34, 27, 37},
        ClipCase{"Inside", 5, 6, false, {}, 5, 6, 14, 15},
        ClipCase{"RightBottomEdge", 95, 97, false, {}, 95, 97, 99, 99},
        ClipCase{"AreaBeyondSourceIsClamped", 0, 0, true, {-5, 7, 50, 50}, 0, 7, 9, 9},
        ClipCase{"AtRightEdge", 100, 0, false, {}, 1, 0, 0, 0},
        ClipCase{"AtBottomEdge", 0, 100, false, {}, 1, 0, 0, 0},
        ClipCase{"WhollyLeft", -10, 0, false, {}, 1, 0, 0, 0},
        ClipCase{"WhollyAbove", 0, -10, false, {}, 1, 0, 0, 0},
        ClipCase{"EmptyArea", 0, 0, true, {5, 5, 5, 9}, 1, 0, 0, 0},
        ClipCase{"InvertedArea", 0, 0, true, {6, 2, 3, 8}, 1, 0, 0, 0},
        ClipCase{"AreaOutsideSource", 0, 0, true, {10, 0, 20, 10}, 1, 0, 0, 0},
        ClipCase{"FarNegative", INT_MIN + 5, INT_MIN + 5, false, {}, 1, 0, 0, 0},
        ClipCase{"AreaMovedOffTheLeft", -5, 0, true, {0, 0, 5, 10}, 1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

// Overlapping source and destination: the result is the one a separate copy
// of the source gives, for every rule.
TEST(OBitmapDraw, OntoItselfDrawsFromAnUnchangedCopy) {
  // Rule 0 copies plainly, rule 1 skips the key colour, and rule 2 blends through a mask. All
  // three must read pixels that the same call has not yet overwritten.
  for (int rule = 0; rule < 3; ++rule) {
    SCOPED_TRACE(rule);
    auto self = UniqueSource(10, 10);
    auto copy = UniqueSource(10, 10);
    auto expected = UniqueSource(10, 10);
    for (OBitmap* b : {self.get(), copy.get()}) {
      if (rule == 1) {
        b->SetColorKey(Unique(4, 4));
      } else if (rule == 2) {
        ASSERT_NE(b->MakeMask(), nullptr);
        // Only the first 100 bytes, the ten picture rows, are set to half-way. The mask rows
        // beyond them stay as `MakeMask` left them.
        std::memset(b->pixels->mask.get(), 100, 100);
      }
    }
    expected->Draw(copy.get(), 2, 1);
    // `shared` holds the same pixel record as `self`, so source and destination overlap, offset by
    // (2, 1).
    OBitmap shared(self.get());
    self->Draw(&shared, 2, 1);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(PixelAt(*self, x, y), PixelAt(*expected, x, y)) << x << "," << y;
  }
}

TEST(OBitmapDraw, NullOrEmptySourceDoesNothing) {
  OBitmap dest(4, 4), empty;
  dest.Draw(nullptr, 0, 0);
  dest.Draw(&empty, 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(dest, x, y), kWhite);
}

// One source pixel drawn over one destination pixel, both grey.
struct BlendCase {
  const char* name;
  int dest, source;      // grey levels
  // `mask` sets every mask byte of the source. `transparency` adds to it when there is a mask and
  // acts alone when there is none.
  int mask;              // -1: no mask
  int transparency;
  int key;               // source colour key
  int expected;          // grey level after the draw
};

class OBitmapDrawBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(OBitmapDrawBlend, CombinesByTheRuleOfTheSource) {
  const BlendCase& c = GetParam();
  OBitmap dest, source;
  ASSERT_EQ(dest.Create(3, 2, c.dest * 0x010101), 1);
  ASSERT_EQ(source.Create(3, 2, c.source * 0x010101), 1);
  if (c.mask >= 0) {
    ASSERT_NE(source.MakeMask(), nullptr);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) MaskAt(source, x, y) = static_cast<unsigned char>(c.mask);
  }
  source.transparency = c.transparency;
  source.colorKey = c.key;
  dest.Draw(&source, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(dest, x, y), c.expected * 0x010101);
}

// With a mask, mask + transparency is the level: 255 or more skips the pixel, and the colour key
// is ignored. For example, 100 + 154 = 254 takes 255 under 0 to 253 and 0 under 255 to 1. Without
// a mask, the key skips and transparency blends by `Reference` even at 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, OBitmapDrawBlend,
    ::testing::Values(
        BlendCase{"MaskHalfBlackUnderWhite", 0, 255, 128, 0, -1, 127},
        BlendCase{"MaskHalfWhiteUnderBlack", 255, 0, 128, 0, -1, 127},
        BlendCase{"MaskPlusTransparencyHalf", 0, 255, 100, 28, -1, 127},
        BlendCase{"MaskOpaqueCopies", 40, 200, 0, 0, -1, 200},
        BlendCase{"MaskFullySkips", 40, 200, 255, 0, -1, 40},
        BlendCase{"Mask100Transparency155Skips", 40, 200, 100, 155, -1, 40},
        BlendCase{"Mask100Transparency200Skips", 40, 200, 100, 200, -1, 40},
        BlendCase{"Mask100Transparency154BlendsAt254", 255, 0, 100, 154, -1, 253},
        BlendCase{"Mask100Transparency154BlendsDown", 0, 255, 100, 154, -1, 1},
        BlendCase{"MaskedWithTransparency255Skips", 255, 0, 0, 255, -1, 255},
        BlendCase{"MaskedDrawsKeyColour", 10, 0x80, 0, 0, 0x808080, 0x80},
        BlendCase{"OpaqueCopies", 10, 0x80, -1, 0, -1, 0x80},
        BlendCase{"OpaqueKeySkips", 10, 0x80, -1, 0, 0x808080, 10},
        BlendCase{"OpaqueOtherKeyCopies", 10, 0x80, -1, 0, 0x808081, 0x80},
        BlendCase{"Transparency255StillMoves", 255, 0, -1, 255, -1, 254},
        BlendCase{"Transparency128Blends", 255, 0, -1, 128, -1, 127},
        BlendCase{"Transparency1NearlyCopies", 255, 0, -1, 1, -1, 0},
        BlendCase{"TransparentKeySkips", 255, 0, -1, 128, 0x000000, 255}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Every destination byte against every source byte: (x, y) holds source x over
// destination y, checked against the floor rule for a spread of levels.
TEST(OBitmapDraw, BlendMatchesTheFloorRuleForAllBytePairs) {
  // In each grid, column x holds level x. Drawn over `under`, whose row y holds level y, every
  // pair of source and destination bytes is met once.
  OBitmap masked, plain, under;
  for (OBitmap* grid : {&masked, &plain}) {
    ASSERT_EQ(grid->Create(256, 256, 0), 1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) SetPixelAt(*grid, x, y, x * 0x010101);
  }
  ASSERT_NE(masked.MakeMask(), nullptr);
  const int levels[] = {1, 2, 77, 127, 128, 129, 200, 253, 254};
  for (OBitmap* grid : {&masked, &plain}) {
    for (int level : levels) {
      SCOPED_TRACE(std::string(grid == &masked ? "mask " : "transparency ") +
                   std::to_string(level));
      ASSERT_EQ(under.Create(256, 256, 0), 1);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) SetPixelAt(under, x, y, y * 0x010101);
      if (grid == &masked) {
        // The mask covers exactly the 256 by 256 picture bytes, and every one gets the same level.
        std::memset(masked.pixels->mask.get(), level, 256 * 256);
      } else {
        plain.transparency = level;
      }
      // `under` is re-created for each level, so each draw starts from the same unblended rows.
      under.Draw(grid, 0, 0);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(PixelAt(under, x, y), Reference(y, x, level) * 0x010101) << x << "," << y;
    }
  }
}

TEST(OBitmapDraw, MaskBytesFollowTheBottomUpLayout) {
  OBitmap source, dest;
  ASSERT_EQ(source.Create(3, 2, 0x404040), 1);
  ASSERT_EQ(dest.Create(3, 2, kWhite), 1);
  unsigned char* mask = source.MakeMask();
  ASSERT_NE(mask, nullptr);
  // 3 x 3 rows and one more byte, all transparent at first.
  for (int i = 0; i < 3 * 3 + 1; ++i) EXPECT_EQ(mask[i], 255) << i;
  // For width 3 and height 2, the top row is at 3 * (2 - 1 - 0) = 3, so x = 1 is byte 4.
  EXPECT_EQ(&MaskAt(source, 1, 0), mask + 3 + 1);  // top row is the second in memory
  MaskAt(source, 1, 0) = 0;
  MaskAt(source, 2, 1) = 0;
  dest.Draw(&source, 0, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const bool drawn = (x == 1 && y == 0) || (x == 2 && y == 1);
      EXPECT_EQ(PixelAt(dest, x, y), drawn ? 0x404040 : kWhite) << x << "," << y;
    }
  }
}

// Key pixels scattered along wide rows, drawn whole, shifted left and through
// an area that starts mid-row, opaque and half transparent: only key pixels
// are skipped, whatever column the drawn block starts at.
TEST(OBitmapDraw, KeyedRowsSkipOnlyKeyPixelsAtAnyStartColumn) {
  struct Case {
    int x;
    bool hasArea;
    Rect area;
    int transparency;
  };
  const Case cases[] = {{0, false, {}, 0},         {-2, false, {}, 0},
                        {0, true, {1, 0, 37, 3}, 0}, {-1, true, {5, 1, 30, 3}, 0},
                        {0, false, {}, 128},       {-2, true, {4, 0, 37, 3}, 128}};
  // The extra pixels at columns 20 to 22 match the key in some of its bytes but not in the whole
  // pixel. That shows the comparison is made whole pixel by whole pixel at any start column.
  constexpr int kKey = 0xFF00FF;
  constexpr int kSource = 0x010203;
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x) + " transparency " + std::to_string(c.transparency));
    OBitmap source, dest;
    ASSERT_EQ(source.Create(37, 3, kSource), 1);
    ASSERT_EQ(dest.Create(37, 3, kWhite), 1);
    for (int y = 0; y < 3; ++y)
      for (int x = y; x < 37; x += 3) SetPixelAt(source, x, y, kKey);
    SetPixelAt(source, 20, 1, 0xFF00FE);  // one byte off the key: drawn
    SetPixelAt(source, 21, 1, 0xFF0012);  // with the next pixel, the key's bytes
    SetPixelAt(source, 22, 1, 0x3456FF);  // straddling two pixels: both drawn
    source.SetColorKey(kKey);
    source.transparency = c.transparency;
    dest.Draw(&source, c.x, 0, c.hasArea ? &c.area : nullptr);
    // The area's right edge is exclusive, hence `right - 1`. Its bottom is the picture's height in
    // every case, so only `top` limits the rows.
    const int first = c.hasArea ? c.area.left : 0, last = c.hasArea ? c.area.right - 1 : 36;
    const int top = c.hasArea ? c.area.top : 0;
    for (int y = 0; y < 3; ++y) {
      for (int dx = 0; dx < 37; ++dx) {
        const int sx = dx - c.x;
        int expected = kWhite;
        if (sx >= first && sx <= last && y >= top && PixelAt(source, sx, y) != kKey) {
          const int s = PixelAt(source, sx, y);
          expected = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            // The destination is white, so each channel is blended as `Reference(0xFF, s,
            // transparency)`. At transparency 0 that is just s.
            expected |= Reference(0xFF, (s >> shift) & 0xFF, c.transparency) << shift;
          }
        }
        ASSERT_EQ(PixelAt(dest, dx, y), expected) << dx << "," << y;
      }
    }
  }
}

TEST(OBitmapShare, SharedPixelsLiveUntilTheLastOwnerGoes) {
  auto first = std::make_unique<OBitmap>(4, 4);
  first->xOffset = 3;
  first->yOffset = 4;
  first->transparency = 9;
  first->colorKey = 0x111111;
  first->fillColor = 0x222222;
  first->frameAction = 2;
  PixelRecord* record = first->pixels;
  // `OBitmap(const OBitmap*)` shares the pixel record. `shareCount` counts owners beyond the
  // first, so two owners give 1. The copy takes the offsets, transparency and key, but not the
  // fill colour or the frame action.
  auto second = std::make_unique<OBitmap>(first.get());
  EXPECT_EQ(second->pixels, record);
  EXPECT_EQ(record->shareCount, 1);
  EXPECT_EQ(second->xOffset, 3);
  EXPECT_EQ(second->yOffset, 4);
  EXPECT_EQ(second->transparency, 9);
  EXPECT_EQ(second->colorKey, 0x111111);
  EXPECT_EQ(second->fillColor, kWhite);
  EXPECT_EQ(second->frameAction, 0);
  OBitmap third(second.get());
  EXPECT_EQ(record->shareCount, 2);

  SetPixelAt(*first, 1, 1, 0x0A0B0C);  // seen by every owner
  EXPECT_EQ(PixelAt(third, 1, 1), 0x0A0B0C);
  first.reset();
  EXPECT_EQ(record->shareCount, 1);
  EXPECT_EQ(PixelAt(*second, 1, 1), 0x0A0B0C);
  // Re-creating one owner gives it new pixels and leaves the other's alone.
  ASSERT_EQ(second->Create(2, 2, kBlack), 1);
  EXPECT_NE(second->pixels, record);
  EXPECT_EQ(record->shareCount, 0);
  EXPECT_EQ(third.pixels, record);
  EXPECT_EQ(PixelAt(third, 1, 1), 0x0A0B0C);
  // `OBitmap(4, 4)` filled the picture white, and that pixel was never written.
  EXPECT_EQ(PixelAt(third, 0, 0), kWhite);
}  // the sanitizer build reports a leak or a double free of the record here

TEST(OBitmapShare, ShareFromNullOrItsOwnRecord) {
  OBitmap a(2, 2), b(&a);
  PixelRecord* record = a.pixels;
  // A null source returns 0 and keeps the record the bitmap already holds.
  EXPECT_EQ(b.ShareFrom(nullptr), 0);
  EXPECT_EQ(b.pixels, record);
  // Sharing the record it already holds, even from itself, returns 1 but does not raise the count.
  EXPECT_EQ(b.ShareFrom(&a), 1);  // already shared: still one more owner
  EXPECT_EQ(record->shareCount, 1);
  EXPECT_EQ(a.ShareFrom(&a), 1);
  EXPECT_EQ(record->shareCount, 1);
  EXPECT_EQ(PixelAt(a, 1, 1), kWhite);
  OBitmap nothing(static_cast<const OBitmap*>(nullptr));
  EXPECT_EQ(nothing.pixels->pixels, nullptr);
}

// The mask lives in the shared record. It stays while any owner lives, and one owner's `FreeMask`
// takes it away for all.
TEST(OBitmapShare, MaskIsSharedAndFreedWithTheRecord) {
  auto a = std::make_unique<OBitmap>(2, 2);
  ASSERT_NE(a->MakeMask(), nullptr);
  OBitmap b(a.get());
  EXPECT_NE(b.pixels->mask, nullptr);
  a.reset();
  EXPECT_NE(b.pixels->mask, nullptr);
  b.FreeMask();
  EXPECT_EQ(b.pixels->mask, nullptr);
  OBitmap empty;
  EXPECT_EQ(empty.MakeMask(), nullptr);
}

class OBitmapTextTest : public ::testing::Test {
 protected:
  // `g_currentFont` is global and every bitmap's text calls read it, so the fixture sets a known
  // font and puts the old one back afterwards.
  void SetUp() override {
    saved = g_currentFont;
    g_currentFont = FontRecord{0x102030, 0x405060, kFontBold | kFontUnderline, 14, "Face"};
  }
  void TearDown() override { g_currentFont = saved; }
  FontRecord saved;
};

// The program changes the current font for good, and so do tests before this
// one; only a fresh process still has the font it starts with.
TEST(OBitmapTextDeathTest, TheCurrentFontStartsAsBlackArialTenPointOnWhite) {
  // `EXPECT_EXIT` runs the lambda in a child process and passes only if it exits with 0. The
  // printed line shows on stderr what font the child found.
  const auto checkStartFont = [] {
    const FontRecord& font = g_currentFont;
    const bool start = font.textColor == 0 && font.backgroundColor == kWhite &&
                       font.style == 0 && font.size == 10 &&
                       std::strcmp(font.faceName, "Arial") == 0;
    std::fprintf(stderr, "%06X on %06X, style %d, %d points, %s\n", font.textColor,
                 font.backgroundColor, font.style, font.size, font.faceName);
    std::exit(start ? 0 : 1);
  };
  EXPECT_EXIT(checkStartFont(), testing::ExitedWithCode(0), "");
}

TEST_F(OBitmapTextTest, TextOutAtOriginPutsTheTopCellRowInTheExtraRow) {
  FakeTextRenderer fake(4, 6);
  // The fake draws 4-pixel-wide, 6-pixel-tall cells: a background edge on the left and bottom,
  // with the text colour inside.
  ScopedTextRenderer installed(&fake);
  OBitmap b;
  ASSERT_EQ(b.Create(10, 8, kBlack), 1);
  b.TextOut("ab", 0, 0);
  ASSERT_EQ(fake.calls.size(), 1u);
  const FakeTextRenderer::Call& call = fake.calls[0];
  EXPECT_TRUE(call.draw);
  EXPECT_EQ(call.text, "ab");
  EXPECT_EQ(call.style.face, "Face");
  EXPECT_EQ(call.style.styleBits, kTextBold | kTextUnderline);
  // A font size of 14 points reaches the renderer as a pixel height of 19, and the bold and
  // underline bits are mapped to the renderer's own flags.
  EXPECT_EQ(call.style.pixelHeight, 19);
  EXPECT_EQ(call.textColor, 0x102030);
  EXPECT_EQ(call.backgroundColor, 0x405060);
  // Cell row 0 (background) is the extra row; picture row 0 is cell row 1.
  const unsigned char* extra = b.pixels->pixels + b.pixels->stride * 8;
  EXPECT_EQ(extra[0] | (extra[1] << 8) | (extra[2] << 16), 0x405060);
  EXPECT_EQ(PixelAt(b, 0, 0), 0x405060);    // left cell edge
  EXPECT_EQ(PixelAt(b, 1, 0), 0x102030);    // inside the letter
  EXPECT_EQ(PixelAt(b, 1, 3), 0x102030);
  EXPECT_EQ(PixelAt(b, 1, 4), 0x405060);    // bottom cell edge, cell row 5
  EXPECT_EQ(PixelAt(b, 1, 5), kBlack);      // below the cells
  // Two characters make 2 * 4 = 8 columns of cells, so column 8 is untouched.
  EXPECT_EQ(PixelAt(b, 8, 0), kBlack);      // right of the cells
}

TEST_F(OBitmapTextTest, TextCallsOnAnEmptyPictureOrFailingRendererDoNothing) {
  FakeTextRenderer fake;
  ScopedTextRenderer installed(&fake);
  OBitmap empty;
  int w = -7, h = -7;
  empty.TextOut("x", 0, 0);
  // An empty picture calls no renderer at all and leaves the outputs as they were.
  EXPECT_EQ(empty.GetTextExtent("x", &w, &h), 0);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(w, -7);
  OBitmap b(4, 4);
  fake.fail = true;
  // When the renderer fails, 0 is returned and neither w nor h is written.
  EXPECT_EQ(b.GetTextExtent("x", &w, &h), 0);
  EXPECT_EQ(w, -7);
  EXPECT_EQ(h, -7);
  fake.fail = false;
  EXPECT_NE(b.GetTextExtent("xyz", &w, &h), 0);
  // With the fake's default cell size, three characters measure 24 by 16.
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(b.savedObject, nullptr);  // nothing held after a call
}

TEST_F(OBitmapTextTest, FaceNameWithoutTerminatorIsCutAtItsField) {
  FakeTextRenderer fake;
  ScopedTextRenderer installed(&fake);
  // Every byte of the face name is non-zero, so the name must be cut at the field's size instead
  // of being read on past it.
  std::memset(g_currentFont.faceName, 'F', sizeof g_currentFont.faceName);
  OBitmap b(4, 4);
  int w = 0, h = 0;
  ASSERT_NE(b.GetTextExtent("x", &w, &h), 0);
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].style.face, std::string(kFaceNameSize, 'F'));
}

// With the real renderer: TextOut at (x, y + 1) covers exactly the picture
// block (x, y) of the measured extent, and nothing else.
TEST_F(OBitmapTextTest, RealTextCoversExactlyItsExtent) {
  // A real font and a picture filled with a colour the text never draws, so any pixel written
  // outside the extent shows.
  g_currentFont = FontRecord{kBlack, kWhite, kFontItalic, 14, "Arial"};
  constexpr int kSentinel = 0x123456;
  OBitmap b;
  ASSERT_EQ(b.Create(200, 40, kSentinel), 1);
  int w = 0, h = 0;
  ASSERT_NE(b.GetTextExtent("Justified fjord", &w, &h), 0);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const int x = 5, y = 3;
  // Text drawn at y + 1 lands at picture row y. This is the same one-row shift the fake showed,
  // where y = 0 puts the first cell row in the extra row.
  b.TextOut("Justified fjord", x, y + 1);
  int dark = 0;
  for (int py = 0; py < 40; ++py) {
    for (int px = 0; px < 200; ++px) {
      const int c = PixelAt(b, px, py);
      const bool in = px >= x && px < x + w && py >= y && py < y + h;
      if (in) {
        // Black on white gives only greys, so all three channels of a covered pixel must be equal.
        ASSERT_EQ(c, (c & 0xFF) * 0x010101) << px << "," << py;
        dark += (c & 0xFF) < 0x80;
      } else {
        ASSERT_EQ(c, kSentinel) << px << "," << py;
      }
    }
  }
  // More than 20 dark pixels show that text was actually drawn, and not just its background.
  EXPECT_GT(dark, 20);
}

}  // namespace
