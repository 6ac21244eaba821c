/*
 * Runs the main window over the platform layer. Create registers the class, sets the icons, makes
 * the window and then calls OnCreate. Run is the loop: it hands each platform event to
 * HandleMessage, calls OnTick once tickInterval milliseconds have passed with no event waiting,
 * and presents after each. HandleMessage turns events into the virtual On handlers; a Close event
 * destroys the window and posts the quit that ends Run. Most other methods forward to
 * GetPlatform(), keeping windowX, windowY and the client size in the object so that SetWindowed
 * can restore them after full screen.
 */
#include "engine/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/clip.h"
#include "engine/fatal.h"
#include "engine/file_read.h"
#include "platform/ending.h"

// HandleMessage passes the low byte of a character on as a char. This check makes a byte of 200
// arrive as -56 on every build, rather than depending on the compiler's default.
static_assert(std::is_signed_v<char>,
              "OnChar hands codes above 127 on as negative chars: build with -fsigned-char");

namespace {

constexpr char kErrorCaption[] = "Error";
constexpr char kClassFailure[] = "Can't register window class";
constexpr char kWindowFailure[] = "Can't create window";
// An end signal comes as the close (the pump makes it one): the same code.
constexpr int kQuitExitCode = kEndSignalExitCode;

// The part of [start, start + length) that lies in [0, limit).
struct Span {
  int start;
  int length;
};

// A plain function, so it can be given to SetLeaseWaitEnds as the test that asks the platform
// whether a quit was requested.
bool PlatformQuitRequested() { return GetPlatform().QuitRequested(); }

// long long keeps start + length from overflowing. Example: start -5, length 20 and limit 10 give
// from 0 and to 10, so the span is {0, 10}. A start at or past the limit gives {0, 0}.
Span ClipSpan(long long start, long long length, int limit) {
  const long long from = std::max(start, 0LL);
  const long long to = std::min(start + length, static_cast<long long>(limit));
  if (to <= from) return {0, 0};
  return {static_cast<int>(from), static_cast<int>(to - from)};
}

WindowIcon IconOf(const OBitmap& picture) {
  // Turns three-byte pixels into opaque 32-bit ones: byte 2 becomes the top colour byte, above
  // byte 1 and then byte 0, under alpha 0xFF. So the bytes 10 20 30 give 0xFF302010.
  WindowIcon icon{picture.pixels->width, picture.pixels->height, {}};
  for (int y = 0; y < icon.height; ++y) {
    const unsigned char* pixel = picture.Row(y);
    for (int x = 0; x < icon.width; ++x, pixel += 3) {
      icon.pixels.push_back(0xFF000000u | std::uint32_t{pixel[2]} << 16 |
                            std::uint32_t{pixel[1]} << 8 | pixel[0]);
    }
  }
  return icon;
}

// The large and the small icon, or none when the file is not two such frames.
std::vector<WindowIcon> ReadWindowIcons(const char* path) {
  OClip clip;
  std::vector<WindowIcon> icons;
  // icons.size() picks the frame, so frame 0 must be the large icon and frame 1 the small one. The
  // loop stops at the first frame that is empty or of the wrong side, leaving fewer than two
  // icons.
  if (clip.LoadFromFile(path) && clip.frames.size() == 2) {
    for (int side : {kLargeIconSide, kSmallIconSide}) {
      const OBitmap& picture = *clip.frames[icons.size()];
      if (picture.pixels->pixels == nullptr || picture.pixels->width != side ||
          picture.pixels->height != side) {
        break;
      }
      icons.push_back(IconOf(picture));
    }
  }
  // Only the complete pair is used. Anything less is reported once on standard error, and the
  // window goes without an icon instead of failing.
  if (icons.size() == 2) return icons;
  std::fprintf(stderr, "plinkora: %s is missing or damaged; the window has no icon\n", path);
  std::fflush(stderr);
  return {};
}

}  // namespace

