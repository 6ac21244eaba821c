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
#include <utility>

#include "platform/ending.h"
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
// should move the window from there. An X press handled after its release (a
// busy program) is a plain click: the window manager's move would start
// after the release and follow the pointer until the next click.
SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* point, void* platform) {
  const WindowSystemCallback callback;
  const bool pressed =
      IsWaylandDriver() || (X11WindowManagerMoves(window) && X11LeftButtonDown(window));
  return pressed && static_cast<SdlPlatform*>(platform)->StartsMove(point->x, point->y)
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

// The desktop probes connect to the display servers and make roundtrips.
std::string AskX11DisplayFailure() {
  const WindowSystemWait wait;
  return X11DisplayFailure();
}

WaylandAnswer AskWayland(std::string* why) {
  const WindowSystemWait wait;
  return ProbeWayland(why);
}

bool AskX11WindowFrame(SDL_Window* window, Rect* frame) {
  const WindowSystemWait wait;
  return QueryX11WindowFrame(window, frame);
}

// The displays that the driver SDL tries (the one named, else both) name
// and that did not answer, each with why; "" when they all answered.
std::string UnansweredDisplays() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool any = !IsSet(driver);
  std::string text;
  if (any || std::strcmp(driver, "x11") == 0) {
    const std::string why = AskX11DisplayFailure();
    if (!why.empty()) text = "the X display " + std::string(std::getenv("DISPLAY")) + " (DISPLAY) did not answer (" + why + ")";
  }
  std::string why;
  if ((any || std::strcmp(driver, "wayland") == 0) && IsSet(std::getenv("WAYLAND_DISPLAY")) &&
      AskWayland(&why) == WaylandAnswer::Unanswered) {
    text += (text.empty() ? "" : ", and ") + ("the Wayland display " + WaylandDisplayName() +
                                              " (WAYLAND_DISPLAY) did not answer (" + why + ")");
  }
  return text;
}

// Why video did not start, for the user. With no display named, the desktop
// words say what to set; with displays that did not answer, which and why.
// Else the settings it was tried with: SDL's own reason is overwritten while
// it cleans up after the failure.
std::string VideoFailureText() {
  if (!IsSet(std::getenv("DISPLAY")) && !IsSet(std::getenv("WAYLAND_DISPLAY"))) {
    return kNoDesktopText;
  }
  const std::string unanswered = UnansweredDisplays();
  if (!unanswered.empty()) {
    return "No graphical desktop answered to show the game's window: " + unanswered +
           ". Start it from a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) "
           "to a running display.";
  }
  return "The game's window cannot be shown: no video driver started with " +
         Setting("SDL_VIDEODRIVER") + ", " + Setting("DISPLAY") + " and " +
         Setting("WAYLAND_DISPLAY") +
         ". Check that the display is running and that SDL_VIDEODRIVER, if set, names its "
         "driver.";
}

// Whether SDL's video will start its Wayland driver: the one named, or, with
// none named, where no X display answers (SDL tries X11 first).
bool WaylandComesFirst() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (IsSet(driver)) return std::strcmp(driver, "wayland") == 0;
  return !IsSet(std::getenv("DISPLAY")) || !AskX11DisplayFailure().empty();
}

// SDL's Wayland driver crashes while it starts on a compositor that offers
// no pointer and no keyboard (a kiosk, a headless one); "" where it can start.
// A connection the compositor handed over is not asked: it is SDL's alone.
std::string MissingInputText() {
  std::string why;
  if (!WaylandComesFirst() || WaylandConnectionHanded() ||
      AskWayland(&why) != WaylandAnswer::NoInput) {
    return "";
  }
  return "The Wayland desktop " + WaylandDisplayName() +
         " offers no pointer or keyboard to play with: start the game on a desktop that has "
         "one.";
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
  SetEndSignalHandlers(SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Gone before the line above: no one will send the signal.
  if (getppid() != s_boxShower) _exit(EXIT_FAILURE);
}

// How long a focus lost to the window system's move of the window counts as
// kept: the move holds the keyboard (mutter's does, and gives it back a second
// or so after the release) as long as the button is held.
constexpr Uint32 kOwnMoveMilliseconds = 10000;

// The entries the game made in its own environment, each where the user had
// set nothing: the programs it starts get the environment it was started with.
std::vector<const char*> s_ownSettings;

void SetOwnDefault(const char* name, const char* value) {
  if (std::getenv(name) != nullptr || setenv(name, value, 1) != 0) return;
  // getenv points into the entry, past "NAME=".
  s_ownSettings.push_back(std::getenv(name) - std::strlen(name) - 1);
}

// The environment without the game's own entries, made before a fork: a child
// of a threaded process may not allocate.
std::vector<char*> StartedWithEnvironment() {
  std::vector<char*> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::find(s_ownSettings.begin(), s_ownSettings.end(), *entry) == s_ownSettings.end()) {
      entries.push_back(*entry);
    }
  }
  entries.push_back(nullptr);
  return entries;
}

