#include "platform/sdl_platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/end_signals.h"
#include "platform/sdl_events.h"
#include "platform/sdl_wayland.h"
#include "platform/sdl_x11.h"

namespace {

constexpr char kBrowserLauncher[] = "xdg-open";
constexpr char kBrowserLauncherPackage[] = "the xdg-utils package";
constexpr char kNoDesktopText[] =
    "No graphical desktop was found to show the game's window: start it from a desktop "
    "session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running display.";

// Video drivers that draw nowhere a person could see.
bool IsHeadlessDriver(const char* name) {
  if (name == nullptr) return false;
  for (const char* headless : {"dummy", "offscreen", "evdev"}) {
    if (std::strcmp(name, headless) == 0) return true;
  }
  return false;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool IsWaylandDriver() { return std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0; }

// SDL asks on a press (and for the cursor's shape) whether the window system
// should move the window from there.
SDL_HitTestResult HitTest(SDL_Window* /*window*/, const SDL_Point* point, void* platform) {
  const WindowSystemCallback callback;
  return static_cast<const SdlPlatform*>(platform)->Draggable(point->x, point->y)
             ? SDL_HITTEST_DRAGGABLE
             : SDL_HITTEST_NORMAL;
}

// SDL falls back to a headless driver by itself when it finds no desktop; the
// tests ask for one by name.
bool FellBackToHeadless() {
  return !IsSet(std::getenv("SDL_VIDEODRIVER")) && IsHeadlessDriver(SDL_GetCurrentVideoDriver());
}

// "NAME=value", or "NAME unset".
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return IsSet(value) ? std::string(name) + "=" + value : std::string(name) + " unset";
}

// Why video did not start, for the user. With no display named, the desktop
// words say what to set. With one, the settings it was tried with: SDL's own
// reason is overwritten while it cleans up after the failure.
std::string VideoFailureText() {
  if (!IsSet(std::getenv("DISPLAY")) && !IsSet(std::getenv("WAYLAND_DISPLAY"))) {
    return kNoDesktopText;
  }
  return "The game's window cannot be shown: no video driver started with " +
         Setting("SDL_VIDEODRIVER") + ", " + Setting("DISPLAY") + " and " +
         Setting("WAYLAND_DISPLAY") +
         ". Check that the display is running and that SDL_VIDEODRIVER, if set, names its "
         "driver.";
}

// Whether a message box could be seen: a desktop to show it on, and not the
// headless drivers the tests run with.
bool DisplayAvailable() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
  if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The process that shows a message box now; 0 while none shows.
pid_t s_boxShower = 0;

// SDL shows its X11 box from a forked child, which inherits our handlers (its
// SIGTERM handler there only queues a quit) and would outlive us. A child
// forked while a box shows takes the signals' defaults and dies with us.
extern "C" void DieWithBoxShower() {
  if (s_boxShower == 0) return;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN) {
      std::signal(signal, SIG_DFL);
    }
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Gone before the line above: no one will send the signal.
  if (getppid() != s_boxShower) _exit(EXIT_FAILURE);
}

// How long a full-screen request may take the window manager.
constexpr Uint32 kFullScreenWaitMilliseconds = 3000;
constexpr Uint32 kFullScreenPollMilliseconds = 10;