// The base refuses, so Create on a bare OWindow ends in OnDestroy and returns false; windows built
// on it override this.
bool OWindow::OnCreate() { return false; }

bool OWindow::Create(const char* windowTitle, const char* className, int width, int height,
                     int show) {
  // A zero keeps the current client size for that side.
  if (width != 0) clientWidth = width;
  if (height != 0) clientHeight = height;
  showCommand = show;
  Platform& platform = GetPlatform();
  // When registration fails, the platform's own message is preferred over the generic caption and
  // text. Either way the program is reported with kNoWindowExitCode.
  if (!platform.RegisterWindowClass(className, backgroundColor)) {
    const std::string noDesktop = platform.NoDesktopMessage();
    if (noDesktop.empty()) {
      ReportFatalError(kNoWindowExitCode, kClassFailure, kErrorCaption);
    } else {
      ReportFatalError(kNoWindowExitCode, noDesktop);
    }
    return false;
  }
  // A signal that ends the program also ends a start that waits on a file.
  SetLeaseWaitEnds(PlatformQuitRequested);
  if (iconFile != nullptr) platform.SetWindowIcons(ReadWindowIcons(iconFile));
  // A request with either side zero passes both sides as zero to the platform, never just one.
  if (width == 0 || height == 0) width = height = 0;
  if (!platform.CreateMainWindow(windowTitle, width, height, !noCaption, !noSizingBorder)) {
    const std::string noWindow = platform.NoWindowMessage();
    ReportFatalError(kNoWindowExitCode, noWindow.empty() ? kWindowFailure : noWindow.c_str(),
                     kErrorCaption);
    return false;
  }
  // "%s" copies the title as text, so a % in it is never read as a format. snprintf cuts it to the
  // buffer and always terminates it.
  std::snprintf(title, sizeof title, "%s", windowTitle);
  // The client size is read back from the platform rather than taken from the request.
  platform.GetClientSize(&clientWidth, &clientHeight);
  // The lambda captures this, so the drag test calls the virtual IsDragPoint of this window
  // object.
  platform.SetDragTest([this](int x, int y) { return IsDragPoint(x, y); });
  if (!OnCreate()) {
    OnDestroy();
    return false;
  }
  return true;
}

int OWindow::Run() {
  Platform& platform = GetPlatform();
  lastTickTime = platform.Milliseconds();
  PlatformEvent event;
  for (;;) {
    // Waiting events go before any tick: each is handled and presented, then the loop polls again
    // without looking at the clock.
    if (platform.PollEvent(&event)) {
      if (event.type == EventType::Quit) break;
      ++eventCount;
      HandleMessage(event);
      platform.Present();
      continue;
    }
    const std::uint32_t now = platform.Milliseconds();
    // Modulo 2^32 and signed, so the clock's wrap changes nothing.
    const auto elapsed = static_cast<std::int32_t>(now - lastTickTime);
    if (elapsed >= tickInterval) {
      // The tick time becomes now, not the last tick plus the interval, so a late tick brings no
      // burst of catch-up ticks; elapsed tells OnTick how long it really was.
      lastTickTime = now;
      OnTick(elapsed);
      platform.Present();
      CountTick(platform, now);
    } else {
      // Sleeping until the tick is due, or an event comes, keeps the tick as
      // exact as polling did without holding a core.
      ++waitCount;
      // Waits at most the time left until the tick: an interval of 20 with 7 elapsed waits up to
      // 13 ms.
      platform.WaitEvent(tickInterval - elapsed);
    }
  }
  OnDestroy();
  // The quit event carries the exit code posted with it, for instance kQuitExitCode after a Close.
  return event.exitCode;
}

