#include "engine/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/text_renderer.h"

FontRecord g_currentFont = {0x000000, 0xFFFFFF, 0, 10, "Arial"};

namespace {

// The font of the text call under way, made from g_currentFont.
TextStyle g_callFont;

constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kNoKey = -1;
constexpr std::int32_t kColorBits = 0xFFFFFF;
// Refuse pictures larger than this; nothing the program shows comes close, and
// an absurd size must fail cleanly rather than exhaust memory.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;

// How much of the destination a drawn pixel keeps, in 1/256: 0 copies the
// source, 256 leaves the destination as it was.
constexpr std::uint16_t kKeepAll = 256;
constexpr int kLevelSkip = 255;  // a mask level from which nothing is drawn

std::uint32_t StrideFor(std::uint64_t width) {
  return static_cast<std::uint32_t>(((24 * width + 31) & ~std::uint64_t{31}) / 8);
}

void PutColor(unsigned char* pixel, std::int32_t color) {
  pixel[0] = static_cast<unsigned char>(color & 0xFF);
  pixel[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
  pixel[2] = static_cast<unsigned char>((color >> 16) & 0xFF);
}

// Both blend rules, s + floor((d - s) * w / 256), written in the equal form
// (s * (256 - w) + d * w) / 256 whose terms are all non-negative and fit 16 bits.
void BlendRow(unsigned char* __restrict d, const unsigned char* __restrict s,
              const std::uint16_t* __restrict keep, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    const std::uint16_t w = keep[i];
    d[i] = static_cast<unsigned char>(
        (static_cast<std::uint16_t>(s[i] * (kKeepAll - w)) +
         static_cast<std::uint16_t>(d[i] * w)) >> 8);
  }
}

// Per-byte weights of a masked source row: level = mask + transparency.
void MaskWeights(std::uint16_t* __restrict keep, const unsigned char* __restrict mask,
                 int transparency, int count) {
  for (int x = 0; x < count; ++x) {
    const int level = std::clamp(mask[x] + transparency, 0, kLevelSkip);
    const std::uint16_t w = level == kLevelSkip ? kKeepAll : static_cast<std::uint16_t>(level);
    keep[3 * x] = w;
    keep[3 * x + 1] = w;
    keep[3 * x + 2] = w;
  }
}

// Per-byte weights of an unmasked source row: key-coloured pixels keep the
// destination, the others blend with the transparency (0 = copy).
void KeyWeights(std::uint16_t* __restrict keep, const unsigned char* __restrict s,
                std::int32_t key, std::uint16_t transparency, int count) {
  for (int x = 0; x < count; ++x) {
    const std::int32_t color = s[3 * x] | (s[3 * x + 1] << 8) | (s[3 * x + 2] << 16);
    const std::uint16_t w = color == key ? kKeepAll : transparency;
    keep[3 * x] = w;
    keep[3 * x + 1] = w;
    keep[3 * x + 2] = w;
  }
}

}  // namespace

OBitmap::OBitmap() { Reset(); }

OBitmap::OBitmap(int width, int height) {
  Reset();
  Create(width, height, -1);
}

OBitmap::OBitmap(const OBitmap* other) {
  Reset();
  ShareFrom(other);
}

OBitmap::~OBitmap() { Release(); }

void OBitmap::Reset() {
  xOffset = 0;
  yOffset = 0;
  fillColor = kWhite;
  transparency = 0;
  pixels = new PixelRecord;
  frameAction = 0;
  actionParam1 = 0;
  actionParam2 = 0;
  savedObject = nullptr;
  colorKey = kNoKey;
}

// Drops this picture's claim on its pixel record, freeing it with the last owner.
void OBitmap::Release() {
  if (pixels->shareCount > 0) {
    --pixels->shareCount;
  } else {
    FreeMask();
    delete pixels;
  }
  pixels = nullptr;
}

