/*
 * Turns strings into canvases through the platform text renderer. TextMask renders white letters
 * on black into an RGB buffer and turns one channel into alpha coverage. Label stacks a blurred
 * shadow, a spread outline and a gradient fill from that mask onto a transparent canvas with
 * margins, and PlaceLabel positions the result by alignment.
 */
#include "tools/art_text.h"

#include <cmath>
#include <vector>

#include "platform/text_renderer.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;

TextStyle StyleOf(int pixelHeight, bool bold) {
  return TextStyle{kArtFace, bold ? kTextBold : 0, pixelHeight};
}

}  // namespace

// Probes with "Ag" at 16 pixels; true only when Measure succeeds and reports a positive width.
bool ArtTextAvailable() {
  int width = 0, height = 0;
  return GetTextRenderer().Measure("Ag", StyleOf(16, false), &width, &height) && width > 0;
}

Canvas TextMask(std::string_view text, int pixelHeight, bool bold) {
  const TextStyle style = StyleOf(pixelHeight, bold);
  int width = 0, height = 0;
  // A failed or empty measure gives a 0 by 0 mask, so Label still returns a canvas holding only
  // its margins.
  if (!GetTextRenderer().Measure(text, style, &width, &height) || width <= 0 || height <= 0) {
    return Canvas(0, 0);
  }
  // White letters on black: any channel is the coverage.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 0);
  // Row stride in bytes is three per pixel, with no padding.
  const PixelTarget target{pixels.data(), static_cast<std::ptrdiff_t>(width) * 3, width, height};
  GetTextRenderer().Draw(target, 0, 0, text, style, kWhite, kBlack);
  Canvas mask(width, height, {255, 255, 255}, 0);
  // The shape returns 0.5 minus coverage, so Fill's default ramp turns it back into coverage: a
  // channel value of 255 gives -0.5 and full coverage, 0 gives 0.5 and none; pixel centres
  // truncate back to the source index.
  mask.Fill(
      [&](float x, float y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        return 0.5f - pixels[i + 1] / 255.0f;
      },
      Color{255, 255, 255});
  return mask;
}

Canvas Label(std::string_view text, const TextLook& look) {
  const Canvas mask = TextMask(text, look.pixelHeight, look.bold);
  const int blur = look.shadow > 0 ? 1 : 0;
  // Example: outline 1.5 and shadow 2 give 2 + 2 + 1 blur = 5 pixels on every side.
  const int margin = static_cast<int>(std::ceil(look.outline)) + look.shadow + blur;
  Canvas label(mask.Width() + 2 * margin, mask.Height() + 2 * margin, {}, 0);
  if (look.shadow > 0) {
    // The shadow follows the outlined silhouette when there is an outline.
    const Canvas shade = look.outline > 0 ? mask.Spread(look.outline) : mask;
    label.FillMask(shade.Blurred(blur), margin + look.shadow, margin + look.shadow, Solid(look.shadowColor),
                   look.shadowOpacity);
  }
  if (look.outline > 0) label.FillMask(mask.Spread(look.outline), margin, margin, Solid(look.outlineColor));
  const float top = static_cast<float>(margin), bottom = static_cast<float>(margin + mask.Height());
  // Paint is sampled in label coordinates, so the gradient spans exactly the mask's rows.
  label.FillMask(mask, margin, margin, Gradient(0, top, look.top, 0, bottom, look.bottom));
  return label;
}

void PlaceLabel(Canvas& target, const Canvas& label, float x, float y, Align align) {
  float left = x;
  if (align == Align::Center) left = x - label.Width() / 2.0f;
  if (align == Align::Right) left = x - label.Width();
  // Positions are rounded to the nearest pixel.
  target.Draw(label, static_cast<int>(std::lround(left)), static_cast<int>(std::lround(y)));
}
