// The board's pictures: the pieces in six colours and three skins, and the
// bonus tools and bombs as pairs rendered on black and on white.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/window.h"
#include "tools/art.h"
#include "tools/art_style.h"

namespace {

constexpr int kTile = 64;
constexpr float kMid = kTile / 2.0f;
// The scaled piece is keyed on white, so no pixel may reach it.
constexpr int kPieceMaxChannel = 0xFE;
constexpr float kCueSize = 22;
// The highlighted look's hue: each channel raised by this share, then a touch
// toward white, so it is brighter and keeps its colour.
constexpr float kHighlightGain = 0.4f;
constexpr float kHighlightLift = 0.12f;

using style::PieceHue;

// The colour cue pressed into the face: a dark groove below, a light face on top.
void EngraveCue(Canvas& tile, int color, Color face, float cx = kMid, float cy = kMid) {
  tile.Fill(style::ColorCue(color, cx + 1, cy + 1.5f, kCueSize), Darken(face, 0.55f), 1.5f, 0.7f);
  tile.Fill(style::ColorCue(color, cx, cy, kCueSize), Lighten(face, 0.45f));
}

// Skin 0: a rounded gem with a glossy top.
Canvas GemPiece(int color, Color hue) {
  Canvas tile(kTile, kTile, Darken(hue, 0.6f));
  const Shape body = Box(2, 2, kTile - 2, kTile - 2, 12);
  tile.Fill(body, Gradient(0, 4, Lighten(hue, 0.22f), 0, kTile - 4, Darken(hue, 0.25f)));
  tile.Fill(Ring(Grow(body, -1.5f), 1.2f), Darken(hue, 0.35f), 1, 0.6f);
  const Shape gloss = Intersect(Grow(body, -4), Box(0, 0, kTile, kMid - 4));
  tile.Fill(gloss, Gradient(0, 6, Lighten(hue, 0.7f), 0, kMid - 4, Lighten(hue, 0.25f)), 1, 0.55f);
  EngraveCue(tile, color, hue, kMid, kMid + 3);
  return tile;
}

// Skin 1: a shaded ball on a dark tile.
Canvas BallPiece(int color, Color hue) {
  Canvas tile(kTile, kTile);
  tile.Fill(Box(0, 0, kTile, kTile), Gradient(0, 0, Darken(hue, 0.5f), kTile, kTile, Darken(hue, 0.75f)));
  tile.Fill(Circle(kMid + 1.5f, kMid + 2.5f, 28), Darken(hue, 0.85f), 4, 0.6f);
  tile.Fill(Circle(kMid, kMid, 28.5f), Radial(22, 20, 44, Lighten(hue, 0.55f), Darken(hue, 0.28f)));
  EngraveCue(tile, color, hue);
  tile.Fill(Circle(21, 18, 6), Lighten(hue, 0.85f), 5, 0.8f);
  return tile;
}

// Skin 2: a square block with bevelled edges.
Canvas BlockPiece(int color, Color hue) {
  constexpr float bevel = 7;
  constexpr float far = kTile - bevel;
  Canvas tile(kTile, kTile, Darken(hue, 0.4f));
  tile.Fill(Polygon({0, 0, kTile, 0, far, bevel, bevel, bevel}), Lighten(hue, 0.45f));
  tile.Fill(Polygon({0, 0, bevel, bevel, bevel, far, 0, kTile}), Lighten(hue, 0.2f));
  tile.Fill(Polygon({kTile, 0, kTile, kTile, far, far, far, bevel}), Darken(hue, 0.25f));
  tile.Fill(Box(bevel, bevel, far, far), Gradient(0, bevel, Lighten(hue, 0.08f), 0, far, Darken(hue, 0.1f)));
  EngraveCue(tile, color, hue);
  return tile;
}

// A skin draws the piece of a colour (for its cue) in a hue.
using Skin = Canvas (*)(int color, Color hue);

// The highlighted look, the same in every skin: the piece in a brighter hue
// inside a light rim with a dark line within, so a highlighted group stands
// out at a glance from its neighbours and from the board.
Canvas HighlightedPiece(Skin skin, int color) {
  const Color hue = PieceHue(color);
  const auto raise = [](float channel) { return std::min(255.0f, channel * (1 + kHighlightGain)); };
  const Color raised{raise(hue.r), raise(hue.g), raise(hue.b)};
  Canvas tile = skin(color, Lighten(raised, kHighlightLift));
  const Shape edge = Box(0, 0, kTile, kTile, 10);
  tile.Fill(Ring(Grow(edge, -2.5f), 2.5f), Rgb(style::kCream));
  tile.Fill(Ring(Grow(edge, -5.5f), 0.8f), Rgb(style::kInk), 1, 0.7f);
  return tile;
}

std::string PiecePath(int skin, int color) {
  return "clp/" + std::to_string(skin) + std::to_string(color + 1) + ".clp";
}

// The round badge behind every Fighter tool: gold rim, deep indigo face.
Canvas ToolBadge() {
  Canvas badge(kTile, kTile, {}, 0);
  badge.Fill(Circle(kMid + 1, kMid + 2, 29), Rgb(0x000000), 4, 0.45f);
  badge.Fill(Circle(kMid, kMid, 29.5f), Gradient(0, 4, Rgb(0xFFE27A), 0, 60, Rgb(0xB07810)));
  badge.Fill(Circle(kMid, kMid, 25), Radial(26, 22, 34, Rgb(0x4A50C8), Rgb(0x161850)));
  return badge;
}

Color Symbol() { return Rgb(0xFFF2B0); }

Shape DoubleArrow(float degrees) {
  const Shape shaft = Segment(20, kMid, 44, kMid, 3.2f);
  const Shape heads = Union(Polygon({10, kMid, 22, kMid - 9, 22, kMid + 9}),
                            Polygon({54, kMid, 42, kMid - 9, 42, kMid + 9}));
  return style::Rotated(Union(shaft, heads), kMid, kMid, degrees);
}

// A spiral arm: distance to the curve r = start + pitch x angle / 2 pi.
Shape Spiral(float start, float pitch, float halfWidth, float outer) {
  return [=](float x, float y) {
    const float dx = x - kMid, dy = y - kMid;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float turn = std::atan2(dy, dx) / (2 * std::numbers::pi_v<float>);
    const float t = (r - start) / pitch - turn;
    const float along = std::abs(t - std::round(t)) * pitch - halfWidth;
    return std::max(along, std::max(r - outer, start - r));
  };
}

Shape TurnArrows() {
  Shape arcs = Ring(Circle(kMid, kMid, 13), 3.2f);
  arcs = Subtract(arcs, Box(kMid - 4, 0, kMid + 4, kMid));
  arcs = Subtract(arcs, Box(kMid - 4, kMid, kMid + 4, kTile));
  const Shape heads = Union(Polygon({kMid + 6, kMid - 21, kMid + 6, kMid - 5, kMid - 3, kMid - 13}),
                            Polygon({kMid - 6, kMid + 21, kMid - 6, kMid + 5, kMid + 3, kMid + 13}));
  return Union(arcs, heads);
}

Canvas Tool(int kind) {
  Canvas tool = ToolBadge();
  switch (kind) {
    case 0:  // its row
      tool.Fill(DoubleArrow(0), Symbol());
      break;
    case 1:  // its column
      tool.Fill(DoubleArrow(90), Symbol());
      break;
    case 2:  // black hole
      tool.Fill(Circle(kMid, kMid, 22), Radial(kMid, kMid, 22, Rgb(0x000000), Rgb(0x6A2AB0)));
      tool.Fill(Spiral(5, 8, 1.6f, 21), Rgb(0xD9B8FF), 1, 0.9f);
      tool.Fill(Circle(kMid, kMid, 5), Rgb(0x000000));
      break;
    case 3:  // turns the board
      tool.Fill(TurnArrows(), Symbol());
      break;
    case 5:  // the groups of its four neighbours
      for (auto [dx, dy] : {std::pair{0, -12}, {12, 0}, {0, 12}, {-12, 0}}) {
        tool.Fill(Box(kMid + dx - 5, kMid + dy - 5, kMid + dx + 5, kMid + dy + 5, 2), Symbol());
      }
      tool.Fill(Circle(kMid, kMid, 3.5f), Rgb(style::kAmber));
      break;
    case 6:  // every group on the board
      for (int i = 0; i < 9; ++i) {
        const float x = kMid - 15 + (i % 3) * 10, y = kMid - 15 + (i / 3) * 10;
        tool.Fill(Box(x + 0.5f, y + 0.5f, x + 9.5f, y + 9.5f, 2), PieceHue(i % style::kPieceColors));
      }
      break;
    default: {  // recolours one colour into another: a drop of two paints
      const Shape drop = Union(Circle(kMid, kMid + 6, 13), Polygon({kMid, kMid - 20, kMid + 11.5f, kMid, kMid - 11.5f, kMid}));
      tool.Fill(Intersect(drop, Box(0, 0, kMid, kTile)), PieceHue(0));
      tool.Fill(Intersect(drop, Box(kMid, 0, kTile, kTile)), PieceHue(1));
      tool.Fill(Ring(drop, 1.2f), Symbol());
      tool.Fill(Circle(kMid - 5, kMid + 3, 3), Lighten(PieceHue(0), 0.7f), 3);
      break;
    }
  }
  return tool;
}

// A round bomb with its fuse and spark; body in `body`.
Canvas Bomb(Color body) {
  Canvas bomb(kTile, kTile, {}, 0);
  bomb.Fill(Circle(29, 39, 22), Rgb(0x000000), 4, 0.4f);
  bomb.Fill(style::Rotated(Box(36, 12, 48, 22, 2), 42, 17, 40), Rgb(0x505058));
  bomb.Fill(Segment(46, 13, 52, 7, 1.6f), Rgb(0xC8A060));
  bomb.Fill(Circle(28, 37, 21), Radial(20, 28, 32, Lighten(body, 0.5f), Darken(body, 0.38f)));
  bomb.Fill(Circle(20, 28, 5), Lighten(body, 0.8f), 5, 0.7f);
  bomb.Fill(Circle(54, 6, 6), Rgb(style::kGold), 4, 0.9f);
  bomb.Fill(Circle(54, 6, 2.5f), Rgb(style::kCream));
  return bomb;
}

// MakeZoomClip takes frame 0 on black and frame 1 on white and derives the mask
// from the difference.
ArtClip ZoomPair(std::string path, const Canvas& art) {
  ArtClip clip{std::move(path), {}, {}};
  clip.images.push_back(OpaqueImage(art, Rgb(0x000000)));
  clip.images.push_back(OpaqueImage(art, Rgb(0xFFFFFF)));
  clip.sequences.push_back({ArtFrame{0, 0, 0, kKeyNone, kArtNext}, ArtFrame{1, 0, 0, kKeyNone, kArtNext}});
  return clip;
}

// The window's icon: a corner of the board in the gem skin, three pieces of
// one colour making a group and one of another.
Canvas Icon(int side) {
  constexpr int kGroupColor = 0, kOtherColor = 2;
  const int half = side / 2;
  Canvas icon(side, side);
  for (int cell = 0; cell < 4; ++cell) {
    const int color = cell == 3 ? kOtherColor : kGroupColor;
    icon.Draw(GemPiece(color, PieceHue(color)).Resized(half, half), cell % 2 * half, cell / 2 * half);
  }
  return icon;
}

}  // namespace

