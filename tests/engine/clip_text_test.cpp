#include "engine/clip_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/text_renderer.h"
#include "tests/support/fake_text_renderer.h"

namespace {

constexpr int kBackground = 0x5F5F0F;

// Widths by character, so the layout arithmetic of a test can be worked by
// hand: a space is 4, 'x' is 1, a line feed 0, every other character 5.
class WidthTableRenderer : public TextRenderer {
 public:
  struct Drawn {
    std::string text;
    int x, y;
    int styleBits;
    int textColor;
  };

  explicit WidthTableRenderer(int lineHeight) : lineHeight(lineHeight) {}

  static int CharWidth(char c) {
    switch (c) {
      case ' ': return 4;
      case 'x': return 1;
      case '\n': return 0;
      default: return 5;
    }
  }

  bool Measure(std::string_view text, const TextStyle&, int* width, int* height) override {
    int w = 0;
    for (char c : text) w += CharWidth(c);
    *width = w;
    *height = lineHeight;
    return true;
  }

  bool Draw(const PixelTarget&, int x, int y, std::string_view text, const TextStyle& style,
            int textColor, int) override {
    drawn.push_back({std::string(text), x, y, style.styleBits, textColor});
    return true;
  }

  int lineHeight;
  std::vector<Drawn> drawn;
};

class ClipTextTest : public ::testing::Test {
 protected:
  explicit ClipTextTest(int lineHeight = 10) : renderer(lineHeight), scoped(&renderer) {}

  // A sprite set up the way the program's callers do it: cleared, then the
  // box and the font written directly.
  AClipText& Sprite(int width, int height) {
    sprite.Clear();
    sprite.font.backgroundColor = kBackground;
    sprite.font.style = 0;
    sprite.width = width;
    sprite.height = height;
    return sprite;
  }

  std::vector<WidthTableRenderer::Drawn> Drawn() const { return renderer.drawn; }

  WidthTableRenderer renderer;
  ScopedTextRenderer scoped;
  AClipText sprite{nullptr, 0, 0, 0, 0, ""};
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST_F(ClipTextTest, ConstructorDefaultsAndPicture) {
  AClipText t(nullptr, 3, 4, 100, 50, "unused");
  EXPECT_EQ(t.font.textColor, 0x004129);
  EXPECT_EQ(t.font.backgroundColor, 0xFFFFFF);
  EXPECT_EQ(t.font.style, kFontBold | kFontItalic);
  EXPECT_EQ(t.font.size, 14);
  EXPECT_STREQ(t.font.faceName, "Times New Roman");
  EXPECT_TRUE(t.stopped);
  EXPECT_FALSE(t.shadow);
  EXPECT_EQ(t.x, 3);
  EXPECT_EQ(t.y, 4);
  ASSERT_EQ(t.frames.size(), 1u);
  EXPECT_EQ(t.frames[0]->pixels->width, 105);
  EXPECT_EQ(t.frames[0]->pixels->height, 55);
  EXPECT_EQ(t.width, 105);
  EXPECT_EQ(t.height, 55);
}

TEST_F(ClipTextTest, JustifiedLineSpreadsItsGaps) {
  // Three words of 10 count 16 each (48, 3 gaps); the fourth (60) would make
  // 114 and wraps, so the gap is (100 - 48) / 2 + 4 = 30.
  Sprite(100, 200).SetText("aa aa aa " + Repeat('b', 12), kAlignJustify, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].x, 0);
  EXPECT_EQ(d[1].x, 40);
  EXPECT_EQ(d[2].x, 80);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i].y, 0);
  EXPECT_EQ(d[3].text, Repeat('b', 12));
  EXPECT_EQ(d[3].x, 0);
  EXPECT_EQ(d[3].y, 10);
}

TEST_F(ClipTextTest, LinesModesPlaceEachLineWhole) {
  struct Case {
    int mode;
    int lineWidth;
    int expectedX;
  } cases[] = {
      {kAlignLinesRight, 60, 25},  // 85 - 60
      {kAlignLinesRight, 100, 0},  // wider than the box: at 0
      {kAlignLinesLeft, 60, 0},
  };
  for (const Case& c : cases) {
    renderer.drawn.clear();
    Sprite(85, 200).SetText(Repeat('b', c.lineWidth / 5), c.mode, 0);
    auto d = Drawn();
    ASSERT_EQ(d.size(), 1u) << c.mode;
    EXPECT_EQ(d[0].x, c.expectedX) << c.mode << " " << c.lineWidth;
  }
}

TEST_F(ClipTextTest, LinesModesDrawTagsAndSpacesAsText) {
  Sprite(300, 200).SetText("~bold two  words", kAlignLinesLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "~bold two  words");
  EXPECT_EQ(sprite.font.style, 0);
}