Uint32 MapColor(const SDL_Surface* surface, int color) {
  return SDL_MapRGB(surface->format, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// 0xRRGGBB of a surface pixel.
int ColorAt(const SDL_Surface* surface, int x, int y) {
  const int bytes = surface->format->BytesPerPixel;
  const auto* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
  Uint32 value = 0;
  std::memcpy(&value, at, static_cast<std::size_t>(bytes));
  Uint8 red = 0, green = 0, blue = 0;
  SDL_GetRGB(value, surface->format, &red, &green, &blue);
  return (red << 16) | (green << 8) | blue;
}

// Locks the surface for its pixels where it must be.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0 ? surface : nullptr) {}
  ~SurfaceLock() {
    if (surface_ != nullptr) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
};

// Starts the browser in a grandchild, so no child is left for us to reap, and
// reports why the launcher could not be executed, 0 when it was: the
// grandchild writes its exec error into a close-on-exec pipe, which otherwise
// just closes.
int StartDetached(const char* program, const char* argument) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return errno;
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return error;
  }
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
      execvp(program, argv);
    }
    if (grandchild <= 0) {
      const int error = errno;
      [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &error, sizeof error);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = read(pipeEnds[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(pipeEnds[0]);
  if (got == 0) return 0;
  return got == sizeof error && error != 0 ? error : EIO;
}

}  // namespace

SdlPlatform::~SdlPlatform() {
  DestroyMainWindow();
  const WindowSystemWait wait;
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::RegisterWindowClass(const char* /*className*/, int backgroundColor) {
  backgroundColor_ = backgroundColor;
  if (videoReady_) return true;
  // The click that activates the window is also a click in the game.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  CatchGoneWindowErrors();
  // Ours note the three end signals alike, and a watch covers what the
  // window system holds up from the first roundtrip on.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchEndSignals();
  // Mesa writes its shader cache from a thread of idle priority, which on a
  // busy machine holds the process's end for seconds (a signal must end it in
  // three); our one small picture gains nothing from that cache. A default only.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  {
    const WindowSystemWait wait;
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!videoReady_) {
    noDesktop_ = VideoFailureText();
  } else if (FellBackToHeadless()) {
    // A window there would run unseen until killed.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoReady_ = false;
    noDesktop_ = kNoDesktopText;
  }
  if (!videoReady_) return false;
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    CatchLostX11Connection();
    // The window's surface goes to the X server as it is; SDL would otherwise
    // draw it through OpenGL, in software where there is no GPU. A default
    // only: SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  return true;
}

std::string SdlPlatform::NoDesktopMessage() const { return noDesktop_; }

bool SdlPlatform::CreateMainWindow(const char* title, int width, int height, bool caption,
                                   bool sizingBorder) {
  DestroyMainWindow();
  if (!videoReady_) return false;
  if (width == 0 || height == 0) {
    width = kDefaultClientWidth;
    height = kDefaultClientHeight;
  }
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!caption) flags |= SDL_WINDOW_BORDERLESS;
  if (sizingBorder) flags |= SDL_WINDOW_RESIZABLE;
  bool made = false;
  {
    const WindowSystemWait wait;
    window_ = SDL_CreateWindow(Utf8FromLatin1(title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    made = window_ != nullptr && SDL_GetWindowSurface(window_) != nullptr;
  }
  if (!made) {
    DestroyMainWindow();
    return false;
  }
  // A Wayland client cannot place its window: the compositor moves it.
  if (IsWaylandDriver()) SDL_SetWindowHitTest(window_, HitTest, this);
  CreateCanvas(width, height);
  return true;
}

void SdlPlatform::CreateCanvas(int width, int height) {
  const int canvasWidth = std::max(width, kGameWidth);
  const int canvasHeight = std::max(height, kGameHeight);
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight,
                                    static_cast<std::uint32_t>(backgroundColor_) & 0xFFFFFF);
  for (int row = 0; row < std::min(canvasHeight_, canvasHeight); ++row) {
    std::copy_n(&canvas_[static_cast<std::size_t>(row) * canvasWidth_], canvasWidth_,
                &canvas[static_cast<std::size_t>(row) * canvasWidth]);
  }
  canvas_ = std::move(canvas);
  canvasWidth_ = canvasWidth;
  canvasHeight_ = canvasHeight;
  MarkChanged({0, 0, canvasWidth_, canvasHeight_});
}

void SdlPlatform::EnsureCanvas(int width, int height) {
  if (width > canvasWidth_ || height > canvasHeight_) CreateCanvas(width, height);
}

void SdlPlatform::DestroyMainWindow() {
  if (window_ != nullptr) {
    const WindowSystemWait wait;
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
  canvas_.clear();
  canvasWidth_ = canvasHeight_ = 0;
  changed_ = {};
  presentDue_ = repaint_ = false;
  surfaceWidth_ = surfaceHeight_ = 0;
  fit_ = {};
  fullScreen_ = ownFullScreen_ = false;
  focused_ = true;
  dragTest_ = nullptr;
}

bool SdlPlatform::HasWindow() const { return window_ != nullptr; }

void SdlPlatform::GetClientSize(int* width, int* height) {
  *width = *height = 0;
  if (window_ == nullptr) return;
  if (fullScreen_) {
    *width = kGameWidth;
    *height = kGameHeight;
    return;
  }
  SDL_GetWindowSize(window_, width, height);
}

void SdlPlatform::ShowMainWindow(bool show) {
  if (window_ == nullptr) return;
  const WindowSystemWait wait;
  if (show) {
    SDL_ShowWindow(window_);
    presentDue_ = true;
  } else {
    SDL_HideWindow(window_);
  }
}

void SdlPlatform::Minimize(bool restore) {
  if (window_ == nullptr) return;
  const WindowSystemWait wait;
  if (restore) {
    SDL_RestoreWindow(window_);
  } else {
    SDL_MinimizeWindow(window_);
  }
}

void SdlPlatform::SetWindowRect(int x, int y, int width, int height) {
  if (window_ == nullptr) return;
  const bool sized = width > 0 && height > 0;
  if (sized) EnsureCanvas(width, height);
  const WindowSystemWait wait;
  if (sized) SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, x, y);
  SDL_ShowWindow(window_);
  presentDue_ = true;
}

bool SdlPlatform::HasFocus() { return window_ != nullptr && focused_; }

bool SdlPlatform::SetFullScreen(bool on) {
  if (window_ == nullptr) return !on;
  if (on == fullScreen_) return true;
  // The window manager's answer, and our wait for it below, take their time.
  const WindowSystemWait wait;
  if (!on) {
    LeaveFullScreen();
    return true;
  }
  fullScreen_ = true;
  if (!EnterFullScreen()) {
    LeaveFullScreen();
    return false;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  Layout(width, height);
  return true;
}

// As the window manager gives full screen: the display's own 800 x 600 mode
// when it has one, else the desktop mode with the picture scaled. Without a
// manager nobody would answer, so the window covers the display itself. Only
// a window that really covers the display counts.
bool SdlPlatform::EnterFullScreen() {
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  ownFullScreen_ = X11WithoutWindowManager(window_);
  if (ownFullScreen_) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    return CoversDisplay(display);
  }
  const SDL_DisplayMode wanted{0, kGameWidth, kGameHeight, 0, nullptr};
  SDL_DisplayMode closest;
  const bool exact = SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr &&
                     closest.w == kGameWidth && closest.h == kGameHeight;
  if (exact) SDL_SetWindowDisplayMode(window_, &closest);
  const Uint32 mode = exact ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
  return SDL_SetWindowFullscreen(window_, mode) == 0 && CoversDisplay(display);
}

void SdlPlatform::LeaveFullScreen() {
  if (!ownFullScreen_) SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = ownFullScreen_ = false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  Layout(width, height);
}

// Waits until the X server has the window over the whole display, as SDL
// believes at once; elsewhere SDL's view is the window's.
bool SdlPlatform::CoversDisplay(int display) {
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_Rect bounds;
    Rect frame;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    if (!QueryX11WindowFrame(window_, &frame)) return true;
    if (frame == Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}) return true;
    if (SDL_GetTicks() - start >= kFullScreenWaitMilliseconds) return false;
    SDL_Delay(kFullScreenPollMilliseconds);
    SDL_PumpEvents();
  }
}

