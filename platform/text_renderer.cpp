#include "platform/text_renderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

namespace {

constexpr int kDotsPerInch = 96;
constexpr int kPointsPerInch = 72;
constexpr int kFullCoverage = 255;

// 26.6 fixed point to whole pixels.
int RoundPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Where a block of text lands, clipped: the cells and the block's own bounds.
struct Box {
  int left, top, right, bottom;  // right and bottom exclusive

  Box Clip(const Box& other) const {
    return {std::max(left, other.left), std::max(top, other.top),
            std::min(right, other.right), std::min(bottom, other.bottom)};
  }
};

unsigned char* PixelAt(const PixelTarget& view, int x, int y) {
  return view.top + view.rowStep * y + 3 * static_cast<std::ptrdiff_t>(x);
}

void FillBox(const PixelTarget& view, const Box& box, int color) {
  for (int y = box.top; y < box.bottom; ++y) {
    unsigned char* p = PixelAt(view, box.left, y);
    for (int x = box.left; x < box.right; ++x, p += 3) {
      p[0] = static_cast<unsigned char>(color & 0xFF);
      p[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
      p[2] = static_cast<unsigned char>((color >> 16) & 0xFF);
    }
  }
}

// Lays `coverage` of the colour over one pixel.
void BlendPixel(unsigned char* p, int color, int coverage) {
  const int keep = kFullCoverage - coverage;
  for (int i = 0; i < 3; ++i) {
    const int c = (color >> (8 * i)) & 0xFF;
    p[i] = static_cast<unsigned char>((c * coverage + p[i] * keep + kFullCoverage / 2) /
                                      kFullCoverage);
  }
}

// Fontconfig keeps its configuration for the whole run and is never handed
// back: other libraries in the process (the Wayland window decorations) may
// still hold it. The leak checker of a sanitizer build is told so below.
bool InitFontconfig() {
  static const bool s_ready = FcInit() != FcFalse;
  return s_ready;
}

// Without a font text is drawn blank, which nobody would guess: said once a
// run, on the first face that found none.
void ReportMissingFont(const std::string& faceName) {
  static bool s_told = false;
  if (s_told) return;
  s_told = true;
  std::fprintf(stderr,
               "plinkora: fontconfig finds no usable font for \"%s\": names, scores and help "
               "text are drawn blank; install the package fonts-liberation2.\n",
               faceName.c_str());
}

class FreeTypeTextRenderer final : public TextRenderer {
 public:
  ~FreeTypeTextRenderer() override {
    for (auto& entry : fonts) {
      if (entry.second.face) FT_Done_Face(entry.second.face);
    }
    if (library) FT_Done_FreeType(library);
  }

  bool Measure(std::string_view text, const TextStyle& style, int* width,
               int* height) override {
    Font* font = Prepare(style);
    if (!font) return false;
    *width = LineWidth(*font, text);
    *height = font->ascent + font->descent;
    return true;
  }

  bool Draw(const PixelTarget& target, int x, int y, std::string_view text,
            const TextStyle& style, int textColor, int backgroundColor) override {
    Font* font = Prepare(style);
    if (!font) return false;
    const Box cells{x, y, x + LineWidth(*font, text), y + font->ascent + font->descent};
    const Box clip = cells.Clip({0, 0, target.width, target.height});
    if (clip.left >= clip.right || clip.top >= clip.bottom) return true;
    FillBox(target, clip, backgroundColor);
    const int baseline = y + font->ascent;
    int pen = x;
    for (unsigned char c : text) {
      if (!LoadGlyph(*font, c)) continue;
      FT_GlyphSlot slot = font->face->glyph;
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        DrawCoverage(target, clip, slot->bitmap, pen + slot->bitmap_left,
                     baseline - slot->bitmap_top, textColor);
      }
      pen += RoundPixels(slot->advance.x);
    }
    if (style.styleBits & kTextUnderline) DrawUnderline(target, cells, clip, *font, textColor);
    return true;
  }

 private:
  struct Font {
    FT_Face face = nullptr;  // null: no font could be had for this key
    bool emboldened = false; // the matched face has no bold of its own
    bool slanted = false;    // the matched face has no italic of its own
    int ascent = 0;          // whole pixels above and below the baseline at
    int descent = 0;         // the size last prepared
  };

  // The font for the style, sized to it; null when none can be had.
  Font* Prepare(const TextStyle& style) {
    const int wanted = style.styleBits & (kTextBold | kTextItalic);
    auto key = std::make_pair(style.face, wanted);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
      found = fonts.emplace(key, Open(style.face, wanted)).first;
      if (!found->second.face) ReportMissingFont(style.face);
    }
    Font& font = found->second;
    if (!font.face) return nullptr;
    const int pixels = std::max(style.pixelHeight, 1);
    if (FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
    SetLineMetrics(font);
    return &font;
  }

  // Ascent and descent as the desktop's text metrics give them: the face's
  // Windows ascent and descent (its ordinary ones when it has none), scaled
  // and each rounded to the nearest pixel. FreeType's own size metrics round
  // both up and make lines a pixel taller.
  static void SetLineMetrics(Font& font) {
    FT_Face face = font.face;
    FT_Long ascender = face->ascender;
    FT_Long descender = -face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    const FT_Fixed scale = face->size->metrics.y_scale;
    font.ascent = RoundPixels(FT_MulFix(ascender, scale));
    font.descent = RoundPixels(FT_MulFix(descender, scale));
  }

  Font Open(const std::string& faceName, int wanted) {
    Font font;
    if (!library && FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return font;
    }
    if (!InitFontconfig()) return font;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return font;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (wanted & kTextBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (wanted & kTextItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return font;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &font.face) != 0) {
        font.face = nullptr;
      }
    }
    FcPatternDestroy(match);
    if (font.face && !FT_IS_SCALABLE(font.face)) {
      FT_Done_Face(font.face);
      font.face = nullptr;
    }
    font.emboldened = (wanted & kTextBold) && weight < FC_WEIGHT_DEMIBOLD;
    font.slanted = (wanted & kTextItalic) && slant == FC_SLANT_ROMAN;
    return font;
  }

