/*
 * Mouse, key and focus handling for controls drawn as clips. OClipControl supplies the shared hit
 * test, optionally limited to opaque pixels of the first layer, and BeginPress, which sets the
 * pressed flag that later mouse handlers read. Buttons and check boxes show their state by
 * choosing the clip's sequence through SetFrame. The edit keeps its text, a caret index and a
 * scroll index, and redraws two owned layers: the text rendered from the scroll index and a caret
 * that Update blinks on a timer shared by every edit.
 */
#include "engine/controls.h"

#include <algorithm>

#include "platform/keys.h"

namespace {

constexpr int kKeepSequence = -1;
constexpr int kNoColorKey = -1;
constexpr int kTakeTopLeft = -1;
constexpr int kUseFillColor = -1;

constexpr std::int32_t kDefaultLimit = 255;
constexpr Rect kDefaultTextBox{0, 0, 1, 1};
// Longer texts are not measured (they measure 0).
constexpr std::size_t kMeasureLimit = 1000;
constexpr int kCaretWidth = 2;
constexpr int kCaretTopGap = 3;
// The caret swaps on the first update after this many milliseconds.
constexpr std::int32_t kCaretBlinkPeriod = 300;
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 127;

// Packs the three bytes of a pixel, the first as the lowest, into the integer form that colour
// keys are compared with.
std::int32_t ColorAt(const OBitmap& picture, int column, int row) {
  const unsigned char* pixel = picture.Row(row) + 3 * column;
  return pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
}

}  // namespace

// ---- OClipControl ----

OClipControl::OClipControl() { ClearFlags(); }

void OClipControl::ClearFlags() {
  pressed = false;
  focused = false;
  shapedHitTest = false;
}

bool OClipControl::OnMouseMove(int, int, bool) { return false; }

bool OClipControl::OnMouseDown(int, int) { return false; }

bool OClipControl::OnMouseUp(int, int) { return false; }

int OClipControl::OnKeyDown(int, int) { return 0; }

void OClipControl::OnChar(char, int) {}

void OClipControl::SetFocus(bool) {}

// Maps the point into the first layer through the clip position and the layer offset; no layer or
// a point off the picture counts as transparent, and a picture without a colour key is solid
// everywhere.
bool OClipControl::IsTransparentAt(int x, int y) const {
  const OBitmap* picture = layers.empty() ? nullptr : layers[0];
  if (picture == nullptr) return true;
  const double u = x - this->x - picture->xOffset;
  const double v = y - this->y - picture->yOffset;
  if (u < 0 || v < 0 || u >= picture->pixels->width || v >= picture->pixels->height) return true;
  if (picture->colorKey == kNoColorKey) return false;
  return ColorAt(*picture, static_cast<int>(u), static_cast<int>(v)) == picture->colorKey;
}

bool OClipControl::Contains(int x, int y, bool mustBeVisible) const {
  if (mustBeVisible && !visible) return false;
  // The right and bottom edges count: a clip at x 10 with width 20 takes x 30 but not 31.
  if (x < this->x || x > this->x + width || y < this->y || y > this->y + height) return false;
  return !shapedHitTest || !IsTransparentAt(x, y);
}

bool OClipControl::BeginPress(int x, int y, bool mustBeVisible) {
  if (!Contains(x, y, mustBeVisible)) return false;
  pressed = true;
  return true;
}

void OClipControl::ShowLook(int look) {
  // Skips SetFrame when the look is already showing, so repeated calls leave it as it is.
  if (currentSequence != look) SetFrame(0, look);
}

// ---- OClipButton ----

bool OClipButton::OnMouseMove(int x, int y, bool buttonDown) {
  if (!Contains(x, y, true)) {
    // The qualified call uses this class's SetFocus even from a derived class, so leaving the
    // button shows the normal look.
    OClipButton::SetFocus(false);
    return false;
  }
  // Dragging with a press begun on the button shows the pressed look, anything else inside the
  // hover look; the result is true only when the look changed.
  const int wanted = pressed && buttonDown ? kLookPressed : kLookHover;
  if (currentSequence == wanted) return false;
  SetFrame(0, wanted);
  return true;
}

bool OClipButton::OnMouseDown(int x, int y) {
  if (!BeginPress(x, y, true)) {
    SetFrame(0, kKeepSequence);
    return false;
  }
  SetFrame(0, SequenceTotal() < 2 ? kKeepSequence : kLookPressed);
  return true;
}

// A release is a move with the button up: the hover look inside, the normal look outside,
// returning whether the look changed.
bool OClipButton::OnMouseUp(int x, int y) { return OnMouseMove(x, y, false); }

int OClipButton::OnKeyDown(int, int) { return 0; }

void OClipButton::SetFocus(bool on) {
  if (!on) {
    ShowLook(kLookNormal);
  } else if (!focused) {
    ShowLook(kLookHover);
  }
}

// ---- OClipEdit ----

std::int32_t OClipEdit::caretTimer = 0;

