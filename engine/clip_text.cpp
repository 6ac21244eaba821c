#include "engine/clip_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPictureMargin = 5;     // the picture is this much wider than the box
constexpr int kLaterPageShrink = 10;  // later pages lose this from the clip width
constexpr int kShadowOffset = 2;
constexpr int kTabSpaces = 4;         // a tab is this many gaps wide
constexpr int kTabGaps = 5;           // and counts as this many gaps
constexpr int kWordPadding = 2;       // added to a measured word besides a space

const FontRecord kDefaultFont = {0x004129, 0xFFFFFF, kFontBold | kFontItalic, 14,
                                 "Times New Roman"};

enum class Tag { None, Bold, Italic, Underline, Normal, Shadow, Left, Right, Center, Justify,
                 NewLine };

Tag FindTag(const std::string& word) {
  static const struct {
    const char* text;
    Tag tag;
  } kTags[] = {{"~bold", Tag::Bold},       {"~italic", Tag::Italic},
               {"~underline", Tag::Underline}, {"~normal", Tag::Normal},
               {"~shadow", Tag::Shadow},   {"~left", Tag::Left},
               {"~right", Tag::Right},     {"~center", Tag::Center},
               {"~justify", Tag::Justify}, {"~newline", Tag::NewLine}};
  for (const auto& entry : kTags) {
    if (word == entry.text) return entry.tag;
  }
  return Tag::None;
}

bool IsStyleTag(Tag tag) {
  return tag == Tag::Bold || tag == Tag::Italic || tag == Tag::Underline ||
         tag == Tag::Normal || tag == Tag::Shadow;
}

bool IsAlignTag(Tag tag) {
  return tag == Tag::Left || tag == Tag::Right || tag == Tag::Center || tag == Tag::Justify;
}

// A word of a line: from `begin` to the next space (not included) or the end.
struct Word {
  std::string text;
  std::size_t end;  // where the word stops: its space, or the line's end
  bool spaced;      // a space follows the word
};

Word WordAt(const std::string& line, std::size_t begin) {
  const std::size_t space = line.find(' ', begin);
  const bool spaced = space != std::string::npos;
  const std::size_t end = spaced ? space : line.size();
  return {line.substr(begin, end - begin), end, spaced};
}

}  // namespace

// The state of one SetText call: the pen, the line and the picture.
class AClipText::Layout {
 public:
  Layout(AClipText& sprite, OBitmap& picture, int available, int mode, int page)
      : s(sprite), picture(picture), mode(mode), page(page), available(available) {}

  void Run(std::string text) {
    lineHeight = 0;
    int ignored = 0;
    LoadFont();
    picture.GetTextExtent(text.c_str(), &ignored, &lineHeight);
    spaceWidth = SpaceWidth();
    text += '\n';
    y = s.cursorY;
    penX = s.cursorX;
    std::size_t from = 0;
    while (from < text.size()) {
      const std::size_t feed = text.find('\n', from);
      std::string line = text.substr(from, feed - from + 1);
      from = feed + 1;
      if (mode == kAlignLinesLeft || mode == kAlignLinesRight) {
        if (!OneLine(std::move(line))) break;
      } else {
        WordWrap(std::move(line));
      }
    }
    s.cursorX = penX;
    s.cursorY = y;
  }

 private:
  void LoadFont() { g_currentFont = s.font; }

  int Measure(const std::string& word) {
    LoadFont();
    int w = 0, h = 0;
    picture.GetTextExtent(word.c_str(), &w, &h);
    return w;
  }

  int SpaceWidth() { return Measure(" "); }

  bool OnPage() const { return s.pageIndex == page; }

  void Draw(const std::string& text, int atX, int atY) {
    if (!OnPage() || text.empty()) return;
    LoadFont();
    if (!s.shadow) {
      picture.TextOut(text.c_str(), atX, atY);
      return;
    }
    g_currentFont.textColor = 0;
    picture.TextOut(text.c_str(), atX + kShadowOffset, atY + kShadowOffset);
    // Text cells are opaque: the letters go through a keyed picture so their
    // cells do not cover the shadow.
    LoadFont();
    int w = 0, h = 0;
    picture.GetTextExtent(text.c_str(), &w, &h);
    OBitmap letters;
    if (!letters.Create(w + kPictureMargin, h + kPictureMargin, s.font.backgroundColor)) return;
    letters.TextOut(text.c_str(), 0, 0);
    letters.SetColorKey(s.font.backgroundColor);
    picture.Draw(&letters, atX, atY);
  }