// The surface is drawn again whole for a window of this size.
void SdlPlatform::Layout(int width, int height) {
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  fit_ = fullScreen_ ? PictureFit(width, height, kGameWidth, kGameHeight) : PictureFit();
  repaint_ = true;
}

void SdlPlatform::SetDragTest(std::function<bool(int x, int y)> draggable) {
  dragTest_ = std::move(draggable);
}

bool SdlPlatform::Draggable(int x, int y) const {
  return !fullScreen_ && dragTest_ && dragTest_(x, y);
}

void SdlPlatform::HandleWindowEvent(const SDL_Event& sdlEvent) {
  PlatformEvent event;
  switch (sdlEvent.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      event.type = EventType::Close;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
      event.type = EventType::Show;
      event.shown = sdlEvent.window.event == SDL_WINDOWEVENT_SHOWN;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      presentDue_ = true;
      event.type = EventType::Paint;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The window's surface is a new one.
      if (!fullScreen_) EnsureCanvas(sdlEvent.window.data1, sdlEvent.window.data2);
      repaint_ = true;
      event.type = EventType::Size;
      break;
    default:
      return;
  }
  pending_.push_back(event);
}

void SdlPlatform::PumpEvents() {
  if (!videoReady_) return;
  if (TakeEndSignal()) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  std::vector<PlatformEvent> made;
  SDL_Event sdlEvent;
  while (pending_.empty() && SDL_PollEvent(&sdlEvent) != 0) {
    if (sdlEvent.type == SDL_WINDOWEVENT) {
      if (window_ != nullptr && sdlEvent.window.windowID == SDL_GetWindowID(window_)) {
        HandleWindowEvent(sdlEvent);
      }
    } else if (sdlEvent.type == SDL_QUIT) {
      // SDL's Wayland driver reports a compositor gone as a quit.
      if (window_ != nullptr && WaylandConnectionLost(window_)) {
        EndForLostDisplay(WaylandDisplayName().c_str());
      }
      // A termination signal or the last window closing: ask the window, as
      // its close button would; nothing to ask once it is gone.
      if (window_ != nullptr) pending_.push_back(PlatformEvent{.type = EventType::Close});
    } else {
      made.clear();
      ToPicturePixels(&sdlEvent);
      TranslateInputEvent(sdlEvent, static_cast<Uint16>(SDL_GetModState()), &made);
      pending_.insert(pending_.end(), made.begin(), made.end());
    }
  }
}

