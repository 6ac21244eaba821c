#pragma once
// The real platform on SDL2: one window, shown by a Presenter (presenter.h),
// events translated by sdl_events.h, and the message box, clipboard and
// browser of the desktop.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/presenter.h"

struct SDL_Window;
union SDL_Event;

// Client size of a window created with width or height 0.
constexpr int kDefaultClientWidth = 640;
constexpr int kDefaultClientHeight = 480;

class SdlPlatform : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool RegisterWindowClass(const char* className, int backgroundColor) override;
  void SetWindowIcons(std::vector<WindowIcon> icons) override;
  std::string NoDesktopMessage() const override;
  std::string NoWindowMessage() const override;
  bool CreateMainWindow(const char* title, int width, int height, bool caption,
                        bool sizingBorder) override;
  void DestroyMainWindow() override;
  bool HasWindow() const override;
  void GetClientSize(int* width, int* height) override;
  void ShowMainWindow(bool show) override;
  void Minimize(bool restore) override;
  void SetWindowRect(int x, int y, int width, int height) override;
  bool GetWindowPos(int* x, int* y) override;
  bool HasFocus() override;
  bool SetFullScreen(bool on) override;
  void SetDragTest(std::function<bool(int x, int y)> draggable) override;

  bool PollEvent(PlatformEvent* event) override;
  void WaitEvent(int milliseconds) override;
  void PostQuit(int exitCode) override;
  bool QuitRequested() override;
  std::uint32_t Milliseconds() override;
  int GetModifiers() override;

  void Blit(const PixelView& source, int x, int y) override;
  void Present() override;
  std::uint64_t FramesPresented() const override { return presenter_.FramesPresented(); }

  void GetCursorPos(int* x, int* y) override;
  void GetDesktopSize(int* width, int* height) override;
  bool GetClipboardText(std::string* text) override;
  void MessageBox(const char* text, const char* caption) override;
  bool OpenUrl(const char* url) override;

  // The colour (0xRRGGBB) that the window shows at client (x, y) after the last
  // Present; false without a window or outside the client area.
  bool ReadShownPixel(int x, int y, int* color);
  // Whether a press at window point (x, y) moves the window (the drag test
  // says so, and the window is not full screen).
  bool Draggable(int x, int y) const;
  // SDL's hit test at a press: Draggable, and when so the window system's
  // move starts, and a focus it takes counts as kept (HasFocus) until the
  // focus comes back, for a bounded time.
  bool StartsMove(int x, int y);

 private:
  bool EnterFullScreen();
  bool AskFullScreen(int display);
  void LeaveFullScreen();
  bool CoversDisplay(int display);
  void ShowWindow();
  void ToPicturePixels(SDL_Event* event) const;
  void HandleWindowEvent(const SDL_Event& event);
  bool WindowStandsAsAsked();
  void PumpEvents();

  bool videoReady_ = false;
  // Why video did not start (no desktop, or none that SDL could reach).
  std::string noDesktop_;
  // Why the last window could not be drawn into.
  std::string noWindow_;
  int backgroundColor_ = 0xFFFFFF;
  std::vector<WindowIcon> icons_;
  SDL_Window* window_ = nullptr;
  Presenter presenter_;
  bool fullScreen_ = false;
  // Full screen that the window made itself, without a window manager.
  bool ownFullScreen_ = false;
  // Left full screen where the window manager puts the window back itself:
  // the next SetWindowRect, the restore, only shows it (LeaveFullScreen).
  bool placeKept_ = false;
  // From the window's focus events; a new window counts as focused until told
  // otherwise, so that nothing pauses before the desktop has spoken.
  bool focused_ = true;
  // Since a press that the window system's move took (StartsMove), at
  // moveAskedAt_ (SDL's clock), until the focus comes back.
  bool ownMove_ = false;
  std::uint32_t moveAskedAt_ = 0;
  std::deque<PlatformEvent> pending_;
  std::function<bool(int x, int y)> dragTest_;
  // Where SetWindowRect last asked the window to be, and whether the X server
  // has had it there since, or the window system moved it: until then a window
  // manager may not have acted on the request yet, and the X server still has
  // the window where it was before.
  int askedX_ = 0;
  int askedY_ = 0;
  bool placeTaken_ = true;
};
