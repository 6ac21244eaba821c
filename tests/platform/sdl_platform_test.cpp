// The SDL platform on SDL's headless video driver (SDL_VIDEODRIVER=dummy, set
// by ctest): what a blit leaves in the window, event delivery, message boxes
// without a display, and starting the browser.
#include "platform/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "tests/support/scoped_variable.h"

namespace {

constexpr int kBackground = 0x123456;

// A bottom-up picture of one colour, laid out as the engine's are.
struct SolidPicture {
  SolidPicture(int width, int height, int color)
      : width(width), height(height), stride((3 * width + 3) & ~3),
        bytes(static_cast<std::size_t>(stride) * (height + 1)) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) Set(x, y, color);
    }
  }
  void Set(int x, int y, int color) {
    unsigned char* pixel = &bytes[static_cast<std::size_t>(stride) * (height - 1 - y) + 3 * x];
    pixel[0] = color & 0xFF;
    pixel[1] = (color >> 8) & 0xFF;
    pixel[2] = (color >> 16) & 0xFF;
  }
  PixelView View() const {
    return {&bytes[static_cast<std::size_t>(stride) * (height - 1)], -stride, width, height};
  }
  int width, height, stride;
  std::vector<unsigned char> bytes;
};

class SdlPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform.RegisterWindowClass("OMainWindow", kBackground)) << SDL_GetError();
    ASSERT_TRUE(platform.CreateMainWindow("Plinkora", kGameWidth, kGameHeight, false, false))
        << SDL_GetError();
    platform.ShowMainWindow(true);
    Drain();
  }

  // Throws away what SDL queued on its own (shown, exposed ...).
  void Drain() {
    PlatformEvent event;
    while (platform.PollEvent(&event)) {
    }
  }

  int Shown(int x, int y) {
    int color = -1;
    EXPECT_TRUE(platform.ReadShownPixel(x, y, &color)) << x << "," << y;
    return color;
  }

  // The platform's window is the only one that exists.
  static Uint32 OnlyWindowId() {
    constexpr Uint32 kIdsTried = 10000;
    for (Uint32 id = 1; id < kIdsTried; ++id) {
      if (SDL_GetWindowFromID(id) != nullptr) return id;
    }
    return 0;
  }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  SdlPlatform platform;
};

TEST_F(SdlPlatformTest, WindowShowsTheBackgroundBeforeAnyBlit) {
  platform.Present();
  EXPECT_EQ(Shown(0, 0), kBackground);
  EXPECT_EQ(Shown(799, 599), kBackground);
}

TEST_F(SdlPlatformTest, BlitsStayInTheWindowUntilOverdrawn) {
  SolidPicture red(10, 10, 0xFF0000);
  red.Set(9, 9, 0x00FF00);
  SolidPicture blue(5, 5, 0x0000FF);
  platform.Blit(red.View(), 100, 200);
  platform.Present();
  platform.Blit(blue.View(), 300, 300);
  platform.Present();
  EXPECT_EQ(Shown(100, 200), 0xFF0000);
  EXPECT_EQ(Shown(109, 209), 0x00FF00);  // the picture's bottom-right pixel
  EXPECT_EQ(Shown(110, 210), kBackground);
  EXPECT_EQ(Shown(304, 304), 0x0000FF);
}

TEST_F(SdlPlatformTest, OnlyAPresentWithSomethingNewCountsAsAFrame) {
  platform.Present();  // the window was just shown
  const std::uint64_t shown = platform.FramesPresented();
  EXPECT_GT(shown, 0u);
  platform.Present();
  EXPECT_EQ(platform.FramesPresented(), shown);
  SolidPicture red(10, 10, 0xFF0000);
  platform.Blit(red.View(), 100, 200);
  platform.Present();
  EXPECT_EQ(platform.FramesPresented(), shown + 1);
  platform.Present();
  EXPECT_EQ(platform.FramesPresented(), shown + 1);
}

TEST_F(SdlPlatformTest, BlitsAreClippedToTheWindow) {
  SolidPicture green(20, 20, 0x00FF00);
  platform.Blit(green.View(), -10, -15);
  platform.Blit(green.View(), 790, 590);
  platform.Blit(green.View(), 2147483600, 2147483600);
  platform.Present();
  EXPECT_EQ(Shown(0, 0), 0x00FF00);
  EXPECT_EQ(Shown(9, 4), 0x00FF00);
  EXPECT_EQ(Shown(10, 5), kBackground);
  EXPECT_EQ(Shown(799, 599), 0x00FF00);
  EXPECT_EQ(Shown(789, 589), kBackground);
}