// Full screen shows the picture scaled: the mouse speaks in its pixels.
void SdlPlatform::ToPicturePixels(SDL_Event* event) const {
  if (!fullScreen_) return;
  Sint32* x = nullptr;
  Sint32* y = nullptr;
  if (event->type == SDL_MOUSEMOTION) {
    x = &event->motion.x;
    y = &event->motion.y;
  } else if (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) {
    x = &event->button.x;
    y = &event->button.y;
  } else {
    return;
  }
  *x = fit_.PictureColumn(*x);
  *y = fit_.PictureRow(*y);
}

bool SdlPlatform::PollEvent(PlatformEvent* event) {
  if (quitPosted_) {
    quitPosted_ = false;
    *event = PlatformEvent{.type = EventType::Quit, .exitCode = quitCode_};
    return true;
  }
  PumpEvents();
  if (pending_.empty()) return false;
  *event = pending_.front();
  pending_.pop_front();
  return true;
}

void SdlPlatform::WaitEvent(int milliseconds) {
  if (quitPosted_ || !pending_.empty() || milliseconds <= 0) return;
  if (videoReady_ && !IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    // Without an event to fill in, SDL leaves the one that woke it queued.
    SDL_WaitEventTimeout(nullptr, milliseconds);
    return;
  }
  // The headless drivers have no display connection to wait on (SDL would
  // poll them every millisecond). Only pushed events come there: one pushed
  // already ends the wait, a later one waits for the next pass.
  SDL_PumpEvents();
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) SDL_Delay(static_cast<Uint32>(milliseconds));
}

void SdlPlatform::PostQuit(int exitCode) {
  quitPosted_ = true;
  quitCode_ = exitCode;
}

// The end signals are only noted; the pump makes them the quit event.
bool SdlPlatform::QuitRequested() {
  return quitPosted_ || EndSignalPending() || (videoReady_ && SDL_QuitRequested());
}

std::uint32_t SdlPlatform::Milliseconds() { return SDL_GetTicks(); }

int SdlPlatform::GetModifiers() {
  return videoReady_ ? ModifierBits(static_cast<Uint16>(SDL_GetModState())) : 0;
}

