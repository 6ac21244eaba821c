#pragma once
// A text renderer for tests: every character is a fixed cell, and every call
// is recorded. A drawn cell is filled with the background colour; a character
// other than a space also gets a block of the text colour inset by one pixel,
// so tests can tell letters, spaces and cell edges apart.

#include <string>
#include <vector>

#include "platform/text_renderer.h"

class FakeTextRenderer : public TextRenderer {
 public:
  struct Call {
    bool draw = false;  // false: a measurement
    std::string text;
    TextStyle style;
    int x = 0, y = 0;   // draw only
    int textColor = 0, backgroundColor = 0;
  };

  explicit FakeTextRenderer(int cellWidth = 8, int cellHeight = 16)
      : cellWidth(cellWidth), cellHeight(cellHeight) {}

  bool Measure(std::string_view text, const TextStyle& style, int* width,
               int* height) override;
  bool Draw(const PixelTarget& target, int x, int y, std::string_view text,
            const TextStyle& style, int textColor, int backgroundColor) override;

  int cellWidth;
  int cellHeight;
  bool fail = false;  // every call reports that no font can be had
  std::vector<Call> calls;
};

// Installs a renderer for the lifetime of a test scope, then goes back to the
// real renderer.
class ScopedTextRenderer {
 public:
  explicit ScopedTextRenderer(TextRenderer* renderer);
  ~ScopedTextRenderer();
  ScopedTextRenderer(const ScopedTextRenderer&) = delete;
  ScopedTextRenderer& operator=(const ScopedTextRenderer&) = delete;
};
