#pragma once
// A scripted platform for tests: no display, a clock that moves only when the
// test says so, events from a script, and a record of everything drawn, shown
// and asked for. The window, the screens and the games run on it unchanged.
//
//   FakePlatform platform;                 // installs itself until destroyed
//   platform.Queue(FakePlatform::Key(EventType::KeyDown, kKeyEscape));
//   platform.QueueAt(100, FakePlatform::Mouse(EventType::LButtonUp, 40, 50));
//   platform.QueueAt(500, FakePlatform::Quit());   // ends OWindow::Run
//   platform.stepPerRead = 1;              // the clock moves 1 ms per read
//   window.Run();
//   EXPECT_EQ(platform.ScreenPixel(40, 50), 0xFF0000);
//
// Clock: Milliseconds() returns `now`, then adds `stepPerRead`; a test may also
// set or advance `now` itself (Advance), or move it in `onIdle`, which runs
// whenever PollEvent finds nothing to deliver. The clock wraps after 2^32 like
// the real one. A loop that never ends is stopped: after `pollLimit` polls
// PollEvent delivers a quit with kPollLimitExitCode.
//
// WaitEvent records each wait asked for in `waits` and returns at once; with
// `waitMovesClock` it first moves the clock as far as the wait would sleep:
// to its end or to the next timed event, whichever is sooner, and not at all
// while an event is pending.
//
// Like the real platform, showing or hiding the window and changing its
// client size queue a Show or Size event.
//
// Blits are recorded (position, size, pixels) and painted onto `screen`, the
// picture the window would show (at least 800 x 600, larger with a larger
// client size), also when no window was created, so a screen can be tested
// without one. Present() counts frames.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

class FakePlatform : public Platform {
 public:
  static constexpr int kDefaultWidth = 640;   // client size asked as 0 x 0
  static constexpr int kDefaultHeight = 480;
  static constexpr int kPollLimitExitCode = -1000;

  struct BlitRecord {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<int> pixels;  // 0xRRGGBB, top row first
    int PixelAt(int column, int row) const { return pixels[row * width + column]; }
  };
  struct MessageBoxRecord {
    std::string text;
    std::string caption;
  };
  struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
  };

  // Installs itself as the platform; the destructor puts back the one before.
  FakePlatform();
  ~FakePlatform() override;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // Event builders.
  static PlatformEvent Mouse(EventType type, int x, int y);
  static PlatformEvent Key(EventType type, int key);
  static PlatformEvent Char(int character);  // 0..255
  static PlatformEvent Quit(int exitCode = 0);
  static PlatformEvent Of(EventType type);   // Close, Paint, Size, ...

  // Delivered in the order queued, before any timed event.
  void Queue(const PlatformEvent& event);
  // Delivered once the clock has reached `time` (equal times in queue order).
  void QueueAt(std::uint32_t time, const PlatformEvent& event);
  void Advance(std::uint32_t milliseconds) { now += milliseconds; }
  // Events queued or timed and not yet delivered.
  std::size_t PendingEvents() const;

  // What the window shows at client (x, y), 0xRRGGBB; -1 outside the screen.
  int ScreenPixel(int x, int y) const;
  // Forgets blits, message boxes, URLs and window calls recorded so far.
  void ClearRecords();

  // --- Script: set these before the code under test runs. ---
  std::uint32_t now = 0;
  std::uint32_t stepPerRead = 0;
  std::function<void(FakePlatform&)> onIdle;
  long long pollLimit = 10'000'000;
  bool waitMovesClock = false;
  bool refuseRegister = false;
  std::string noDesktopMessage;  // what NoDesktopMessage says
  std::string noWindowMessage;   // what NoWindowMessage says
  bool refuseCreate = false;
  bool refuseFullScreen = false;
  bool focus = true;
  int modifiers = 0;
  int cursorX = 0, cursorY = 0;
  int desktopWidth = 1280, desktopHeight = 1024;
  std::optional<std::string> clipboard;  // nullopt or empty: no text
  bool openUrlSucceeds = true;           // for addresses IsWebAddress accepts

  // --- State and records: read these afterwards. ---
  bool registered = false;
  std::string className;
  int registeredBackground = -1;
  std::vector<WindowIcon> icons;             // as SetWindowIcons last gave them
  std::size_t iconsAtCreate = 0;             // how many CreateMainWindow found
  bool windowExists = false;
  std::string title;
  bool caption = false, sizingBorder = false;
  int createWidth = -1, createHeight = -1;   // as asked of CreateMainWindow
  int clientWidth = 0, clientHeight = 0;     // windowed client size
  int windowX = 0, windowY = 0;  // as SetWindowRect put it, or a test moves it
  bool shown = false;
  bool minimized = false;
  bool fullScreen = false;
  int destroyCalls = 0;
  std::vector<bool> fullScreenCalls;         // each SetFullScreen argument
  std::vector<WindowRect> windowRectCalls;   // each SetWindowRect
  std::function<bool(int x, int y)> dragTest;  // as set, dropped with the window
  std::vector<BlitRecord> blits;
  int presentCalls = 0;
  int framesShown = 0;                       // Present calls with new blits
  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<std::string> openUrlCalls;     // every OpenUrl argument
  long long polls = 0;
  std::vector<int> waits;                    // each WaitEvent argument
  bool pollLimitReached = false;
  std::vector<int> screen;                   // 0xRRGGBB, row-major
  int screenWidth = kGameWidth, screenHeight = kGameHeight;

  // Platform.
  bool RegisterWindowClass(const char* className, int backgroundColor) override;
  void SetWindowIcons(std::vector<WindowIcon> given) override { icons = std::move(given); }
  std::string NoDesktopMessage() const override { return noDesktopMessage; }
  std::string NoWindowMessage() const override { return noWindowMessage; }
  bool CreateMainWindow(const char* title, int width, int height, bool caption,
                        bool sizingBorder) override;
  void DestroyMainWindow() override;
  bool HasWindow() const override { return windowExists; }
  void GetClientSize(int* width, int* height) override;
  void ShowMainWindow(bool show) override;
  void Minimize(bool restore) override;
  void SetWindowRect(int x, int y, int width, int height) override;
  bool GetWindowPos(int* x, int* y) override;
  bool HasFocus() override { return focus; }
  bool SetFullScreen(bool on) override;
  void SetDragTest(std::function<bool(int x, int y)> draggable) override {
    dragTest = std::move(draggable);
  }
  bool PollEvent(PlatformEvent* event) override;
  void WaitEvent(int milliseconds) override;
  void PostQuit(int exitCode) override;
  std::uint32_t Milliseconds() override;
  int GetModifiers() override { return modifiers; }
  void Blit(const PixelView& source, int x, int y) override;
  void Present() override;
  std::uint64_t FramesPresented() const override { return static_cast<std::uint64_t>(framesShown); }
  void GetCursorPos(int* x, int* y) override;
  void GetDesktopSize(int* width, int* height) override;
  bool GetClipboardText(std::string* text) override;
  void MessageBox(const char* text, const char* caption) override;
  bool OpenUrl(const char* url) override;

 private:
  struct TimedEvent {
    std::uint32_t time;
    PlatformEvent event;
  };

  bool TakeDueEvent(PlatformEvent* event);
  void ResizeScreen(int width, int height);
  void SetClientSize(int width, int height);

  Platform* previous_ = nullptr;
  std::deque<PlatformEvent> queued_;
  std::vector<TimedEvent> timed_;
  std::optional<int> postedQuit_;
  bool blitSincePresent_ = false;
};
