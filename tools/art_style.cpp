/*
 * Holds the shared parts of the game's look: PieceHue maps a colour index to a fixed RGB value,
 * ColorCue builds each colour's symbol from the canvas primitives, and Rotated wraps any shape so
 * it is sampled in a turned frame.
 */
#include "tools/art_style.h"

#include <array>
#include <cmath>
#include <numbers>

namespace style {

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180;

// Vertices alternate outer and inner radius, 180/points degrees apart, starting at -90 degrees so
// the first tip points up on a y-down canvas; five points give ten vertices 36 degrees apart.
Shape Star(float cx, float cy, float outer, float inner, int points) {
  std::vector<float> xy;
  for (int i = 0; i < 2 * points; ++i) {
    const float angle = (-90 + i * 180.0f / points) * kDegree;
    const float radius = i % 2 ? inner : outer;
    xy.push_back(cx + radius * std::cos(angle));
    xy.push_back(cy + radius * std::sin(angle));
  }
  return Polygon(std::move(xy));
}

}  // namespace

Color PieceHue(int color) {
  static constexpr std::array<std::uint32_t, kPieceColors> hues = {
      0xD8303C, 0x2F66E0, 0xF6C61C, 0x44C25A, 0x9440CF, 0x3FD0E0};
  // color must lie in 0..kPieceColors-1.
  return Rgb(hues[static_cast<std::size_t>(color)]);
}

Shape ColorCue(int color, float cx, float cy, float size) {
  const float h = size / 2;
  switch (color) {
    case 0:
      return Circle(cx, cy, h * 0.85f);
    case 1:
      return Polygon({cx, cy - h, cx + h, cy, cx, cy + h, cx - h, cy});
    case 2:
      return Polygon({cx, cy - h, cx + h, cy + h * 0.8f, cx - h, cy + h * 0.8f});
    case 3:
      return Union(Box(cx - h, cy - h * 0.32f, cx + h, cy + h * 0.32f),
                   Box(cx - h * 0.32f, cy - h, cx + h * 0.32f, cy + h));
    case 4:
      return Star(cx, cy + h * 0.08f, h * 1.05f, h * 0.45f, 5);
    default:
      // Colour 5 and every other value fall here and get the ring.
      return Ring(Circle(cx, cy, h * 0.68f), h * 0.2f);
  }
}

Shape Rotated(const Shape& shape, float cx, float cy, float degrees) {
  // The shape is sampled at the point turned back by -degrees: for 90 degrees, c is 0 and s is -1,
  // so (cx+1, cy) reads the original at (cx, cy-1), which moves what lay above the centre to its
  // right.
  const float c = std::cos(-degrees * kDegree), s = std::sin(-degrees * kDegree);
  return [=](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    return shape(cx + dx * c - dy * s, cy + dx * s + dy * c);
  };
}

}  // namespace style
