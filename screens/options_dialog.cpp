/*
 * Builds the options dialog and two widgets it uses, each made of copies of g_buttons check boxes:
 * AProgressBar, a row of segments ticked up to a value, and ARadioGroup, a column with one box
 * ticked. Init adds OK and Cancel, the level group, the sound and Autosave boxes, the speed bar
 * and one skin picker per colour made from scaled piece pictures. Show loads the game screen's
 * settings; a release then writes speed and skins at once, while the level waits for OK. OK with a
 * changed level opens the restart dialog, whose answer closes this dialog or puts the level back.
 */
#include "screens/options_dialog.h"

#include "engine/clip.h"
#include "engine/controls.h"
#include "screens/confirm_dialogs.h"
#include "screens/game_wnd.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

namespace {

constexpr double kButtonDepth = -4;
constexpr int kButtonsAboveBottom = 70;  // the buttons' top, from the dialog's bottom
constexpr int kButtonMargin = 50;
constexpr int kLevelX = 130, kLevelY = 45;
constexpr int kLevelDepth = -15;
constexpr int kCheckBoxX = 130;
constexpr int kSoundY = 390, kAutosaveY = 430;
constexpr double kCheckBoxDepth = -1;
constexpr int kSpeedX = 107, kSpeedY = 252;
constexpr int kSpeedDepth = 0;
// The speed shown before the first Show sets the game's.
constexpr unsigned kFirstSpeed = 3;
constexpr int kPreviewSize = 30;
constexpr int kPickerX = 80, kPickerStep = 40, kPickerY = 335;
constexpr int kFramesPerSkin = 2;  // each skin shows as two frames of one preview

// A new box copying the g_buttons entry; the caller owns it until it is added.
OClipCheckBox* CopyCheckBox(int entry) {
  auto* box = new OClipCheckBox();
  box->CopyFrom(g_buttons[entry]);
  return box;
}

void AddOwned(OEngine* owner, OClip* clip) {
  // Only an empty clip is refused; the lists' entries never are.
  if (!owner->AddClip(clip)) delete clip;
}

void SetTicked(OClipCheckBox* box, bool ticked) {
  if (ticked) {
    box->Check();
  } else {
    box->Uncheck();
  }
}

}  // namespace

// --- Value bar ---

AProgressBar::AProgressBar(OEngine* owner, int count, int x, int y, bool ownImages,
                           OClip* extra, int depth)
    : owner(owner), extra(extra), ownImages(ownImages), left(x), top(y), depth(depth) {
  // The extra clip goes into the owner before any segment.
  if (extra != nullptr) AddOwned(owner, extra);
  for (int k = 0; k < count; ++k) {
    // With ownImages segment k copies entry kButtonLevelBox + k; without it every segment uses
    // kButtonLevelBox.
    OClipCheckBox* segment = CopyCheckBox(kButtonLevelBox + (ownImages ? k : 0));
    // Segments run left to right one pixel apart: with widths of 20 the first sits at left+1, the
    // second at left+22. A refused segment still advances runningWidth, leaving its gap.
    segment->x = left + runningWidth + 1;
    segment->y = top;
    segment->z = depth;
    segment->Uncheck();
    runningWidth += segment->width + 1;
    if (!owner->AddControl(segment)) {
      delete segment;
      continue;
    }
    segments.push_back(segment);
  }
}

AProgressBar::~AProgressBar() {
  // Controls come out of the owner in reverse order of adding.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) owner->RemoveControl(*it);
  if (extra != nullptr) owner->RemoveClip(extra);
}

void AProgressBar::SetValue(unsigned newValue) {
  // A value above the segment count is ignored.
  if (newValue > segments.size()) return;
  // A value of the segment count ticks them all; there is no segment past them.
  for (std::size_t k = 0; k < segments.size(); ++k) SetTicked(segments[k], k <= newValue);
  value = static_cast<std::int32_t>(newValue);
}

// Every clicked control may be passed; one that is not a segment returns false and changes
// nothing.
bool AProgressBar::OnClick(OClipControl* control) {
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (segments[k] == control) {
      SetValue(static_cast<unsigned>(k));
      return true;
    }
  }
  return false;
}

