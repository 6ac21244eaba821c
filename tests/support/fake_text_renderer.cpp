/*
 * Records every measure and draw call and fakes their results from a fixed cell size. Measure and
 * Draw append to calls before checking fail, so tests see attempts even when the renderer fails.
 * Draw paints one cell per character through PutPixel, which clips to the target.
 * ScopedTextRenderer installs a renderer on construction and passes null on destruction.
 */
#include "tests/support/fake_text_renderer.h"

namespace {

void PutPixel(const PixelTarget& target, int x, int y, int color) {
  // Pixels outside the target are skipped, so text running past an edge is cut off instead of
  // written out of bounds.
  if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
  // Each pixel is three bytes, low byte first: colour 0x112233 writes 0x33, 0x22, 0x11.
  unsigned char* p = target.top + target.rowStep * y + 3 * static_cast<std::ptrdiff_t>(x);
  p[0] = static_cast<unsigned char>(color & 0xFF);
  p[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
  p[2] = static_cast<unsigned char>((color >> 16) & 0xFF);
}

}  // namespace

bool FakeTextRenderer::Measure(std::string_view text, const TextStyle& style, int* width,
                               int* height) {
  // A measurement stores zeros for position and colours.
  calls.push_back({false, std::string(text), style, 0, 0, 0, 0});
  if (fail) return false;
  *width = cellWidth * static_cast<int>(text.size());
  *height = cellHeight;
  return true;
}

bool FakeTextRenderer::Draw(const PixelTarget& target, int x, int y, std::string_view text,
                            const TextStyle& style, int textColor, int backgroundColor) {
  calls.push_back({true, std::string(text), style, x, y, textColor, backgroundColor});
  if (fail) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = x + cellWidth * static_cast<int>(i);
    const bool letter = text[i] != ' ';
    for (int row = 0; row < cellHeight; ++row) {
      for (int column = 0; column < cellWidth; ++column) {
        // This leaves out the outer one-pixel ring, so an 8 by 16 cell gets a 6 by 14 letter
        // block.
        const bool inside = row > 0 && column > 0 && row < cellHeight - 1 && column < cellWidth - 1;
        PutPixel(target, left + column, y + row, letter && inside ? textColor : backgroundColor);
      }
    }
  }
  return true;
}

ScopedTextRenderer::ScopedTextRenderer(TextRenderer* renderer) { SetTextRenderer(renderer); }

ScopedTextRenderer::~ScopedTextRenderer() { SetTextRenderer(nullptr); }
