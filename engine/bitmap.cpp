#include "engine/bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// A blend level keeps this much of the destination, in 1/256; the level 255
// of a mask is the exception: it keeps all of it.
constexpr unsigned kLevelSkip = 255;
constexpr unsigned kWholeLevel = 256;
constexpr unsigned char kSkip = 0xFF;  // a skip flag: every bit set

// The row kernels are built for several instruction sets and the best one the
// processor has is picked at load time: spreading per-pixel weights over three
// bytes only vectorises with byte shuffles, which the x86-64 baseline lacks.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLK_ROW_KERNEL __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define PLK_ROW_KERNEL
#endif

std::uint32_t StrideFor(std::uint64_t width) {
  return static_cast<std::uint32_t>(((24 * width + 31) & ~std::uint64_t{31}) / 8);
}

void PutColor(unsigned char* pixel, std::int32_t color) {
  pixel[0] = static_cast<unsigned char>(color & 0xFF);
  pixel[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
  pixel[2] = static_cast<unsigned char>((color >> 16) & 0xFF);
}

// The row kernels work on whole rows of bytes; per-pixel values are first
// spread over the pixel's three bytes so that the byte loops stay plain.

// Mask levels of a row, mask + transparency saturated at 255, one per byte.
PLK_ROW_KERNEL void SpreadMaskLevels(unsigned char* __restrict level,
                                     const unsigned char* __restrict mask,
                                     unsigned char transparency, int count) {
  // min(mask, 255 - t) + t saturates without leaving 8 bits.
  const unsigned char room = static_cast<unsigned char>(kLevelSkip - transparency);
  for (int x = 0; x < count; ++x) {
    const unsigned char l = static_cast<unsigned char>(std::min(mask[x], room) + transparency);
    level[3 * x] = l;
    level[3 * x + 1] = l;
    level[3 * x + 2] = l;
  }
}

// Marks of a row of an unmasked source: kSkip at the first byte of every
// pixel of the key colour, else 0. Compares whole bytes against the key's bytes
// repeated along the row (`pattern`); `firstBytes` holds kSkip at every third
// byte, so matches that straddle two pixels are dropped.
PLK_ROW_KERNEL void MarkKeyPixels(unsigned char* __restrict mark, const unsigned char* __restrict s,
                                  const unsigned char* __restrict pattern,
                                  const unsigned char* __restrict firstBytes, int bytes) {
  for (int i = 0; i < bytes - 2; ++i) {
    const unsigned char match = static_cast<unsigned char>(
        -((s[i] == pattern[i]) & (s[i + 1] == pattern[i + 1]) & (s[i + 2] == pattern[i + 2])));
    mark[i] = match & firstBytes[i];
  }
  mark[bytes - 2] = 0;  // never the first byte of a pixel
  mark[bytes - 1] = 0;
}

// A byte is skipped when its pixel is marked: the mark sits on the byte itself
// or on one of the two before it. mark[-1] and mark[-2] must be 0.
inline unsigned char SkipFlag(const unsigned char* mark, int i) {
  return mark[i] | mark[i - 1] | mark[i - 2];
}

// s + floor((d - s) * w / 256) in the equal form (s * (256 - w) + d * w) / 256,
// whose terms are non-negative and whose sum fits 16 bits.
inline unsigned char Blend(unsigned d, unsigned s, unsigned w) {
  return static_cast<unsigned char>(
      static_cast<std::uint16_t>(s * (kWholeLevel - w) + d * w) >> 8);
}

// The mask rule: level 0 copies, 255 leaves the destination, others blend.
PLK_ROW_KERNEL void BlendLevels(unsigned char* __restrict d, const unsigned char* __restrict s,
                                const unsigned char* __restrict level, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    const unsigned w = level[i] + (level[i] == kLevelSkip);
    d[i] = Blend(d[i], s[i], w);
  }
}

