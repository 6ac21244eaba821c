// Picture scaling: area-averaging resamplers in 12-bit fixed point, the 2 x 2
// box filter, masks from a picture rendered on black and on white, and the
// zoom clips made from them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/bitmap.h"
#include "engine/clip.h"

namespace {

constexpr std::int64_t kOne = 4096;   // weight 1.0
constexpr int kTopByteShift = 24;     // weight x weight x byte: the byte is bits 24..31
constexpr int kEndsHere = -1;         // w1: the other side's pixel ends with this entry
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr unsigned kSmallestZoom = 8;
// The resamplers take 16-bit sizes; a framed result is two larger.
constexpr int kLargestScaled = std::numeric_limits<std::uint16_t>::max() - 2;

std::size_t RowBytes(int width) { return (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }

bool Advances(const ResampleWeight& w) { return w.w1 != 0; }
bool Spills(const ResampleWeight& w) { return w.w1 > 0; }

// Adds one source row's bytes, weighted by the row's y weights, into the
// accumulator rows of the destination row being built (a) and the next (b).
void AccumulateRow(const unsigned char* row, const std::vector<ResampleWeight>& xw,
                   const ResampleWeight& yw, int dw, std::uint32_t* a, std::uint32_t* b) {
  int c = 0;
  for (std::size_t x = 0; x < xw.size() && c < dw; ++x) {
    const ResampleWeight& w = xw[x];
    const std::uint32_t here = static_cast<std::uint32_t>(w.w0);
    const std::uint32_t next = Spills(w) ? static_cast<std::uint32_t>(w.w1) : 0;
    const std::uint32_t rowHere = static_cast<std::uint32_t>(yw.w0);
    const std::uint32_t rowNext = Spills(yw) ? static_cast<std::uint32_t>(yw.w1) : 0;
    for (int p = 0; p < 3; ++p) {
      const std::uint32_t v = row[3 * x + p];
      a[3 * c + p] += here * rowHere * v;
      if (next) a[3 * (c + 1) + p] += next * rowHere * v;
      if (rowNext) {
        b[3 * c + p] += here * rowNext * v;
        if (next) b[3 * (c + 1) + p] += next * rowNext * v;
      }
    }
    if (Advances(w)) ++c;
  }
}

// The scaled result for a source that has pixels: framed, keyed on the frame.
std::unique_ptr<OBitmap> Frame(const OBitmap& resized, std::int32_t fill) {
  auto result = std::make_unique<OBitmap>();
  if (!result->Create(resized.pixels->width + 2, resized.pixels->height + 2, fill)) return nullptr;
  result->Draw(&resized, 1, 1);
  result->SetColorKey(-1);
  return result;
}

bool ResizeInto(const OBitmap& source, OBitmap* target) {
  const PixelRecord& s = *source.pixels;
  const PixelRecord& t = *target->pixels;
  const auto sw = static_cast<std::uint16_t>(s.width), sh = static_cast<std::uint16_t>(s.height);
  const auto tw = static_cast<std::uint16_t>(t.width), th = static_cast<std::uint16_t>(t.height);
  if (tw >= sw && th >= sh) {
    ResampleUp(s.pixels, sw, sh, t.pixels, tw, th);
  } else if (tw <= sw && th <= sh) {
    ResampleDown(s.pixels, sw, sh, t.pixels, tw, th);
  } else {
    // One axis grows, the other shrinks: grow first, then shrink, so each
    // resampler sees only the axes it is made for.
    OBitmap wide;
    if (!wide.Create(std::max(sw, tw), std::max(sh, th), kBlack)) return false;
    ResampleUp(s.pixels, sw, sh, wide.pixels->pixels, static_cast<std::uint16_t>(wide.pixels->width),
               static_cast<std::uint16_t>(wide.pixels->height));
    ResampleDown(wide.pixels->pixels, static_cast<std::uint16_t>(wide.pixels->width),
                 static_cast<std::uint16_t>(wide.pixels->height), t.pixels, tw, th);
  }
  return true;
}

// Whether the walk from, from + step, ... up to `to` ends: it never does with
// a step of 0, nor when the counter would wrap past the largest unsigned.
bool ZoomWalkEnds(unsigned from, unsigned to, unsigned step) {
  if (step == 0) return false;
  if (from > to) return true;
  const std::uint64_t last = from + std::uint64_t{(to - from) / step} * step;
  return last + step <= std::numeric_limits<unsigned>::max();
}

// Offset that centres a frame of this side in a square of `to`, or 0.
std::int32_t CentringOffset(unsigned to, std::int32_t side) {
  const std::int64_t room = std::int64_t{to} - side;
  return room > 0 ? static_cast<std::int32_t>(room / 2) : 0;
}

// Makes the zoom frame of side d from the pictures on black and on white.
std::unique_ptr<OBitmap> ZoomFrame(const OBitmap& onBlack, const OBitmap& onWhite, int d,
                                   unsigned to) {
  std::unique_ptr<OBitmap> black = onBlack.Scaled(d, d);
  std::unique_ptr<OBitmap> white = onWhite.Scaled(d, d);
  if (!black || !white || !black->pixels->pixels || !white->pixels->pixels) return nullptr;
  if ((d + 2) % 2 == 1) {
    // An odd side has no centre line; a half-pixel shift keeps the zoom smooth.
    for (OBitmap* picture : {black.get(), white.get()}) {
      OBitmap smooth;
      smooth.BoxFilter2x2(picture);
      picture->Draw(&smooth, 0, 0);
    }
  }
  black->AlphaFromPair(white.get());
  black->xOffset = CentringOffset(to, black->pixels->width);
  black->yOffset = CentringOffset(to, black->pixels->height);
  return black;
}

}  // namespace

std::vector<ResampleWeight> MakeResampleWeights(int n, int m, bool shrinking) {
  std::vector<ResampleWeight> table;
  if (n <= 0 || m <= 0) return table;
  table.resize(static_cast<std::size_t>(n));
  const std::int64_t full = shrinking ? std::int64_t{m} * kOne / n : kOne;
  const std::int64_t divisor = shrinking ? n : m;
  std::int64_t acc = 0;
  for (ResampleWeight& w : table) {
    const std::int64_t e = acc + m;
    if (e > n) {
      w.w0 = static_cast<std::int32_t>((n - acc) * kOne / divisor);
      w.w1 = static_cast<std::int32_t>((e - n) * kOne / divisor);
      acc = e - n;
    } else if (e == n) {
      w.w0 = static_cast<std::int32_t>(full);
      w.w1 = kEndsHere;
      acc = 0;
    } else {
      w.w0 = static_cast<std::int32_t>(full);
      w.w1 = 0;
      acc = e;
    }
  }
  return table;
}

void ResampleDown(const unsigned char* source, std::uint16_t sw, std::uint16_t sh,
                  unsigned char* destination, std::uint16_t dw, std::uint16_t dh) {
  if (!sw || !sh || !dw || !dh) return;
  const std::vector<ResampleWeight> xw = MakeResampleWeights(sw, dw, true);
  const std::vector<ResampleWeight> yw = MakeResampleWeights(sh, dh, true);
  const std::size_t sourceRow = RowBytes(sw), destinationRow = RowBytes(dw);
  // One spare pixel each: a spill into the next column never happens on the
  // last column, but costs nothing to allow.
  std::vector<std::uint32_t> a(3 * (dw + 1u), 0), b(3 * (dw + 1u), 0);
  int written = 0;
  for (int y = 0; y < sh && written < dh; ++y) {
    AccumulateRow(source + sourceRow * y, xw, yw[y], dw, a.data(), b.data());
    if (!Advances(yw[y])) continue;
    unsigned char* out = destination + destinationRow * written;
    for (int i = 0; i < 3 * dw; ++i) out[i] = static_cast<unsigned char>(a[i] >> kTopByteShift);
    std::swap(a, b);
    std::fill(b.begin(), b.end(), 0);
    ++written;
  }
}

void ResampleUp(const unsigned char* source, std::uint16_t sw, std::uint16_t sh,
                unsigned char* destination, std::uint16_t dw, std::uint16_t dh) {
  if (!sw || !sh || !dw || !dh) return;
  const std::vector<ResampleWeight> xw = MakeResampleWeights(dw, sw, false);
  const std::vector<ResampleWeight> yw = MakeResampleWeights(dh, sh, false);
  const std::size_t sourceRow = RowBytes(sw), destinationRow = RowBytes(dw);
  int sy = 0;
  for (int j = 0; j < dh && sy < sh; ++j) {
    const ResampleWeight& wy = yw[j];
    const unsigned char* a = source + sourceRow * sy;
    const unsigned char* b = Spills(wy) ? a + sourceRow : nullptr;
    unsigned char* out = destination + destinationRow * j;
    int sx = 0;
    for (int i = 0; i < dw && sx < sw; ++i) {
      const ResampleWeight& wx = xw[i];
      for (int p = 0; p < 3; ++p) {
        const std::size_t at = 3 * static_cast<std::size_t>(sx) + p;
        std::uint32_t v = static_cast<std::uint32_t>(wx.w0) * static_cast<std::uint32_t>(wy.w0) * a[at];
        if (Spills(wx)) v += static_cast<std::uint32_t>(wx.w1) * static_cast<std::uint32_t>(wy.w0) * a[at + 3];
        if (b) {
          v += static_cast<std::uint32_t>(wx.w0) * static_cast<std::uint32_t>(wy.w1) * b[at];
          if (Spills(wx)) v += static_cast<std::uint32_t>(wx.w1) * static_cast<std::uint32_t>(wy.w1) * b[at + 3];
        }
        out[3 * i + p] = static_cast<unsigned char>(v >> kTopByteShift);
      }
      if (Advances(wx)) ++sx;
    }
    if (Advances(wy)) ++sy;
  }
}

std::unique_ptr<OBitmap> OBitmap::Scaled(int width, int height) const {
  if (width <= 0 || height <= 0 || width > kLargestScaled || height > kLargestScaled) return nullptr;
  // Nothing to resample: an empty picture rather than a division by zero.
  if (!pixels->pixels || pixels->width == 0 || pixels->height == 0) return std::make_unique<OBitmap>();
  if (pixels->width > kLargestScaled || pixels->height > kLargestScaled) return nullptr;
  OBitmap resized;
  if (!resized.Create(width, height, -1) || !ResizeInto(*this, &resized)) return nullptr;
  return Frame(resized, fillColor);
}

void OBitmap::BoxFilter2x2(const OBitmap* source) {
  if (!source) return;
  const OBitmap kept(source);  // the source's pixels outlive re-creating this picture
  const int w = kept.pixels->width, h = kept.pixels->height;
  if (!Create(w + 1, h + 1, source->fillColor)) return;
  for (int y = 1; y <= h - 1; ++y) {
    const unsigned char* above = kept.Row(y - 1);
    const unsigned char* here = kept.Row(y);
    unsigned char* out = Row(y);
    for (int i = 3; i < 3 * w; ++i) {
      out[i] = static_cast<unsigned char>((above[i - 3] + above[i] + here[i - 3] + here[i]) / 4);
    }
  }
}

int OBitmap::AlphaFromPair(const OBitmap* other) {
  if (!other || other->pixels->width != pixels->width || other->pixels->height != pixels->height) {
    return 0;
  }
  if (!MakeMask()) return 0;
  const int w = pixels->width, h = pixels->height;
  for (int y = 0; y < h; ++y) {
    unsigned char* c = Row(y);
    const unsigned char* o = other->Row(y);
    unsigned char* mask = pixels->mask.get() + static_cast<std::size_t>(w) * (h - 1 - y);
    for (int x = 0; x < w; ++x, c += 3, o += 3) {
      const int m = std::min({std::abs(c[0] - o[0]), std::abs(c[1] - o[1]), std::abs(c[2] - o[2])});
      mask[x] = static_cast<unsigned char>(m);
      if (m == 0 || m == 255) continue;
      // Undoes the blend onto black; only the low 8 bits are kept.
      for (int p = 0; p < 3; ++p) c[p] = static_cast<unsigned char>(c[p] * 255 / (255 - m));
    }
  }
  return 1;
}

std::unique_ptr<OClip> MakeZoomClip(OClip* source, unsigned from, unsigned to, unsigned step) {
  if (!source || source->frames.size() < 2 || !ZoomWalkEnds(from, to, step)) return nullptr;
  OBitmap& onBlack = *source->frames[0];
  OBitmap& onWhite = *source->frames[1];
  onBlack.fillColor = kBlack;
  onWhite.fillColor = kWhite;
  auto clip = std::make_unique<OClip>();
  for (unsigned s = from; s <= to; s += step) {
    const unsigned d = std::max(s, kSmallestZoom);
    if (d > static_cast<unsigned>(kLargestScaled)) return nullptr;
    std::unique_ptr<OBitmap> frame = ZoomFrame(onBlack, onWhite, static_cast<int>(d), to);
    if (!frame) return nullptr;
    clip->AddFrame(frame.release());
  }
  return clip;
}