int OBitmap::Create(int width, int height, int fill) {
  Release();
  pixels = new PixelRecord;
  if (width <= 0 || height < 0) return 0;
  const std::uint32_t stride = StrideFor(static_cast<std::uint64_t>(width));
  const std::uint64_t bytes = std::uint64_t{stride} * (static_cast<std::uint64_t>(height) + 1);
  if (bytes > kMaxPictureBytes) return 0;
  pixels->section.reset(new (std::nothrow) unsigned char[bytes]());
  if (!pixels->section) return 0;
  pixels->pixels = pixels->section.get();
  pixels->width = width;
  pixels->height = height;
  pixels->stride = stride;
  if (fill != -1) fillColor = fill;
  Fill(nullptr);
  return 1;
}

void OBitmap::Fill(const Rect* area) {
  if (!pixels->pixels) return;
  int left = 0, right = pixels->width - 1, top = 0, bottom = pixels->height - 1;
  if (area) {
    left = std::max(area->left, 0);
    right = std::min(pixels->width - 1, area->right - 1);
    top = std::max(area->top, 0);
    bottom = std::min(pixels->height - 1, area->bottom - 1);
  }
  if (left > right || top > bottom) return;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(right - left + 1);
  unsigned char* first = Row(top) + 3 * left;
  for (int x = left; x <= right; ++x) PutColor(first + 3 * (x - left), fillColor);
  for (int y = top + 1; y <= bottom; ++y) std::memcpy(Row(y) + 3 * left, first, rowBytes);
}

void OBitmap::SetColorKey(int color) {
  if (color == -1 && pixels->pixels && pixels->height > 0) {
    const unsigned char* p = Row(0);
    color = p[0] | (p[1] << 8) | (p[2] << 16);
  }
  colorKey = color;
}

void OBitmap::Draw(const OBitmap* source, int x, int y, const Rect* sourceArea) {
  if (!source || !source->pixels->pixels || !pixels->pixels) return;
  const PixelRecord& src = *source->pixels;
  if (x >= pixels->width || y >= pixels->height) return;

  std::int64_t left = 0, right = src.width - 1, top = 0, bottom = src.height - 1;
  if (sourceArea) {
    left = std::max(sourceArea->left, 0);
    right = std::min(src.width - 1, sourceArea->right - 1);
    top = std::max(sourceArea->top, 0);
    bottom = std::min(src.height - 1, sourceArea->bottom - 1);
    if (left > right || top > bottom) return;
  }
  // 64 bits: a far-off position must clip, not overflow.
  const std::int64_t dl = std::max<std::int64_t>(left + x, 0);
  const std::int64_t dr = std::min<std::int64_t>(right + x, pixels->width - 1);
  const std::int64_t dt = std::max<std::int64_t>(top + y, 0);
  const std::int64_t db = std::min<std::int64_t>(bottom + y, pixels->height - 1);
  if (dr < dl || db < dt) return;

  const int count = static_cast<int>(dr - dl + 1);
  const int sx = static_cast<int>(dl - x);
  const std::size_t bytes = 3 * static_cast<std::size_t>(count);
  const std::int32_t key =
      (source->colorKey >= 0 && source->colorKey <= kColorBits) ? source->colorKey : kNoKey;
  const bool plainCopy = !src.mask && source->transparency == 0 && key == kNoKey;

  thread_local std::vector<std::uint16_t> s_keep;
  if (!plainCopy && s_keep.size() < bytes) s_keep.resize(bytes);
  const std::uint16_t level = static_cast<std::uint16_t>(std::clamp(source->transparency, 0, 255));

  for (std::int64_t dy = dt; dy <= db; ++dy) {
    const int sy = static_cast<int>(dy - y);
    unsigned char* d = Row(static_cast<int>(dy)) + 3 * static_cast<std::size_t>(dl);
    const unsigned char* s = source->Row(sy) + 3 * static_cast<std::size_t>(sx);
    if (plainCopy) {
      std::memcpy(d, s, bytes);
      continue;
    }
    if (src.mask) {
      const unsigned char* m = src.mask.get() +
                               static_cast<std::size_t>(src.width) * (src.height - 1 - sy) + sx;
      MaskWeights(s_keep.data(), m, source->transparency, count);
    } else {
      KeyWeights(s_keep.data(), s, key, level, count);
    }
    BlendRow(d, s, s_keep.data(), static_cast<int>(bytes));
  }
}

