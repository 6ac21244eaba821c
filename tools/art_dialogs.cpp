// The dialog pictures and the game screen's background. Dialog pictures lie 5
// pixels inside their dialog, so every position below is the dialog's minus 5.
// They are JPEG-coded: the areas under keyed controls and text sprites are
// plain fields of the colour those are cut out on.

#include <string>
#include <utility>

#include "tools/art.h"
#include "tools/art_style.h"
#include "tools/art_text.h"

namespace {

constexpr float kInset = 5;  // dialog coordinates - picture coordinates

TextLook TitleLook(int pixelHeight = 24) {
  TextLook look;
  look.pixelHeight = pixelHeight;
  look.top = Rgb(0xFFF6B0);
  look.bottom = Rgb(style::kAmber);
  look.outline = 2;
  look.outlineColor = Rgb(style::kInk);
  look.shadow = 2;
  look.shadowOpacity = 0.45f;
  return look;
}

TextLook TextOnScreen(int pixelHeight = 16, bool bold = true) {
  TextLook look;
  look.pixelHeight = pixelHeight;
  look.bold = bold;
  look.top = Rgb(0x2A2C78);
  look.bottom = Rgb(style::kInk);
  return look;
}

// The common frame: screen-coloured field, an indigo border with a gold line
// inside it, and a title band.
Canvas DialogPanel(int width, int height, std::string_view title) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Canvas panel(width, height, Rgb(style::kScreen));
  panel.Fill(Ring(Box(3, 3, w - 3, h - 3, 10), 3), Gradient(0, 0, Rgb(0x5C62D8), 0, h, Rgb(0x262A7C)));
  panel.Fill(Ring(Box(8, 8, w - 8, h - 8, 7), 0.8f), Rgb(style::kGold), 1, 0.8f);
  if (!title.empty()) PlaceLabel(panel, Label(title, TitleLook()), w / 2, 10, Align::Center);
  return panel;
}

// A sunken field in exactly `fill`, for text sprites cut out on that colour.
void Field(Canvas& picture, float left, float top, float right, float bottom, std::uint32_t fill) {
  picture.Fill(Box(left - 3, top - 3, right + 3, bottom + 3, 5), Gradient(0, top - 3, Rgb(0x1C1E4E), 0, bottom + 3, Rgb(0xC8C8FF)));
  picture.Fill(Box(left - 1, top - 1, right + 1, bottom + 1, 3), Rgb(fill));
}

// A place in a dialog picture, given in dialog coordinates.
float P(float dialog) { return dialog - kInset; }

ArtClip Picture(int index, const Canvas& picture) {
  return StillClip("clp/jp" + std::to_string(index) + ".clp",
                   OpaqueImage(picture, {}, 255, ImageCoding::Jpeg), kKeyNone);
}

Canvas HelpPicture() {
  Canvas picture = DialogPanel(550, 550, "");
  PlaceLabel(picture, Label("How to play", TitleLook()), P(50), P(32));
  Field(picture, P(50), P(80), P(530), P(475), style::kHelpText);
  return picture;
}

Canvas OptionsPicture() {
  Canvas picture = DialogPanel(400, 550, "Options");
  const TextLook heading = TextOnScreen(16);
  const TextLook item = TextOnScreen(15, false);
  constexpr int kBox = 28;  // the level and speed boxes
  PlaceLabel(picture, Label("Skill level", heading), P(40), P(50));
  const char* levels[] = {"Easy", "Medium", "Hard"};
  for (int k = 0; k < 3; ++k) {
    const float top = P(45 + (k + 1) * kBox);
    PlaceLabel(picture, Label(levels[k], item), P(170), top + 5);
  }
  PlaceLabel(picture, Label("Game speed", heading), P(40), P(226));
  Field(picture, P(107), P(251), P(108 + 5 * (kBox + 1)), P(252 + kBox), style::kScreen);
  PlaceLabel(picture, Label("slow", item), P(108), P(284));
  PlaceLabel(picture, Label("fast", item), P(108 + 5 * (kBox + 1) - 1), P(284), Align::Right);
  PlaceLabel(picture, Label("Pieces: click one to change its look", heading), P(40), P(310));
  Field(picture, P(74), P(331), P(80 + 40 * 5 + 32 + 6), P(371), style::kBoard);
  PlaceLabel(picture, Label("Sound", item), P(170), P(395));
  PlaceLabel(picture, Label("Autosave", item), P(170), P(435));
  return picture;
}

