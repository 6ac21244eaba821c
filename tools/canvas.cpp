/*
 * Implements a small rasteriser: shapes are signed-distance functions, negative inside, and paints
 * map a point to a colour. A Canvas holds four float planes with colour premultiplied by alpha.
 * Fill samples a shape at each pixel centre and turns distance into anti-aliased coverage, while
 * Draw, FillMask and Fill all composite through BlendOver with the "over" rule. Spread, Blurred
 * and Harden rework only alpha, Resized area-averages, and Flatten composites onto an opaque
 * background and packs 0xRRGGBB words.
 */
#include "tools/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Weights of the source cells covered by destination cell i when a length of
// `source` cells is spread over `destination` cells.
struct Span {
  int first = 0;
  std::vector<float> weights;
};

// Destination cell i covers source range [i*ratio, (i+1)*ratio) and each source cell weighs its
// overlap; for 3 to 2, ratio 1.5, cell 0 gets weights 2/3 and 1/3 from sources 0 and 1, and cell 1
// gets 1/3 and 2/3 from sources 1 and 2.
std::vector<Span> AreaSpans(int source, int destination) {
  std::vector<Span> spans(static_cast<std::size_t>(destination));
  const float ratio = static_cast<float>(source) / static_cast<float>(destination);
  for (int i = 0; i < destination; ++i) {
    const float from = i * ratio;
    const float to = std::min(static_cast<float>(source), (i + 1) * ratio);
    Span& span = spans[static_cast<std::size_t>(i)];
    // Keeps first a valid index when float rounding puts from at the source end.
    span.first = std::min(static_cast<int>(from), source - 1);
    float total = 0;
    for (int s = span.first; s < source && s < to; ++s) {
      const float weight = std::min(to, s + 1.0f) - std::max(from, static_cast<float>(s));
      span.weights.push_back(weight);
      total += weight;
    }
    // A cell with no overlap reads only its first source, and total becomes 1 so the division
    // stays finite.
    if (span.weights.empty()) span.weights.push_back(total = 1);
    for (float& weight : span.weights) weight /= total;
  }
  return spans;
}

}  // namespace

Color Rgb(std::uint32_t rrggbb) {
  return {static_cast<float>((rrggbb >> 16) & 0xFF), static_cast<float>((rrggbb >> 8) & 0xFF),
          static_cast<float>(rrggbb & 0xFF)};
}

// Channels are clamped to 0..255 and rounded, so out-of-range results from Mix pack safely.
std::uint32_t ToRgb(Color color) {
  auto channel = [](float value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
  };
  return channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}

// t is not clamped; Lighten with 0.45 moves each channel 45 percent of the way toward 255.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Lighten(Color color, float amount) { return Mix(color, {255, 255, 255}, amount); }
Color Darken(Color color, float amount) { return Mix(color, {0, 0, 0}, amount); }

Shape Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return Length(x - cx, y - cy) - radius; };
}

// Distance to the rectangle shrunk by the corner radius, minus that radius, which rounds the
// corners; for box 0..10 with radius 0, the centre (5, 5) gives qx = qy = -5 and distance -5.
Shape Box(float left, float top, float right, float bottom, float cornerRadius) {
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  const float hx = (right - left) / 2 - cornerRadius, hy = (bottom - top) / 2 - cornerRadius;
  return [=](float x, float y) {
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           cornerRadius;
  };
}

