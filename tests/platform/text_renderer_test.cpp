/*
 * Tests the text layer: point-to-pixel conversion, the installable renderer accessor, the FreeType
 * renderer's measuring and drawing, and the fake renderer. Most drawing tests measure a string
 * first, then draw it into a Canvas that starts filled with a sentinel colour. Because of that
 * they can check pixel by pixel that exactly the measured box changed. Colours are 0xRRGGBB ints,
 * stored as three bytes with the low byte first.
 */
#include "platform/text_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_text_renderer.h"

namespace {

// Its three bytes differ, so it fails the equal-bytes grey check used when drawing black on white.
constexpr int kSentinel = 0x123456;  // never produced by blending black onto white
constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

// A top-down canvas with a guard frame around the block handed to the renderer,
// so writes outside the block show up as changed guard pixels.
class Canvas {
 public:
  // Every pixel starts as kSentinel, the inner block included, so any pixel the renderer never
  // writes stays sentinel. For example, 10 by 5 with guard 4 holds 18 * 13 * 3 = 702 bytes.
  Canvas(int width, int height, int guard = 4)
      : width(width), height(height), guard(guard), fullWidth(width + 2 * guard),
        bytes(static_cast<std::size_t>(3 * fullWidth * (height + 2 * guard))) {
    for (int y = -guard; y < height + guard; ++y)
      for (int x = -guard; x < width + guard; ++x) Set(x, y, kSentinel);
  }

  // top points at inner pixel (0,0) and rowStep spans the full row, guard strips included, so the
  // renderer sees only the width by height block.
  PixelTarget Target() {
    PixelTarget target;
    target.top = At(0, 0);
    target.rowStep = 3 * fullWidth;
    target.width = width;
    target.height = height;
    return target;
  }

  int Get(int x, int y) {
    const unsigned char* p = At(x, y);
    // Reads bytes in the order Set writes them, low byte first, so Get returns exactly the colour
    // Set stored.
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }

  const int width, height, guard;

 private:
  // Coordinates are relative to the inner block; values down to -guard reach the frame. For
  // example, (-4,-4) with guard 4 is offset 0.
  unsigned char* At(int x, int y) {
    return bytes.data() + 3 * ((y + guard) * fullWidth + (x + guard));
  }
  void Set(int x, int y, int color) {
    unsigned char* p = At(x, y);
    p[0] = color & 0xFF;
    p[1] = (color >> 8) & 0xFF;
    p[2] = (color >> 16) & 0xFF;
  }

  const int fullWidth;
  std::vector<unsigned char> bytes;
};

TextStyle Style(const char* face, int bits, int pixels = 13) {
  TextStyle style;
  style.face = face;
  style.styleBits = bits;
  style.pixelHeight = pixels;
  return style;
}

int CountColor(Canvas& canvas, int color) {
  int count = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) count += canvas.Get(x, y) == color;
  return count;
}

TEST(PixelHeightForPoints, RoundsPointsAtNinetySixDotsPerInch) {
  struct Case {
    int points, pixels;
  };
  // Each pair is points * 96 / 72 rounded to nearest: 10 gives 13.33, so 13; 14 gives 18.67, so
  // 19; 8 gives 10.67, so 11. Negative points mirror positive ones.
  const Case cases[] = {{10, 13}, {14, 19}, {12, 16}, {9, 12}, {8, 11}, {0, 0}, {-10, -13}};
  for (const Case& c : cases) EXPECT_EQ(PixelHeightForPoints(c.points), c.pixels) << c.points;
}

TEST(TextRendererAccessor, InstalledRendererIsUsedAndNullGoesBackToTheRealOne) {
  FakeTextRenderer fake;
  SetTextRenderer(&fake);
  EXPECT_EQ(&GetTextRenderer(), &fake);
  // Passing nullptr restores the real renderer; the next two checks show it is a distinct object
  // and the same one on every call.
  SetTextRenderer(nullptr);
  TextRenderer& real = GetTextRenderer();
  EXPECT_NE(&real, &fake);
  EXPECT_EQ(&GetTextRenderer(), &real);
}

class FreeTypeRendererTest : public ::testing::Test {
 protected:
  // Each test gets a renderer of its own.
  std::unique_ptr<TextRenderer> renderer = MakeFreeTypeTextRenderer();
};

TEST_F(FreeTypeRendererTest, ArialIsMatchedToItsMetricTwin) {
  const std::string text = "The quick brown fox, 0123456789";
  int arialWidth = 0, arialHeight = 0, twinWidth = 0, twinHeight = 0;
  ASSERT_TRUE(renderer->Measure(text, Style("Arial", 0), &arialWidth, &arialHeight));
  ASSERT_TRUE(renderer->Measure(text, Style("Liberation Sans", 0), &twinWidth, &twinHeight));
  // Equal width and height mean Arial got Liberation Sans's metrics; the mono face below shows
  // that widths do differ between faces.
  EXPECT_EQ(arialWidth, twinWidth);
  EXPECT_EQ(arialHeight, twinHeight);
  int otherWidth = 0, otherHeight = 0;
  ASSERT_TRUE(renderer->Measure(text, Style("DejaVu Sans Mono", 0), &otherWidth, &otherHeight));
  EXPECT_NE(arialWidth, otherWidth);
}