TEST_F(SdlPlatformTest, ZeroSizeGivesTheDefaultClientSize) {
  ASSERT_TRUE(platform.CreateMainWindow("t", 0, 0, true, true));
  int width = 0, height = 0;
  platform.GetClientSize(&width, &height);
  EXPECT_EQ(width, kDefaultClientWidth);
  EXPECT_EQ(height, kDefaultClientHeight);
}

TEST_F(SdlPlatformTest, SetWindowRectSizesTheClientAreaAndReportsIt) {
  platform.SetWindowRect(20, 30, 400, 400);
  int width = 0, height = 0;
  platform.GetClientSize(&width, &height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
  bool sized = false;
  PlatformEvent event;
  while (platform.PollEvent(&event)) sized = sized || event.type == EventType::Size;
  EXPECT_TRUE(sized);
}

// A new size gives the window a new, empty surface: the picture is drawn
// into it again whole.
TEST_F(SdlPlatformTest, AResizedWindowShowsItsPictureAgain) {
  SolidPicture red(10, 10, 0xFF0000);
  platform.Blit(red.View(), 0, 0);
  platform.Present();
  for (const auto& [width, height] : {std::pair{400, 300}, std::pair{800, 600}}) {
    platform.SetWindowRect(0, 0, width, height);
    Drain();
    EXPECT_EQ(Shown(5, 5), 0xFF0000) << width;
    EXPECT_EQ(Shown(15, 5), kBackground) << width;
  }
}

// The dummy display is 1024 x 768: full screen scales the picture by 1.28.
TEST_F(SdlPlatformTest, FullScreenShowsTheWholePictureScaledAndTheMouseSpeaksInItsPixels) {
  SolidPicture red(10, 10, 0xFF0000);
  SolidPicture green(10, 10, 0x00FF00);
  platform.Blit(red.View(), 0, 0);
  platform.Blit(green.View(), 790, 590);
  ASSERT_TRUE(platform.SetFullScreen(true));
  Drain();
  int width = 0, height = 0;
  platform.GetClientSize(&width, &height);
  EXPECT_EQ(width, kGameWidth);
  EXPECT_EQ(height, kGameHeight);
  EXPECT_EQ(Shown(0, 0), 0xFF0000);
  EXPECT_EQ(Shown(799, 599), 0x00FF00);
  EXPECT_EQ(Shown(400, 300), kBackground);
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(OnlyWindowId()));
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 1024);
  ASSERT_EQ(surface->h, 768);
  const auto surfacePixel = [surface](int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + 4 * x, 4);
    return static_cast<int>(value & 0xFFFFFF);
  };
  EXPECT_EQ(surfacePixel(12, 12), 0xFF0000);      // game (9, 9)
  EXPECT_EQ(surfacePixel(13, 13), kBackground);   // game (10, 10)
  EXPECT_EQ(surfacePixel(1023, 767), 0x00FF00);
  EXPECT_EQ(surfacePixel(1011, 755), 0x00FF00);   // game (790, 590)
  EXPECT_EQ(surfacePixel(1010, 754), kBackground);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONUP;
  click.button.windowID = OnlyWindowId();
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 256;
  click.button.y = 576;
  const struct {
    bool fullScreen;
    int x, y;
  } modes[] = {{true, 200, 450}, {false, 256, 576}};
  for (const auto& mode : modes) {
    ASSERT_TRUE(platform.SetFullScreen(mode.fullScreen));
    Drain();
    Push(click);
    PlatformEvent event;
    do {  // behind what the change of size queued
      ASSERT_TRUE(platform.PollEvent(&event)) << mode.fullScreen;
    } while (event.type != EventType::LButtonUp);
    EXPECT_EQ(event.x, mode.x) << mode.fullScreen;
    EXPECT_EQ(event.y, mode.y) << mode.fullScreen;
  }
  EXPECT_EQ(Shown(5, 5), 0xFF0000);
}

TEST_F(SdlPlatformTest, KeyPressesArriveAsVirtualKeysAndCharacters) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  Push(key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xC3\xA9");
  Push(text);

  std::vector<PlatformEvent> events;
  PlatformEvent event;
  while (platform.PollEvent(&event)) events.push_back(event);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, EventType::KeyDown);
  EXPECT_EQ(events[0].key, kKeyEscape);
  EXPECT_EQ(events[1].type, EventType::Char);
  EXPECT_EQ(events[1].character, 27);
  EXPECT_EQ(events[2].type, EventType::Char);
  EXPECT_EQ(events[2].character, 0xE9);
}

