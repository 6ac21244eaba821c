#pragma once
// Drawing helpers of the data kit: a floating-point picture with coverage
// (alpha) and anti-aliased shapes given as signed distance functions. Every
// picture of the game is drawn with these and then turned into clip images.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rect.h"

// A colour with channels 0..255.
struct Color {
  float r = 0, g = 0, b = 0;
};

Color Rgb(std::uint32_t rrggbb);
std::uint32_t ToRgb(Color color);  // rounded and clamped
Color Mix(Color a, Color b, float t);  // t = 0 gives a, 1 gives b
Color Lighten(Color color, float amount);  // toward white by amount 0..1
Color Darken(Color color, float amount);   // toward black by amount 0..1

// Distance in pixels from a point to a shape's edge: negative inside.
using Shape = std::function<float(float x, float y)>;
// Colour of a shape at a point.
using Paint = std::function<Color(float x, float y)>;

Shape Circle(float cx, float cy, float radius);
Shape Box(float left, float top, float right, float bottom, float cornerRadius = 0);
Shape Polygon(std::vector<float> xy);  // x0, y0, x1, y1, ...
Shape Segment(float x0, float y0, float x1, float y1, float halfWidth);
Shape Ring(Shape shape, float halfWidth);  // the band of halfWidth around the edge
Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Offset(Shape shape, float dx, float dy);
Shape Grow(Shape shape, float amount);  // negative shrinks

Paint Solid(Color color);
// Linear blend from `from` at (x0, y0) to `to` at (x1, y1), clamped beyond.
Paint Gradient(float x0, float y0, Color from, float x1, float y1, Color to);
// Radial blend from `inner` at the centre to `outer` at the radius.
Paint Radial(float cx, float cy, float radius, Color inner, Color outer);

// Straight (not premultiplied) colour and coverage of one pixel.
struct Pixel {
  Color color;
  float alpha = 0;  // 0 transparent, 1 opaque
};

class Canvas {
 public:
  // A picture filled with `background` at coverage `alpha`.
  Canvas(int width, int height, Color background = {}, float alpha = 1);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Pixel At(int x, int y) const;

  // Paints the shape over the picture. softness widens the edge (1 = one
  // pixel of anti-aliasing; larger values blur, for shadows and glows);
  // opacity scales the shape's coverage.
  void Fill(const Shape& shape, const Paint& paint, float softness = 1, float opacity = 1);
  void Fill(const Shape& shape, Color color, float softness = 1, float opacity = 1) {
    Fill(shape, Solid(color), softness, opacity);
  }
  // Paints another canvas over this one with its top-left at (x, y).
  void Draw(const Canvas& source, int x, int y, float opacity = 1);
  // Paints `paint` through the coverage of `mask` placed at (x, y).
  void FillMask(const Canvas& mask, int x, int y, const Paint& paint, float opacity = 1);
  // Sets the coverage to 1 where it is at least `threshold` and to 0 elsewhere,
  // for pictures cut out by a colour key.
  void Harden(float threshold = 0.5f);
  // The coverage grown by `radius` pixels (for outlines), colour dropped.
  Canvas Spread(float radius) const;
  // The coverage blurred over about `radius` pixels (for shadows), colour dropped.
  Canvas Blurred(int radius) const;
  // The smallest box holding every pixel of coverage above `threshold`:
  // left, top, right, bottom (exclusive); all 0 for an empty picture.
  Rect InkBounds(float threshold = 0.02f) const;
  // The picture cut down to InkBounds, with `margin` pixels kept around it.
  Canvas Trimmed(int margin = 0) const;
  // A part of the picture.
  Canvas Crop(int x, int y, int width, int height) const;
  // A copy resampled to the given size by area averaging (or bilinear when growing).
  Canvas Resized(int width, int height) const;

  // The opaque picture: every pixel over `background`, 0xRRGGBB per pixel, rows
  // top to bottom. Channels are capped at `maxChannel`.
  std::vector<std::uint32_t> Flatten(Color background, int maxChannel = 255) const;

 private:
  // The one blend of the kit: a premultiplied colour of the given coverage
  // painted over pixel i.
  void BlendOver(std::size_t i, Color premultiplied, float coverage);

  int width_;
  int height_;
  // Premultiplied colour and coverage, row by row from the top.
  std::vector<float> r_, g_, b_, a_;
};