// The keyed copy, pixel by pixel: pixels of the key colour keep the destination.
void CopyKeyedPixels(unsigned char* __restrict d, const unsigned char* __restrict s,
                     std::int32_t key, int from, int count) {
  const auto b = static_cast<unsigned char>(key & 0xFF);
  const auto g = static_cast<unsigned char>((key >> 8) & 0xFF);
  const auto r = static_cast<unsigned char>((key >> 16) & 0xFF);
  for (int x = from; x < count; ++x) {
    const unsigned char* p = s + 3 * static_cast<std::size_t>(x);
    if (p[0] == b && p[1] == g && p[2] == r) continue;
    unsigned char* q = d + 3 * static_cast<std::size_t>(x);
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Key marks of four pixels in the low 12 bytes of v: a byte shuffle spreads them
// into four 32-bit lanes, one compare against the key gives lane masks, and a
// second shuffle brings the masks back to bytes (the top four bytes are 0).
__attribute__((target("ssse3"))) inline __m128i KeyMarks4(__m128i v, __m128i keyLanes) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i gather = _mm_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
  return _mm_shuffle_epi8(_mm_cmpeq_epi32(_mm_shuffle_epi8(v, spread), keyLanes), gather);
}

__attribute__((target("ssse3"))) inline void KeepMarked(unsigned char* d, __m128i src,
                                                        __m128i keep) {
  auto* p = reinterpret_cast<__m128i*>(d);
  const __m128i dst = _mm_loadu_si128(p);
  _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, src)));
}

// The keyed copy in one pass with no mark buffer, 16 pixels (three whole
// vectors) a step, so no store overlaps a later load. Returns the pixels done.
__attribute__((target("ssse3"))) int CopyKeyedSsse3(unsigned char* d, const unsigned char* s,
                                                     std::int32_t key, int count) {
  const __m128i keyLanes = _mm_set1_epi32(key);
  constexpr int kStepPixels = 16;
  int x = 0;
  for (; x + kStepPixels <= count; x += kStepPixels) {
    const std::size_t at = 3 * static_cast<std::size_t>(x);
    const auto* sp = reinterpret_cast<const __m128i*>(s + at);
    const __m128i s0 = _mm_loadu_si128(sp);
    const __m128i s1 = _mm_loadu_si128(sp + 1);
    const __m128i s2 = _mm_loadu_si128(sp + 2);
    // Pixels 0-3, 4-7, 8-11 and 12-15, each at the start of a vector.
    const __m128i m0 = KeyMarks4(s0, keyLanes);
    const __m128i m1 = KeyMarks4(_mm_alignr_epi8(s1, s0, 12), keyLanes);
    const __m128i m2 = KeyMarks4(_mm_alignr_epi8(s2, s1, 8), keyLanes);
    const __m128i m3 = KeyMarks4(_mm_srli_si128(s2, 4), keyLanes);
    KeepMarked(d + at, s0, _mm_or_si128(m0, _mm_slli_si128(m1, 12)));
    KeepMarked(d + at + 16, s1, _mm_or_si128(_mm_srli_si128(m1, 4), _mm_slli_si128(m2, 8)));
    KeepMarked(d + at + 32, s2, _mm_or_si128(_mm_srli_si128(m2, 8), _mm_slli_si128(m3, 4)));
  }
  return x;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

void CopyKeyed(unsigned char* d, const unsigned char* s, std::int32_t key, int count) {
  int done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (HasSsse3()) done = CopyKeyedSsse3(d, s, key, count);
#endif
  CopyKeyedPixels(d, s, key, done, count);
}

// The transparency rule without a mask: bytes of unmarked pixels blend by the
// same level, 255 included.
PLK_ROW_KERNEL void BlendUnmarked(unsigned char* __restrict d, const unsigned char* __restrict s,
                                  const unsigned char* __restrict mark, unsigned level, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    const unsigned char skip = SkipFlag(mark, i);
    const unsigned char blended = Blend(d[i], s[i], level);
    d[i] = static_cast<unsigned char>((d[i] & skip) | (blended & ~skip));
  }
}

// Per-call scratch rows of Draw, kept between calls to save the allocations.
struct DrawScratch {
  std::vector<unsigned char> levels;   // per-byte mask levels of a row
  std::vector<unsigned char> marks;    // two zero bytes, then the key marks of a row
  std::vector<unsigned char> pattern;  // the key's bytes along a row
  std::vector<unsigned char> firstBytes;

  void PrepareMask(std::size_t bytes) {
    if (levels.size() < bytes) levels.resize(bytes);
  }