TEST_F(FreeTypeRendererTest, HeightFollowsThePixelSizeAndEmptyTextHasOnlyHeight) {
  int w13 = -1, h13 = -1, w26 = -1, h26 = -1;
  ASSERT_TRUE(renderer->Measure("", Style("Arial", 0, 13), &w13, &h13));
  ASSERT_TRUE(renderer->Measure("", Style("Arial", 0, 26), &w26, &h26));
  EXPECT_EQ(w13, 0);
  EXPECT_EQ(w26, 0);
  // The cell is taller than the em (ascent plus descent) and grows with it.
  EXPECT_GT(h13, 13);
  EXPECT_LE(h13, 17);
  // The doubled size may fall a few pixels short of twice h13, since each height is rounded
  // separately.
  EXPECT_GT(h26, 2 * h13 - 3);
}

TEST_F(FreeTypeRendererTest, LineHeightRoundsAscentAndDescentToTheNearestPixel) {
  // Arial's twin has a Windows ascent of 1854 and descent of 434 in 2048
  // units: at 15 pixels (11 points) 13.58 + 3.18 give 14 + 3, where rounding
  // both up would give 18. At 19 pixels (14 points) 17.2 + 4.03 give 21.
  struct Case {
    int points, height;
  } cases[] = {{11, 17}, {14, 21}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    // PixelHeightForPoints gives 15 for 11 points (14.67 rounded) and 19 for 14 points, the sizes
    // named above.
    ASSERT_TRUE(renderer->Measure("Hg", Style("Arial", 0, PixelHeightForPoints(c.points)), &w, &h));
    EXPECT_EQ(h, c.height) << c.points;
  }
}

TEST_F(FreeTypeRendererTest, BoldIsWiderThanRegular) {
  int regular = 0, bold = 0, h = 0;
  ASSERT_TRUE(renderer->Measure("Wide words here", Style("Arial", 0, 19), &regular, &h));
  ASSERT_TRUE(renderer->Measure("Wide words here", Style("Arial", kTextBold, 19), &bold, &h));
  EXPECT_GT(bold, regular);
}

// The measured box is covered exactly: every pixel inside it has been drawn
// (a blend of black onto white), every pixel outside it is untouched.
TEST_F(FreeTypeRendererTest, DrawnAreaIsExactlyTheMeasuredExtent) {
  const char* texts[] = {"Hello, world", "fjord Wj", "  spaces  ", "\xC4\xD6\xDC\xE9\xDF", "A"};
  const int styles[] = {0, kTextBold, kTextItalic, kTextUnderline,
                        kTextBold | kTextItalic | kTextUnderline};
  for (const char* text : texts) {
    for (int bits : styles) {
      SCOPED_TRACE(std::string(text) + " style " + std::to_string(bits));
      const TextStyle style = Style("Arial", bits, 19);
      int w = 0, h = 0;
      ASSERT_TRUE(renderer->Measure(text, style, &w, &h));
      // Twenty spare pixels each way, with the text at (7,5), put every pixel next to the box
      // inside the block. A write just past the box then shows as a changed sentinel.
      Canvas canvas(w + 20, h + 20);
      const int x = 7, y = 5;
      ASSERT_TRUE(renderer->Draw(canvas.Target(), x, y, text, style, kBlack, kWhite));
      for (int py = -canvas.guard; py < canvas.height + canvas.guard; ++py) {
        for (int px = -canvas.guard; px < canvas.width + canvas.guard; ++px) {
          const bool inside = px >= x && px < x + w && py >= y && py < y + h;
          const int color = canvas.Get(px, py);
          if (inside) {
            const int b = color & 0xFF;
            // Black over white gives equal bytes: coverage b gives b * 0x010101, for example
            // 0x7F7F7F. The sentinel can never pass.
            ASSERT_EQ(color, b * 0x010101) << px << "," << py;  // grey: black over white
          } else {
            ASSERT_EQ(color, kSentinel) << px << "," << py;
          }
        }
      }
    }
  }
}

