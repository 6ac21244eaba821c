/*
 * Implements the dialog base that every modal dialog derives from. The constructor makes four
 * strip clips and a pending picture. Init adds the OK and Cancel controls, the picture and the
 * content. Show copies the edges of the screen below into the strips, darkened, and only then
 * shows the dialog. Enter, Esc and clicks on the OK or Cancel control all go to the virtual OnOk
 * and OnCancel. The drawing list owns the clips it accepts, and `refused` holds any it turns down.
 */
#include "screens/framed_wnd.h"

#include <algorithm>

#include "engine/clip.h"
#include "engine/controls.h"
#include "platform/keys.h"
#include "screens/image_lists.h"

namespace {

constexpr int kDialogBackground = 0xE6E6E6;
constexpr int kStripFill = 0xFF0000;  // shows where the screen below has no pixels
constexpr int kPictureInset = 5;
constexpr double kPictureDepth = 10;
constexpr double kContentDepth = 0;
constexpr double kFarStripDepth = 25;   // bottom and right: the soft edge
constexpr double kNearStripDepth = 15;  // left and top: the dark edge
constexpr int kThinStrip = 5;
constexpr int kThickStrip = 10;
constexpr int kLightShade = 130;  // overlay levels: larger lets more through
constexpr int kDarkShade = 210;

}  // namespace

// For example, with total 300 and own 60: kEnd with offset 30 gives 210, kCentre gives (300 - 60)
// / 2 = 120 and ignores the offset, and kStart gives the offset as it is.
int DialogPlace::Resolve(int total, int own) const {
  switch (anchor) {
    case kEnd: return total - own - offset;
    case kCentre: return (total - own) / 2;
    case kStart: break;
  }
  return offset;
}

// One strip: its size, the area of the screen below it shows (relative to the
// dialog's place on that screen), the overlay and where the clip stands.
struct AFramedWnd::StripSpec {
  int width, height;
  int areaLeft, areaTop;
  int shade;
  int overlayX, overlayY;
  int clipX, clipY;
  double depth;
};

AFramedWnd::AFramedWnd(OWindow* window, int x, int y, int width, int height, OClip* content,
                       OClipControl* okControl, OClipControl* cancelControl)
    : OEngine(window, x, y, width, height),
      content(content),
      okControl(okControl),
      cancelControl(cancelControl),
      overlay(std::make_unique<OBitmap>()),
      pendingPicture(std::make_unique<OClip>()) {
  bottomStrip = MakeStrip();
  rightStrip = MakeStrip();
  AddClip(bottomStrip);
  AddClip(rightStrip);
  leftStrip = MakeStrip();
  topStrip = MakeStrip();
  AddClip(leftStrip);
  AddClip(topStrip);
  // The picture pointer aliases the pending clip so that FillPicture works before Init. It stays
  // valid after Init releases the clip, because the drawing list or `refused` then owns it.
  picture = pendingPicture.get();
}

AFramedWnd::~AFramedWnd() = default;

OClip* AFramedWnd::MakeStrip() {
  auto* strip = new OClip();
  strip->AddFrame(new OBitmap());
  return strip;
}

bool AFramedWnd::IsControl(const OClipControl* control) const {
  return std::find(controlList.begin(), controlList.end(), control) != controlList.end();
}

void AFramedWnd::KeepClip(OClip* clip) {
  // A clip the screen turns down is owned by the dialog from then on and is freed with it.
  if (!AddClip(clip)) refused.emplace_back(clip);
}

void AFramedWnd::KeepControl(OClipControl* control) {
  if (!AddControl(control)) refused.emplace_back(control);
}

bool AFramedWnd::Init() {
  backgroundColor = kDialogBackground;
  // IsControl prevents a second add when AddButtons has already kept the control through
  // KeepControl.
  if (okControl != nullptr && !IsControl(okControl)) AddControl(okControl);
  if (cancelControl != nullptr && !IsControl(cancelControl)) AddControl(cancelControl);
  // pendingPicture is non-null only on the first Init, so a later Init leaves the picture where it
  // is.
  if (pendingPicture) {
    picture->x = kPictureInset;
    picture->y = kPictureInset;
    picture->z = kPictureDepth;
    KeepClip(pendingPicture.release());
  }
  if (content != nullptr) SetContent(content);
  return true;
}

void AFramedWnd::SetContent(OClip* clip) {
  content = clip;
  if (clip == nullptr) return;
  // Centred horizontally: a 200-wide clip in a 300-wide dialog gets x 50.
  clip->x = (width - clip->width) / 2;
  clip->y = 0;
  clip->z = kContentDepth;
  AddClip(clip);
}

void AFramedWnd::FillPicture(int entry) { picture->CopyFrom(g_pictures[entry]); }