void OWindow::CountTick(const Platform& platform, std::uint32_t now) {
  ++tickCount;
  // tickCount grows on every tick. Only when reportFrames is set does every kFrameReportTicks-th
  // tick write a line of counters to standard error.
  if (!reportFrames || tickCount % kFrameReportTicks != 0) return;
  std::fprintf(stderr, "frames: tick=%llu ms=%u presented=%llu waits=%llu events=%llu\n",
               static_cast<unsigned long long>(tickCount), now,
               static_cast<unsigned long long>(platform.FramesPresented()),
               static_cast<unsigned long long>(waitCount),
               static_cast<unsigned long long>(eventCount));
  std::fflush(stderr);
}

void OWindow::SetTickInterval(int milliseconds) { tickInterval = milliseconds; }

int OWindow::GetTickInterval() const { return tickInterval; }

void OWindow::Show() {
  Platform& platform = GetPlatform();
  // A hidden window is neither shown nor painted. A minimised one is shown, then minimised, and
  // still painted once.
  if (showCommand == kShowHidden) {
    platform.ShowMainWindow(false);
    return;
  }
  platform.ShowMainWindow(true);
  if (showCommand == kShowMinimized) platform.Minimize(false);
  OnPaint(0);
  platform.Present();
}

void OWindow::Present() { GetPlatform().Present(); }

void OWindow::Close() {
  // Without a window there is nothing to close, and no quit is posted.
  if (!GetPlatform().HasWindow()) return;
  // Goes through HandleMessage just as a close from the window system does, so both paths destroy
  // the window and post the same quit code.
  HandleMessage(PlatformEvent{.type = EventType::Close});
}

void OWindow::SetPosition(int x, int y, int width, int height) {
  // In full screen the call is ignored entirely: neither the stored position nor the stored size
  // changes.
  if (fullScreen) return;
  windowX = x;
  windowY = y;
  if (width != 0) clientWidth = width;
  if (height != 0) clientHeight = height;
  GetPlatform().SetWindowRect(windowX, windowY, clientWidth, clientHeight);
}

void OWindow::CentreOnScreen(int width, int height) {
  int screenWidth = 0, screenHeight = 0;
  GetScreenSize(&screenWidth, &screenHeight);
  // A window larger than the desktop would get a negative position; it becomes 0, keeping the
  // top-left corner on the desktop.
  SetPosition(std::max((screenWidth - width) / 2, 0), std::max((screenHeight - height) / 2, 0),
              width, height);
}

void OWindow::GetCursorPos(int* x, int* y) { GetPlatform().GetCursorPos(x, y); }

void OWindow::GetScreenSize(int* width, int* height) {
  GetPlatform().GetDesktopSize(width, height);
}

void OWindow::Minimize(bool restore) { GetPlatform().Minimize(restore); }

void OWindow::Blit(const OBitmap* picture, int x, int y, const Rect* area) {
  if (picture == nullptr) return;
  const PixelView whole = picture->View();
  if (whole.top == nullptr) return;
  // Without an area, the whole picture is copied to (x, y).
  long long left = 0, top = 0, width = whole.width, height = whole.height;
  if (area != nullptr) {
    left = area->left;
    top = area->top;
    // Sizes are absolute differences of the corners, taken in 64 bits so that no int subtraction
    // overflows.
    width = std::abs(static_cast<long long>(area->right) - area->left);
    height = std::abs(static_cast<long long>(area->bottom) - area->top);
  }
  // Only the picture's own pixels are copied; each lands where it lies.
  const Span columns = ClipSpan(left, width, whole.width);
  const Span rows = ClipSpan(top, height, whole.height);
  if (columns.length == 0 || rows.length == 0) return;
  PixelView block;
  // Three bytes a pixel: the block starts rows.start rows and columns.start pixels into the
  // picture and keeps its row step. It is drawn offset by the same amounts. Example: an area with
  // left -4 copies from column 0, drawn at x + 0.
  block.top = whole.top + rows.start * whole.rowStep + 3 * columns.start;
  block.rowStep = whole.rowStep;
  block.width = columns.length;
  block.height = rows.length;
  // Counts only blits that reach the platform; a screen compares this count to tell whether
  // anything else drew on the window since it last redrew.
  ++blitCount;
  GetPlatform().Blit(block, x + columns.start, y + rows.start);
}

