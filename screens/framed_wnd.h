#pragma once
// The base of every dialog: a screen shown modally over the current one, with
// its dialog picture, its buttons (declared as a table), OK and Cancel mapped
// to the results 0 and 1, Enter and Esc, the click sound, and four frame
// strips that show the screen below, darkened, along the dialog's edges.

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/screen.h"

class OClip;
class OClipButton;
class OClipControl;

// What a button of a dialog's table does on its own.
enum class DialogCommand {
  kNone,    // the dialog handles it in OnCommand
  kOk,      // the OK control
  kCancel,  // the Cancel control
};

// One coordinate of a button of a dialog's table.
struct DialogPlace {
  enum Anchor { kStart, kEnd, kCentre };
  Anchor anchor = kStart;
  int offset = 0;  // from the left/top edge, or the button's far side from the right/bottom

  static DialogPlace At(int offset) { return {kStart, offset}; }
  // The dialog's size minus the button's own size minus `margin`.
  static DialogPlace FromEnd(int margin) { return {kEnd, margin}; }
  static DialogPlace Centred() { return {kCentre, 0}; }
  // Where a button of `own` pixels stands in a dialog of `total` pixels.
  int Resolve(int total, int own) const;
};

// A row of a dialog's button table.
struct DialogButton {
  int entry;            // the g_buttons entry the button copies
  DialogPlace x, y;
  double depth;
  DialogCommand command;
  OClipButton** slot;   // receives the button (owned by the drawing list)
};

class AFramedWnd : public OEngine {
 public:
  // The three pointers are optional; the strips are made and added at once.
  AFramedWnd(OWindow* window, int x, int y, int width, int height, OClip* content,
             OClipControl* okControl, OClipControl* cancelControl);
  ~AFramedWnd() override;

  // A release that reached a control plays the click sound.
  OClipControl* OnLButtonUp(int x, int y) override;
  // Enter is OK and Esc is Cancel, with or without such controls; other keys
  // go to the screen's controls. Returns 0.
  int OnKeyDown(int key, int modifiers) override;
  // The OK control leads to OnOk, the Cancel control to OnCancel.
  void OnCommand(OClipControl* control) override;
  // Rebuilds the strips from the screen that is current now, then shows.
  void Show(OEngine** slot) override;
  void Close(int result) override;

  // Background 0xE6E6E6; adds the OK and Cancel controls (when not added
  // yet), the picture at (5, 5) and the content. Subclasses fill their
  // picture and buttons first.
  virtual bool Init();
  // Centred at the top; null clears it.
  virtual void SetContent(OClip* clip);
  virtual void OnOk() {}
  virtual void OnCancel() {}

  // The dialog picture becomes a copy of the g_pictures entry.
  void FillPicture(int entry);
  // Makes, places and adds the buttons of the table; the OK and Cancel rows
  // become the OK and Cancel controls.
  void AddButtons(std::initializer_list<DialogButton> table);
  // Adds a clip or control made by the dialog; one the screen refuses (an
  // empty clip) is kept by the dialog instead, so pointers to it stay valid.
  void KeepClip(OClip* clip);
  void KeepControl(OClipControl* control);
  // Places a clip by the rules of the table.
  void Place(OClip* clip, DialogPlace x, DialogPlace y, double depth) const;

  OClip* content = nullptr;          // in the drawing list once set
  OClip* picture = nullptr;          // in the drawing list after Init
  OClipControl* okControl = nullptr;
  OClipControl* cancelControl = nullptr;
  OClip* bottomStrip = nullptr;      // the strips are in the drawing list
  OClip* rightStrip = nullptr;
  OClip* leftStrip = nullptr;
  OClip* topStrip = nullptr;
  std::unique_ptr<OBitmap> overlay;  // darkens the strips

 private:
  struct StripSpec;
  OClip* MakeStrip();
  void BuildStrip(OClip* strip, const StripSpec& spec, const OEngine& below);
  bool IsControl(const OClipControl* control) const;

  std::unique_ptr<OClip> pendingPicture;  // until Init adds it
  std::vector<std::unique_ptr<OClip>> refused;
};
