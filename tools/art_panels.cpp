// The game screen's small pictures: the digits, the skill-level indicator, the
// side-panel labels, the overlays over the board, the game-over titles and the
// Chaser's banners.

#include <map>
#include <string>
#include <utility>

#include "tools/art.h"
#include "tools/art_style.h"
#include "tools/art_text.h"

namespace {

constexpr int kDigitWidth = 12;
constexpr int kDigitHeight = 20;
// How far above its place each frame of a digit stands. Frame 0 is the digit at
// rest and stops there: a number set without animation, or left standing under a
// dialog, shows it whole. The frames after it drop the digit into place and end
// at rest.
constexpr int kRollOffsets[] = {0, -7, -4, -2, 0, 1, 0};
constexpr int kRollFrames = static_cast<int>(std::size(kRollOffsets));
// Resolution the digits are rendered at before they are shrunk to their cell.
constexpr int kDigitRenderHeight = 120;

const auto kScreenKey = static_cast<std::int32_t>(style::kScreen);
const auto kMagenta = static_cast<std::int32_t>(style::kMagentaKey);

TextLook InkLabel(int pixelHeight) {
  TextLook look;
  look.pixelHeight = pixelHeight;
  look.top = Rgb(0x2A2C78);
  look.bottom = Rgb(style::kInk);
  return look;
}

// Gold letters with a dark rim, readable over the board and the pieces.
TextLook GoldTitle(int pixelHeight, float outline) {
  TextLook look;
  look.pixelHeight = pixelHeight;
  look.top = Rgb(0xFFF6B0);
  look.bottom = Rgb(style::kAmber);
  look.outline = outline;
  look.outlineColor = Rgb(style::kInk);
  look.shadow = 2;
  look.shadowOpacity = 0.55f;
  return look;
}

// A label on the side panel or a dialog, keyed on the screen colour it lies on.
ArtClip ScreenLabel(std::string path, std::string_view text, const TextLook& look) {
  return StillClip(std::move(path), KeyedImage(Label(text, look).Trimmed(1), Rgb(style::kScreen), style::kScreen),
                   kScreenKey);
}

// A picture over the board: hard-edged so any background shows cleanly around it.
ArtClip Overlay(std::string path, const Canvas& picture) {
  Canvas art = picture.Trimmed(1);
  art.Harden();
  return StillClip(std::move(path), KeyedImage(art, {}, style::kMagentaKey), kMagenta);
}

// The digit's glyph shrunk to fill the cell inside a one-pixel rim.
Canvas DigitGlyph(int digit) {
  return TextMask(std::to_string(digit), kDigitRenderHeight, true)
      .Trimmed()
      .Resized(kDigitWidth - 2 - (digit == 1 ? 4 : 0), kDigitHeight - 2);
}

Canvas DigitFrame(const Canvas& glyph, int offset) {
  Canvas cell(kDigitWidth, kDigitHeight, {}, 0);
  const int x = (kDigitWidth - glyph.Width()) / 2;
  Canvas placed(kDigitWidth, kDigitHeight, {}, 0);
  placed.Draw(glyph, x, 1 + offset);
  cell.FillMask(placed.Spread(1), 0, 0, Solid(Rgb(style::kInk)));
  cell.FillMask(placed, 0, 0, Gradient(0, 2, Rgb(0xFFF8C0), 0, kDigitHeight - 2, Rgb(style::kGold)));
  cell.Harden();
  return cell;
}

ArtClip LevelIndicator() {
  struct Level {
    const char* name;
    std::uint32_t color;
  };
  static constexpr Level levels[] = {{"EASY", 0x3CB050}, {"MEDIUM", 0xE09A18}, {"HARD", 0xD83A3A}};
  ArtClip clip{"clp/bg0.clp", {}, {{}}};
  for (int i = 0; i < 3; ++i) {
    Canvas badge(72, 18, Rgb(style::kScreen), 0);
    const Shape outer = Box(0.5f, 0.5f, 71.5f, 17.5f, 8);
    badge.Fill(outer, Rgb(style::kInk));
    const Color hue = Rgb(levels[i].color);
    badge.Fill(Grow(outer, -1.2f), Gradient(0, 1, Lighten(hue, 0.3f), 0, 17, Darken(hue, 0.2f)));
    TextLook text;
    text.pixelHeight = 12;
    text.top = text.bottom = Rgb(0xFFFDF0);
    text.shadow = 1;
    text.shadowOpacity = 0.6f;
    const Canvas label = Label(levels[i].name, text);
    PlaceLabel(badge, label, 36, (18 - label.Height()) / 2.0f, Align::Center);
    clip.images.push_back(KeyedImage(badge, Rgb(style::kScreen), style::kScreen));
    // Each frame stays: the game screen picks the frame of the current level.
    clip.sequences[0].push_back(ArtFrame{i, 0, 0, kScreenKey, kArtStop});
  }
  return clip;
}

// A rounded plaque with a title and an optional line under it, for banners.
Canvas Plaque(int width, int height, std::string_view title, std::string_view line) {
  Canvas plaque(width, height, {}, 0);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Shape outer = Box(1, 1, w - 1, h - 1, 16);
  plaque.Fill(outer, Rgb(style::kInk));
  plaque.Fill(Grow(outer, -2), Gradient(0, 0, Rgb(0xFFE27A), 0, h, Rgb(0xB07810)));
  plaque.Fill(Grow(outer, -5), Gradient(0, 0, Rgb(0x4A50C8), 0, h, Rgb(0x181A58)));
  const Canvas big = Label(title, GoldTitle(line.empty() ? 34 : 30, 2));
  const float titleY = line.empty() ? (h - big.Height()) / 2.0f : 10.0f;
  PlaceLabel(plaque, big, w / 2, titleY, Align::Center);
  if (!line.empty()) {
    TextLook small;
    small.pixelHeight = 15;
    small.top = small.bottom = Rgb(style::kCream);
    PlaceLabel(plaque, Label(line, small), w / 2, h - 30, Align::Center);
  }
  return plaque;
}

}  // namespace

