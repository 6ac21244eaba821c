/*
 * Checks the resampling and derived-picture code of the bitmap engine: the weight tables that
 * `MakeResampleWeights` builds, `OBitmap::Scaled`, `BoxFilter2x2`, `AlphaFromPair` and
 * `MakeZoomClip`, which builds a clip of framed, masked pictures of growing size from a pair of
 * frames. `Solid` makes filled pictures, and `RedPair` makes a two-frame clip from them.
 * `ExpectFramed` checks the one-pixel ring that `Scaled` puts round its result. `MaskAt` reads
 * mask bytes in the same bottom-up row order as the pixels. The numbers expected are the engine's
 * integer arithmetic traced by hand, so the truncation in a weight or an average shows as a drop
 * of one level.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "tests/engine/screen_fixtures.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

// Reads the transparency byte of (x, y). Mask rows are `width` bytes with no stride padding,
// stored bottom-up, so picture row y sits at row height - 1 - y. For example, in a 5 x 1 picture,
// x = 4 is byte 4.
int MaskAt(const OBitmap& b, int x, int y) {
  const PixelRecord& r = *b.pixels;
  return r.mask[static_cast<std::size_t>(r.width) * (r.height - 1 - y) + x];
}

std::unique_ptr<OBitmap> Solid(int w, int h, int color) {
  auto b = std::make_unique<OBitmap>();
  // The check is EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
  // functions that return void.
  EXPECT_EQ(b->Create(w, h, color), 1);
  return b;
}

// The frame of a scaled picture: its outer ring is the fill colour, and the
// picture is keyed on it.
void ExpectFramed(const OBitmap& result, int w, int h, int fill) {
  // The result is two pixels larger in each direction, a one-pixel ring on every side, so the
  // scaled picture itself lies at (1, 1) to (w, h).
  ASSERT_EQ(result.pixels->width, w + 2);
  ASSERT_EQ(result.pixels->height, h + 2);
  EXPECT_EQ(result.colorKey, fill);
  EXPECT_EQ(result.fillColor, fill);
  for (int x = 0; x < w + 2; ++x) {
    EXPECT_EQ(PixelAt(result, x, 0), fill);
    EXPECT_EQ(PixelAt(result, x, h + 1), fill);
  }
  for (int y = 0; y < h + 2; ++y) {
    EXPECT_EQ(PixelAt(result, 0, y), fill);
    EXPECT_EQ(PixelAt(result, w + 1, y), fill);
  }
}

// Each destination pixel gets a total weight of 4095 rather than 4096. Entry 0 gives 2730 to
// destination 0, entry 1 splits 1365 and 1365 between destinations 0 and 1, and entry 2 gives 2730
// to destination 1. A w1 of -1 marks the end of the walk.
TEST(MakeResampleWeights, ShrinkingThreeToTwoLosesOneFourThousandth) {
  const std::vector<ResampleWeight> w = MakeResampleWeights(3, 2, true);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].w0, 2730);
  EXPECT_EQ(w[0].w1, 0);
  EXPECT_EQ(w[1].w0, 1365);
  EXPECT_EQ(w[1].w1, 1365);
  EXPECT_EQ(w[2].w0, 2730);
  EXPECT_EQ(w[2].w1, -1);
}

// When enlarging, there is one entry per destination pixel. An entry of 4096 takes its pixel
// wholly from one source pixel. The entries {2730, 1365} and {1365, 2730} split the destination
// pixel between two neighbouring source pixels, in proportions of one third and two thirds.
TEST(MakeResampleWeights, EnlargingSplitsDestinationPixelsBetweenSourcePixels) {
  const std::vector<ResampleWeight> w = MakeResampleWeights(5, 3, false);
  const ResampleWeight expected[] = {{4096, 0}, {2730, 1365}, {4096, 0}, {1365, 2730}, {4096, -1}};
  ASSERT_EQ(w.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w[i].w0, expected[i].w0) << i;
    EXPECT_EQ(w[i].w1, expected[i].w1) << i;
  }
}

// Every table ends its walk on its last entry and advances exactly once per
// pixel of the other side.
TEST(MakeResampleWeights, EveryTableEndsOnItsLastEntry) {
  for (int n = 1; n <= 40; ++n) {
    for (int m = 1; m <= n; ++m) {
      for (bool shrinking : {true, false}) {
        const std::vector<ResampleWeight> w = MakeResampleWeights(n, m, shrinking);
        ASSERT_EQ(w.size(), static_cast<std::size_t>(n));
        // Each non-zero w1 counts as one step to the next pixel of the other side, and the closing
        // -1 counts too. So m advances, ending on the last entry, mean the walk neither stops
        // short nor runs past the table.
        EXPECT_EQ(w.back().w1, -1) << n << " " << m;
        int advances = 0;
        for (const ResampleWeight& e : w) advances += e.w1 != 0;
        EXPECT_EQ(advances, m) << n << " " << m;
      }
    }
  }
  // A zero size on either side gives an empty table rather than a walk.
  EXPECT_TRUE(MakeResampleWeights(0, 3, true).empty());
  EXPECT_TRUE(MakeResampleWeights(3, 0, false).empty());
}

TEST(OBitmapScaled, SameSizeReproducesEveryPixelInsideTheFrame) {
  OBitmap source;
  ASSERT_EQ(source.Create(10, 10, kBlack), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixelAt(source, x, y, (x * 25) | (y * 25) << 8 | (x * y) << 16);
  source.fillColor = 0x123456;
  // At the same size every weight is a whole 4096, so nothing is lost and each inner pixel must
  // equal its source exactly.
  std::unique_ptr<OBitmap> result = source.Scaled(10, 10);
  ASSERT_NE(result, nullptr);
  ExpectFramed(*result, 10, 10, 0x123456);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(*result, x + 1, y + 1), PixelAt(source, x, y));
}

TEST(OBitmapScaled, WhiteThreeByThreeShrunkToTwoByTwoGives254) {
  auto source = Solid(3, 3, kWhite);
  source->fillColor = 0x00FF00;
  // Shrinking from 3 to 2 gives each destination pixel weights that sum to one part in 4096 short
  // of the whole, so white at 255 truncates to 254, which is 0xFE in every channel.
  std::unique_ptr<OBitmap> result = source->Scaled(2, 2);
  ASSERT_NE(result, nullptr);
  ExpectFramed(*result, 2, 2, 0x00FF00);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) EXPECT_EQ(PixelAt(*result, x, y), 0xFEFEFE);
}

TEST(OBitmapScaled, DoublingMakesTwoByTwoBlocks) {
  OBitmap source;
  ASSERT_EQ(source.Create(4, 4, kBlack), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixelAt(source, x, y, 0x010101 * (16 * (4 * y + x) + 7));
  std::unique_ptr<OBitmap> result = source.Scaled(8, 8);
  ASSERT_NE(result, nullptr);
  ExpectFramed(*result, 8, 8, kBlack);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(PixelAt(*result, x + 1, y + 1), PixelAt(source, x / 2, y / 2)) << x << "," << y;
}

// Area averaging of a uniform picture stays uniform, at most one lower for
// the truncated weights, in every direction of scaling; two lower where one
// axis grows and the other shrinks, which takes one pass for each.
TEST(OBitmapScaled, UniformPicturesStayUniform) {
  struct Case {
    // `loss` is the largest drop allowed below the source level for that case.
    int sw, sh, dw, dh, loss;
  };
  const Case cases[] = {{7, 5, 4, 3, 1},   {3, 3, 9, 9, 1},     {20, 20, 9, 9, 1},
                        {1, 1, 13, 13, 1}, {13, 13, 1, 1, 1},   {31, 17, 30, 16, 1},
                        {5, 9, 12, 4, 2},  {9, 2, 3, 11, 2}};
  // `Row(y)` is read byte by byte, so `kColor` is in memory order. Byte p of pixel x is at 3 * x +
  // p.
  constexpr int kColor[3] = {0x40, 0x80, 0xC8};  // blue, green, red
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " +
                 std::to_string(c.dw) + "x" + std::to_string(c.dh));
    auto source = Solid(c.sw, c.sh, kColor[2] << 16 | kColor[1] << 8 | kColor[0]);
    source->fillColor = kWhite;
    std::unique_ptr<OBitmap> result = source->Scaled(c.dw, c.dh);
    ASSERT_NE(result, nullptr);
    ExpectFramed(*result, c.dw, c.dh, kWhite);
    for (int y = 1; y <= c.dh; ++y) {
      for (int x = 1; x <= c.dw; ++x) {
        for (int p = 0; p < 3; ++p) {
          // `Row(y)` indexes the whole result, frame included, so x starts at 1 to skip the ring.
          const int v = result->Row(y)[3 * x + p];
          EXPECT_LE(v, kColor[p]);
          EXPECT_GE(v, kColor[p] - c.loss);
        }
      }
    }
  }
}

// The result starts with no mask and no transparency. Its colour key becomes the fill colour, so
// the frame ring keys out, whatever key the source had.
TEST(OBitmapScaled, MaskKeyAndTransparencyAreNotCarried) {
  auto source = Solid(4, 4, 0x808080);
  ASSERT_NE(source->MakeMask(), nullptr);
  source->colorKey = 0x808080;
  source->transparency = 77;
  source->fillColor = kWhite;
  std::unique_ptr<OBitmap> result = source->Scaled(4, 4);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->pixels->mask, nullptr);
  EXPECT_EQ(result->transparency, 0);
  EXPECT_EQ(result->colorKey, kWhite);
  EXPECT_EQ(PixelAt(*result, 2, 2), 0x808080);
}

TEST(OBitmapScaled, RefusedSizesAndEmptySources) {
  auto source = Solid(4, 4, kBlack);
  EXPECT_EQ(source->Scaled(0, 5), nullptr);
  EXPECT_EQ(source->Scaled(5, 0), nullptr);
  EXPECT_EQ(source->Scaled(-3, 5), nullptr);
  // A width of 70000 is refused like the zero and negative ones. An empty source, by contrast,
  // still gives a result object, one with no pixels.
  EXPECT_EQ(source->Scaled(70000, 5), nullptr);
  OBitmap empty;
  std::unique_ptr<OBitmap> result = empty.Scaled(6, 6);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->pixels->pixels, nullptr);
}

TEST(OBitmapBoxFilter2x2, AveragesFourNeighboursInsideAFillColouredEdge) {
  OBitmap source;
  ASSERT_EQ(source.Create(3, 3, 0x0000FF), 1);
  const int grey[3][3] = {{0, 4, 8}, {12, 17, 200}, {255, 255, 1}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) SetPixelAt(source, x, y, grey[y][x] * 0x010101);
  OBitmap filtered;
  // The result is one pixel larger in each direction. Inner pixel (x, y) averages source pixels x
  // - 1 to x and y - 1 to y, truncated. The outer ring takes the source's fill colour, which
  // `Create` set to 0x0000FF. For example, at (1, 1): (0 + 4 + 12 + 17) / 4 = 8.
  filtered.BoxFilter2x2(&source);
  ASSERT_EQ(filtered.pixels->width, 4);
  ASSERT_EQ(filtered.pixels->height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int expected = 0x0000FF;
      if (x >= 1 && x <= 2 && y >= 1 && y <= 2) {
        const int sum = grey[y - 1][x - 1] + grey[y - 1][x] + grey[y][x - 1] + grey[y][x];
        expected = (sum / 4) * 0x010101;
      }
      EXPECT_EQ(PixelAt(filtered, x, y), expected) << x << "," << y;
    }
  }
  filtered.BoxFilter2x2(&filtered);  // its own source: pixels stay alive while read
  EXPECT_EQ(filtered.pixels->width, 5);
  // Filtering the first result again. Its pixels (1, 1), (2, 1), (1, 2) and (2, 2) are 33 / 4 = 8,
  // 229 / 4 = 57, 539 / 4 = 134 and 473 / 4 = 118.
  EXPECT_EQ(PixelAt(filtered, 2, 2), ((8 + 57 + 134 + 118) / 4) * 0x010101);
}

TEST(OBitmapAlphaFromPair, MaskIsTheSmallestDifferenceAndColoursAreUnblended) {
  OBitmap onBlack, onWhite;
  ASSERT_EQ(onBlack.Create(5, 1, kBlack), 1);
  ASSERT_EQ(onWhite.Create(5, 1, kWhite), 1);
  // Pixel 0: nothing there. 1: opaque. 2: 100 on black, 200 on white.
  // 3: un-blending overflows, keeping the low bits. 4: the smallest of three.
  SetPixelAt(onBlack, 1, 0, 0x336699);
  SetPixelAt(onWhite, 1, 0, 0x336699);
  SetPixelAt(onBlack, 2, 0, 0x646464);
  SetPixelAt(onWhite, 2, 0, 0xC8C8C8);
  SetPixelAt(onBlack, 3, 0, 0xC8C8C8);
  SetPixelAt(onWhite, 3, 0, 0x646464);
  SetPixelAt(onBlack, 4, 0, 0x10205A);
  SetPixelAt(onWhite, 4, 0, 0x40305A + 0x000005);
  // The mask becomes the smallest per-channel distance between the two pictures, so 255 means
  // fully see-through. Colour becomes black * 255 / (255 - mask), kept to 8 bits. For example, at
  // pixel 2: 100 * 255 / 155 = 164, which is 0xA4. At pixel 3: 200 * 255 / 155 = 329, whose low
  // byte is 0x49. At pixel 4 the smallest distance is 5, in the last channel.
  ASSERT_EQ(onBlack.AlphaFromPair(&onWhite), 1);
  const int masks[] = {255, 0, 100, 100, 5};
  const int colours[] = {kBlack, 0x336699, 0xA4A4A4, 0x494949,
                         (0x10 * 255 / 250) << 16 | (0x20 * 255 / 250) << 8 | (0x5A * 255 / 250)};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(MaskAt(onBlack, x, 0), masks[x]) << x;
    EXPECT_EQ(PixelAt(onBlack, x, 0), colours[x]) << x;
  }
  // The mask holds one byte more than its rows, and that byte is also made see-through.
  EXPECT_EQ(onBlack.pixels->mask[5], 255);  // the bytes after the picture rows
  // Only the picture that is called changes; the other one in the pair is only read.
  EXPECT_EQ(PixelAt(onWhite, 2, 0), 0xC8C8C8);
}

TEST(OBitmapAlphaFromPair, DifferentSizesChangeNothing) {
  auto a = Solid(3, 2, 0x101010), b = Solid(2, 3, 0x202020);
  // A size mismatch returns 0 before anything is written: no mask is made and the pixels are kept.
  // A null partner is refused the same way.
  EXPECT_EQ(a->AlphaFromPair(b.get()), 0);
  EXPECT_EQ(a->pixels->mask, nullptr);
  EXPECT_EQ(PixelAt(*a, 0, 0), 0x101010);
  EXPECT_EQ(a->AlphaFromPair(nullptr), 0);
}

// A picture given on black and on white, opaque red everywhere.
std::unique_ptr<OClip> RedPair(int side) {
  auto clip = std::make_unique<OClip>();
  // `release()` hands the raw pointer to `AddFrame`.
  clip->AddFrame(Solid(side, side, 0xFF0000).release());
  clip->AddFrame(Solid(side, side, 0xFF0000).release());
  // A third colour, so the test can see `MakeZoomClip` overwrite the pair's fill colours with
  // black and white.
  clip->frames[0]->fillColor = 0x777777;  // MakeZoomClip sets these itself
  clip->frames[1]->fillColor = 0x777777;
  return clip;
}

TEST(MakeZoomClip, GrowingFramesAreCentredAndAtLeastEight) {
  std::unique_ptr<OClip> source = RedPair(20);
  // The sides walk from 4 to 12 in steps of 4, giving 4, 8 and 12. A side below eight is raised to
  // eight, and the frame ring adds two, so the frames are 10, 10 and 14.
  std::unique_ptr<OClip> zoom = MakeZoomClip(source.get(), 4, 12, 4);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(source->frames[0]->fillColor, kBlack);
  EXPECT_EQ(source->frames[1]->fillColor, kWhite);
  ASSERT_EQ(zoom->frames.size(), 3u);
  const int sides[] = {10, 10, 14};
  const int offsets[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    const OBitmap& f = *zoom->frames[i];
    EXPECT_EQ(f.pixels->width, sides[i]) << i;
    EXPECT_EQ(f.pixels->height, sides[i]) << i;
    EXPECT_EQ(f.xOffset, offsets[i]) << i;
    EXPECT_EQ(f.yOffset, offsets[i]) << i;
    EXPECT_EQ(f.frameAction, ActionNext);
    ASSERT_NE(f.pixels->mask, nullptr);
    // Even sides are not smoothed: the frame ring is transparent and the
    // picture inside opaque right up to it.
    EXPECT_EQ(MaskAt(f, 0, 0), 255);
    EXPECT_EQ(MaskAt(f, sides[i] - 1, 3), 255);
    EXPECT_EQ(MaskAt(f, 1, 1), 0);
    EXPECT_EQ(MaskAt(f, sides[i] - 2, sides[i] - 2), 0);
  }
}

TEST(MakeZoomClip, AnOddSideIsSmoothed) {
  std::unique_ptr<OClip> source = RedPair(20);
  // A single side of 9 gives one frame of 9 + 2 = 11, and an odd side takes the smoothing path.
  std::unique_ptr<OClip> zoom = MakeZoomClip(source.get(), 9, 9, 1);
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(zoom->frames.size(), 1u);
  const OBitmap& f = *zoom->frames[0];
  EXPECT_EQ(f.pixels->width, 11);
  EXPECT_EQ(f.pixels->height, 11);
  EXPECT_EQ(f.xOffset, 0);
  EXPECT_EQ(f.yOffset, 0);
  // (1, 1) averages three frame pixels with one red one: on black a quarter
  // red, on white three quarters white, so the difference is 191.
  EXPECT_EQ(MaskAt(f, 0, 0), 255);
  EXPECT_EQ(MaskAt(f, 1, 1), 191);
  EXPECT_EQ(MaskAt(f, 5, 5), 0);
  // Red is allowed to fall by one level, the same truncation loss as in plain scaling.
  EXPECT_GE((PixelAt(f, 5, 5) >> 16) & 0xFF, 0xFE);
}

TEST(MakeZoomClip, RefusesWalksThatNeverEndAndSourcesWithoutThePair) {
  std::unique_ptr<OClip> source = RedPair(12);
  // A step of zero never reaches the end. An end of UINT_MAX, or a step that would pass UINT_MAX -
  // 1, is refused as well, and so is a source with fewer than two frames or with empty ones.
  EXPECT_EQ(MakeZoomClip(source.get(), 4, 12, 0), nullptr);
  EXPECT_EQ(MakeZoomClip(source.get(), 10, UINT_MAX, 1), nullptr);
  EXPECT_EQ(MakeZoomClip(source.get(), 2, UINT_MAX - 1, 4), nullptr);
  EXPECT_EQ(MakeZoomClip(nullptr, 4, 12, 4), nullptr);
  OClip one;
  one.AddFrame(Solid(4, 4, kBlack).release());
  EXPECT_EQ(MakeZoomClip(&one, 4, 12, 4), nullptr);
  OClip empties;
  empties.AddFrame(new OBitmap());
  empties.AddFrame(new OBitmap());
  EXPECT_EQ(MakeZoomClip(&empties, 4, 12, 4), nullptr);
  // A start beyond the end is not an error: it gives a clip with no frames.
  std::unique_ptr<OClip> none = MakeZoomClip(source.get(), 12, 4, 4);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->frames.empty());
}

}  // namespace