// How long a full-screen request may take the window manager.
constexpr Uint32 kFullScreenWaitMilliseconds = 3000;
constexpr Uint32 kFullScreenPollMilliseconds = 10;

// Starts the browser in a grandchild, so no child is left for us to reap, and
// reports why the launcher could not be executed, 0 when it was: the
// grandchild writes its exec error into a close-on-exec pipe, which otherwise
// just closes.
int StartDetached(const char* program, const char* argument) {
  const std::vector<char*> environment = StartedWithEnvironment();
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
      // The game ignores SIGPIPE for its own output; an ignored signal would
      // stay so in the browser.
      std::signal(SIGPIPE, SIG_DFL);
      char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
      execvpe(program, argv, environment.data());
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
  SetOwnDefault("MESA_SHADER_CACHE_DISABLE", "true");
  noDesktop_ = MissingInputText();
  if (!noDesktop_.empty()) return false;
  {
    const WindowSystemWait wait;
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // A window on a headless driver would run unseen until killed.
    if (videoReady_ && FellBackToHeadless()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoReady_ = false;
    }
  }
  if (!videoReady_) {
    noDesktop_ = VideoFailureText();
    return false;
  }
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    CatchLostX11Connection();
    // The window's surface goes to the X server as it is; SDL would otherwise
    // draw it through OpenGL, in software where there is no GPU. A default
    // only: SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  return true;
}

void SdlPlatform::SetWindowIcons(std::vector<WindowIcon> icons) { icons_ = std::move(icons); }

std::string SdlPlatform::NoDesktopMessage() const { return noDesktop_; }

