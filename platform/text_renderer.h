#pragma once
// Measures and draws 8-bit (Latin-1) text into 24-bit pixel blocks. Text is
// drawn in opaque cells of the background colour, so the extent measured is
// exactly the area drawn. The real renderer matches faces with fontconfig and
// draws glyphs with FreeType; tests install a fake.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A block of 24-bit pixels (blue, green, red) to draw into: row r starts at
// top + r * rowStep. PixelView's twin for writing.
struct PixelTarget {
  unsigned char* top = nullptr;
  std::ptrdiff_t rowStep = 0;
  int width = 0;
  int height = 0;
};

// Style bits of a text style.
inline constexpr int kTextBold = 1;
inline constexpr int kTextItalic = 2;
inline constexpr int kTextUnderline = 4;

struct TextStyle {
  std::string face;     // font face name, matched by the renderer
  int styleBits = 0;    // kTextBold | kTextItalic | kTextUnderline
  int pixelHeight = 0;  // em height in pixels
};

// Pixel height of a font of this many points on a 96 dots-per-inch screen,
// rounded to the nearest pixel.
int PixelHeightForPoints(int points);

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;

  // Width and height in pixels of the text as one line; false (outputs left
  // alone) when no font can be had for the style.
  virtual bool Measure(std::string_view text, const TextStyle& style, int* width,
                       int* height) = 0;
  // Draws the text with the top-left of its first cell at (x, y) of the block:
  // the cells Measure reports are filled with the background colour and the
  // glyphs are blended onto it in the text colour (both 0xRRGGBB). Nothing is
  // drawn outside those cells or outside the block. False when no font can be
  // had for the style (nothing drawn).
  virtual bool Draw(const PixelTarget& target, int x, int y, std::string_view text,
                    const TextStyle& style, int textColor, int backgroundColor) = 0;
};

// The renderer in use. When none was installed, the FreeType renderer is
// created on first use. SetTextRenderer does not take ownership; null goes
// back to the FreeType renderer.
TextRenderer& GetTextRenderer();
void SetTextRenderer(TextRenderer* renderer);

// A new FreeType + fontconfig renderer, independent of the one in use.
std::unique_ptr<TextRenderer> MakeFreeTypeTextRenderer();