void SdlPlatform::MarkChanged(const Rect& area) {
  if (area.Empty()) return;
  if (changed_.Empty()) {
    changed_ = area;
    return;
  }
  changed_ = {std::min(changed_.left, area.left), std::min(changed_.top, area.top),
              std::max(changed_.right, area.right), std::max(changed_.bottom, area.bottom)};
}

void SdlPlatform::Blit(const PixelView& source, int x, int y) {
  if (window_ == nullptr || source.top == nullptr) return;
  // 64-bit bounds: a position near INT_MAX must clip, not wrap.
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + source.width, canvasWidth_);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + source.height, canvasHeight_);
  if (right <= left || bottom <= top) return;
  for (long long row = top; row < bottom; ++row) {
    const unsigned char* from = source.top + (row - y) * source.rowStep + 3 * (left - x);
    std::uint32_t* to = &canvas_[static_cast<std::size_t>(row * canvasWidth_ + left)];
    for (long long column = left; column < right; ++column, from += 3) {
      *to++ = from[0] | (from[1] << 8) | (static_cast<std::uint32_t>(from[2]) << 16);
    }
  }
  MarkChanged({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
               static_cast<int>(bottom)});
}

int SdlPlatform::ShownWidth() const {
  if (fullScreen_) return kGameWidth;
  int width = 0;
  SDL_GetWindowSize(window_, &width, nullptr);
  return std::min(width, canvasWidth_);
}

int SdlPlatform::ShownHeight() const {
  if (fullScreen_) return kGameHeight;
  int height = 0;
  SDL_GetWindowSize(window_, nullptr, &height);
  return std::min(height, canvasHeight_);
}

// The window pixels that show a canvas area.
Rect SdlPlatform::WindowAreaOf(const Rect& canvasArea) const {
  if (fullScreen_) {
    return fit_.WindowAreaOf({canvasArea.left, canvasArea.top, std::min(canvasArea.right, kGameWidth),
                              std::min(canvasArea.bottom, kGameHeight)});
  }
  const Rect area{canvasArea.left, canvasArea.top, std::min(canvasArea.right, surfaceWidth_),
                  std::min(canvasArea.bottom, surfaceHeight_)};
  return area.Empty() ? Rect{} : area;
}

// Copies what the canvas shows in a window area into the surface, converted
// to its pixel format.
void SdlPlatform::Draw(SDL_Surface* surface, const Rect& area) {
  const SurfaceLock lock(surface);
  const int width = area.right - area.left;
  auto* target = static_cast<Uint8*>(surface->pixels) + area.top * surface->pitch +
                 area.left * surface->format->BytesPerPixel;
  constexpr int kPixelBytes = static_cast<int>(sizeof(std::uint32_t));
  if (!fullScreen_) {
    SDL_ConvertPixels(width, area.bottom - area.top, SDL_PIXELFORMAT_XRGB8888,
                      &canvas_[static_cast<std::size_t>(area.top) * canvasWidth_ + area.left],
                      canvasWidth_ * kPixelBytes, surface->format->format, target, surface->pitch);
    return;
  }
  scaledRow_.resize(static_cast<std::size_t>(width));
  const Rect& placed = fit_.Placed();
  const std::vector<int>& columns = fit_.Columns();
  for (int y = area.top; y < area.bottom; ++y, target += surface->pitch) {
    const std::uint32_t* from =
        &canvas_[static_cast<std::size_t>(fit_.Rows()[y - placed.top]) * canvasWidth_];
    for (int x = 0; x < width; ++x) scaledRow_[x] = from[columns[area.left + x - placed.left]];
    SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_XRGB8888, scaledRow_.data(), width * kPixelBytes,
                      surface->format->format, target, surface->pitch);
  }
}