OClipEdit::OClipEdit()
    : textLayer(std::make_unique<OBitmap>()),
      caretLayer(std::make_unique<OBitmap>()) {
  // The edit keeps the font current when it is built; CaretX and RenderText load this copy back
  // into g_currentFont before measuring or drawing.
  font = g_currentFont;
  Reset();
}

void OClipEdit::Reset() {
  text.clear();
  caret = 0;
  scroll = 0;
  limit = kDefaultLimit;
  textBox = kDefaultTextBox;
  caretAttached = false;
  AttachLayer(textLayer.get());
}

void OClipEdit::AttachLayer(OBitmap* layer) {
  // A failed load or copy leaves the layers as they were; never list one twice.
  if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
}

bool OClipEdit::LoadFromFile(const char* path) {
  const bool loaded = OClip::LoadFromFile(path);
  // The text box takes the clip's size even when the load failed.
  textBox.right = width;
  textBox.bottom = height;
  AttachLayer(textLayer.get());
  return loaded;
}

void OClipEdit::CopyFrom(const OClip* source) {
  OClip::CopyFrom(source);
  AttachLayer(textLayer.get());
  textBox.right = width;
  textBox.bottom = height;
}

void OClipEdit::SetFocus(bool on) {
  focused = on;
  if (on) {
    // Every gain of focus, even a repeated one, puts the caret and the scroll back at the start of
    // the text.
    if (!caretAttached) layers.push_back(caretLayer.get());
    caret = 0;
    scroll = 0;
    caretAttached = true;
    PlaceCaret();
  } else if (caretAttached) {
    // By identity: a copy made while focused has rebuilt the layer list.
    std::erase(layers, caretLayer.get());
    caretAttached = false;
  }
}

bool OClipEdit::OnMouseMove(int x, int y, bool buttonDown) {
  if (!buttonDown && Contains(x, y, true)) {
    // The hover look is asked for only when a sequence of that index exists; the result is true
    // for any button-up move inside, whether or not the look changed.
    if (SequenceTotal() > kLookHover && currentSequence != kLookHover) SetFrame(0, kLookHover);
    return true;
  }
  if (currentSequence != kLookNormal) SetFrame(0, kLookNormal);
  return false;
}

bool OClipEdit::OnMouseDown(int x, int y) {
  if (!Contains(x, y, true)) {
    SetFocus(false);
    SetFrame(0, kKeepSequence);
    return false;
  }
  SetFocus(true);
  SetFrame(0, SequenceTotal() < 2 ? kKeepSequence : kLookPressed);
  return true;
}

// The pixel width of the characters from scroll up to the caret, which is the caret's x inside the
// box: for "hello" with scroll 1 and caret 4 it measures "ell". It is 0 when nothing lies between,
// when that run reaches kMeasureLimit or when measuring fails.
int OClipEdit::CaretX() {
  const auto from = static_cast<std::size_t>(std::max(scroll, 0));
  const auto to = std::min(static_cast<std::size_t>(std::max(caret, 0)), text.size());
  if (from >= to) return 0;
  const std::string shown = text.substr(from, to - from);
  if (shown.size() >= kMeasureLimit) return 0;
  // Measured in this edit's font even when other text was drawn since.
  g_currentFont = font;
  g_currentFont.backgroundColor = textLayer->fillColor;
  int measuredWidth = 0;
  int measuredHeight = 0;
  if (textLayer->GetTextExtent(shown.c_str(), &measuredWidth, &measuredHeight) == 0) return 0;
  return measuredWidth;
}

// Scroll for a caret at the end of what it follows: the smallest scroll that
// keeps the caret inside the box, then one step back.
void OClipEdit::ScrollToCaret() {
  scroll = 0;
  while (scroll < caret && CaretX() > VisibleWidth()) ++scroll;
  if (scroll > 0) --scroll;
}

void OClipEdit::KeepCaretInText() {
  // The owner may have set a shorter text under the caret.
  caret = std::clamp(caret, 0, static_cast<std::int32_t>(text.size()));
  scroll = std::clamp(scroll, 0, caret);
}

int OClipEdit::OnKeyDown(int key, int) {
  KeepCaretInText();
  const int length = static_cast<int>(text.size());
  switch (key) {
    case kKeyLeft:
      if (caret <= 0) break;
      if (caret == scroll) {
        --scroll;
        RenderText();
      }
      --caret;
      PlaceCaret();
      break;
    case kKeyRight:
      if (caret >= length) break;
      // The test uses the caret's x before the step, so the view moves one character once the
      // caret is already past the box.
      if (CaretX() > VisibleWidth()) {
        ++scroll;
        RenderText();
      }
      ++caret;
      PlaceCaret();
      break;
    case kKeyDelete:
      if (caret >= length) break;
      // Only the character after the caret goes, so the caret keeps its place and is not placed
      // again.
      text.erase(static_cast<std::size_t>(caret), 1);
      RenderText();
      break;
    case kKeyHome:
      caret = 0;
      scroll = 0;
      RenderText();
      PlaceCaret();
      break;
    case kKeyEnd:
      caret = length;
      ScrollToCaret();
      RenderText();
      PlaceCaret();
      break;
    default:
      break;
  }
  return 0;
}