bool OWindow::GetClipboardText(char* buffer, int n) {
  std::string text;
  if (!GetPlatform().GetClipboardText(&text)) return false;
  // At most n characters are copied, and the terminator goes at buffer[count], so the buffer must
  // hold n + 1 bytes. strlen stops at an embedded zero, and a negative n copies nothing.
  const std::size_t limit = static_cast<std::size_t>(std::max(n, 0));
  const std::size_t count = std::min(limit, std::strlen(text.c_str()));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return true;
}

bool OWindow::SetFullScreen() {
  if (fullScreen) return true;
  // The window goes back where it is now: the window system may have moved it.
  GetPlatform().GetWindowPos(&windowX, &windowY);
  if (!GetPlatform().SetFullScreen(true)) {
    // After a failed switch, SetWindowed restores the saved position and size, and fullScreen
    // stays false.
    SetWindowed();
    return false;
  }
  fullScreen = true;
  return true;
}

bool OWindow::SetWindowed() {
  Platform& platform = GetPlatform();
  if (fullScreen) platform.SetFullScreen(false);
  fullScreen = false;
  // The rectangle is set again from the stored position and client size, even when the window was
  // already windowed.
  platform.SetWindowRect(windowX, windowY, clientWidth, clientHeight);
  return true;
}

int OWindow::GetModifiers() { return GetPlatform().GetModifiers(); }

bool OWindow::HasFocus() { return GetPlatform().HasFocus(); }

void OWindow::DispatchCommand(int identifier) {
  // Identifiers are compared as 16 bits, so 0x10005 matches an item of 5. Every matching item gets
  // OnCommand, not only the first.
  const auto wanted = static_cast<std::uint16_t>(identifier);
  for (const auto& item : commandItems) {
    if (item->identifier == wanted) OnCommand(item.get());
  }
}

// The window menu's move and maximise commands have nothing to swallow here:
// the platform offers neither for a window without caption.
void OWindow::HandleMessage(const PlatformEvent& event) {
  Platform& platform = GetPlatform();
  switch (event.type) {
    case EventType::Close:
      // The window is destroyed first; the quit that follows is what makes Run leave its loop with
      // this exit code.
      platform.DestroyMainWindow();
      platform.PostQuit(kQuitExitCode);
      break;
    case EventType::Size:
      platform.GetClientSize(&clientWidth, &clientHeight);
      OnSize();
      break;
    case EventType::Paint:
    case EventType::Show:
      OnPaint(0);
      break;
    case EventType::KeyDown:
      OnKeyDown(event.key, GetModifiers());
      break;
    case EventType::KeyUp:
      OnKeyUp(event.key, GetModifiers());
      break;
    case EventType::Char:
      // Only the low byte of the character goes on, as a signed char, as the assertion at the top
      // requires.
      OnChar(static_cast<char>(event.character & 0xFF), GetModifiers());
      break;
    case EventType::MouseMove:
      OnMouseMove(event.x, event.y);
      break;
    case EventType::LButtonDown:
      OnLButtonDown(event.x, event.y);
      break;
    case EventType::LButtonUp:
      OnLButtonUp(event.x, event.y);
      break;
    case EventType::RButtonDown:
      OnRButtonDown(event.x, event.y);
      break;
    case EventType::RButtonUp:
      OnRButtonUp(event.x, event.y);
      break;
    case EventType::None:
    case EventType::Quit:
      break;
  }
}

void ShellOpen(const char* target) {
  // Only text that IsWebAddress accepts reaches the platform's URL opener; anything else is
  // ignored without a message.
  if (!IsWebAddress(target)) return;
  GetPlatform().OpenUrl(target);
}
