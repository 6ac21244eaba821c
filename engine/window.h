#pragma once
// The program's one top-level window and its frame loop: creates the window,
// turns platform events into calls of virtual handlers, and ticks at a fixed
// interval with the real elapsed time. It also copies pictures to the window,
// moves, shows and minimises it, and switches full screen on and off.
// ShellOpen is the web-page opener.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bitmap.h"
#include "platform/platform.h"

// A command the window reacts to by its identifier (the program adds none).
struct OCommandItem {
  std::uint16_t identifier = 0;
};

// How Show presents the window (the start-up show state given to Create).
enum ShowCommand : int {
  kShowHidden = 0,
  kShowNormal = 1,
  kShowMinimized = 2,
};

// The icon file holds the window's large and small icon, these many pixels
// square, as the two frames of a clip file.
inline constexpr int kLargeIconSide = 32;
inline constexpr int kSmallIconSide = 16;

inline constexpr int kTitleCapacity = 1024;  // 1023 characters and the zero
inline constexpr int kDefaultTickInterval = 100;
// With reportFrames, the loop reports once every this many ticks.
inline constexpr int kFrameReportTicks = 5;

class OWindow {
 public:
  OWindow() = default;
  OWindow(const OWindow&) = delete;
  OWindow& operator=(const OWindow&) = delete;
  virtual ~OWindow() = default;

  // Handlers, overridden by the program's window. The results of all but
  // OnCreate are not used, so they return nothing.
  // Called by Create once the window exists; false makes Create fail.
  virtual bool OnCreate();
  // After the loop has ended, and when OnCreate fails.
  virtual void OnDestroy() {}
  // One frame; elapsed is the real time since the previous tick.
  virtual void OnTick(int /*elapsed*/) {}
  // The window needs its picture (also when it is shown or hidden); always 0.
  virtual void OnPaint(int /*unused*/) {}
  // Positions are client pixels as unsigned 16-bit numbers (0 to 65535).
  virtual void OnMouseMove(int /*x*/, int /*y*/) {}
  virtual void OnLButtonDown(int /*x*/, int /*y*/) {}
  virtual void OnRButtonDown(int /*x*/, int /*y*/) {}
  virtual void OnLButtonUp(int /*x*/, int /*y*/) {}
  virtual void OnRButtonUp(int /*x*/, int /*y*/) {}
  // Virtual keys (platform/keys.h) with the modifier bits held now.
  virtual void OnKeyDown(int /*key*/, int /*modifiers*/) {}
  virtual void OnKeyUp(int /*key*/, int /*modifiers*/) {}
  // Latin-1 or control characters; codes above 127 arrive negative.
  virtual void OnChar(char /*character*/, int /*modifiers*/) {}
  // After the client size fields were updated.
  virtual void OnSize() {}
  virtual void OnCommand(OCommandItem* /*item*/) {}
  // Whether a press at client (x, y) drags the window; the platform asks
  // where only the window system moves windows (Platform::SetDragTest).
  virtual bool IsDragPoint(int /*x*/, int /*y*/) { return false; }

  // Sets up the display with the window class's icons (iconFile) and creates
  // the (hidden) window, then OnCreate. An icon file that is missing or
  // damaged leaves the window without icons and says so on standard error. A
  // width or height of 0 gives the platform's default size. A display or
  // window that cannot start is a fatal error (engine/fatal.h) with
  // kNoWindowExitCode, in the platform's words when it has some (no desktop),
  // else "Can't register window class" or "Can't create window"; Create then
  // returns false. A failing OnCreate is followed by OnDestroy.
  bool Create(const char* title, const char* className, int width, int height,
              int showCommand);
  // The frame loop: pending events first, else a tick once the interval has
  // passed, else a sleep until the next event or the moment the tick is due.
  // Ends at the quit event and returns its exit code, after OnDestroy.
  int Run();
  void SetTickInterval(int milliseconds);
  int GetTickInterval() const;
  // Shows the window in its start-up show state and paints it.
  void Show();
  // Puts what was blitted on the screen now; the loop does so after every
  // event and frame, this is for drawing before the loop runs.
  void Present();
  // As the system's close command: the window is destroyed and the quit event
  // posted, so Run ends at its next pass.
  void Close();
  // Ignored while full screen. Stores x and y and the non-zero width and
  // height, then moves the window there and shows it.
  void SetPosition(int x, int y, int width, int height);
  // SetPosition in the middle of the screen for this client size, with the
  // top-left corner kept on the screen when the window is the larger.
  void CentreOnScreen(int width, int height);
  // Client pixels; negative left of or above the window.
  void GetCursorPos(int* x, int* y);
  // The desktop's pixel size.
  void GetScreenSize(int* width, int* height);
  // Minimises, or restores when restore is true.
  void Minimize(bool restore);
  // Copies the picture, or the area of it (|right - left| x |bottom - top|
  // from (left, top)), to client (x + left, y + top). Null: nothing.
  void Blit(const OBitmap* picture, int x, int y, const Rect* area = nullptr);
  // How many blits reached the platform so far: a screen that finds it moved
  // since its own last blit knows another one drew on the window.
  std::uint64_t BlitCount() const { return blitCount; }
  // Copies at most n characters of the clipboard's text and a zero into the
  // buffer (n + 1 bytes). false, and the buffer untouched, when there is none.
  bool GetClipboardText(char* buffer, int n);
  // Full screen at 800 x 600 (true at once when already so). Refused: the
  // window is put back as SetWindowed does, and false.
  bool SetFullScreen();
  // Leaves full screen, and in every case moves the window to the stored
  // position and client size. Returns true.
  bool SetWindowed();
  int GetModifiers();
  // Whether the window receives the keyboard (the game pauses without it).
  bool HasFocus();
  // The message table: one platform event onto its handler.
  void HandleMessage(const PlatformEvent& event);
  // OnCommand for every command item with this identifier, in list order.
  void DispatchCommand(int identifier);

  // Read and written directly by the program's window.
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;
  std::int32_t windowX = 0;  // as last given to SetPosition
  std::int32_t windowY = 0;
  char title[kTitleCapacity] = {};
  std::vector<std::unique_ptr<OCommandItem>> commandItems;
  std::int32_t backgroundColor = 0xFFFFFF;  // 0xRRGGBB
  const char* iconFile = nullptr;            // null: no icons of our own
  bool noCaption = false;
  bool noSizingBorder = false;
  std::int32_t tickInterval = kDefaultTickInterval;  // milliseconds
  std::int32_t showCommand = kShowHidden;
  std::uint32_t lastTickTime = 0;
  bool fullScreen = false;
  // Tests set it: every kFrameReportTicks ticks a line on standard error,
  // "frames: tick=<ticks so far> ms=<clock> presented=<frames shown so far>
  // waits=<waits for an event so far> events=<events handled so far>", so
  // that they count what the program did in its own ticks: a loop at rest
  // waits once a tick and once after each event.
  bool reportFrames = false;

 private:
  void CountTick(const Platform& platform, std::uint32_t now);

  std::uint64_t blitCount = 0;
  std::uint64_t tickCount = 0;
  std::uint64_t waitCount = 0;
  std::uint64_t eventCount = 0;
};

// Opens a web page in the user's browser. Only http and https addresses are
// opened; anything else is refused. The result is not reported.
void ShellOpen(const char* target);
