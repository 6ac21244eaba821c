// Buttons and check boxes: every look (normal, pressed, hover; ticked or not)
// drawn on the screen colour and keyed on it, so their rounded edges blend
// into the side panel and the dialogs.

#include <functional>
#include <string>
#include <utility>

#include "tools/art.h"
#include "tools/art_style.h"
#include "tools/art_text.h"

namespace {

// The loops in ButtonLooks and CheckBox walk these in declaration order, which fixes the sequence
// index of each look in the clip.
enum class Look { Normal, Pressed, Hover };

// What is drawn on a face: the canvas, the colour to draw in, and how far the
// face is pushed in (pressed looks move their content by one pixel).
using FaceContent = std::function<void(Canvas&, Color ink, float push)>;

// top and bottom are the ends of the inner face's vertical gradient, rim fills the outer outline,
// and ink is handed to the content.
struct FaceColors {
  Color top, bottom, rim, ink;
};

// lit wins over look: a chosen game box keeps the gold palette whether it is normal, pressed or
// hovered. Otherwise Hover and Pressed get their own colours and any other look falls to the
// default.
FaceColors ButtonColors(Look look, bool lit = false) {
  if (lit) return {Rgb(0xFFE98A), Rgb(0xE0A020), Rgb(0x6A4400), Rgb(style::kInk)};
  switch (look) {
    case Look::Hover:
      return {Rgb(0x7C82F0), Rgb(0x3F45B4), Rgb(style::kInk), Rgb(style::kGold)};
    case Look::Pressed:
      return {Rgb(0x2A2E84), Rgb(0x474DC0), Rgb(style::kInk), Rgb(0xF2E6B8)};
    default:
      return {Rgb(0x5C62D8), Rgb(0x2E3292), Rgb(style::kInk), Rgb(style::kCream)};
  }
}

// A rounded face with a rim, a soft top sheen and its content.
Canvas Face(int width, int height, float radius, const FaceColors& colors, Look look,
            const FaceContent& content) {
  // Undrawn pixels keep the screen colour, the same colour KeyedImage later blends over and uses
  // as key.
  Canvas face(width, height, Rgb(style::kScreen), 0);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The half-pixel inset keeps the outline inside the width by height canvas.
  const Shape outer = Box(0.5f, 0.5f, w - 0.5f, h - 0.5f, radius);
  face.Fill(outer, colors.rim);
  // Shrinking by 1.2 leaves a rim band about 1.2 pixels wide around the gradient.
  const Shape inner = Grow(outer, -1.2f);
  face.Fill(inner, Gradient(0, 1, colors.top, 0, h - 1, colors.bottom));
  // The sheen covers the top 45 percent, down to y 12.6 on a 28-high button. Pressed faces go
  // without it.
  if (look != Look::Pressed) {
    face.Fill(Intersect(Grow(inner, -1), Box(0, 0, w, h * 0.45f)), Rgb(0xFFFFFF), 1, 0.16f);
  }
  // Content is drawn last so it lies over the sheen; push is 1 only for the pressed look.
  content(face, colors.ink, look == Look::Pressed ? 1.0f : 0.0f);
  return face;
}

FaceContent Caption(std::string text, int pixelHeight) {
  // The text is moved into the closure, which outlives this call. The label is centred across the
  // face and its top is set to half the spare height: a 20-high label on a 28-high face sits at y
  // 4, or y 5 when pressed.
  return [text = std::move(text), pixelHeight](Canvas& face, Color ink, float push) {
    TextLook look;
    look.pixelHeight = pixelHeight;
    look.top = ink;
    look.bottom = Darken(ink, 0.12f);
    look.shadow = 1;
    look.shadowOpacity = 0.6f;
    const Canvas label = Label(text, look);
    PlaceLabel(face, label, face.Width() / 2.0f + push, (face.Height() - label.Height()) / 2.0f + push,
               Align::Center);
  };
}

// The three looks of a push button, in sequence order: normal, pressed, hover.
std::vector<ArtImage> ButtonLooks(int width, int height, float radius, const FaceContent& content) {
  std::vector<ArtImage> looks;
  // Looks are pushed in this order, and LooksClip turns image i into sequence i.
  for (Look look : {Look::Normal, Look::Pressed, Look::Hover}) {
    const Canvas face = Face(width, height, radius, ButtonColors(look), look, content);
    // Blended over the screen colour so anti-aliased edges match the panel, then keyed on that
    // same colour.
    looks.push_back(KeyedImage(face, Rgb(style::kScreen), style::kScreen));
  }
  return looks;
}

ArtClip Button(int index, int width, int height, FaceContent content, float radius = 8) {
  // Index 4 gives the path clp/but4.clp. The key recorded in every frame is the screen colour the
  // images were keyed on.
  return LooksClip("clp/but" + std::to_string(index) + ".clp", ButtonLooks(width, height, radius, content),
                   static_cast<std::int32_t>(style::kScreen));
}

ArtClip TextButton(int index, const char* text, int width, int height, int pixelHeight = 15) {
  return Button(index, width, height, Caption(text, pixelHeight));
}

// Symbols of the small window buttons.
FaceContent Symbol(std::function<Shape(float cx, float cy)> shape) {
  // The symbol is centred on the face, one pixel right and down when pressed.
  return [shape = std::move(shape)](Canvas& face, Color ink, float push) {
    face.Fill(shape(face.Width() / 2.0f + push, face.Height() / 2.0f + push), ink);
  };
}

Shape Corners(float cx, float cy) {
  // Each L sits at (cx ± 7, cy ± 5) with a 4-pixel horizontal arm and a 3.5-pixel vertical arm,
  // both pointing toward the centre. For the top-left corner they run from (cx - 7, cy - 5) to (cx
  // - 3, cy - 5) and to (cx - 7, cy - 1.5).
  auto corner = [=](float sx, float sy) {
    const float x = cx + sx * 7, y = cy + sy * 5;
    return Union(Segment(x, y, x - sx * 4, y, 0.9f), Segment(x, y, x, y - sy * 3.5f, 0.9f));
  };
  return Union(Union(corner(-1, -1), corner(1, -1)), Union(corner(1, 1), corner(-1, 1)));
}

Shape Cross(float cx, float cy) {
  // Two diagonals, each spanning 9 pixels across and 9 down.
  return Union(Segment(cx - 4.5f, cy - 4.5f, cx + 4.5f, cy + 4.5f, 1.3f),
               Segment(cx - 4.5f, cy + 4.5f, cx + 4.5f, cy - 4.5f, 1.3f));
}

Shape Globe(float cx, float cy) {
  // An outline circle of radius 9, a narrow rounded box as the meridian, and horizontal and
  // vertical lines through the centre.
  Shape globe = Ring(Circle(cx, cy, 9), 1);
  globe = Union(globe, Ring(Box(cx - 4, cy - 9, cx + 4, cy + 9, 4), 0.9f));
  globe = Union(globe, Segment(cx - 9, cy, cx + 9, cy, 0.9f));
  return Union(globe, Segment(cx, cy - 9, cx, cy + 9, 0.9f));
}

Shape Arrow(float cx, float cy, bool up) {
  // s flips the drawing. For up, the tip is at cy - 7 and the shaft runs from cy - 1 to cy + 7;
  // for down, both are mirrored about cy.
  const float s = up ? -1.0f : 1.0f;
  return Union(Polygon({cx, cy + s * 7, cx - 8, cy - s * 1, cx + 8, cy - s * 1}),
               Box(cx - 3, up ? cy - 1 : cy - 7, cx + 3, up ? cy + 7 : cy + 1));
}

// The six looks of a check box in sequence order: unticked, ticked, pressed
// unticked, pressed ticked, hover unticked, hover ticked.
using BoxFace = std::function<Canvas(bool ticked, Look look)>;

ArtClip CheckBox(int index, const BoxFace& face) {
  std::vector<ArtImage> looks;
  // Looks form the outer loop and ticked the inner one, so the image index is 2 × look + ticked.
  // Hover ticked is 2 × 2 + 1 = 5, matching the order listed above.
  for (Look look : {Look::Normal, Look::Pressed, Look::Hover}) {
    for (bool ticked : {false, true}) {
      looks.push_back(KeyedImage(face(ticked, look), Rgb(style::kScreen), style::kScreen));
    }
  }
  return LooksClip("clp/but" + std::to_string(index) + ".clp", std::move(looks),
                   static_cast<std::int32_t>(style::kScreen));
}

// A sunken square well; `lamp` paints what lights it up.
Canvas Well(int size, Look look, const std::function<void(Canvas&)>& lamp) {
  Canvas box(size, size, Rgb(style::kScreen), 0);
  const float s = static_cast<float>(size);
  const Shape outer = Box(0.5f, 0.5f, s - 0.5f, s - 0.5f, 6);
  // Hover shows only on the rim: gold instead of ink.
  box.Fill(outer, look == Look::Hover ? Rgb(style::kGold) : Rgb(style::kInk));
  // Pressed darkens the top of the well's gradient.
  const Color deep = look == Look::Pressed ? Rgb(0x0C0D28) : Rgb(0x181A48);
  box.Fill(Grow(outer, -2), Gradient(0, 2, deep, 0, s - 2, Rgb(0x3C40A0)));
  // The lamp is painted last, over the well's gradient.
  lamp(box);
  return box;
}

Canvas TickBox(bool ticked, Look look) {
  // Capturing ticked by reference works because Well calls the lamp before it returns.
  return Well(28, look, [&](Canvas& box) {
    if (!ticked) return;
    Shape tick = Union(Segment(7, 14, 12, 20, 2.2f), Segment(12, 20, 21, 8, 2.2f));
    // A black copy shifted half a pixel right and one pixel down, drawn under the tick, acts as
    // its shadow.
    box.Fill(Offset(tick, 0.5f, 1), Rgb(0x000000), 1.5f, 0.5f);
    box.Fill(tick, Gradient(0, 8, Rgb(0xFFF3A0), 0, 20, Rgb(style::kAmber)));
  });
}

// Level choice and speed bar segment: a lamp that is lit when ticked.
Canvas LampBox(bool ticked, Look look) {
  return Well(28, look, [&](Canvas& box) {
    if (ticked) {
      // Lit: an orange square from 5 to 23 with a white highlight along its top. Unlit: only a dot
      // of radius 3 at the centre.
      box.Fill(Box(5, 5, 23, 23, 4), Gradient(0, 5, Rgb(0xFFF08A), 0, 23, Rgb(0xE08A10)));
      box.Fill(Box(7, 6, 21, 12, 3), Rgb(0xFFFFFF), 1.5f, 0.35f);
    } else {
      box.Fill(Circle(14, 14, 3), Rgb(0x5A5EC0), 1.5f);
    }
  });
}

// Game choice: a wide box with the game's name; the chosen game is lit.
BoxFace GameBox(std::string name) {
  return [name = std::move(name)](bool ticked, Look look) {
    // ticked selects the lit palette, so the chosen game looks gold in every look.
    const FaceColors colors = ButtonColors(look, ticked);
    return Face(160, 28, 9, colors, look, [&](Canvas& face, Color ink, float push) {
      // The dot at (16, 14) is red for the chosen game and dark otherwise. The name starts at x
      // 30, clear of the dot.
      face.Fill(Circle(16 + push, 14 + push, 5), ticked ? Rgb(0xFF5A3A) : Rgb(0x20225A));
      face.Fill(Ring(Circle(16 + push, 14 + push, 5), 0.8f), colors.rim);
      TextLook text;
      text.pixelHeight = 15;
      text.top = ink;
      text.bottom = Darken(ink, 0.1f);
      const Canvas label = Label(name, text);
      PlaceLabel(face, label, 30 + push, (face.Height() - label.Height()) / 2.0f + push);
    });
  };
}

// Loaded by the program but never shown: the smallest valid picture.
ArtClip Unused(int index) {
  // A single opaque pixel, stored with no colour key.
  Canvas dot(1, 1, Rgb(style::kScreen));
  return StillClip("clp/but" + std::to_string(index) + ".clp", OpaqueImage(dot, {}), kKeyNone);
}

// The game-over score box, also the name field: one dark look.
ArtClip ScoreBox() {
  // The gold rim, an ink band from 2 pixels in and the gradient from 3.5 pixels in nest inside one
  // another. Unlike the buttons it has one still frame, always at clp/but7.clp.
  Canvas box(300, 40, Rgb(style::kScreen), 0);
  const Shape outer = Box(0.5f, 0.5f, 299.5f, 39.5f, 9);
  box.Fill(outer, Rgb(style::kGold));
  box.Fill(Grow(outer, -2), Rgb(style::kInk));
  box.Fill(Grow(outer, -3.5f), Gradient(0, 4, Rgb(0x1A1C4C), 0, 36, Rgb(0x30348A)));
  return StillClip("clp/but7.clp", KeyedImage(box, Rgb(style::kScreen), style::kScreen),
                   static_cast<std::int32_t>(style::kScreen));
}

}  // namespace