TEST_F(FreeTypeRendererTest, GlyphsAreAntiAliasedInTheTextColourOnTheBackground) {
  const int text = 0x2040C0, background = 0xF0E0D0;
  const TextStyle style = Style("Arial", 0, 26);
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->Measure("O", style, &w, &h));
  Canvas canvas(w, h);
  ASSERT_TRUE(renderer->Draw(canvas.Target(), 0, 0, "O", style, text, background));
  EXPECT_GT(CountColor(canvas, text), 0);
  EXPECT_GT(CountColor(canvas, background), 0);
  // Pixels that are exactly neither colour are the anti-aliased blends.
  const int blends = w * h - CountColor(canvas, text) - CountColor(canvas, background);
  EXPECT_GT(blends, 0);  // edge pixels between the two colours
}

TEST_F(FreeTypeRendererTest, UnderlineRunsUnderSpacesToo) {
  const TextStyle plain = Style("Arial", 0, 19), underlined = Style("Arial", kTextUnderline, 19);
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->Measure("    ", underlined, &w, &h));
  Canvas with(w, h), without(w, h);
  ASSERT_TRUE(renderer->Draw(with.Target(), 0, 0, "    ", underlined, kBlack, kWhite));
  ASSERT_TRUE(renderer->Draw(without.Target(), 0, 0, "    ", plain, kBlack, kWhite));
  // Spaces alone draw only background. With underline, the count of black pixels must be a
  // positive multiple of w, meaning whole rows across the width.
  EXPECT_EQ(CountColor(without, kWhite), w * h);
  EXPECT_GE(CountColor(with, kBlack), w);  // at least one full row
  EXPECT_EQ(CountColor(with, kBlack) % w, 0);
}

TEST_F(FreeTypeRendererTest, DrawingPartlyOutsideTheBlockIsClipped) {
  const TextStyle style = Style("Arial", kTextItalic, 26);
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->Measure("Clipped", style, &w, &h));
  // A canvas a quarter of the text's area means each position leaves part of the text outside it.
  // {-w,0} lies wholly to the left and {0,height} wholly below.
  Canvas canvas(w / 2, h / 2);
  const int positions[][2] = {{-w / 2, -h / 2}, {w / 4, h / 4}, {-w, 0}, {0, canvas.height}};
  for (const auto& at : positions) {
    ASSERT_TRUE(renderer->Draw(canvas.Target(), at[0], at[1], "Clipped", style, kBlack, kWhite));
  }
  // i from -guard to -1 covers the guard rows above; height - 1 - i covers those below. With guard
  // 4, i = -4 maps to row height + 3.
  for (int i = -canvas.guard; i < 0; ++i) {
    for (int x = -canvas.guard; x < canvas.width + canvas.guard; ++x) {
      EXPECT_EQ(canvas.Get(x, i), kSentinel);
      EXPECT_EQ(canvas.Get(x, canvas.height - 1 - i), kSentinel);
    }
  }
  for (int y = 0; y < canvas.height; ++y) {
    for (int i = -canvas.guard; i < 0; ++i) {
      EXPECT_EQ(canvas.Get(i, y), kSentinel);
      EXPECT_EQ(canvas.Get(canvas.width - 1 - i, y), kSentinel);
    }
  }
  // At least one block pixel changed, so not every draw was clipped away.
  EXPECT_LT(CountColor(canvas, kSentinel), canvas.width * canvas.height);
}

TEST(FakeTextRenderer, MeasuresFixedCellsAndRecordsCalls) {
  // From the expectations below, each character takes a 6 by 10 cell: "abc" measures 3 * 6 = 18
  // wide and 10 tall.
  FakeTextRenderer fake(6, 10);
  int w = 0, h = 0;
  ASSERT_TRUE(fake.Measure("abc", Style("Face", kTextBold, 13), &w, &h));
  EXPECT_EQ(w, 18);
  EXPECT_EQ(h, 10);
  Canvas canvas(20, 12);
  ASSERT_TRUE(fake.Draw(canvas.Target(), 1, 1, "a b", Style("Face", 0), kBlack, kWhite));
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_FALSE(fake.calls[0].draw);
  EXPECT_EQ(fake.calls[0].style.styleBits, kTextBold);
  EXPECT_TRUE(fake.calls[1].draw);
  EXPECT_EQ(fake.calls[1].text, "a b");
  EXPECT_EQ(fake.calls[1].x, 1);
  // Drawn at x = 1, "a" fills x 1 to 6 and the space 7 to 12. So (1,1) is a cell edge, (2,2) lies
  // inside "a" and (8,2) lies in the space.
  EXPECT_EQ(canvas.Get(1, 1), kWhite);   // cell edge
  EXPECT_EQ(canvas.Get(2, 2), kBlack);   // inside the "a" cell
  EXPECT_EQ(canvas.Get(8, 2), kWhite);   // the space cell
  EXPECT_EQ(canvas.Get(0, 0), kSentinel);
  fake.fail = true;
  // With fail set, Measure returns false.
  EXPECT_FALSE(fake.Measure("x", Style("Face", 0), &w, &h));
}

}  // namespace