// xy holds flat x, y pairs; the magnitude is the distance to the nearest edge, and the sign comes
// from an even-odd count of edges crossed by a ray to the right.
Shape Polygon(std::vector<float> xy) {
  return [points = std::move(xy)](float x, float y) {
    const std::size_t n = points.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const float ax = points[2 * i], ay = points[2 * i + 1];
      const float bx = points[2 * j], by = points[2 * j + 1];
      const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
      const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
      best = std::min(best, Length(wx - ex * t, wy - ey * t));
      if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Shape Segment(float x0, float y0, float x1, float y1, float halfWidth) {
  return [=](float x, float y) {
    const float ex = x1 - x0, ey = y1 - y0, wx = x - x0, wy = y - y0;
    const float length2 = ex * ex + ey * ey;
    // A zero-length segment measures from (x0, y0), giving a disc.
    const float t = length2 > 0 ? Clamp01((wx * ex + wy * ey) / length2) : 0;
    return Length(wx - ex * t, wy - ey * t) - halfWidth;
  };
}

Shape Ring(Shape shape, float halfWidth) {
  // Taking the absolute distance makes a band 2*halfWidth wide centred on the outline.
  return [=](float x, float y) { return std::abs(shape(x, y)) - halfWidth; };
}

Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
  // Negating b swaps its inside and outside, so only points inside a and outside b stay negative.
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Offset(Shape shape, float dx, float dy) {
  return [=](float x, float y) { return shape(x - dx, y - dy); };
}

Shape Grow(Shape shape, float amount) {
  // For a true distance this moves the outline out by amount; a negative amount shrinks the shape.
  return [=](float x, float y) { return shape(x, y) - amount; };
}

Paint Solid(Color color) {
  return [=](float, float) { return color; };
}

Paint Gradient(float x0, float y0, Color from, float x1, float y1, Color to) {
  const float ex = x1 - x0, ey = y1 - y0;
  // Projects the point onto the from-to axis and clamps; the floor keeps a zero-length gradient
  // finite, where every point projects to 0 and gets from.
  const float length2 = std::max(ex * ex + ey * ey, 1e-6f);
  return [=](float x, float y) {
    return Mix(from, to, Clamp01(((x - x0) * ex + (y - y0) * ey) / length2));
  };
}

Paint Radial(float cx, float cy, float radius, Color inner, Color outer) {
  return [=](float x, float y) { return Mix(inner, outer, Clamp01(Length(x - cx, y - cy) / radius)); };
}

// Colour planes are stored premultiplied, so alpha 0 makes every plane zero whatever the
// background.
Canvas::Canvas(int width, int height, Color background, float alpha)
    : width_(width), height_(height) {
  const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  r_.assign(size, background.r * alpha);
  g_.assign(size, background.g * alpha);
  b_.assign(size, background.b * alpha);
  a_.assign(size, alpha);
}

// Divides the premultiplied colour back out; a fully transparent pixel returns the default Pixel.
Pixel Canvas::At(int x, int y) const {
  const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  const float alpha = a_[i];
  if (alpha <= 0) return {};
  return {{r_[i] / alpha, g_[i] / alpha, b_[i] / alpha}, alpha};
}

// premultiplied must already be scaled by coverage; the old pixel keeps 1 - coverage of its share.
void Canvas::BlendOver(std::size_t i, Color premultiplied, float coverage) {
  const float keep = 1 - coverage;
  r_[i] = premultiplied.r + r_[i] * keep;
  g_[i] = premultiplied.g + g_[i] * keep;
  b_[i] = premultiplied.b + b_[i] * keep;
  a_[i] = coverage + a_[i] * keep;
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float softness, float opacity) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // With softness 1, distance 0 gives coverage 0.5, -0.5 gives 1 and +0.5 gives 0; softness 4
      // widens that ramp to distances -2..2, and opacity scales the result.
      const float coverage = Clamp01(0.5f - shape(px, py) / softness) * opacity;
      if (coverage <= 0) continue;
      const Color color = paint(px, py);
      BlendOver(static_cast<std::size_t>(y) * width_ + x,
                {color.r * coverage, color.g * coverage, color.b * coverage}, coverage);
    }
  }
}

// Source planes are already premultiplied, so opacity scales colour and alpha alike; target pixels
// outside the canvas are skipped, which lets Crop pass negative offsets.
void Canvas::Draw(const Canvas& source, int x, int y, float opacity) {
  for (int sy = 0; sy < source.height_; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= height_) continue;
    for (int sx = 0; sx < source.width_; ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= width_) continue;
      const std::size_t s = static_cast<std::size_t>(sy) * source.width_ + sx;
      const std::size_t t = static_cast<std::size_t>(ty) * width_ + tx;
      BlendOver(t, {source.r_[s] * opacity, source.g_[s] * opacity, source.b_[s] * opacity},
                source.a_[s] * opacity);
    }
  }
}

// Only the mask's alpha is read; paint is sampled in this canvas's coordinates, not the mask's.
void Canvas::FillMask(const Canvas& mask, int x, int y, const Paint& paint, float opacity) {
  for (int my = 0; my < mask.height_; ++my) {
    const int ty = y + my;
    if (ty < 0 || ty >= height_) continue;
    for (int mx = 0; mx < mask.width_; ++mx) {
      const int tx = x + mx;
      if (tx < 0 || tx >= width_) continue;
      const float coverage = mask.a_[static_cast<std::size_t>(my) * mask.width_ + mx] * opacity;
      if (coverage <= 0) continue;
      const Color color = paint(tx + 0.5f, ty + 0.5f);
      BlendOver(static_cast<std::size_t>(ty) * width_ + tx,
                {color.r * coverage, color.g * coverage, color.b * coverage}, coverage);
    }
  }
}

// Dilates alpha: each pixel takes the largest neighbour alpha times a disc weight; for radius 1.5,
// reach is 2, a diagonal neighbour weighs 2 - 1.414 = 0.586, and (2, 0) weighs 0. Colour planes
// stay zero.
Canvas Canvas::Spread(float radius) const {
  Canvas result(width_, height_, {}, 0);
  const int reach = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float best = 0;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
          // Pixels at the rim of the disc count in part, so the outline stays smooth.
          const float weight = Clamp01(radius + 0.5f - Length(static_cast<float>(dx), static_cast<float>(dy)));
          best = std::max(best, a_[static_cast<std::size_t>(sy) * width_ + sx] * weight);
        }
      }
      result.a_[static_cast<std::size_t>(y) * width_ + x] = best;
    }
  }
  return result;
}

