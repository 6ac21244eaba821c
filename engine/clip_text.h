#pragma once
// A clip whose one frame is rendered text: a small markup of whole-word tags
// ("~bold", "~italic", "~underline", "~normal", "~shadow", "~left", "~right",
// "~center", "~justify", "~newline"), word wrap in a box, alignment modes and
// pages. The background colour is the picture's colour key, so only the
// letters and their shadow show on the screen.

#include <string>

#include "engine/clip.h"

// Alignment modes of AClipText::SetText.
enum TextAlign : int {
  kAlignLeft = 0,
  kAlignJustify = 1,
  kAlignCenter = 2,
  kAlignLinesLeft = 3,   // one line per line feed, no wrap, no tags
  kAlignRight = 4,
  kAlignLinesRight = 5,  // one line per line feed, right-aligned, no tags
};

class AClipText : public OClip {
 public:
  // A stopped clip at (x, y) with the box width x height and one picture of
  // (width + 5) x (height + 5) in the background colour. Without a font:
  // 14-point bold italic "Times New Roman", 0x004129 on white. The text is
  // not used; callers render with SetText.
  AClipText(const FontRecord* font, int x, int y, int width, int height,
            const std::string& text);

  // Deletes the picture and starts the cursor and the page count afresh.
  void Clear();
  // Lays the text out from the stored cursor and draws the lines of `page`.
  void SetText(const std::string& text, int mode, int page);

  FontRecord font;   // style bits keep what the tags leave
  bool shadow;       // words get a black shadow 2 pixels right and down
  int cursorX;       // left margin before, pen position after SetText
  int cursorY;       // top of the next line; 0 clears the picture first
  int pageCount;     // page breaks met since Clear
  int pageIndex;     // the page being laid out; always equal to pageCount

 private:
  class Layout;
};