  void ApplyStyle(Tag tag) {
    switch (tag) {
      case Tag::Bold: s.font.style |= kFontBold; break;
      case Tag::Italic: s.font.style |= kFontItalic; break;
      case Tag::Underline: s.font.style |= kFontUnderline; break;
      case Tag::Normal: s.font.style = 0; break;
      case Tag::Shadow: s.shadow = !s.shadow; break;
      default: break;
    }
  }

  void ApplyAlign(Tag tag) {
    switch (tag) {
      case Tag::Left: mode = kAlignLeft; break;
      case Tag::Justify: mode = kAlignJustify; break;
      case Tag::Center: mode = kAlignCenter; break;
      case Tag::Right: mode = kAlignRight; break;
      default: break;
    }
  }

  void NewPage(int shrinkWidth) {
    ++s.pageCount;
    ++s.pageIndex;
    y = 0;
    penX = s.cursorX;
    s.cursorY = 0;
    if (shrinkWidth) available = s.width - s.cursorX - kLaterPageShrink;
  }

  // A text line drawn whole (modes 3 and 5); false once the box is full.
  bool OneLine(std::string line) {
    if (OnPage()) {
      line.pop_back();
      const int w = Measure(line);
      const int atX = mode == kAlignLinesLeft ? 0 : std::max(available - w, 0);
      Draw(line, atX, y);
    }
    y += lineHeight;
    if (y < s.height) return true;
    NewPage(false);
    return false;
  }

  struct Measured {
    std::size_t end;  // where the visual line ends
    int used;
    int gaps;
    bool alone;       // one word wider than the line
  };

  // Takes words from `p` while they fit in the available width.
  Measured MeasureLine(const std::string& line, std::size_t p) {
    int used = 0, gaps = 0, accepted = 0;
    std::size_t lastAccepted = std::string::npos;
    const std::size_t begin = p;
    bool alone = false;
    do {
      const Word word = WordAt(line, p);
      spaceWidth = SpaceWidth();
      const Tag tag = FindTag(word.text);
      const bool tab = word.text == "\t";
      if (tag != Tag::None || tab) {
        if (tab) {
          used += kTabSpaces * spaceWidth;
          gaps += kTabGaps;
        }
        ApplyStyle(tag);
        ApplyAlign(tag);
        if (tag == Tag::NewLine) used = 0;
        p = word.spaced ? word.end + 1 : line.size();
        if (!word.spaced) break;
        continue;
      }
      const int ink = Measure(word.text);
      int w = ink;
      if (w != 0) w += spaceWidth + kWordPadding;
      w = std::max(w, spaceWidth + kWordPadding);
      used += w;
      if (used >= available) {
        if (accepted == 0 && ink > available) {
          // A word wider than the whole line stands alone, clipped at the
          // right edge, rather than being split over the following lines.
          alone = true;
          p = word.spaced ? word.end + 1 : line.size();
          break;
        }
        used -= w;
        --gaps;
        break;
      }
      if (!word.spaced) {
        p = line.size();
        break;
      }
      lastAccepted = p;
      ++accepted;
      p = word.end + 1;
      ++gaps;
    } while (used < available);
    if (!alone && used > available) {
      --gaps;
      p = lastAccepted != std::string::npos ? lastAccepted : begin;
    }
    return {p, used, gaps, alone};
  }

