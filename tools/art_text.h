#pragma once
// Text on the game's pictures: the platform's text renderer (Liberation Sans)
// gives the letters' coverage; outline, shadow and colours are ours.

#include <string_view>

#include "tools/canvas.h"

inline constexpr char kArtFace[] = "Liberation Sans";

struct TextLook {
  int pixelHeight = 16;
  bool bold = true;
  Color top{255, 255, 255};     // letter colour at the top of the line
  Color bottom{255, 255, 255};  // and at its bottom
  float outline = 0;            // outline width in pixels, 0 for none
  Color outlineColor{};
  int shadow = 0;               // shadow offset down and right, 0 for none
  float shadowOpacity = 0.5f;
  Color shadowColor{};
};

// False when the renderer has no font for the kit's face.
bool ArtTextAvailable();

// The letters' coverage, as large as the renderer measures the line.
Canvas TextMask(std::string_view text, int pixelHeight, bool bold);

// The styled line on a transparent canvas with room for outline and shadow.
Canvas Label(std::string_view text, const TextLook& look);

enum class Align { Left, Center, Right };

// Paints a label with its top at y and x as its left edge, centre or right edge.
void PlaceLabel(Canvas& target, const Canvas& label, float x, float y, Align align = Align::Left);
