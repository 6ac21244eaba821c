/*
 * Implements the scripted platform. Constructing it installs it as the platform, and destroying it
 * puts back the previous one. PollEvent hands out events in a fixed order: the poll-limit quit, a
 * posted quit, queued events, then due timed events; it calls onIdle only when none of these is
 * ready. Blit both records each draw and paints it onto the screen buffer, which only ever grows.
 * Present counts a frame only when something was blitted since the last Present.
 */
#include "tests/support/fake_platform.h"

#include <algorithm>

// The screen starts at the game size and all black, matching the default screenWidth and
// screenHeight.
FakePlatform::FakePlatform()
    : screen(static_cast<std::size_t>(kGameWidth) * kGameHeight, 0) {
  // The platform installed before is kept, so the destructor can restore it and fakes can nest.
  previous_ = SetPlatform(this);
}

FakePlatform::~FakePlatform() { SetPlatform(previous_); }

PlatformEvent FakePlatform::Mouse(EventType type, int x, int y) {
  return PlatformEvent{.type = type, .x = x, .y = y};
}

PlatformEvent FakePlatform::Key(EventType type, int key) {
  return PlatformEvent{.type = type, .key = key};
}

PlatformEvent FakePlatform::Char(int character) {
  return PlatformEvent{.type = EventType::Char, .character = character};
}

PlatformEvent FakePlatform::Quit(int exitCode) {
  return PlatformEvent{.type = EventType::Quit, .exitCode = exitCode};
}

PlatformEvent FakePlatform::Of(EventType type) { return PlatformEvent{.type = type}; }

void FakePlatform::Queue(const PlatformEvent& event) { queued_.push_back(event); }

void FakePlatform::QueueAt(std::uint32_t time, const PlatformEvent& event) {
  timed_.push_back({time, event});
}

std::size_t FakePlatform::PendingEvents() const { return queued_.size() + timed_.size(); }

int FakePlatform::ScreenPixel(int x, int y) const {
  // -1 cannot be confused with a pixel, because every 0xRRGGBB value is non-negative.
  if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return -1;
  return screen[static_cast<std::size_t>(y) * screenWidth + x];
}

void FakePlatform::ClearRecords() {
  blits.clear();
  messageBoxes.clear();
  openUrlCalls.clear();
  fullScreenCalls.clear();
  windowRectCalls.clear();
  // Only the records are reset; polls, waits and the clock keep their values.
  presentCalls = framesShown = destroyCalls = 0;
}

bool FakePlatform::RegisterWindowClass(const char* name, int backgroundColor) {
  if (refuseRegister) return false;
  registered = true;
  className = name;
  registeredBackground = backgroundColor;
  return true;
}

bool FakePlatform::CreateMainWindow(const char* windowTitle, int width, int height,
                                    bool withCaption, bool withSizingBorder) {
  createWidth = width;
  createHeight = height;
  // The size and the icon count are recorded before any refusal, so a test can check what was
  // asked even when creation fails.
  iconsAtCreate = icons.size();
  if (refuseCreate || !registered) return false;
  windowExists = true;
  shown = minimized = fullScreen = false;
  title = windowTitle;
  caption = withCaption;
  sizingBorder = withSizingBorder;
  // A zero on either side asks for the default size, 640 x 480.
  if (width == 0 || height == 0) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  clientWidth = width;
  clientHeight = height;
  // The screen only grows: a 640 x 480 client leaves the 800 x 600 screen as it is.
  ResizeScreen(width, height);
  return true;
}

void FakePlatform::DestroyMainWindow() {
  ++destroyCalls;
  windowExists = shown = minimized = fullScreen = false;
  dragTest = nullptr;
}

void FakePlatform::GetClientSize(int* width, int* height) {
  *width = windowExists ? (fullScreen ? kGameWidth : clientWidth) : 0;
  *height = windowExists ? (fullScreen ? kGameHeight : clientHeight) : 0;
}

void FakePlatform::ShowMainWindow(bool show) {
  if (!windowExists) return;
  // The real platform reports a change of visibility as an event, too.
  if (show != shown) Queue(PlatformEvent{.type = EventType::Show, .shown = show});
  shown = show;
}

void FakePlatform::Minimize(bool restore) {
  // restore true clears the minimized state, and false sets it.
  if (windowExists) minimized = !restore;
}

void FakePlatform::SetWindowRect(int x, int y, int width, int height) {
  // The call is recorded even when no window exists, so start-up tests see where the splash was
  // placed.
  windowRectCalls.push_back({x, y, width, height});
  if (!windowExists) return;
  windowX = x;
  windowY = y;
  // A non-positive size moves the window without resizing it; showing the window queues a Show
  // event only if it was hidden.
  if (width > 0 && height > 0) SetClientSize(width, height);
  ShowMainWindow(true);
}

bool FakePlatform::GetWindowPos(int* x, int* y) {
  if (!windowExists) return false;
  *x = windowX;
  *y = windowY;
  return true;
}

void FakePlatform::SetClientSize(int width, int height) {
  // An unchanged size queues no Size event.
  if (width == clientWidth && height == clientHeight) return;
  clientWidth = width;
  clientHeight = height;
  ResizeScreen(width, height);
  Queue(Of(EventType::Size));
}

void FakePlatform::ResizeScreen(int width, int height) {
  // Each side grows to the larger of old and new: an 800 x 600 screen asked for 1024 x 500 becomes
  // 1024 x 600. The old rows are copied to the top left, and the new area is black.
  const int newWidth = std::max(width, screenWidth);
  const int newHeight = std::max(height, screenHeight);
  if (newWidth == screenWidth && newHeight == screenHeight) return;
  std::vector<int> grown(static_cast<std::size_t>(newWidth) * newHeight, 0);
  for (int row = 0; row < screenHeight; ++row) {
    std::copy_n(&screen[static_cast<std::size_t>(row) * screenWidth], screenWidth,
                &grown[static_cast<std::size_t>(row) * newWidth]);
  }
  screen = std::move(grown);
  screenWidth = newWidth;
  screenHeight = newHeight;
}