void AFramedWnd::Place(OClip* clip, DialogPlace x, DialogPlace y, double depth) const {
  clip->x = x.Resolve(width, clip->width);
  clip->y = y.Resolve(height, clip->height);
  clip->z = depth;
}

void AFramedWnd::AddButtons(std::initializer_list<DialogButton> table) {
  for (const DialogButton& row : table) {
    auto* button = new OClipButton();
    button->CopyFrom(g_buttons[row.entry]);
    Place(button, row.x, row.y, row.depth);
    // A kNone row sets neither control and is only stored through its slot.
    if (row.command == DialogCommand::kOk) okControl = button;
    if (row.command == DialogCommand::kCancel) cancelControl = button;
    if (row.slot != nullptr) *row.slot = button;
    KeepControl(button);
  }
}

OClipControl* AFramedWnd::OnLButtonUp(int x, int y) {
  OClipControl* control = OEngine::OnLButtonUp(x, y);
  if (control != nullptr) g_interfaceSound.Play(kSoundClick, false);
  return control;
}

int AFramedWnd::OnKeyDown(int key, int modifiers) {
  if (key == kKeyEnter) {
    OnOk();
  } else if (key == kKeyEscape) {
    OnCancel();
  } else {
    OEngine::OnKeyDown(key, modifiers);
  }
  // Every key yields 0, including keys passed on to the engine.
  return 0;
}

void AFramedWnd::OnCommand(OClipControl* control) {
  if (control == nullptr) return;
  // Two separate checks, so a control that is both OK and Cancel runs both handlers.
  if (control == okControl) OnOk();
  if (control == cancelControl) OnCancel();
}

void AFramedWnd::BuildStrip(OClip* strip, const StripSpec& spec, const OEngine& below) {
  OBitmap& bitmap = *strip->frames.front();
  bitmap.Create(spec.width, spec.height, kStripFill);
  // This is the dialog's offset from the screen below: a dialog with origin 200 over a screen with
  // origin 0 gives dx 200, so the right strip of a 300-wide dialog reads from x 200 + 295.
  const int dx = originX - below.originX;
  const int dy = originY - below.originY;
  const int left = dx + spec.areaLeft;
  const int top = dy + spec.areaTop;
  // Only the strip's own area of the screen below is read, and Draw keeps
  // the copy inside the strip.
  const Rect area{left, top, left + spec.width, top + spec.height};
  // Drawing the back buffer at (-left, -top) puts point (left, top) of the screen below at the
  // bitmap's (0, 0).
  bitmap.Draw(below.backBuffer.get(), -left, -top, &area);
  // One overlay bitmap is shared by all four strips and is recreated at each strip's size. Its
  // transparency comes from spec.shade, so the near strips come out darker than the far ones.
  overlay->Create(spec.width, spec.height, 0);
  overlay->transparency = spec.shade;
  // The bottom strip's overlay starts kThickStrip pixels to the right and the right strip's
  // overlay starts kThickStrip pixels down. The left and top overlays start at the corner.
  bitmap.Draw(overlay.get(), spec.overlayX, spec.overlayY);
  strip->width = spec.width;
  strip->height = spec.height;
  strip->x = spec.clipX;
  strip->y = spec.clipY;
  strip->z = spec.depth;
}

void AFramedWnd::Show(OEngine** slot) {
  // With no slot, or an empty slot, the strips are not rebuilt and keep their last contents.
  const OEngine* below = slot != nullptr ? *slot : nullptr;
  if (below != nullptr) {
    const int w = width, h = height;
    // Bottom, right, left and top, matching the strips array below. For a 300×200 dialog, the
    // bottom strip is 300×5, reads rows 195 to 199 of the dialog's area and stands at y 195. The
    // top strip is 300×10 at the origin.
    const StripSpec specs[] = {
        {w, kThinStrip, 0, h - kThinStrip, kLightShade, kThickStrip, 0, 0, h - kThinStrip,
         kFarStripDepth},
        {kThinStrip, h, w - kThinStrip, 0, kLightShade, 0, kThickStrip, w - kThinStrip, 0,
         kFarStripDepth},
        {kThickStrip, h, 0, kThinStrip, kDarkShade, 0, 0, 0, kThinStrip, kNearStripDepth},
        {w, kThickStrip, 0, 0, kDarkShade, 0, 0, 0, 0, kNearStripDepth},
    };
    OClip* strips[] = {bottomStrip, rightStrip, leftStrip, topStrip};
    for (int i = 0; i < 4; ++i) BuildStrip(strips[i], specs[i], *below);
  }
  OEngine::Show(slot);
}

void AFramedWnd::Close(int result) { OEngine::Close(result); }