// --- One-of-many boxes ---

ARadioGroup::ARadioGroup(OEngine* owner, const std::vector<OClip*>& labelClips, int x, int y,
                         int depth, int gap)
    : owner(owner), left(x), top(y), depth(depth) {
  int runningHeight = 0;
  // The labels start right of the option check box's width plus the gap.
  const int labelX = x + g_buttons[kButtonOptionCheck]->width + gap;
  for (std::size_t k = 0; k < labelClips.size(); ++k) {
    OClipCheckBox* box = CopyCheckBox(kButtonLevelBox);
    OClip* label = labelClips[k];
    // Heights are summed before placing, so box k sits below entries 0 to k: heights of 20 with
    // gap 0 put the boxes at y+20 and y+40.
    runningHeight += label != nullptr ? label->height : box->height;
    box->x = x;
    box->y = y + runningHeight + static_cast<int>(k) * gap;
    box->z = depth;
    // A refused box is deleted with its label skipped, so boxes holds only added ones and indexes
    // count those.
    if (!owner->AddControl(box)) {
      delete box;
      continue;
    }
    boxes.push_back(box);
    if (label == nullptr) continue;
    label->x = labelX;
    // The label is centred on its box: a 30 high box and a 20 high label put it 5 below the box's
    // top.
    label->y = box->y + (box->height - label->height) / 2;
    label->z = depth;
    labels.push_back(label);
    AddOwned(owner, label);
  }
}

ARadioGroup::~ARadioGroup() {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) owner->RemoveControl(*it);
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) owner->RemoveClip(*it);
}

void ARadioGroup::Select(unsigned index) {
  // An index past the boxes is ignored; otherwise exactly one box is ticked.
  if (index >= boxes.size()) return;
  for (OClipCheckBox* box : boxes) box->Uncheck();
  boxes[index]->Check();
  selected = static_cast<std::int32_t>(index);
}

bool ARadioGroup::OnClick(OClipControl* control) {
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    if (boxes[k] == control) {
      Select(static_cast<unsigned>(k));
      return true;
    }
  }
  return false;
}

// --- The dialog ---

AOptionsWnd::AOptionsWnd(OWindow* window, int x, int y, int width, int height)
    : AFramedWnd(window, x, y, width, height, nullptr, nullptr, nullptr) {}

AOptionsWnd::~AOptionsWnd() {
  // The two groups take their controls out of this dialog while it still exists, the speed bar
  // first.
  speedBar.reset();
  levelGroup.reset();
}

OClipCheckBox* AOptionsWnd::AddCheckBox(int y) {
  OClipCheckBox* box = CopyCheckBox(kButtonOptionCheck);
  box->x = kCheckBoxX;
  box->y = y;
  box->z = kCheckBoxDepth;
  KeepControl(box);
  return box;
}

// Each piece picture's first frame is scaled to 30 by 30, in the same skin*kColorCount+color
// layout; a missing table, clip or frame leaves its preview empty.
void AOptionsWnd::MakePreviews() {
  for (int i = 0; i < kSkinCount * kColorCount; ++i) {
    const OClip* clip = g_global.m_pieceClips != nullptr ? g_global.m_pieceClips[i] : nullptr;
    const OBitmap* frame = clip != nullptr ? clip->FirstPicture() : nullptr;
    if (frame != nullptr) skinPreviews[i] = frame->Scaled(kPreviewSize, kPreviewSize);
  }
}

void AOptionsWnd::MakePickers() {
  for (int c = 0; c < kColorCount; ++c) {
    auto* picker = new OClip();
    for (int skin = 0; skin < kSkinCount; ++skin) {
      const OBitmap* preview = skinPreviews[skin * kColorCount + c].get();
      if (preview == nullptr) continue;
      // Frames of their own that share the preview's pixels: the clip owns
      // and deletes its frames, the dialog its previews.
      for (int n = 0; n < kFramesPerSkin; ++n) picker->AddFrame(new OBitmap(preview));
    }
    picker->x = kPickerX + kPickerStep * c;
    picker->y = kPickerY;
    picker->z = g_global.m_pieceLayer;
    picker->visible = true;
    picker->stopped = true;
    skinPickers[c] = picker;
    KeepClip(picker);
  }
  ShowSkins();
}