void OClipEdit::OnChar(char character, int) {
  const auto code = static_cast<unsigned char>(character);
  KeepCaretInText();
  if (code == kCharBackspace && caret > 0) {
    text.erase(static_cast<std::size_t>(caret - 1), 1);
    --caret;
    ScrollToCaret();
  } else if (code >= kFirstPrintable && code <= kLastPrintable &&
      static_cast<std::int32_t>(text.size()) < limit) {
    text.insert(text.begin() + caret, character);
    ++caret;
    if (CaretX() > VisibleWidth()) ++scroll;
  }
  RenderText();
  PlaceCaret();
}

void OClipEdit::RenderText() {
  textLayer->xOffset = textBox.left;
  textLayer->yOffset = textBox.top;
  textLayer->Create(std::max(1, VisibleWidth()), std::max(1, textBox.bottom - textBox.top),
                    kUseFillColor);
  g_currentFont = font;
  g_currentFont.backgroundColor = textLayer->fillColor;
  // Drawing starts at the scroll index, clamped to the text length, so characters scrolled off the
  // left are not drawn.
  const std::size_t from = std::min(static_cast<std::size_t>(std::max(scroll, 0)), text.size());
  textLayer->TextOut(text.c_str() + from, 0, 0);
  textLayer->SetColorKey(kTakeTopLeft);
}

void OClipEdit::PlaceCaret() {
  // The caret is 2 pixels wide and as tall as the font size, filled with the text colour and keyed
  // on the background colour.
  caretLayer->Create(kCaretWidth, font.size, font.textColor);
  caretLayer->SetColorKey(font.backgroundColor);
  // An empty text puts the caret at the start of the box, not where the last
  // character was.
  caretLayer->xOffset = textBox.left + (text.empty() ? 0 : CaretX());
  caretLayer->yOffset = textBox.top + kCaretTopGap;
}

void OClipEdit::Update(int elapsed) {
  if (caretLayer->pixels->width + caretLayer->pixels->height == 0) return;
  // caretTimer is static: every edit adds its elapsed time, and whichever call takes it past 300
  // ms swaps its own caret and resets it. With 100 ms updates the fourth call swaps, since 300
  // does not exceed the period.
  caretTimer += elapsed;
  if (caretTimer <= kCaretBlinkPeriod) return;
  caretTimer = 0;
  const bool showsBackground = caretLayer->fillColor == font.backgroundColor;
  // Each swap exchanges fill and key: filled with the text colour the caret is keyed on the
  // background colour, and filled with the background colour it is keyed on the text colour.
  caretLayer->fillColor = showsBackground ? font.textColor : font.backgroundColor;
  caretLayer->Fill(nullptr);
  caretLayer->SetColorKey(showsBackground ? font.backgroundColor : font.textColor);
}

// ---- OClipCheckBox ----

OClipCheckBox::OClipCheckBox() : extraLayer(std::make_unique<OBitmap>()) { Reset(); }

void OClipCheckBox::Reset() {
  ticked = false;
  layers.push_back(extraLayer.get());
}

void OClipCheckBox::Check() {
  ticked = true;
  SetFrame(0, kCheckTicked);
}

void OClipCheckBox::Uncheck() {
  ticked = false;
  SetFrame(0, kCheckUnticked);
}

bool OClipCheckBox::OnMouseMove(int x, int y, bool buttonDown) {
  if (!Contains(x, y, false)) {
    SetFrame(0, StateLook());
    return false;
  }
  // Without the full set of looks only the tick state is shown; with it, a button-up move shows
  // the hover look and a drag leaves the look alone.
  if (!HasAllLooks()) {
    SetFrame(0, StateLook());
  } else if (!buttonDown) {
    SetFrame(0, HoverLook());
  }
  return true;
}

bool OClipCheckBox::OnMouseDown(int x, int y) {
  if (!BeginPress(x, y, false)) {
    SetFrame(0, StateLook());
    return false;
  }
  SetFrame(0, HasAllLooks() ? PressedLook() : StateLook());
  return true;
}

bool OClipCheckBox::OnMouseUp(int x, int y) {
  // Only the release of a press begun on the box is its click.
  if (!pressed || !Contains(x, y, false)) {
    OnMouseMove(x, y, false);
    return false;
  }
  // The tick flips on release, and the look is chosen after the flip.
  ticked = !ticked;
  SetFrame(0, HasAllLooks() ? PressedLook() : StateLook());
  return true;
}

int OClipCheckBox::OnKeyDown(int, int) {
  // Any key toggles the tick, through Check and Uncheck so that the look follows it.
  if (ticked) {
    Uncheck();
  } else {
    Check();
  }
  return 0;
}
