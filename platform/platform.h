#pragma once
// The one interface through which the engine reaches the operating system: the
// window and its events, the clock, copying pictures to the window, cursor and
// desktop, focus, full screen, clipboard, message boxes and opening web pages.
// The SDL2 implementation is the real one; tests install a fake (tests/support/).
// Text drawing and sound have interfaces of their own (text_renderer.h,
// audio_device.h) so each can be faked alone.

#include <cstddef>
#include <cstdint>
#include <string>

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
  int x = 0, y = 0;      // mouse events: client pixels
  int key = 0;           // KeyDown / KeyUp: virtual key
  int character = 0;     // Char: 0..255
  int exitCode = 0;      // Quit
};

// A block of 24-bit pixels (blue, green, red) laid out as the engine's pictures
// are: row r of the block starts at top + r * rowStep (rowStep is negative for
// bottom-up pictures).
struct PixelView {
  unsigned char* top = nullptr;
  std::ptrdiff_t rowStep = 0;
  int width = 0;
  int height = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Window. RegisterWindowClass and CreateMainWindow report failure so the
  // caller can show its own message box.
  virtual bool RegisterWindowClass(const char* className, int backgroundColor) = 0;
  virtual bool CreateMainWindow(const char* title, int width, int height,
                                bool caption, bool sizingBorder) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual bool HasWindow() const = 0;
  virtual void GetClientSize(int* width, int* height) = 0;
  virtual void ShowMainWindow(bool show) = 0;
  virtual void Minimize(bool restore) = 0;
  // Moves and sizes the window (client size) and shows it.
  virtual void SetWindowRect(int x, int y, int width, int height) = 0;
  virtual bool HasFocus() = 0;
  // Full screen at 800 x 600 and back; false leaves the window as it was.
  virtual bool SetFullScreen(bool on) = 0;

  // Events and time.
  virtual bool PollEvent(PlatformEvent* event) = 0;
  virtual void PostQuit(int exitCode) = 0;
  virtual std::uint32_t Milliseconds() = 0;
  virtual int GetModifiers() = 0;

  // Copies a block of pixels to the window's client area at (x, y).
  virtual void Blit(const PixelView& source, int x, int y) = 0;

  // Cursor position in client pixels, negative left of or above the window.
  virtual void GetCursorPos(int* x, int* y) = 0;
  virtual void GetDesktopSize(int* width, int* height) = 0;

  // Clipboard text; false when there is none.
  virtual bool GetClipboardText(std::string* text) = 0;

  // A modal message box with an OK button; works before any window exists.
  virtual void MessageBox(const char* text, const char* caption) = 0;
  // Opens an http or https address in the user's browser, without a shell.
  virtual bool OpenUrl(const char* url) = 0;
};

// The platform the engine uses. The program installs the SDL2 platform at start;
// tests install their fake. SetPlatform does not take ownership.
Platform& GetPlatform();
void SetPlatform(Platform* platform);