std::vector<ArtClip> DigitClips() {
  ArtClip clip{"clp/num.clp", {}, {}};
  for (int digit = 0; digit < 10; ++digit) {
    const Canvas glyph = DigitGlyph(digit);
    // One image per height the digit stands at; the frames at rest share one.
    std::map<int, int> imageAt;
    std::vector<ArtFrame> sequence;
    for (int f = 0; f < kRollFrames; ++f) {
      const int offset = kRollOffsets[f];
      const auto [at, fresh] = imageAt.try_emplace(offset, static_cast<int>(clip.images.size()));
      if (fresh) {
        clip.images.push_back(KeyedImage(DigitFrame(glyph, offset), {}, style::kMagentaKey));
      }
      const bool rests = f == 0 || f == kRollFrames - 1;
      sequence.push_back(ArtFrame{at->second, 0, 0, kKeyTopLeft, rests ? kArtStop : kArtNext});
    }
    clip.sequences.push_back(std::move(sequence));
  }
  return {clip};
}

std::vector<ArtClip> BackgroundClips() {
  std::vector<ArtClip> clips;
  clips.push_back(LevelIndicator());
  clips.push_back(ScreenLabel("clp/bg1.clp", "Group points", InkLabel(14)));
  clips.push_back(ScreenLabel("clp/bg2.clp", "Enter your name:", InkLabel(17)));
  clips.push_back(ScreenLabel("clp/bg3.clp", "Game over", GoldTitle(30, 2)));
  clips.push_back(Overlay("clp/bg4.clp", Label("Click to continue", GoldTitle(19, 2.5f))));
  clips.push_back(Overlay("clp/bg5.clp", Label("DEMO", GoldTitle(30, 2.5f))));
  clips.push_back(Overlay("clp/bg6.clp", Label("PAUSE", GoldTitle(40, 3))));
  clips.push_back(ScreenLabel("clp/bg7.clp", "Time", InkLabel(14)));
  clips.push_back(ScreenLabel("clp/bg8.clp", "Computer", InkLabel(14)));
  clips.push_back(ScreenLabel("clp/bg9.clp", "Rows", InkLabel(14)));
  return clips;
}

std::vector<ArtClip> BannerClips() {
  std::vector<ArtClip> clips;
  clips.push_back(Overlay("clp/n0.clp", Plaque(320, 80, "Level complete!", "")));
  clips.push_back(Overlay("clp/n2.clp", Plaque(420, 100, "Bonus round!", "Clear the board before the time runs out")));
  // Shown whenever the round ends with pieces left: time up, or no group left.
  clips.push_back(Overlay("clp/n3.clp", Plaque(280, 80, "Round over!", "")));
  return clips;
}