bool FakePlatform::SetFullScreen(bool on) {
  fullScreenCalls.push_back(on);
  if (on && (refuseFullScreen || !windowExists)) return false;
  fullScreen = on;
  return true;
}

bool FakePlatform::TakeDueEvent(PlatformEvent* event) {
  // Picks the due event that has waited longest. Its age is now minus its time, taken modulo 2^32
  // and read as signed, so times up to 2^31 ms ahead are not yet due. With now = 100, events at 50
  // and 90 have ages 50 and 10, so the one at 50 comes first. Equal ages keep the earlier entry
  // because the comparison is strict, which gives queue order.
  auto due = timed_.end();
  std::uint32_t longestDue = 0;
  for (auto it = timed_.begin(); it != timed_.end(); ++it) {
    const std::uint32_t age = now - it->time;  // wraps like the clock
    if (static_cast<std::int32_t>(age) < 0) continue;
    if (due == timed_.end() || age > longestDue) {
      due = it;
      longestDue = age;
    }
  }
  if (due == timed_.end()) return false;
  *event = due->event;
  timed_.erase(due);
  return true;
}

bool FakePlatform::PollEvent(PlatformEvent* event) {
  // Every poll past the limit delivers another quit, so a loop that ignores the first one still
  // gets more.
  if (++polls > pollLimit) {
    pollLimitReached = true;
    *event = Quit(kPollLimitExitCode);
    return true;
  }
  // A posted quit goes ahead of queued events and is delivered once.
  if (postedQuit_) {
    *event = Quit(*postedQuit_);
    postedQuit_.reset();
    return true;
  }
  if (!queued_.empty()) {
    *event = queued_.front();
    queued_.pop_front();
    return true;
  }
  if (TakeDueEvent(event)) return true;
  // onIdle runs only when nothing was delivered; whatever it queues or moves takes effect at the
  // next poll.
  if (onIdle) onIdle(*this);
  return false;
}

void FakePlatform::WaitEvent(int milliseconds) {
  waits.push_back(milliseconds);
  // A pending posted quit or queued event means the wait would not sleep, so the clock stays.
  if (!waitMovesClock || postedQuit_ || !queued_.empty()) return;
  std::int32_t sleep = milliseconds;
  for (const TimedEvent& timed : timed_) {
    // With now = 100, a wait of 50 and an event timed at 120, the sleep is 20 and now becomes 120.
    // An event already due gives a negative gap, which is clamped to 0, so the clock does not
    // move.
    const auto until = static_cast<std::int32_t>(timed.time - now);  // wraps like the clock
    sleep = std::min(sleep, std::max(until, 0));
  }
  if (sleep > 0) now += static_cast<std::uint32_t>(sleep);
}

void FakePlatform::PostQuit(int exitCode) { postedQuit_ = exitCode; }

std::uint32_t FakePlatform::Milliseconds() {
  const std::uint32_t value = now;
  // The read returns the time before stepping: with a step of 1, reads give 0, 1, 2 and so on.
  now += stepPerRead;
  return value;
}

void FakePlatform::Blit(const PixelView& source, int x, int y) {
  // Empty views record nothing and do not count toward a frame.
  if (source.top == nullptr || source.width <= 0 || source.height <= 0) return;
  BlitRecord record{x, y, source.width, source.height, {}};
  record.pixels.reserve(static_cast<std::size_t>(source.width) * source.height);
  for (int row = 0; row < source.height; ++row) {
    const unsigned char* pixel = source.top + row * source.rowStep;
    for (int column = 0; column < source.width; ++column, pixel += 3) {
      // Each source pixel is three bytes, low byte first, so the bytes are blue, green, red and
      // the result is 0xRRGGBB.
      const int color = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
      record.pixels.push_back(color);
      const int sx = x + column, sy = y + row;
      // Only the painting is clipped to the screen; the record keeps every pixel of the source.
      if (sx >= 0 && sy >= 0 && sx < screenWidth && sy < screenHeight) {
        screen[static_cast<std::size_t>(sy) * screenWidth + sx] = color;
      }
    }
  }
  blits.push_back(std::move(record));
  blitSincePresent_ = true;
}

void FakePlatform::Present() {
  ++presentCalls;
  // A Present with no blit since the previous one still counts as a call, but not as a frame.
  if (blitSincePresent_) ++framesShown;
  blitSincePresent_ = false;
}

void FakePlatform::GetCursorPos(int* x, int* y) {
  *x = cursorX;
  *y = cursorY;
}

void FakePlatform::GetDesktopSize(int* width, int* height) {
  *width = desktopWidth;
  *height = desktopHeight;
}

bool FakePlatform::GetClipboardText(std::string* text) {
  // An empty clipboard text reports the same as no text.
  if (!clipboard || clipboard->empty()) return false;
  *text = *clipboard;
  return true;
}

void FakePlatform::MessageBox(const char* text, const char* boxCaption) {
  messageBoxes.push_back({text, boxCaption});
}

bool FakePlatform::OpenUrl(const char* url) {
  openUrlCalls.emplace_back(url);
  // Every URL is recorded; the call succeeds only for addresses IsWebAddress accepts, and only
  // while openUrlSucceeds is set.
  return IsWebAddress(url) && openUrlSucceeds;
}
