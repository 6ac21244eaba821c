#pragma once
// A screen: a rectangle of the main window with its own back buffer, a list of
// clips drawn far to near, the controls that take the mouse and the keyboard,
// and a background colour. Screens stack: Show puts one over the current
// screen, Close takes it off again and hands its result to the screen below.
// Every screen of the program (game screen, intro, dialogs) derives from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bitmap.h"

class OClip;
class OClipControl;
class OWindow;

// How a screen redraws its back buffer each tick.
enum DrawMode : std::int32_t {
  DrawFull = 1,   // the whole back buffer (every dialog)
  DrawDirty = 3,  // only the rectangles where something changed
};

// Results a closed screen hands to the one below.
enum ScreenResult : int {
  kResultOk = 0,      // OK, yes or Enter
  kResultCancel = 1,  // Cancel, no or Esc
};

// Clips move by at most this many frame intervals in one tick.
inline constexpr double kMaxMotionFactor = 5.0;
// Characters taken from the clipboard by one paste.
inline constexpr int kPasteLimit = 100;

class OEngine {
 public:
  // Empty lists, the defaults of Reset, then the window and SetRect.
  OEngine(OWindow* window, int x, int y, int width, int height);
  OEngine(const OEngine&) = delete;
  OEngine& operator=(const OEngine&) = delete;
  // Deletes the back buffer, then every clip and control (DeleteAll).
  virtual ~OEngine();

  // Appends a clip that has frames or sequences and takes ownership of it; a
  // null or empty clip is ignored and stays the caller's (false). Not sorted.
  virtual bool AddClip(OClip* clip);
  // The same test; the control goes to the drawing list (which owns it) and
  // to the control list.
  virtual bool AddControl(OClipControl* control);
  // One frame: motion, animation, lifetime, then the redraw of the draw mode.
  // A DrawFull screen redraws whole only when something in it changed, or when
  // something else was drawn on the window since it was.
  virtual void Tick(int elapsed);
  // The part of `elapsed` that game rules may play: no more than the clips'
  // limit of frame intervals, so a stopped or stalled process costs nothing.
  int PlayableMilliseconds(int elapsed) const;

  // Mouse positions are client pixels; the screen subtracts its origin. Each
  // returns the control that took the event, or null.
  virtual OClipControl* OnMouseMove(int x, int y);
  virtual OClipControl* OnRButtonDown(int x, int y);
  virtual OClipControl* OnRButtonUp(int x, int y);
  virtual OClipControl* OnLButtonDown(int x, int y);
  // The click: a release on the control the press began on calls OnCommand.
  // Afterwards no control is pressed.
  virtual OClipControl* OnLButtonUp(int x, int y);
  // The press ends without a release: the button counts as up and no control
  // is pressed. A screen that loses the input to another ends its press, as
  // the release will reach the other one.
  virtual void EndPress();
  // Whether a press at client (x, y) drags the window (none does here).
  virtual bool IsDragPoint(int /*x*/, int /*y*/) const { return false; }
  // Tab moves the focus, Ctrl+V / Ctrl+Insert / Ctrl+pad 0 paste, any other
  // key goes to the focused controls. Returns 0.
  virtual int OnKeyDown(int key, int modifiers);
  virtual int OnKeyUp(int key, int modifiers);
  // A control was clicked.
  virtual void OnCommand(OClipControl* control);
  // To every focused control.
  virtual void OnChar(char character, int modifiers);
  // A screen shown over this one has closed with this result.
  virtual void OnChildClosed(OEngine* child, int result);
  // Tick is about to remove a clip whose lifetime has ended.
  virtual void OnClipRemoved(OClip* clip);
  // Puts the screen on top of the one `slot` points to (the program's
  // current-screen pointer) and makes the slot point to this screen; the one
  // below ends its press. Without a slot the screen only gets its back buffer.
  virtual void Show(OEngine** slot);
  // Ends the press and takes the screen off the stack: the screen below is
  // current again, redrawn whole, and receives OnChildClosed(this, result).
  virtual void Close(int result);

  // The defaults: no window, DrawFull, black, size and origin 0, no back
  // buffer, not stacked, present on, no skip, left button up.
  void Reset();
  // Origin and size; a new size takes effect at the next Show.
  void SetRect(int x, int y, int width, int height);
  // Empties the control list, then deletes every clip (controls included).
  void DeleteAll();
  // Takes a clip of the drawing list out and deletes it, marking where it was
  // drawn for repainting. False, and nothing deleted, for a clip not listed.
  bool RemoveClip(OClip* clip);
  // RemoveClip, then the control leaves the control list.
  bool RemoveControl(OClipControl* control);
  // The dirty-rectangle redraw notices the change by itself.
  void SetClipVisible(OClip* clip, bool visible);
  // Far clips first (larger depth); equal depths keep their order.
  void SortByDepth();
  static bool DepthGreater(const OClip* a, const OClip* b);
  // The whole back buffer, every clip with every layer, copied to the window.
  // Nothing for a screen that is not shown.
  void RedrawAll();
  // Only the dirty rectangles, each copied to the window on its own.
  void RedrawDirty();
  // The chain of screens below, redrawn whole, lowest first.
  void RedrawUnderlying();

  // Merges a rectangle into a dirty list: every listed rectangle it overlaps
  // is absorbed; the grown rectangle is appended when it is not empty.
  static void MergeRect(std::vector<Rect>& dirty, Rect rect);

  // Read and written directly by the screens built on this class.
  OWindow* window;                                // not owned
  std::vector<Rect> dirtyList;                    // screen coordinates
  std::vector<std::unique_ptr<OClip>> drawingList;  // far to near, controls too
  std::vector<OClipControl*> controlList;         // in the order added; not owned
  DrawMode drawMode;
  std::int32_t backgroundColor;  // 0xRRGGBB
  std::int32_t width;
  std::int32_t height;
  std::int32_t originX;  // position in the main window's client area
  std::int32_t originY;
  bool present;          // copy what was drawn to the window
  bool leftButtonDown;   // a press began on this screen and has not ended
  std::unique_ptr<OBitmap> backBuffer;  // only while shown
  OEngine* underlying;                  // the screen this one was shown over
  bool skipNextRedraw;
  OEngine** currentSlot;                // the slot given to Show

 private:
  class DirtyTracker;

  bool IsListed(const OClip* clip) const;
  double MotionFactor(int elapsed) const;
  // The removal of an ended clip, safe against handlers that remove it first.
  void EndClip(OClip* clip);
  // Every layer of the clip, or only its part inside `area`.
  void DrawLayers(const OClip& clip, const Rect* area);
  bool TrackAt(const OClip& clip, std::size_t rank, std::vector<Rect>& dirty);
  // Compares every clip with how it was last drawn; where that left the back
  // buffer stale goes to dirtyList.
  void TrackChanges();
  bool ChangedSinceDrawn();
  // Copies the back buffer, or the part of it inside `area`, to the window.
  void Present(const Rect* area);
  void CursorPosition(int* x, int* y) const;
  void MoveFocus();
  void Paste();

  // How each clip was last drawn; kept by the screen rather than in the clip,
  // since copying or loading a clip resets the clip's own fields.
  std::unique_ptr<DirtyTracker> tracker;
  // The window's blit count right after the last whole redraw.
  std::uint64_t blitsWhenDrawn = 0;
};
