#pragma once
// The one interface through which the engine reaches the operating system: the
// window and its events, the clock, copying pictures to the window, cursor and
// desktop, focus, full screen, clipboard, message boxes and opening web pages.
// The SDL2 implementation is the real one; tests install a fake (tests/support/).
// Text drawing and sound have interfaces of their own (text_renderer.h,
// audio_device.h) so each can be faked alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rect.h"

// The game's fixed client size; full screen shows exactly this many pixels.
constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

// What the platform reports, already translated into the engine's terms:
// positions in client pixels, keys as our virtual-key numbers (platform/keys.h),
// modifier bits (kModShift, kModCtrl, kModAlt), characters as 0..255.
enum class EventType {
  None,
  Quit,       // the quit message: the frame loop ends
  Close,      // the system asks the window to close
  Size,       // the client size changed
  Paint,      // the window needs its picture
  Show,       // the window was shown or hidden
  KeyDown,
  KeyUp,
  Char,
  MouseMove,
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
};

struct PlatformEvent {
  EventType type = EventType::None;
  // Mouse events: client pixels, each as an unsigned 16-bit number, so a
  // captured mouse left of or above the window gives a value near 65535.
  int x = 0, y = 0;
  int key = 0;           // KeyDown / KeyUp: virtual key
  int character = 0;     // Char: 0..255 (Latin-1 or a control character)
  int exitCode = 0;      // Quit
  bool shown = false;    // Show: shown (true) or hidden
};

// A block of 24-bit pixels (blue, green, red) laid out as the engine's pictures
// are: row r of the block starts at top + r * rowStep (rowStep is negative for
// bottom-up pictures).
struct PixelView {
  const unsigned char* top = nullptr;
  std::ptrdiff_t rowStep = 0;
  int width = 0;
  int height = 0;
};

// A picture the window system shows for the window (taskbar, window
// switcher): pixels 0xAARRGGBB, rows from the top.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Window. RegisterWindowClass prepares the display (it fails when there is
  // none); both report failure so the caller can show its own message box.
  // backgroundColor is 0xRRGGBB: what the window shows before anything is
  // blitted. A width or height of 0 asks for the platform's default size. The
  // window is created hidden.
  virtual bool RegisterWindowClass(const char* className, int backgroundColor) = 0;
  // The window class's icons, the large one first: the window made next has
  // them before it is first shown. None: the window system's own stand-in.
  virtual void SetWindowIcons(std::vector<WindowIcon> /*icons*/) {}
  // After RegisterWindowClass failed because no desktop was found (video did
  // not start, or the only video left draws nowhere): the words for the user,
  // naming what to set or the settings that were tried. Empty for any other
  // failure.
  virtual std::string NoDesktopMessage() const = 0;
  virtual bool CreateMainWindow(const char* title, int width, int height,
                                bool caption, bool sizingBorder) = 0;
  // After CreateMainWindow failed because the display cannot show what the
  // window draws: the words for the user. Empty for any other failure.
  virtual std::string NoWindowMessage() const { return {}; }
  // Idempotent; afterwards HasWindow is false and window calls do nothing.
  virtual void DestroyMainWindow() = 0;
  virtual bool HasWindow() const = 0;
  virtual void GetClientSize(int* width, int* height) = 0;
  virtual void ShowMainWindow(bool show) = 0;
  // Minimises, or restores a minimised window when restore is true.
  virtual void Minimize(bool restore) = 0;
  // Moves the window and sizes its client area, and shows it.
  virtual void SetWindowRect(int x, int y, int width, int height) = 0;
  // Where the window lies on the desktop now, as the window system has it (it
  // may have moved the window: SetDragTest); false where it does not tell
  // (Wayland) and while it has not yet acted on the last SetWindowRect (the
  // place asked stands then), outputs left alone.
  virtual bool GetWindowPos(int* x, int* y) = 0;
  // True while the window is the one that receives the keyboard, and while
  // the window system holds the keyboard for a move of the window that a
  // press asked for (SetDragTest), a bounded time at most.
  virtual bool HasFocus() = 0;
  // Full screen at kGameWidth x kGameHeight (on), the whole picture scaled to
  // the screen, and back (off). Mouse positions stay in game pixels. Refused,
  // or not granted (the window does not cover the screen): false, and the
  // window is left windowed.
  virtual bool SetFullScreen(bool on) = 0;
  // Where only the window system may move a window (Wayland): a press at a
  // windowed client point for which `draggable` is true moves the window
  // through the window system, and the program sees no press. Elsewhere the
  // program moves its window itself (SetWindowRect) and the test is kept
  // unused. DestroyMainWindow drops it.
  virtual void SetDragTest(std::function<bool(int x, int y)> draggable) = 0;

  // Events and time. PollEvent never waits: false when nothing is pending.
  // A posted quit comes before any other pending event.
  virtual bool PollEvent(PlatformEvent* event) = 0;
  // Sleeps until an event is pending or the milliseconds have passed,
  // whichever comes first; the event stays for PollEvent. It may return
  // sooner, never much later, so callers check the clock again.
  virtual void WaitEvent(int milliseconds) = 0;
  virtual void PostQuit(int exitCode) = 0;
  // Whether the program has been asked to end (a quit posted, or an end
  // signal noted: platform/ending.h) and the loop has yet to see it. Asked
  // while a call waits.
  virtual bool QuitRequested() { return false; }
  // Milliseconds of a monotonic clock since an arbitrary start; wraps after 2^32.
  virtual std::uint32_t Milliseconds() = 0;
  // Modifier bits held now (kModShift, kModCtrl, kModAlt).
  virtual int GetModifiers() = 0;

  // Copies a block of pixels into the window's picture with its top-left pixel
  // at client (x, y), clipped to the picture. Blits collect until Present.
  virtual void Blit(const PixelView& source, int x, int y) = 0;
  // Shows what was blitted since the last Present; does nothing when nothing
  // changed. The frame loop calls it once per pass that handled something.
  virtual void Present() = 0;
  // How many frames Present has really shown so far (0 where none are counted).
  virtual std::uint64_t FramesPresented() const { return 0; }

  // Cursor position in client pixels, negative left of or above the window.
  virtual void GetCursorPos(int* x, int* y) = 0;
  virtual void GetDesktopSize(int* width, int* height) = 0;

  // Clipboard text as Latin-1 bytes; false when there is none.
  virtual bool GetClipboardText(std::string* text) = 0;

  // A modal message box with an OK button; works before any window exists.
  // The text also goes to standard error, and there alone when no display.
  // It belongs to the window, when there is one (kept above it), and an
  // empty caption gives it the program's name (SetProgramName) as its title.
  virtual void MessageBox(const char* text, const char* caption) = 0;
  // Opens an http or https address (IsWebAddress) in the user's browser,
  // without a shell. false when refused or when no browser could be started;
  // then a line on standard error names the launcher that could not run.
  virtual bool OpenUrl(const char* url) = 0;
};

// True for an address the platform may hand to the browser: "http://" or
// "https://" (scheme in any case) followed by at least one character, with no
// spaces or control characters anywhere.
bool IsWebAddress(const char* url);

// The program's name, for what the window system shows of it without a
// caption of its own (a message box).
void SetProgramName(const char* name);
const std::string& ProgramName();

// The platform the engine uses: the installed one, else the SDL2 platform,
// created on first use. SetPlatform does not take ownership; it returns the
// platform installed before (null when none was), so tests can put it back.
Platform& GetPlatform();
Platform* SetPlatform(Platform* platform);