std::string SdlPlatform::NoWindowMessage() const { return noWindow_; }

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
  {
    const WindowSystemWait wait;
    window_ = SDL_CreateWindow(Utf8FromLatin1(title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  }
  noWindow_.clear();
  if (window_ == nullptr || !presenter_.Start(window_, width, height, backgroundColor_, &noWindow_)) {
    DestroyMainWindow();
    return false;
  }
  const WindowSystemWait wait;
  // SDL would set one size alone; a Wayland compositor takes icons from a
  // desktop entry only.
  SetX11WindowIcons(window_, icons_);
  // The window system moves the window where it can: a Wayland client cannot
  // place its window, and an X window manager may ignore a client that does.
  // Without one the program moves the window itself. The hit test asks at each
  // press: a window manager may die or start during play.
  SDL_SetWindowHitTest(window_, HitTest, this);
  if (!caption) X11KeepUndecorated(window_);
  return true;
}

void SdlPlatform::DestroyMainWindow() {
  presenter_.Stop();
  if (window_ != nullptr) {
    const WindowSystemWait wait;
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
  fullScreen_ = ownFullScreen_ = placeKept_ = false;
  focused_ = true;
  ownMove_ = false;
  dragTest_ = nullptr;
  placeTaken_ = true;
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
  {
    const WindowSystemWait wait;
    if (show) {
      ShowWindow();
    } else {
      SDL_HideWindow(window_);
    }
  }
  if (show) presenter_.ShowAgain();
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
  if (std::exchange(placeKept_, false)) {
    {
      const WindowSystemWait wait;
      ShowWindow();
    }
    presenter_.ShowAgain();
    return;
  }
  const bool sized = width > 0 && height > 0;
  if (sized) presenter_.Resized(width, height);
  askedX_ = x;
  askedY_ = y;
  placeTaken_ = false;
  {
    const WindowSystemWait wait;
    if (sized) SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, x, y);
    ShowWindow();
  }
  presenter_.ShowAgain();
}

// Sway tiles a window (with its title bar) unless its least and largest
// sizes are one when it first maps. SDL's Wayland driver sends a window that
// is not resizable its size as both, but only when a size limit is set, and
// sets none as it shows one: a limit of 1 x 1 has them sent before the first
// frame maps it, and no limit of ours holds a later size.
void SdlPlatform::ShowWindow() {
  SDL_ShowWindow(window_);
  if (IsWaylandDriver()) SDL_SetWindowMinimumSize(window_, 1, 1);
}

// Whether the X server has the window where SetWindowRect asked; once it had,
// a later place is the window system's.
bool SdlPlatform::WindowStandsAsAsked() {
  Rect frame;
  placeTaken_ = placeTaken_ || (AskX11WindowFrame(window_, &frame) && frame.left == askedX_ &&
                                frame.top == askedY_);
  return placeTaken_;
}

// SDL's own position is off under window managers that reparent. A window
// manager acts on a move in its own time: till then the place asked stands.
bool SdlPlatform::GetWindowPos(int* x, int* y) {
  if (window_ == nullptr) return false;
  Rect frame;
  if (!WindowStandsAsAsked() || !AskX11WindowFrame(window_, &frame)) return false;
  *x = frame.left;
  *y = frame.top;
  return true;
}

// The window system's move, asked for at a press, may take the keyboard
// while it runs: that is no player going to another window.
bool SdlPlatform::HasFocus() {
  return window_ != nullptr &&
         (focused_ || (ownMove_ && SDL_GetTicks() - moveAskedAt_ < kOwnMoveMilliseconds));
}

bool SdlPlatform::SetFullScreen(bool on) {
  if (window_ == nullptr) return !on;
  if (on == fullScreen_) return true;
  if (!on) {
    LeaveFullScreen();
    return true;
  }
  fullScreen_ = true;
  if (!EnterFullScreen()) {
    LeaveFullScreen();
    return false;
  }
  presenter_.SetScaled(true);
  return true;
}

// As the window manager gives full screen, always in the desktop's mode with
// the picture scaled: a switch of the display's mode would outlive a game
// that ends without SDL's restore (a crash, a kill), and blanks the monitor.
// Without a manager nobody would answer, so the window covers the display
// itself. Only a window that really covers the display counts.
bool SdlPlatform::EnterFullScreen() {
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  return AskFullScreen(display) && CoversDisplay(display);
}

// The requests, which the window manager may take its time to answer.
bool SdlPlatform::AskFullScreen(int display) {
  const WindowSystemWait wait;
  ownFullScreen_ = X11WithoutWindowManager(window_);
  if (ownFullScreen_) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    return true;
  }
  return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// A Wayland compositor's X window manager puts the window back where it was
// itself, and a place asked of it then may land elsewhere: sway's centres a
// floating X window at any request of a place or size. The restore that
// follows (SetWindowRect) leaves the window where it is put.
void SdlPlatform::LeaveFullScreen() {
  if (!ownFullScreen_) {
    const WindowSystemWait wait;
    SDL_SetWindowFullscreen(window_, 0);
  }
  placeKept_ = !ownFullScreen_ && X11OnXwayland(window_);
  fullScreen_ = ownFullScreen_ = false;
  presenter_.SetScaled(false);
}

// Waits until the X server has the window over the whole display, as SDL
// believes at once; elsewhere SDL's view is the window's. A poll of ours, so
// it gives up at an end signal: the pump is to take it.
bool SdlPlatform::CoversDisplay(int display) {
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_Rect bounds;
    Rect frame;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    if (!AskX11WindowFrame(window_, &frame)) return true;
    if (frame == Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}) return true;
    if (SDL_GetTicks() - start >= kFullScreenWaitMilliseconds || EndSignalPending()) return false;
    SDL_Delay(kFullScreenPollMilliseconds);
    const WindowSystemWait wait;
    SDL_PumpEvents();
  }
}