TEST_F(ClipTextTest, EmptyTextClearsAndKeysThePicture) {
  AClipText& t = Sprite(50, 40);
  t.SetText("", kAlignLeft, 0);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(t.cursorY, 10);
  ASSERT_EQ(t.frames.size(), 1u);
  EXPECT_EQ(t.frames[0]->colorKey, kBackground);
  EXPECT_EQ(t.frames[0]->pixels->width, 55);
  EXPECT_EQ(t.frames[0]->pixels->height, 40);
  const unsigned char* row = t.frames[0]->Row(0);
  EXPECT_EQ(row[0] | row[1] << 8 | row[2] << 16, kBackground);
  EXPECT_TRUE(t.visible);
}

TEST_F(ClipTextTest, CursorAfterTextEndingInLineFeed) {
  AClipText& t = Sprite(200, 100);
  t.SetText("Version 1.3 \n", kAlignLeft, 0);
  EXPECT_EQ(t.cursorY, 20);
  EXPECT_EQ(t.cursorX, 4);
}

TEST_F(ClipTextTest, CentreTagTakesEffectForItsOwnLine) {
  // Measured: empty word 6, "Plinkora." 51, the line feed 6: 63 in all.
  // Centred start (200 - 63) / 2 = 68, then three empty words of one gap.
  AClipText& t = Sprite(200, 100);
  t.SetText(" ~center ~bold Plinkora. ~normal \n", kAlignJustify, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "Plinkora.");
  EXPECT_EQ(d[0].x, 68 + 3 * 4);
  EXPECT_EQ(d[0].styleBits, kTextBold);
  EXPECT_EQ(t.font.style, 0);
}

TEST_F(ClipTextTest, EmptyWordsAfterATagEachMoveThePenOneGap) {
  Sprite(400, 100).SetText("~left     aa", kAlignLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].x, 5 * 4);
}

TEST_F(ClipTextTest, StyleTagsChangeOnlyTheWordsAfterThem) {
  Sprite(400, 100).SetText("aa ~bold bb ~normal cc ~italic", kAlignLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].styleBits, 0);
  EXPECT_EQ(d[1].styleBits, kTextBold);
  EXPECT_EQ(d[2].styleBits, 0);
  // The last tag stands at the end of the line: applied, not drawn, and kept.
  EXPECT_EQ(sprite.font.style, kFontItalic);
}

TEST_F(ClipTextTest, ShadowTagTogglesOnceAndDrawsABlackShadow) {
  Sprite(400, 100).SetText("aa ~shadow bb", kAlignLeft, 0);
  EXPECT_TRUE(sprite.shadow);
  auto d = Drawn();
  // "aa" plainly; "bb" (at 10 + 4 + one gap for the empty word after the
  // tag = 18) as a black shadow 2 right and down, then its letters, which go
  // through a keyed picture of their own drawn at (0, 0).
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].text, "aa");
  EXPECT_EQ(d[1].text, "bb");
  EXPECT_EQ(d[1].textColor, 0);
  EXPECT_EQ(d[1].x, 20);
  EXPECT_EQ(d[1].y, 2);
  EXPECT_EQ(d[2].text, "bb");
  EXPECT_NE(d[2].textColor, 0);
  EXPECT_EQ(d[2].x, 0);
  EXPECT_EQ(d[2].y, 0);
}

TEST_F(ClipTextTest, WordLongerThanTheLineStandsAloneOnce) {
  const std::string longWord = Repeat('c', 20);  // 100 wide in a 50 box
  Sprite(50, 200).SetText("aa " + longWord + " dd", kAlignLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].text, "aa");
  EXPECT_EQ(d[1].text, longWord);
  EXPECT_EQ(d[1].x, 0);
  EXPECT_EQ(d[1].y, 10);
  EXPECT_EQ(d[2].text, "dd");
  EXPECT_EQ(d[2].y, 20);
}

TEST_F(ClipTextTest, WordThatFitsOnlyWithoutItsGapWrapsAsAnyOther) {
  // 45 wide in a 50 box, but 45 + 4 + 2 = 51 does not fit: the line where it
  // would start stays empty and it is drawn whole on the next one.
  Sprite(50, 200).SetText(Repeat('c', 9) + " dd", kAlignLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].text, Repeat('c', 9));
  EXPECT_EQ(d[0].x, 0);
  EXPECT_EQ(d[0].y, 10);
  EXPECT_EQ(d[1].text, "dd");
  EXPECT_EQ(d[1].y, 20);
}

TEST_F(ClipTextTest, OverLongWordStartsAtTheMarginInEveryAlignment) {
  const std::string longWord = Repeat('c', 20);  // 100 wide in a 50 box
  for (int mode : {kAlignLeft, kAlignJustify, kAlignCenter, kAlignRight}) {
    renderer.drawn.clear();
    Sprite(50, 200).SetText(longWord, mode, 0);
    auto d = Drawn();
    ASSERT_EQ(d.size(), 1u) << mode;
    EXPECT_EQ(d[0].text, longWord);
    EXPECT_EQ(d[0].x, 0) << mode;
    EXPECT_EQ(d[0].y, 0);
  }
}