std::vector<ArtClip> IconClips() {
  ArtClip clip{"clp/icon.clp", {}, {{}}};
  for (int side : {kLargeIconSide, kSmallIconSide}) {
    clip.images.push_back(OpaqueImage(Icon(side), {}));
    clip.sequences[0].push_back(
        ArtFrame{static_cast<int>(clip.images.size()) - 1, 0, 0, kKeyNone, kArtStop});
  }
  return {clip};
}

std::vector<ArtClip> PieceClips() {
  const Skin skins[style::kSkins] = {GemPiece, BallPiece, BlockPiece};
  std::vector<ArtClip> clips;
  for (int skin = 0; skin < style::kSkins; ++skin) {
    for (int color = 0; color < style::kPieceColors; ++color) {
      // Frame 0 the normal look, frame 1 the highlighted one; both stand still.
      ArtClip clip{PiecePath(skin, color), {}, {{}}};
      for (const Canvas& look :
           {skins[skin](color, PieceHue(color)), HighlightedPiece(skins[skin], color)}) {
        clip.images.push_back(OpaqueImage(look, {}, kPieceMaxChannel));
        clip.sequences[0].push_back(
            ArtFrame{static_cast<int>(clip.images.size()) - 1, 0, 0, kKeyNone, kArtStop});
      }
      clips.push_back(std::move(clip));
    }
  }
  return clips;
}

std::vector<ArtClip> BonusClips() {
  // Colour bombs wear the hue of the colour they clear.
  struct ColourBomb {
    const char* path;
    int target;
  };
  static constexpr ColourBomb colourBombs[] = {
      {"clp/cb0.clp", 2}, {"clp/cb1.clp", 0}, {"clp/cb2.clp", 1}, {"clp/cb3.clp", 3}, {"clp/cb4.clp", 4}};
  std::vector<ArtClip> clips;
  for (int kind : {0, 1, 2, 3}) clips.push_back(ZoomPair("clp/b" + std::to_string(kind) + ".clp", Tool(kind)));
  clips.push_back(ZoomPair("clp/b4.clp", Bomb(Rgb(0x34343C))));
  for (int kind : {5, 6, 7}) clips.push_back(ZoomPair("clp/b" + std::to_string(kind) + ".clp", Tool(kind)));
  for (const ColourBomb& bomb : colourBombs) clips.push_back(ZoomPair(bomb.path, Bomb(PieceHue(bomb.target))));
  return clips;
}