std::vector<ArtClip> ButtonClips() {
  // Clips are pushed in file-number order 0 through 28, so a clip's position in the vector equals
  // the number in its path, 29 clips in all.
  constexpr int kBigWidth = 150, kBigHeight = 28;
  constexpr int kDialogWidth = 110, kDialogHeight = 34;
  std::vector<ArtClip> clips;
  clips.push_back(TextButton(0, "New game", kBigWidth, kBigHeight));
  clips.push_back(TextButton(1, "Options", kBigWidth, kBigHeight));
  clips.push_back(TextButton(2, "High scores", kBigWidth, kBigHeight));
  clips.push_back(TextButton(3, "Web page", kBigWidth, kBigHeight));
  // A flat bar just below the centre, with corners rounded by 1.
  clips.push_back(Button(4, 26, 20, Symbol([](float cx, float cy) { return Box(cx - 6, cy + 2, cx + 6, cy + 5, 1); }), 6));
  clips.push_back(TextButton(5, "?", 22, 20, 15));
  clips.push_back(Button(6, 26, 20, Symbol(Cross), 6));
  clips.push_back(ScoreBox());
  clips.push_back(TextButton(8, "Demo", kBigWidth, kBigHeight));
  clips.push_back(CheckBox(9, TickBox));
  clips.push_back(CheckBox(10, LampBox));
  // A radius of half the side makes the face round: 15 on this 30 × 30 face, and 14 on the 28 × 28
  // arrows below.
  clips.push_back(Button(11, 30, 30, Symbol(Globe), 15));
  clips.push_back(Button(12, 28, 28, Symbol([](float cx, float cy) { return Arrow(cx, cy, true); }), 14));
  clips.push_back(Button(13, 28, 28, Symbol([](float cx, float cy) { return Arrow(cx, cy, false); }), 14));
  clips.push_back(Unused(14));
  clips.push_back(Unused(15));
  clips.push_back(TextButton(16, "OK", kDialogWidth, kDialogHeight, 17));
  clips.push_back(TextButton(17, "Cancel", kDialogWidth, kDialogHeight, 17));
  clips.push_back(TextButton(18, "Clear", kDialogWidth, kDialogHeight, 17));
  clips.push_back(TextButton(19, "Yes", kDialogWidth, kDialogHeight, 17));
  clips.push_back(TextButton(20, "No", kDialogWidth, kDialogHeight, 17));
  clips.push_back(Unused(21));
  clips.push_back(TextButton(22, "OK", kDialogWidth, kDialogHeight, 17));
  clips.push_back(Button(23, 26, 20, Symbol(Corners), 6));
  const char* games[] = {"Destructor", "Creator", "Chaser", "Fighter", "Duel"};
  // The five game boxes take numbers 24 to 28 in the order of games.
  for (int i = 0; i < 5; ++i) clips.push_back(CheckBox(24 + i, GameBox(games[i])));
  return clips;
}
