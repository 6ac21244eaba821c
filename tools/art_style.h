#pragma once
// The one look of the game's pictures: its colours and the shapes that more
// than one picture uses.

#include <cstdint>

#include "tools/canvas.h"

namespace style {

// The screen and dialog background of the game; keyed pictures that lie on it
// are cut out on this colour so their edges blend into it.
inline constexpr std::uint32_t kScreen = 0xA4A4FC;
inline constexpr std::uint32_t kInk = 0x1C1E4E;       // dark indigo: outlines, text
inline constexpr std::uint32_t kIndigo = 0x3A3F9A;    // frames and button faces
inline constexpr std::uint32_t kBoard = 0x151837;     // behind the pieces
inline constexpr std::uint32_t kGold = 0xFFE908;      // the game's text yellow
inline constexpr std::uint32_t kAmber = 0xF0A020;
inline constexpr std::uint32_t kCream = 0xFFF6D8;
inline constexpr std::uint32_t kHelpText = 0x5F5F0F;   // backdrop of the help text
inline constexpr std::uint32_t kScoreRows = 0x541C27;  // backdrop of the high-score rows
inline constexpr std::uint32_t kIntroKey = 0x004129;     // the intro picture's colour key
// Key of pictures over changing backgrounds (overlays, banners, digits).
inline constexpr std::uint32_t kMagentaKey = 0xFF00FF;

inline constexpr int kPieceColors = 6;
inline constexpr int kSkins = 3;

// Hue of piece colour 0..5: red, blue, yellow, green, purple, cyan, of clearly
// different brightness as well.
Color PieceHue(int color);

// The small symbol that tells piece colour 0..5 apart without its hue: disc,
// diamond, triangle, cross, star, ring; centred at (cx, cy), `size` across.
Shape ColorCue(int color, float cx, float cy, float size);

// A shape turned by `degrees` around (cx, cy).
Shape Rotated(const Shape& shape, float cx, float cy, float degrees);

}  // namespace style