// Blurs alpha only, colour planes stay zero; passes alternate horizontal and vertical.
Canvas Canvas::Blurred(int radius) const {
  Canvas result(width_, height_, {}, 0);
  result.a_ = a_;
  std::vector<float> line;
  // Two box passes per axis: close enough to a gaussian for a soft shadow.
  for (int pass = 0; pass < 4; ++pass) {
    const bool horizontal = pass % 2 == 0;
    const int length = horizontal ? width_ : height_;
    const int lines = horizontal ? height_ : width_;
    for (int l = 0; l < lines; ++l) {
      auto index = [&](int i) {
        return horizontal ? static_cast<std::size_t>(l) * width_ + i : static_cast<std::size_t>(i) * width_ + l;
      };
      // Each line is averaged into a separate buffer so sums read unblurred values from the
      // current pass.
      line.assign(static_cast<std::size_t>(length), 0);
      for (int i = 0; i < length; ++i) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int j = i + k;
          if (j >= 0 && j < length) sum += result.a_[index(j)];
        }
        // Samples outside the canvas add nothing but the divisor stays 2*radius+1, so alpha fades
        // toward the edges; radius 1 averages three samples per pass.
        line[static_cast<std::size_t>(i)] = sum / (2 * radius + 1);
      }
      for (int i = 0; i < length; ++i) result.a_[index(i)] = line[static_cast<std::size_t>(i)];
    }
  }
  return result;
}

// Returns a half-open rectangle starting inverted; if no pixel exceeds threshold, right stays 0
// and the empty Rect is returned.
Rect Canvas::InkBounds(float threshold) const {
  Rect bounds{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (a_[static_cast<std::size_t>(y) * width_ + x] <= threshold) continue;
      bounds.left = std::min(bounds.left, x);
      bounds.top = std::min(bounds.top, y);
      bounds.right = std::max(bounds.right, x + 1);
      bounds.bottom = std::max(bounds.bottom, y + 1);
    }
  }
  return bounds.right > 0 ? bounds : Rect{};
}

void Canvas::Harden(float threshold) {
  for (std::size_t i = 0; i < a_.size(); ++i) {
    const float alpha = a_[i];
    // Alpha snaps to 0 or 1 and colour is rescaled by target/alpha, so visible colour is kept:
    // alpha 0.5 with premultiplied red 100 becomes alpha 1 and red 200.
    const float target = alpha >= threshold ? 1.0f : 0.0f;
    const float factor = alpha > 0 ? target / alpha : 0;
    r_[i] *= factor;
    g_[i] *= factor;
    b_[i] *= factor;
    a_[i] = target;
  }
}

// Crops to the ink bounds widened by margin on each side; the extra area is transparent.
Canvas Canvas::Trimmed(int margin) const {
  const Rect ink = InkBounds();
  return Crop(ink.left - margin, ink.top - margin, ink.right - ink.left + 2 * margin,
              ink.bottom - ink.top + 2 * margin);
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
  Canvas part(width, height, {}, 0);
  // Drawing at (-x, -y) onto a transparent canvas leaves any part outside the source transparent.
  part.Draw(*this, -x, -y);
  return part;
}

// Averages the premultiplied planes with separable area weights, so transparent pixels add no
// colour to their neighbours.
Canvas Canvas::Resized(int width, int height) const {
  const std::vector<Span> columns = AreaSpans(width_, width);
  const std::vector<Span> rows = AreaSpans(height_, height);
  Canvas result(width, height, {}, 0);
  const std::vector<float>* planes[] = {&r_, &g_, &b_, &a_};
  std::vector<float>* targets[] = {&result.r_, &result.g_, &result.b_, &result.a_};
  for (int y = 0; y < height; ++y) {
    const Span& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const Span& column = columns[static_cast<std::size_t>(x)];
      for (int plane = 0; plane < 4; ++plane) {
        float sum = 0;
        for (std::size_t j = 0; j < row.weights.size(); ++j) {
          const std::size_t base = static_cast<std::size_t>(row.first + j) * width_;
          for (std::size_t k = 0; k < column.weights.size(); ++k) {
            sum += (*planes[plane])[base + column.first + k] * row.weights[j] * column.weights[k];
          }
        }
        (*targets[plane])[static_cast<std::size_t>(y) * width + x] = sum;
      }
    }
  }
  return result;
}

// Composites onto an opaque background as colour + background*(1 - alpha), capping each channel at
// maxChannel before rounding; with a cap of 0xFE, a white pixel comes out as 254.
std::vector<std::uint32_t> Canvas::Flatten(Color background, int maxChannel) const {
  std::vector<std::uint32_t> out(a_.size());
  const float cap = static_cast<float>(maxChannel);
  for (std::size_t i = 0; i < a_.size(); ++i) {
    const float keep = 1 - a_[i];
    const Color color{std::min(cap, r_[i] + background.r * keep),
                      std::min(cap, g_[i] + background.g * keep),
                      std::min(cap, b_[i] + background.b * keep)};
    out[i] = ToRgb(color);
  }
  return out;
}