  void PrepareKey(std::size_t bytes, std::int32_t key) {
    marks.assign(bytes + 2, 0);
    pattern.resize(bytes);
    firstBytes.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
      pattern[i] = static_cast<unsigned char>(key >> (8 * (i % 3)));
      firstBytes[i] = i % 3 == 0 ? kSkip : 0;
    }
  }
};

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

OBitmap::OBitmap(const OBitmap& other, CopyPixels) {
  Reset();
  const PixelRecord& from = *other.pixels;
  if (!from.pixels || !Create(from.width, from.height, other.fillColor)) return;
  std::memcpy(pixels->pixels, from.pixels, std::size_t{from.stride} * (from.height + 1));
  if (from.mask) {
    unsigned char* mask = MakeMask();
    std::memcpy(mask, from.mask.get(), static_cast<std::size_t>(from.width) * (from.height + 1) + 1);
  }
  transparency = other.transparency;
  colorKey = other.colorKey;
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

void OBitmap::MarkWritten() {
  static std::atomic<std::uint64_t> s_lastRevision{0};
  pixels->revision = ++s_lastRevision;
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
  MarkWritten();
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
  if (source->pixels == pixels) {
    // Drawing a picture onto itself reads what it writes: draw from a copy.
    const OBitmap copy(*source, CopyPixels{});
    if (copy.pixels->pixels) Draw(&copy, x, y, sourceArea);
    return;
  }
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
  MarkWritten();

  const int count = static_cast<int>(dr - dl + 1);
  const int sx = static_cast<int>(dl - x);
  const std::size_t bytes = 3 * static_cast<std::size_t>(count);
  const std::int32_t key =
      (source->colorKey >= 0 && source->colorKey <= kColorBits) ? source->colorKey : kNoKey;
  const bool plainCopy = !src.mask && source->transparency == 0 && key == kNoKey;
  const bool keyedCopy = !src.mask && source->transparency == 0 && key != kNoKey;

  const unsigned char level = static_cast<unsigned char>(std::clamp(source->transparency, 0, 255));
  thread_local DrawScratch s_scratch;
  const int n = static_cast<int>(bytes);
  if (src.mask) {
    s_scratch.PrepareMask(bytes);
  } else if (!plainCopy && !keyedCopy) {
    s_scratch.PrepareKey(bytes, key);
  }
  // The plain and keyed copies prepare no marks; no pointer is formed into an
  // empty buffer.
  unsigned char* marks = s_scratch.marks.empty() ? nullptr : s_scratch.marks.data() + 2;

  for (std::int64_t dy = dt; dy <= db; ++dy) {
    const int sy = static_cast<int>(dy - y);
    unsigned char* d = Row(static_cast<int>(dy)) + 3 * static_cast<std::size_t>(dl);
    const unsigned char* s = source->Row(sy) + 3 * static_cast<std::size_t>(sx);
    if (plainCopy) {
      std::memcpy(d, s, bytes);
    } else if (keyedCopy) {
      CopyKeyed(d, s, key, count);
    } else if (src.mask) {
      const unsigned char* m = src.mask.get() +
                               static_cast<std::size_t>(src.width) * (src.height - 1 - sy) + sx;
      SpreadMaskLevels(s_scratch.levels.data(), m, level, count);
      BlendLevels(d, s, s_scratch.levels.data(), n);
    } else {
      // Without a key the marks stay all zero.
      if (key != kNoKey) {
        MarkKeyPixels(marks, s, s_scratch.pattern.data(), s_scratch.firstBytes.data(), n);
      }
      BlendUnmarked(d, s, marks, level, n);
    }
  }
}

unsigned char* OBitmap::GetBits() { return pixels->pixels; }

void OBitmap::FreeMask() {
  pixels->mask.reset();
  MarkWritten();
}

unsigned char* OBitmap::MakeMask() {
  if (!pixels->pixels) return nullptr;
  const std::size_t size =
      static_cast<std::size_t>(pixels->width) * (static_cast<std::size_t>(pixels->height) + 1) + 1;
  pixels->mask.reset(new unsigned char[size]);
  std::memset(pixels->mask.get(), 0xFF, size);
  MarkWritten();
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
  MarkWritten();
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
