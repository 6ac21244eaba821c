#pragma once
// Clips that answer the mouse and the keyboard: buttons, the one-line edit
// field and check boxes. Their looks are the clip's sequences. A screen
// (engine/screen.h) passes them mouse events in screen coordinates and keys
// while they are focused, and turns a release on a pressed control into
// OEngine::OnCommand.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/bitmap.h"
#include "engine/clip.h"

// Sequences of a button (and of an edit field): a missing one shows sequence 0.
enum ButtonLook : int {
  kLookNormal = 0,
  kLookPressed = 1,
  kLookHover = 2,
};

// Sequences of a check box. With fewer than kCheckLookCount sequences only
// the first two are used.
enum CheckLook : int {
  kCheckUnticked = 0,
  kCheckTicked = 1,
  kCheckPressedUnticked = 2,
  kCheckPressedTicked = 3,
  kCheckHoverUnticked = 4,
  kCheckHoverTicked = 5,
  kCheckLookCount = 6,
};

class OClipControl : public OClip {
 public:
  OClipControl();
  ~OClipControl() override = default;

  // Coordinates are screen coordinates, the space of the clip's x and y. Each
  // answers whether the event concerned this control.
  virtual bool OnMouseMove(int x, int y, bool buttonDown);
  virtual bool OnMouseDown(int x, int y);
  virtual bool OnMouseUp(int x, int y);
  virtual int OnKeyDown(int key, int modifiers);
  virtual void OnChar(char character, int modifiers);
  // Without an override a control never becomes focused.
  virtual void SetFocus(bool on);

  void ClearFlags();
  // True where layer 0's picture is absent or shows its colour key.
  bool IsTransparentAt(int x, int y) const;

  bool pressed;        // a press began on it; cleared at every release
  bool focused;        // keys and characters reach it
  bool shapedHitTest;  // transparent pixels do not count as inside

 protected:
  // Inside the clip's rectangle, both edges included, and not on a
  // transparent pixel when the hit test is shaped.
  bool Contains(int x, int y, bool mustBeVisible) const;
  // A press inside marks the control pressed; answers whether it was inside.
  bool BeginPress(int x, int y, bool mustBeVisible);
  // SetFrame (0, look) unless that sequence is shown already.
  void ShowLook(int look);
  int SequenceTotal() const { return static_cast<int>(sequences.size()); }
};

// Normal, pressed while a press that began on it is held over it, hover
// while the mouse is over it with the button up.
class OClipButton : public OClipControl {
 public:
  OClipButton() = default;
  ~OClipButton() override = default;

  bool OnMouseMove(int x, int y, bool buttonDown) override;
  bool OnMouseDown(int x, int y) override;
  // The move with the button up: true for a release inside whose hover look
  // was not yet shown, so a release after a press on the button answers true.
  bool OnMouseUp(int x, int y) override;
  int OnKeyDown(int key, int modifiers) override;
  // Shows the hover look (on) or the normal look; never sets focused.
  void SetFocus(bool on) override;
};

// A single-line text entry drawn as two layers over the clip's picture: the
// rendered text and, while focused, a blinking caret. The owner sets text,
// limit, font and text box directly and then calls RenderText.
class OClipEdit : public OClipButton {
 public:
  OClipEdit();
  ~OClipEdit() override = default;

  bool LoadFromFile(const char* path) override;
  void CopyFrom(const OClip* source) override;
  // The caret blink; an edit runs no frame animation.
  void Update(int elapsed) override;
  bool OnMouseMove(int x, int y, bool buttonDown) override;
  bool OnMouseDown(int x, int y) override;
  // Left, Right, Delete, Home and End.
  int OnKeyDown(int key, int modifiers) override;
  // Backspace, and printable characters 32 to 127 up to the limit.
  void OnChar(char character, int modifiers) override;
  // Focusing puts the caret at the start of the text.
  void SetFocus(bool on) override;

  void Reset();
  void RenderText();
  void PlaceCaret();
  // Width in the edit's font of the characters from the scroll index to the
  // caret.
  int CaretX();

  std::string text;   // only characters 32 to 127
  std::int32_t caret;  // index of the character the caret stands before
  std::int32_t limit;  // maximum length
  Rect textBox;        // clip coordinates; left and top are the text origin
  FontRecord font;
  std::unique_ptr<OBitmap> textLayer;
  std::unique_ptr<OBitmap> caretLayer;
  bool caretAttached;  // the caret layer is in the layer list
  std::int32_t scroll;  // index of the first character drawn

  // Milliseconds since the last caret swap, shared by every edit field.
  static std::int32_t caretTimer;

 private:
  int VisibleWidth() const { return textBox.right - textBox.left; }
  void AttachLayer(OBitmap* layer);
  void ScrollToCaret();
  void KeepCaretInText();
};

// Toggles between unticked and ticked at a release inside it that ends a
// press begun on it, like a button's click.
class OClipCheckBox : public OClipControl {
 public:
  OClipCheckBox();
  ~OClipCheckBox() override = default;

  bool OnMouseMove(int x, int y, bool buttonDown) override;
  bool OnMouseDown(int x, int y) override;
  // True only for the click, which toggles; any other release shows the look
  // of the button up.
  bool OnMouseUp(int x, int y) override;
  // Toggles the state.
  int OnKeyDown(int key, int modifiers) override;

  void Reset();
  void Check();
  void Uncheck();

  bool ticked;
  // A layer nothing is drawn into; loading or copying the clip drops it.
  std::unique_ptr<OBitmap> extraLayer;

 private:
  int StateLook() const { return ticked ? kCheckTicked : kCheckUnticked; }
  int PressedLook() const { return ticked ? kCheckPressedTicked : kCheckPressedUnticked; }
  int HoverLook() const { return ticked ? kCheckHoverTicked : kCheckHoverUnticked; }
  bool HasAllLooks() const { return SequenceTotal() >= kCheckLookCount; }
};