unsigned char* OBitmap::GetBits() { return pixels->pixels; }

void OBitmap::FreeMask() { pixels->mask.reset(); }

unsigned char* OBitmap::MakeMask() {
  if (!pixels->pixels) return nullptr;
  const std::size_t size =
      static_cast<std::size_t>(pixels->width) * (static_cast<std::size_t>(pixels->height) + 1) + 1;
  pixels->mask.reset(new unsigned char[size]);
  std::memset(pixels->mask.get(), 0xFF, size);
  return pixels->mask.get();
}

int OBitmap::ShareFrom(const OBitmap* other) {
  if (!other) return 0;
  // Claim first: the record may already be this picture's own.
  PixelRecord* record = other->pixels;
  ++record->shareCount;
  Release();
  pixels = record;
  xOffset = other->xOffset;
  yOffset = other->yOffset;
  transparency = other->transparency;
  colorKey = other->colorKey;
  return 1;
}

unsigned char* OBitmap::Row(int y) const {
  return pixels->pixels + static_cast<std::size_t>(pixels->stride) * (pixels->height - 1 - y);
}

PixelView OBitmap::View() const {
  PixelView view;
  if (!pixels->pixels || pixels->height == 0) return view;
  view.top = Row(0);
  view.rowStep = -static_cast<std::ptrdiff_t>(pixels->stride);
  view.width = pixels->width;
  view.height = pixels->height;
  return view;
}

int OBitmap::BeginDC() {
  if (savedObject) EndDC();
  if (!pixels->pixels) return 0;
  savedObject = &GetTextRenderer();
  return 1;
}

void OBitmap::EndDC() { savedObject = nullptr; }

void OBitmap::SelectFont() {
  const char* face = g_currentFont.faceName;
  g_callFont.face.assign(face, strnlen(face, kFaceNameSize));
  const std::int32_t style = g_currentFont.style;
  g_callFont.styleBits = ((style & kFontBold) ? kTextBold : 0) |
                         ((style & kFontItalic) ? kTextItalic : 0) |
                         ((style & kFontUnderline) ? kTextUnderline : 0);
  g_callFont.pixelHeight = PixelHeightForPoints(g_currentFont.size);
}

void OBitmap::ReleaseFont() { g_callFont = TextStyle{}; }

void OBitmap::TextOut(const char* text, int x, int y) {
  if (!text || !BeginDC()) return;
  SelectFont();
  // The renderer's row 0 is the extra row, so text lands one row higher than y.
  PixelTarget section;
  section.top = pixels->pixels + static_cast<std::size_t>(pixels->stride) * pixels->height;
  section.rowStep = -static_cast<std::ptrdiff_t>(pixels->stride);
  section.width = pixels->width;
  section.height = pixels->height + 1;
  savedObject->Draw(section, x, y, text, g_callFont, g_currentFont.textColor & kColorBits,
                    g_currentFont.backgroundColor & kColorBits);
  ReleaseFont();
  EndDC();
}

int OBitmap::GetTextExtent(const char* text, int* width, int* height) {
  if (!text || !width || !height || !BeginDC()) return 0;
  SelectFont();
  int w = 0, h = 0;
  const bool measured = savedObject->Measure(text, g_callFont, &w, &h);
  ReleaseFont();
  EndDC();
  if (!measured) return 0;
  *width = w;
  *height = h;
  return 1;
}