void SdlPlatform::Present() {
  if (window_ == nullptr) return;
  // Valid until the window's size changes; SDL makes a new one then.
  SDL_Surface* surface = nullptr;
  {
    const WindowSystemWait wait;
    surface = SDL_GetWindowSurface(window_);
  }
  if (surface == nullptr) return;
  if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_) Layout(surface->w, surface->h);
  const bool whole = repaint_ || presentDue_;
  if (repaint_) {
    SDL_FillRect(surface, nullptr, MapColor(surface, backgroundColor_));
    changed_ = {0, 0, canvasWidth_, canvasHeight_};
  }
  if (changed_.Empty() && !whole) return;
  const Rect area = WindowAreaOf(changed_);
  if (!area.Empty()) Draw(surface, area);
  changed_ = {};
  repaint_ = presentDue_ = false;
  // A compositor that takes no frames keeps Wayland's waiting for a buffer.
  const WindowSystemWait wait;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!area.Empty()) {
    const SDL_Rect shown{area.left, area.top, area.right - area.left, area.bottom - area.top};
    SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
  }
  ++framesPresented_;
}

bool SdlPlatform::ReadShownPixel(int x, int y, int* color) {
  if (window_ == nullptr || x < 0 || y < 0 || x >= ShownWidth() || y >= ShownHeight()) {
    return false;
  }
  Present();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  const int windowX = fullScreen_ ? fit_.WindowColumnOf(x) : x;
  const int windowY = fullScreen_ ? fit_.WindowRowOf(y) : y;
  if (windowX >= surface->w || windowY >= surface->h) return false;
  const SurfaceLock lock(surface);
  *color = ColorAt(surface, windowX, windowY);
  return true;
}

void SdlPlatform::GetCursorPos(int* x, int* y) {
  *x = *y = 0;
  if (!videoReady_) return;
  int globalX = 0, globalY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  if (window_ == nullptr) {
    *x = globalX;
    *y = globalY;
    return;
  }
  int clientX = 0, clientY = 0;
  if (!QueryX11Cursor(window_, &clientX, &clientY)) {
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window_, &windowX, &windowY);
    clientX = globalX - windowX;
    clientY = globalY - windowY;
  }
  // Full screen gives game pixels too.
  *x = fullScreen_ ? fit_.PictureColumn(clientX) : clientX;
  *y = fullScreen_ ? fit_.PictureRow(clientY) : clientY;
}

void SdlPlatform::GetDesktopSize(int* width, int* height) {
  *width = *height = 0;
  if (!videoReady_) return;
  const int display = window_ != nullptr ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return;
  *width = mode.w;
  *height = mode.h;
}

bool SdlPlatform::GetClipboardText(std::string* text) {
  char* utf8 = nullptr;
  {
    const WindowSystemWait wait;
    if (!videoReady_ || SDL_HasClipboardText() != SDL_TRUE) return false;
    utf8 = SDL_GetClipboardText();
  }
  if (utf8 == nullptr) return false;
  std::string latin1 = Latin1FromUtf8(utf8);
  SDL_free(utf8);
  if (latin1.empty()) return false;
  *text = std::move(latin1);
  return true;
}

void SdlPlatform::MessageBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s%s%s\n", caption, *caption != '\0' ? ": " : "", text);
  std::fflush(stderr);
  if (!noDesktop_.empty() || !DisplayAvailable()) return;
  // Once: fork handlers cannot be taken back; s_boxShower turns it on and off.
  [[maybe_unused]] static const int forkHandler =
      pthread_atfork(nullptr, nullptr, DieWithBoxShower);
  s_boxShower = getpid();
  const WindowSystemWait wait;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Utf8FromLatin1(caption).c_str(),
                           Utf8FromLatin1(text).c_str(), nullptr);
  s_boxShower = 0;
}

bool SdlPlatform::OpenUrl(const char* url) {
  if (!IsWebAddress(url)) return false;
  const int error = StartDetached(kBrowserLauncher, url);
  if (error == 0) return true;
  // The button shows nothing of a failure, so the player learns of it here.
  std::fprintf(stderr, "Cannot open %s: %s could not be started (%s); it comes with %s.\n", url,
               kBrowserLauncher, std::strerror(error), kBrowserLauncherPackage);
  std::fflush(stderr);
  return false;
}