  void WordWrap(std::string line) {
    std::size_t p = 0, start = 0;
    while (p < line.size()) {
      const FontRecord fontBefore = s.font;
      const bool shadowBefore = s.shadow;
      const Measured m = MeasureLine(line, p);
      p = m.end;
      const int divisor = m.gaps == 0 ? 1 : m.gaps;
      spaceWidth = SpaceWidth();
      int gap = (available - m.used) / divisor + spaceWidth;
      penX = s.cursorX;
      if (y + lineHeight >= s.height) NewPage(true);
      if (m.alone) {
        // Whatever the alignment, the word starts at the margin so that only
        // its right end is cut off.
        gap = spaceWidth;
      } else if (mode == kAlignCenter) {
        penX = (available - m.used) / 2;
        gap = spaceWidth;
      } else if (mode == kAlignLeft) {
        gap = spaceWidth;
      }
      // Each visual line is drawn in the state it began with; the drawing
      // applies its own tags as it reaches them.
      s.font.style = fontBefore.style;
      s.shadow = shadowBefore;
      if (mode == kAlignRight && !m.alone) {
        DrawRight(line, start, p);
      } else {
        DrawLine(line, start, p, gap);
      }
      start = p;
      y += lineHeight;
      ++p;
    }
  }

  void DrawLine(std::string& line, std::size_t q, std::size_t p, int gap) {
    while (q < p) {
      Word word = WordAt(line, q);
      if (p >= 1 && p - 1 < line.size() && line[p - 1] == '\n') {
        // The last visual line of a text line is never stretched.
        gap = spaceWidth;
        line.erase(p - 1, 1);
        word = WordAt(line, q);
      }
      const Tag tag = FindTag(word.text);
      if (tag != Tag::None) {
        ApplyStyle(tag);
        if (tag == Tag::NewLine) {
          penX = s.cursorX;
          y += lineHeight;
        }
        if (!word.spaced) return;
        q = word.end;
        continue;
      }
      int w = 0;
      const bool tab = word.text == "\t";
      if (!tab) {
        Draw(word.text, penX, y);
        w = Measure(word.text);
      }
      q = word.spaced ? word.end + 1 : p;
      penX += tab ? kTabSpaces * gap : w + gap;
    }
  }

  void DrawRight(const std::string& line, std::size_t start, std::size_t p) {
    std::vector<Word> words;
    for (std::size_t q = start; q < p;) {
      words.push_back(WordAt(line, q));
      q = words.back().spaced ? words.back().end + 1 : p;
    }
    penX = available;
    const int gap = spaceWidth;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
      if (it->text == "\t") {
        penX -= kTabSpaces * gap;
        continue;
      }
      penX -= Measure(it->text) + gap;
      std::string shown = it->text;
      if (!shown.empty() && shown.back() == '\n') shown.pop_back();
      const Tag tag = FindTag(shown);
      if (IsStyleTag(tag)) {
        ApplyStyle(tag);
      } else if (tag == Tag::NewLine) {
        y += lineHeight;
      } else if (!IsAlignTag(tag)) {
        Draw(shown, penX, y);
      }
    }
  }

  AClipText& s;
  OBitmap& picture;
  int mode;
  const int page;
  int available;
  int lineHeight = 0;
  int spaceWidth = 0;
  int y = 0;
  int penX = 0;
};

AClipText::AClipText(const FontRecord* font, int x, int y, int width, int height,
                     const std::string& /*text*/)
    : font(font ? *font : kDefaultFont), shadow(false), cursorX(0), cursorY(0), pageCount(0),
      pageIndex(0) {
  stopped = true;
  this->x = x;
  this->y = y;
  z = 0;
  this->width = width;
  this->height = height;
  auto picture = std::make_unique<OBitmap>();
  picture->Create(width + kPictureMargin, height + kPictureMargin, this->font.backgroundColor);
  AddFrame(picture.release());
}

void AClipText::Clear() {
  OClip::Clear();
  cursorX = cursorY = pageCount = pageIndex = 0;
}

void AClipText::SetText(const std::string& text, int mode, int page) {
  visible = true;
  // Taken from the box before a new picture widens the clip; later pages
  // use the widened width.
  const int available = width - cursorX;
  if (frames.empty()) {
    auto picture = std::make_unique<OBitmap>();
    picture->Create(width + kPictureMargin, height, font.backgroundColor);
    AddFrame(picture.release());
  }
  OBitmap& picture = *frames.back();
  if (cursorY == 0) picture.Fill();
  Layout layout(*this, picture, available, mode, page);
  layout.Run(text);
  SetColorKey(font.backgroundColor);
}