  // Loads the glyph of a Latin-1 character (whose code is its Unicode code
  // point) with the synthetic styles the face lacks.
  bool LoadGlyph(const Font& font, unsigned char c) {
    if (FT_Load_Char(font.face, c, FT_LOAD_DEFAULT) != 0) return false;
    if (font.slanted) FT_GlyphSlot_Oblique(font.face->glyph);
    if (font.emboldened) FT_GlyphSlot_Embolden(font.face->glyph);
    return true;
  }

  int LineWidth(const Font& font, std::string_view text) {
    int width = 0;
    for (unsigned char c : text) {
      if (LoadGlyph(font, c)) width += RoundPixels(font.face->glyph->advance.x);
    }
    return width;
  }

  static void DrawCoverage(const PixelTarget& target, const Box& clip, const FT_Bitmap& bitmap,
                           int left, int top, int color) {
    const Box glyph{left, top, left + static_cast<int>(bitmap.width),
                    top + static_cast<int>(bitmap.rows)};
    const Box box = glyph.Clip(clip);
    for (int y = box.top; y < box.bottom; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.pitch) * (y - top);
      for (int x = box.left; x < box.right; ++x) {
        const int coverage = row[x - left];
        if (coverage) BlendPixel(PixelAt(target, x, y), color, coverage);
      }
    }
  }

  static void DrawUnderline(const PixelTarget& target, const Box& cells, const Box& clip,
                            const Font& font, int color) {
    const FT_Fixed scale = font.face->size->metrics.y_scale;
    const int thickness =
        std::max(1, RoundPixels(FT_MulFix(font.face->underline_thickness, scale)));
    const int below = RoundPixels(-FT_MulFix(font.face->underline_position, scale));
    const int top = cells.top + font.ascent + below - thickness / 2;
    const Box line = Box{cells.left, top, cells.right, top + thickness}.Clip(clip);
    if (line.left < line.right && line.top < line.bottom) FillBox(target, line, color);
  }

  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, Font> fonts;
};

TextRenderer* g_installedRenderer = nullptr;
std::unique_ptr<TextRenderer> g_freeTypeRenderer;

}  // namespace

// Read by the leak checker of a sanitizer build, in every program that draws
// text; the checker reports our own leaks still.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int PixelHeightForPoints(int points) {
  const long long scaled = static_cast<long long>(points) * kDotsPerInch;
  const long long half = kPointsPerInch / 2;
  return static_cast<int>((scaled >= 0 ? scaled + half : scaled - half) / kPointsPerInch);
}

TextRenderer& GetTextRenderer() {
  if (g_installedRenderer) return *g_installedRenderer;
  if (!g_freeTypeRenderer) g_freeTypeRenderer = MakeFreeTypeTextRenderer();
  return *g_freeTypeRenderer;
}

void SetTextRenderer(TextRenderer* renderer) { g_installedRenderer = renderer; }

std::unique_ptr<TextRenderer> MakeFreeTypeTextRenderer() {
  return std::make_unique<FreeTypeTextRenderer>();
}
