#pragma once
// The options dialog: skill level, Sound, Autosave, the game speed and the
// look (skin) of each of the six piece colours. The level, Sound and Autosave
// go back to the game screen only on OK; the speed and the skins are written
// when clicked. A changed level asks the restart confirmation first.
// AProgressBar (a row of boxes acting as a value bar) and ARadioGroup (a
// column of boxes of which one is ticked) build its controls.

#include <cstdint>
#include <memory>
#include <vector>

#include "games/global.h"
#include "screens/framed_wnd.h"

class OBitmap;
class OClip;
class OClipButton;
class OClipCheckBox;

inline constexpr int kSpeedSegments = 5;

// A row of check boxes that shows a value: boxes 0 to the value are ticked.
class AProgressBar {
 public:
  // Adds the extra clip (when given) and the segments to the owner, each a
  // copy of g_buttons entry 10 (or 10 + k with own images), one pixel apart.
  AProgressBar(OEngine* owner, int count, int x, int y, bool ownImages, OClip* extra,
               int depth);
  AProgressBar(const AProgressBar&) = delete;
  AProgressBar& operator=(const AProgressBar&) = delete;
  // Takes the segments, last first, and the extra clip off the owner.
  virtual ~AProgressBar();
  // A click on segment k sets the value k.
  virtual bool OnClick(OClipControl* control);
  // Up to the number of segments; ticks only segments that exist.
  void SetValue(unsigned value);

  OEngine* owner;
  std::vector<OClipCheckBox*> segments;  // owned by the owner's drawing list
  OClip* extra;
  std::int32_t value = 0;
  bool ownImages;
  std::int32_t left, top, runningWidth = 0, depth;
};

// A column of check boxes of which exactly one is ticked once selected.
class ARadioGroup {
 public:
  // One box per entry of `labels` (null: no label), each a copy of
  // g_buttons entry 10, stacked below y; a label stands right of its box.
  ARadioGroup(OEngine* owner, const std::vector<OClip*>& labels, int x, int y, int depth,
              int gap);
  ARadioGroup(const ARadioGroup&) = delete;
  ARadioGroup& operator=(const ARadioGroup&) = delete;
  virtual ~ARadioGroup();
  virtual bool OnClick(OClipControl* control);
  // Ticks box `index` alone; an index past the boxes changes nothing.
  void Select(unsigned index);

  OEngine* owner;
  std::vector<OClipCheckBox*> boxes;  // owned by the owner's drawing list
  std::vector<OClip*> labels;
  std::int32_t selected = 0;
  std::int32_t left, top, depth;
};

class AOptionsWnd : public AFramedWnd {
 public:
  AOptionsWnd(OWindow* window, int x, int y, int width, int height);
  ~AOptionsWnd() override;

  // The controls react; then the speed, the level and the skin pickers.
  OClipControl* OnLButtonUp(int x, int y) override;
  // The restart confirmation's answer to a changed level.
  void OnChildClosed(OEngine* child, int result) override;
  // Loads the speed, level, Sound, Autosave and skins afresh.
  void Show(OEngine** slot) override;
  bool Init() override;
  // Closes with 0, or asks the restart confirmation when the level changed.
  void OnOk() override;
  void OnCancel() override;

  OClipButton* okButton = nullptr;  // the controls and pickers are in the
  OClipButton* cancelButton = nullptr;  // drawing list after Init
  std::unique_ptr<ARadioGroup> levelGroup;
  std::int32_t openingLevel = 0;
  OClipCheckBox* soundBox = nullptr;
  OClipCheckBox* autosaveBox = nullptr;
  std::unique_ptr<AProgressBar> speedBar;
  std::int32_t selectedLevel = 0;
  // Entry skin x 6 + colour: the first frame of that piece clip at 30 x 30.
  std::unique_ptr<OBitmap> skinPreviews[kSkinCount * kColorCount];
  OClip* skinPickers[kColorCount] = {};

 private:
  OClipCheckBox* AddCheckBox(int y);
  void MakePreviews();
  void MakePickers();
  // Each picker shows the skin its colour has now.
  void ShowSkins();
  bool PickerHit(const OClip& picker, int x, int y) const;
};