TEST_F(SdlPlatformTest, PostedQuitComesFirst) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 5;
  Push(motion);
  platform.PostQuit(3);
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::Quit);
  EXPECT_EQ(event.exitCode, 3);
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::MouseMove);
  EXPECT_FALSE(platform.PollEvent(&event));
}

// Only lower bounds on the time: the machine may be slow, never fast. A wait
// that missed the pending event would take its whole 60 s.
TEST_F(SdlPlatformTest, WaitEventSleepsItsTimeUnlessAnEventIsPendingWhichPollEventThenGets) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  auto start = steady_clock::now();
  platform.WaitEvent(40);
  EXPECT_GE(steady_clock::now() - start, milliseconds(40));

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 5;
  Push(motion);
  start = steady_clock::now();
  platform.WaitEvent(60'000);
  EXPECT_LT(steady_clock::now() - start, milliseconds(30'000));
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::MouseMove);

  platform.PostQuit(2);
  start = steady_clock::now();
  platform.WaitEvent(60'000);
  EXPECT_LT(steady_clock::now() - start, milliseconds(30'000));
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::Quit);
}

TEST_F(SdlPlatformTest, CloseRequestsBecomeOneCloseWhileTheWindowExists) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = 0;  // another window's: ignored
  Push(close);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::Close);
  EXPECT_FALSE(platform.PollEvent(&event));

  platform.DestroyMainWindow();
  platform.DestroyMainWindow();
  EXPECT_FALSE(platform.HasWindow());
  Push(quit);
  EXPECT_FALSE(platform.PollEvent(&event));
}

// A termination signal or the terminal closing: each asks the window to close,
// as its close button would, so the game ends the normal way, with its save.
TEST_F(SdlPlatformTest, TerminationAndHangUpSignalsBecomeOneClose) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    ASSERT_EQ(::raise(signal), 0) << signal;
    PlatformEvent event;
    ASSERT_TRUE(platform.PollEvent(&event)) << signal;
    EXPECT_EQ(event.type, EventType::Close) << signal;
    EXPECT_FALSE(platform.PollEvent(&event)) << signal;
  }
}