Canvas ScoresPicture() {
  Canvas picture = DialogPanel(400, 550, "High scores");
  const TextLook heading = TextOnScreen(15);
  PlaceLabel(picture, Label("Name", heading), P(45), P(60));
  PlaceLabel(picture, Label("Score", heading), P(356), P(60), Align::Right);
  for (int i = 0; i < 10; ++i) {
    const float top = P(84 + 40 * i);
    Field(picture, P(43), top, P(43 + 205), top + 26, style::kScoreRows);
    Field(picture, P(271), top, P(271 + 85), top + 26, style::kScoreRows);
    PlaceLabel(picture, Label(std::to_string(i + 1) + ".", TextOnScreen(14)), P(39), top + 5, Align::Right);
  }
  return picture;
}

// A confirmation: its title and a question of one or two lines above the buttons.
Canvas Question(std::string_view title, std::string_view first, std::string_view second) {
  Canvas picture = DialogPanel(350, 200, title);
  const TextLook text = TextOnScreen(17);
  PlaceLabel(picture, Label(first, text), 175, second.empty() ? 72 : 58, Align::Center);
  if (!second.empty()) PlaceLabel(picture, Label(second, text), 175, 84, Align::Center);
  return picture;
}

Canvas GameOverPicture() {
  Canvas picture = DialogPanel(400, 300, "");
  for (int i = 0; i < 5; ++i) {
    const float x = 200 + (i - 2) * 34.0f;
    picture.Fill(style::ColorCue(i, x, 34, 18), style::PieceHue(i));
    picture.Fill(Ring(style::ColorCue(i, x, 34, 18), 0.6f), Rgb(style::kInk), 1, 0.8f);
  }
  return picture;
}

// Loaded by the program but never shown.
Canvas Blank() { return Canvas(16, 16, Rgb(style::kScreen)); }

// The game screen: the board, its next-row slot below, and the side panel.
Canvas GameScreen() {
  Canvas screen(800, 600, Rgb(style::kScreen));
  // Board frame around (10, 10) - (590, 590); the drag strip above it stays plain.
  screen.Fill(Box(4, 4, 596, 596, 6), Gradient(0, 0, Rgb(0x5C62D8), 0, 600, Rgb(0x22266E)));
  screen.Fill(Box(9, 9, 591, 591, 2), Rgb(style::kInk));
  screen.Fill(Box(10, 10, 590, 590), Radial(300, 260, 460, Rgb(0x242862), Rgb(style::kBoard)));
  // The next row of the Fighter and the Chaser rests on line 588.
  screen.Fill(Box(10, 546, 590, 590), Gradient(0, 546, Rgb(0x1C1F4A), 0, 590, Rgb(0x0E1028)));
  screen.Fill(Box(10, 545, 590, 546), Rgb(0x5C62D8), 1, 0.5f);

  // Side panel: the number wells and the labels, on the screen colour.
  const TextLook label = TextOnScreen(14);
  PlaceLabel(screen, Label("Score", label), 635, 211);
  for (float top : {229.0f, 274.0f}) screen.Fill(Box(628, top, 752, top + 24, 5), Rgb(0x24286A));
  PlaceLabel(screen, Label("Games", label), 632, 380);
  // Thin frames group the buttons, the numbers and the game choice.
  for (const Shape& group : {Box(626, 38, 797, 206, 8), Box(623, 208, 797, 304, 8), Box(623, 394, 797, 556, 8)}) {
    screen.Fill(Ring(group, 1), Rgb(style::kIndigo), 1, 0.7f);
  }
  // The Chaser's level caption and the Duel's turn message are drawn at
  // (630, 315) on the screen colour: that stretch stays plain.
  PlaceLabel(screen, Label("Plinkora", TitleLook(26)), 710, 560, Align::Center);
  return screen;
}

}  // namespace

std::vector<ArtClip> DialogClips() {
  std::vector<ArtClip> clips;
  clips.push_back(Picture(0, HelpPicture()));
  clips.push_back(Picture(1, OptionsPicture()));
  clips.push_back(Picture(2, ScoresPicture()));
  clips.push_back(Picture(3, Blank()));
  clips.push_back(Picture(4, Question("Clear scores", "Clear the high scores", "of this game and level?")));
  clips.push_back(Picture(5, Question("Exit", "Do you really want to quit?", "")));
  clips.push_back(Picture(6, GameOverPicture()));
  clips.push_back(Picture(7, Question("New game", "Start a new game?", "The current game will be lost.")));
  clips.push_back(Picture(8, Blank()));
  clips.push_back(Picture(9, GameScreen()));
  return clips;
}