void AOptionsWnd::ShowSkins() {
  for (int c = 0; c < kColorCount; ++c) {
    // Skin 3 of a colour shows frame 6 of its picker.
    skinPickers[c]->SetFrame(kFramesPerSkin * g_global.m_skins[c], -1);
  }
}

bool AOptionsWnd::Init() {
  FillPicture(kPictureOptions);
  const DialogPlace row = DialogPlace::FromEnd(0);
  AddButtons({{kButtonOk, DialogPlace::At(kButtonMargin), row, kButtonDepth, DialogCommand::kOk,
               &okButton},
              {kButtonCancel, DialogPlace::FromEnd(kButtonMargin), row, kButtonDepth,
               DialogCommand::kCancel, &cancelButton}});
  // The buttons' row is moved to 70 above the bottom: in a 480 high dialog, y 410.
  okButton->y = height - kButtonsAboveBottom;
  cancelButton->y = height - kButtonsAboveBottom;
  AFramedWnd::Init();
  // kLevelCount boxes with no labels, no gap.
  levelGroup = std::make_unique<ARadioGroup>(this, std::vector<OClip*>(kLevelCount, nullptr),
                                             kLevelX, kLevelY, kLevelDepth, 0);
  soundBox = AddCheckBox(kSoundY);
  autosaveBox = AddCheckBox(kAutosaveY);
  speedBar = std::make_unique<AProgressBar>(this, kSpeedSegments, kSpeedX, kSpeedY, false,
                                            nullptr, kSpeedDepth);
  speedBar->SetValue(kFirstSpeed);
  MakePreviews();
  MakePickers();
  return true;
}

void AOptionsWnd::Show(OEngine** slot) {
  AGameWnd& game = *g_gameScreen;
  speedBar->SetValue(static_cast<unsigned>(game.gameSpeed));
  // openingLevel keeps the level at opening so OK can tell whether it changed.
  selectedLevel = openingLevel = game.level;
  levelGroup->Select(static_cast<unsigned>(game.level));
  SetTicked(soundBox, game.sound);
  SetTicked(autosaveBox, game.autosave);
  ShowSkins();
  AFramedWnd::Show(slot);
}

bool AOptionsWnd::PickerHit(const OClip& picker, int x, int y) const {
  // Window coordinates become the dialog's by its origin; both edges count, so a picker takes
  // width+1 pixels.
  const int px = x - originX, py = y - originY;
  return px >= picker.x && px <= picker.x + picker.width && py >= picker.y &&
         py <= picker.y + picker.height;
}

OClipControl* AOptionsWnd::OnLButtonUp(int x, int y) {
  OClipControl* hit = AFramedWnd::OnLButtonUp(x, y);
  speedBar->OnClick(hit);
  // The speed is written to the game screen at every release, before OK.
  g_gameScreen->gameSpeed = speedBar->value;
  if (levelGroup->OnClick(hit)) selectedLevel = levelGroup->selected;
  for (int c = 0; c < kColorCount; ++c) {
    if (!PickerHit(*skinPickers[c], x, y)) continue;
    // Each hit steps its colour to the next skin, the last wrapping to 0.
    g_global.m_skins[c] = (g_global.m_skins[c] + 1) % kSkinCount;
    skinPickers[c]->SetFrame(kFramesPerSkin * g_global.m_skins[c], -1);
  }
  return hit;
}

void AOptionsWnd::OnOk() {
  // An unchanged level closes at once; a changed one waits for the restart dialog's answer in
  // OnChildClosed.
  if (selectedLevel == openingLevel) {
    Close(kResultOk);
  } else {
    ShowRestart();
  }
}

void AOptionsWnd::OnCancel() { Close(kResultCancel); }

void AOptionsWnd::OnChildClosed(OEngine* child, int result) {
  // Only the restart dialog's answer matters: OK closes this dialog too, anything else restores
  // the opening level and keeps it open.
  if (child != g_restartWnd) return;
  if (result == kResultOk) {
    Close(kResultOk);
    return;
  }
  selectedLevel = openingLevel;
  levelGroup->Select(static_cast<unsigned>(openingLevel));
}