// What SDL's hit test asks where the window system moves the window.
TEST_F(SdlPlatformTest, APointDragsWhereTheDragTestSaysSoUntilTheWindowGoes) {
  EXPECT_FALSE(platform.Draggable(5, 5)) << "no test yet";
  std::vector<std::string> asked;
  platform.SetDragTest([&](int x, int y) {
    asked.push_back(std::to_string(x) + "," + std::to_string(y));
    return y < 10;
  });
  EXPECT_TRUE(platform.Draggable(300, 9));
  EXPECT_FALSE(platform.Draggable(300, 10));
  EXPECT_EQ(asked, (std::vector<std::string>{"300,9", "300,10"}));
  platform.DestroyMainWindow();
  EXPECT_FALSE(platform.Draggable(300, 9)) << "the test went with the window";
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(SdlPlatformTest, FocusFollowsTheWindowsFocusEventsAndStartsFocused) {
  EXPECT_TRUE(platform.HasFocus());
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = OnlyWindowId();
  PlatformEvent event;
  for (const auto& [change, expected] : {std::pair{SDL_WINDOWEVENT_FOCUS_LOST, false},
                                         std::pair{SDL_WINDOWEVENT_FOCUS_GAINED, true},
                                         std::pair{SDL_WINDOWEVENT_FOCUS_LOST, false}}) {
    focus.window.event = static_cast<Uint8>(change);
    Push(focus);
    EXPECT_FALSE(platform.PollEvent(&event));
    EXPECT_EQ(platform.HasFocus(), expected);
  }
  // Another window's focus says nothing about ours.
  focus.window.windowID = 0;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(focus);
  EXPECT_FALSE(platform.PollEvent(&event));
  EXPECT_FALSE(platform.HasFocus());
}

// The window system's move, asked for at a press on a drag point, may take
// the keyboard while it runs: the focus counts as kept until it comes back.
// A press elsewhere starts no move, and a focus lost after one came back is lost.
TEST_F(SdlPlatformTest, AFocusLostToTheWindowSystemsMoveIsKeptUntilItComesBack) {
  platform.SetDragTest([](int, int y) { return y < 10; });
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = OnlyWindowId();
  const auto change = [&](SDL_WindowEventID event) {
    focus.window.event = static_cast<Uint8>(event);
    Push(focus);
    Drain();
  };
  EXPECT_FALSE(platform.StartsMove(300, 10));
  change(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(platform.HasFocus()) << "no move asked";
  change(SDL_WINDOWEVENT_FOCUS_GAINED);

  EXPECT_TRUE(platform.StartsMove(300, 9));
  change(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(platform.HasFocus()) << "lost to the move";
  change(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(platform.HasFocus());
  change(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(platform.HasFocus()) << "lost after the move gave it back";
}

// The pointer leaving the window is a motion nowhere in it, so what it lit
// goes out.
TEST_F(SdlPlatformTest, ThePointerLeavingIsAMotionOutsideTheWindow) {
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.windowID = OnlyWindowId();
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  Push(leave);
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::MouseMove);
  EXPECT_GE(event.x, kGameWidth);
  EXPECT_GE(event.y, kGameHeight);
  EXPECT_FALSE(platform.PollEvent(&event));
}

TEST_F(SdlPlatformTest, WithoutAWindowNothingIsDrawnOrReported) {
  platform.DestroyMainWindow();
  SolidPicture red(4, 4, 0xFF0000);
  platform.Blit(red.View(), 0, 0);
  platform.Present();
  int color = 0;
  EXPECT_FALSE(platform.ReadShownPixel(0, 0, &color));
  int width = -1, height = -1;
  platform.GetClientSize(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(platform.SetFullScreen(true));
  EXPECT_FALSE(platform.HasFocus());
}

// Video that does not start: with no display named the words say what to
// set, with one they name the settings it was tried with. "nosuch" is a driver
// no SDL has; the runtime folder is empty, so no Wayland desktop is found there.
TEST(SdlPlatformVideoStart, AFailureSaysWhatToSetOrWhatWasTried) {
  struct Case {
    const char* driver;
    const char* display;
    const char* wayland;
    const char* words;  // "" for the desktop words
  };
  const Case cases[] = {
      {"x11", nullptr, nullptr, ""},
      {"x11", "", "", ""},
      {"wayland", nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, ""},  // SDL's own choice, or its headless fallback
      {"nosuch", ":0", nullptr, "SDL_VIDEODRIVER=nosuch, DISPLAY=:0 and WAYLAND_DISPLAY unset"},
      {"nosuch", nullptr, "wayland-7",
       "SDL_VIDEODRIVER=nosuch, DISPLAY unset and WAYLAND_DISPLAY=wayland-7"},
  };
  char pattern[] = "/tmp/plk_runtime_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const ScopedVariable runtime("XDG_RUNTIME_DIR", pattern);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver ? c.driver : "(no driver)") + " " +
                 (c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-"));
    const ScopedVariable driver("SDL_VIDEODRIVER", c.driver);
    const ScopedVariable display("DISPLAY", c.display);
    const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
    SdlPlatform platform;
    EXPECT_FALSE(platform.RegisterWindowClass("OMainWindow", kBackground));
    EXPECT_FALSE(platform.CreateMainWindow("Plinkora", kGameWidth, kGameHeight, false, false));
    const std::string message = platform.NoDesktopMessage();
    if (*c.words == '\0') {
      EXPECT_EQ(message.rfind("No graphical desktop was found", 0), 0u) << message;
      EXPECT_NE(message.find("set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)"), std::string::npos)
          << message;
    } else {
      EXPECT_NE(message.find(c.words), std::string::npos) << message;
      EXPECT_EQ(message.find("No graphical desktop"), std::string::npos) << message;
    }
  }
  rmdir(pattern);
}

TEST(SdlPlatformMessageBox, WithoutADisplayGoesToStandardErrorAlone) {
  SdlPlatform platform;  // no video: the box must not need it
  testing::internal::CaptureStderr();
  platform.MessageBox("Can't create window", "Error");
  platform.MessageBox("File i1.clp not found!!!", "");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "Error: Can't create window\nFile i1.clp not found!!!\n");
}

// Puts a stand-in browser launcher first on PATH that writes the arguments it
// was given, one per line, into a file.
class BrowserLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plk_launcher_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    log = directory + "/arguments";
    const std::string script = directory + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                          << log << ".part'\nmv '" << log << ".part' '" << log << "'\n";
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    oldPath = path != nullptr ? path : "";
    setenv("PATH", (directory + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    std::remove(log.c_str());
    std::remove((directory + "/xdg-open").c_str());
    rmdir(directory.c_str());
  }

  // The launcher runs detached: wait for what it wrote.
  std::string LoggedArguments() {
    for (int tries = 0; tries < 500; ++tries) {
      std::ifstream in(log);
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(launcher did not run)";
  }

  std::string directory, log, oldPath;
  SdlPlatform platform;
};

TEST_F(BrowserLauncherTest, TheAddressReachesTheLauncherAsOneUntouchedArgument) {
  const std::string url = "https://plinkora.example/a?r=pnk&x=$(touch /tmp/plk_x);y='z' \"q\"";
  // Spaces are refused, so send the rest of it.
  const std::string sent = url.substr(0, url.find(' '));
  ASSERT_TRUE(platform.OpenUrl(sent.c_str()));
  EXPECT_EQ(LoggedArguments(), sent + "\n");
}

TEST_F(BrowserLauncherTest, OtherAddressesNeverReachTheLauncher) {
  for (const char* refused : {"file:///etc/passwd", "-h", "ftp://x", "https://a b", ""}) {
    EXPECT_FALSE(platform.OpenUrl(refused)) << refused;
  }
  ASSERT_TRUE(platform.OpenUrl("http://plinkora.example/"));
  EXPECT_EQ(LoggedArguments(), "http://plinkora.example/\n");  // the only run
}

TEST_F(BrowserLauncherTest, AMissingLauncherIsAFailureNamedOnStandardError) {
  setenv("PATH", directory.c_str(), 1);
  std::remove((directory + "/xdg-open").c_str());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform.OpenUrl("https://plinkora.example/"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot open https://plinkora.example/: xdg-open could not be started (No such file "
            "or directory); it comes with the xdg-utils package.\n");
}

// The game ignores SIGPIPE; the browser gets the signal's default back.
TEST_F(BrowserLauncherTest, TheLauncherDoesNotInheritTheIgnoredSigpipe) {
  std::ofstream(directory + "/xdg-open")
      << "#!/bin/sh\nsed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > '" << log
      << ".part'\nmv '" << log << ".part' '" << log << "'\n";
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  const bool started = platform.OpenUrl("https://plinkora.example/");
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(started);
  const std::string mask = LoggedArguments();
  ASSERT_FALSE(mask.empty());
  const unsigned long long ignored = std::stoull(mask, nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << "SigIgn " << mask;
}

// What the game sets for itself where the user had not (Mesa's shader cache
// off) stays out of the browser's environment; what the user set reaches it.
TEST_F(BrowserLauncherTest, TheLauncherGetsTheEnvironmentTheGameWasStartedWith) {
  std::ofstream(directory + "/xdg-open")
      << "#!/bin/sh\nenv | grep -E '^(MESA_SHADER_CACHE_DISABLE|PLK_USER_MARK)=' | sort > '" << log
      << ".part'\nmv '" << log << ".part' '" << log << "'\n";
  const ScopedVariable mark("PLK_USER_MARK", "kept");
  const struct {
    const char* userValue;
    const char* gameSees;
    const char* launcherSees;
  } cases[] = {
      {nullptr, "true", "PLK_USER_MARK=kept\n"},
      {"false", "false", "MESA_SHADER_CACHE_DISABLE=false\nPLK_USER_MARK=kept\n"},
      {"", "", "MESA_SHADER_CACHE_DISABLE=\nPLK_USER_MARK=kept\n"},
  };
  for (const auto& c : cases) {
    const std::string name = c.userValue == nullptr ? "unset" : c.userValue;
    const ScopedVariable user("MESA_SHADER_CACHE_DISABLE", c.userValue);
    SdlPlatform game;
    ASSERT_TRUE(game.RegisterWindowClass("OMainWindow", 0)) << name;
    const char* seen = std::getenv("MESA_SHADER_CACHE_DISABLE");
    EXPECT_STREQ(seen != nullptr ? seen : "(unset)", c.gameSees) << name;
    ASSERT_TRUE(game.OpenUrl("https://plinkora.example/")) << name;
    EXPECT_EQ(LoggedArguments(), c.launcherSees) << name;
    std::remove(log.c_str());
  }
}

TEST_F(BrowserLauncherTest, ARefusedAddressSaysNothing) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform.OpenUrl("file:///etc/passwd"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