void SdlPlatform::SetDragTest(std::function<bool(int x, int y)> draggable) {
  dragTest_ = std::move(draggable);
}

bool SdlPlatform::Draggable(int x, int y) const {
  return !fullScreen_ && dragTest_ && dragTest_(x, y);
}

bool SdlPlatform::StartsMove(int x, int y) {
  if (!Draggable(x, y)) return false;
  // The window system places the window from now on.
  placeTaken_ = true;
  ownMove_ = true;
  moveAskedAt_ = SDL_GetTicks();
  return true;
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
    case SDL_WINDOWEVENT_MOVED:
      if (!placeTaken_) WindowStandsAsAsked();
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      // Back from the window system's move, or from another window.
      if (focused_) ownMove_ = false;
      return;
    case SDL_WINDOWEVENT_LEAVE:
      // The pointer went where the window has no point: what it lit goes
      // out. SDL's X11 driver gives a motion at the leave's point before it;
      // Wayland and Xwayland give none outside.
      event.type = EventType::MouseMove;
      event.x = event.y = ClientCoordinate(-1);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presenter_.ShowAgain();
      event.type = EventType::Paint;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The window's surface is a new one.
      presenter_.Resized(sdlEvent.window.data1, sdlEvent.window.data2);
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

// The mouse speaks in the picture's pixels (scaled in full screen).
void SdlPlatform::ToPicturePixels(SDL_Event* event) const {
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
  int pictureX = *x, pictureY = *y;
  presenter_.ToPicture(&pictureX, &pictureY);
  *x = pictureX;
  *y = pictureY;
}

bool SdlPlatform::PollEvent(PlatformEvent* event) {
  if (int exitCode = 0; TakePostedQuit(&exitCode)) {
    *event = PlatformEvent{.type = EventType::Quit, .exitCode = exitCode};
    return true;
  }
  PumpEvents();
  if (pending_.empty()) return false;
  *event = pending_.front();
  pending_.pop_front();
  return true;
}

void SdlPlatform::WaitEvent(int milliseconds) {
  if (QuitPosted() || !pending_.empty() || milliseconds <= 0) return;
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

void SdlPlatform::PostQuit(int exitCode) { PostQuitCode(exitCode); }

// The end signals are only noted; the pump makes them the quit event.
bool SdlPlatform::QuitRequested() {
  return QuitPosted() || EndSignalPending() || (videoReady_ && SDL_QuitRequested());
}

std::uint32_t SdlPlatform::Milliseconds() { return SDL_GetTicks(); }

int SdlPlatform::GetModifiers() {
  return videoReady_ ? ModifierBits(static_cast<Uint16>(SDL_GetModState())) : 0;
}

void SdlPlatform::Blit(const PixelView& source, int x, int y) { presenter_.Blit(source, x, y); }

void SdlPlatform::Present() { presenter_.Present(); }

bool SdlPlatform::ReadShownPixel(int x, int y, int* color) {
  return presenter_.ReadShownPixel(x, y, color);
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
  presenter_.ToPicture(&clientX, &clientY);
  *x = clientX;
  *y = clientY;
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
  if (!videoReady_) return false;
  char* utf8 = nullptr;
  {
    const WindowSystemWait wait;
    if (SDL_HasClipboardText() != SDL_TRUE) return false;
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
  const std::string title = Utf8FromLatin1(*caption != '\0' ? caption : ProgramName().c_str());
  const std::string words = Utf8FromLatin1(text);
  const WindowSystemWait wait;
  // The box belongs to the window, so the window manager keeps it above the
  // game. SDL shows a window's box only through that window's system (under
  // Wayland a helper program that may be missing); otherwise it shows alone.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), words.c_str(),
                               window_) != 0 &&
      window_ != nullptr) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), words.c_str(), nullptr);
  }
  s_boxShower = 0;
  // What the player pressed on the game while the box held it was aimed at a
  // game that did not answer: it is not played after the OK.
  if (window_ != nullptr) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL);
  }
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