TEST_F(ClipTextTest, NewlineTagStartsALineAtTheMargin) {
  AClipText& t = Sprite(400, 100);
  t.SetText("aa ~newline bb", kAlignLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].y, 10);
  EXPECT_EQ(d[1].x, 4);  // the empty word after the tag moves the pen a gap
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "w\n";
  return text;
}

class ClipTextPagesTest : public ClipTextTest {
 protected:
  ClipTextPagesTest() : ClipTextTest(17) {}
};

TEST_F(ClipTextPagesTest, WordWrapPagesHoldTwentyThreeLines) {
  struct Case {
    int page;
    std::size_t drawn;
    int firstY, lastY;
  } cases[] = {{0, 23, 0, 374}, {1, 7, 0, 102}, {5, 0, 0, 0}};
  for (const Case& c : cases) {
    renderer.drawn.clear();
    AClipText& t = Sprite(480, 395);
    t.SetText(Lines(30), kAlignLeft, c.page);
    auto d = Drawn();
    ASSERT_EQ(d.size(), c.drawn) << c.page;
    if (!d.empty()) {
      EXPECT_EQ(d.front().y, c.firstY);
      EXPECT_EQ(d.back().y, c.lastY);
    }
    EXPECT_EQ(t.pageCount, 1) << c.page;
    EXPECT_EQ(t.pageIndex, t.pageCount);
  }
}

TEST_F(ClipTextPagesTest, LinesModesStopWhenTheBoxIsFull) {
  for (int mode : {kAlignLinesLeft, kAlignLinesRight}) {
    renderer.drawn.clear();
    AClipText& t = Sprite(480, 395);
    t.SetText(Lines(30), mode, 0);
    auto d = Drawn();
    ASSERT_EQ(d.size(), 24u);
    EXPECT_EQ(d.back().y, 391);
    EXPECT_EQ(t.pageCount, 1);
    EXPECT_EQ(t.cursorY, 0);
  }
}

TEST_F(ClipTextPagesTest, LaterPagesAreFivePixelsNarrower) {
  // "aa" counts 16 and the x-word 455 + 6: 477 fits 480 but not 475.
  const std::string line = "aa " + Repeat('x', 455) + "\n";
  AClipText& t = Sprite(480, 395);
  t.SetText(Lines(23) + line + line, kAlignLeft, 1);
  auto d = Drawn();
  // The line that breaks the page was measured before the break, in 480;
  // the next one is measured in 475 and wraps its long word.
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].y, 0);
  EXPECT_EQ(d[1].y, 0);
  EXPECT_EQ(d[2].text, "aa");
  EXPECT_EQ(d[2].y, 17);
  EXPECT_EQ(d[3].y, 34);
  renderer.drawn.clear();
  Sprite(480, 395).SetText(line, kAlignLeft, 0);
  d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].y, 0);  // on the first page it fits
}

TEST_F(ClipTextTest, SecondCallGoesOnWhereTheFirstEnded) {
  AClipText& t = Sprite(400, 100);
  t.SetText("aa", kAlignLeft, 0);
  ASSERT_EQ(t.cursorY, 10);
  t.cursorX = 0;
  t.SetText("bb", kAlignLeft, 0);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].y, 10);
  EXPECT_EQ(t.cursorY, 20);
}

// On the real renderer, the letters lie inside the measured extent.
TEST(ClipTextRealRenderer, LettersLieWithinTheMeasuredExtent) {
  AClipText t(nullptr, 0, 0, 0, 0, "");
  t.Clear();
  t.font = FontRecord{0x000000, 0xFFFFFF, 0, 14, "Arial"};
  t.width = 300;
  t.height = 60;
  const char* text = "Plinkora";
  t.SetText(text, kAlignLinesLeft, 0);
  ASSERT_EQ(t.frames.size(), 1u);
  OBitmap& picture = *t.frames[0];
  g_currentFont = t.font;
  int w = 0, h = 0;
  ASSERT_TRUE(picture.GetTextExtent(text, &w, &h));
  ASSERT_GT(w, 0);
  int inked = 0;
  for (int y = 0; y < picture.pixels->height; ++y) {
    const unsigned char* row = picture.Row(y);
    for (int x = 0; x < picture.pixels->width; ++x) {
      const bool ink = row[3 * x] != 0xFF || row[3 * x + 1] != 0xFF || row[3 * x + 2] != 0xFF;
      if (!ink) continue;
      ++inked;
      // Cells start on picture row -1 (the extra row) when drawn at y 0.
      EXPECT_LT(x, w) << "ink right of the extent at " << x << "," << y;
      EXPECT_LT(y, h - 1) << "ink below the extent at " << x << "," << y;
    }
  }
  EXPECT_GT(inked, 0);
}

}  // namespace
