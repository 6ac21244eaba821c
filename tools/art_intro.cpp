// The intro pair: the still splash picture and the glowing picture that the
// intro fades in and out over it. Only the top-left 400 x 400 is ever seen.

#include "tools/art.h"
#include "tools/art_style.h"
#include "tools/art_text.h"

namespace {

constexpr int kSplash = 400;
// Where the intro puts its pictures and the version text.
constexpr int kGlowX = 3, kGlowY = 62, kGlowWidth = 394, kGlowHeight = 262;
// The version text's top-left, and how far its two lines of 8-point text with
// their shadow reach.
constexpr float kVersionX = 18, kVersionY = 337, kVersionWidth = 116, kVersionHeight = 25;
// Room between the text and the plaque's rim.
constexpr float kPlaquePadding = 6;
// The text's own background colour is cut out: around the letters this shows.
constexpr std::uint32_t kPlaqueFace = 0x000000;

// A heap of pieces in the middle of the splash; `glow` lights them up.
void PieceHeap(Canvas& splash, bool glow) {
  static constexpr int kHeap[5][7] = {{-1, -1, 2, 2, 4, -1, -1},
                                     {-1, 0, 2, 1, 4, 4, -1},
                                     {5, 0, 0, 1, 3, 4, 2},
                                     {5, 5, 1, 1, 3, 3, 2},
                                     {0, 5, 4, 1, 3, 2, 2}};
  constexpr float kCell = 40, kLeft = 60, kTop = 104;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 7; ++column) {
      const int color = kHeap[row][column];
      if (color < 0) continue;
      const float x = kLeft + column * kCell, y = kTop + row * kCell;
      const Color hue = style::PieceHue(color);
      const Shape body = Box(x + 2, y + 2, x + kCell - 2, y + kCell - 2, 8);
      if (glow) splash.Fill(Grow(body, 4), Lighten(hue, 0.4f), 8, 0.6f);
      splash.Fill(body, Gradient(0, y, Lighten(hue, glow ? 0.45f : 0.2f), 0, y + kCell, Darken(hue, 0.25f)));
      splash.Fill(style::ColorCue(color, x + kCell / 2, y + kCell / 2 + 1, 14), Lighten(hue, 0.55f));
    }
  }
}

// The plaque under the version text, inside the splash. The text is yellow with
// a black shadow; a black face gives the yellow its highest contrast and hides
// the shadow instead of doubling the letters.
void VersionPlaque(Canvas& splash) {
  const Shape face = Box(kVersionX - kPlaquePadding, kVersionY - kPlaquePadding,
                         kVersionX + kVersionWidth + kPlaquePadding,
                         kVersionY + kVersionHeight + kPlaquePadding, 6);
  splash.Fill(Offset(Grow(face, 3), 1, 2), Rgb(0x000000), 4, 0.5f);
  splash.Fill(Grow(face, 3), Rgb(style::kInk));
  splash.Fill(Grow(face, 2), Gradient(0, kVersionY - 8, Rgb(0xFFE27A), 0,
                                      kVersionY + kVersionHeight + 8, Rgb(0xB07810)));
  splash.Fill(face, Rgb(kPlaqueFace));
}

Canvas Splash(bool glow) {
  Canvas splash(kSplash, kSplash);
  splash.Fill(Box(0, 0, kSplash, kSplash), Radial(200, 170, 330, Rgb(0x3A3F9A), Rgb(0x0C0E2E)));
  TextLook title;
  title.pixelHeight = 54;
  title.top = Rgb(0xFFF6B0);
  title.bottom = Rgb(style::kAmber);
  title.outline = 3;
  title.outlineColor = Rgb(0x0A0B24);
  title.shadow = 3;
  PlaceLabel(splash, Label("Plinkora", title), 200, 20, Align::Center);
  PieceHeap(splash, glow);
  TextLook line;
  line.pixelHeight = 15;
  line.top = line.bottom = Rgb(style::kCream);
  PlaceLabel(splash, Label("five tile-clearing puzzle games", line), 388, 336, Align::Right);
  VersionPlaque(splash);
  return splash;
}

// The intro keys the still picture on this colour: no pixel may match it.
ArtImage WithoutIntroKey(ArtImage image) {
  for (std::uint32_t& pixel : image.pixels) {
    if (pixel == style::kIntroKey) pixel ^= 1;
  }
  return image;
}

}  // namespace

std::vector<ArtClip> IntroClips() {
  const Canvas glow = Splash(true).Crop(kGlowX, kGlowY, kGlowWidth, kGlowHeight);
  return {StillClip("clp/i1.clp", WithoutIntroKey(OpaqueImage(Splash(false), {})), kKeyNone),
          StillClip("clp/i2.clp", OpaqueImage(glow, {}), kKeyNone)};
}
