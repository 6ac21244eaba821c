#pragma once
// The whole program on the fake platform, started as the entry point starts
// it: in the data folder the build made, with the save file in a folder of
// this test process's own. Input goes through the main window, as the
// platform's events would. Start() leaves the intro current; StartPlaying()
// ends it as a click would and leaves the game screen current.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/notice.h"
#include "games/global.h"
#include "platform/keys.h"
#include "screens/data_folder.h"
#include "screens/game_wnd.h"
#include "screens/main_window.h"
#include "screens/my_game.h"
#include "platform/audio_device.h"
#include "tests/support/fake_audio_device.h"
#include "tests/support/fake_platform.h"
#include "tests/support/game_data.h"
#include "tests/support/sound_tables.h"

inline constexpr int kTestFrame = 30;  // milliseconds, the program's frame

class ProgramTest : public testing::Test {
 protected:

  ProgramTest() {
    startFolder = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::absolute(GameFolder()));
    saveHome = std::filesystem::path(testing::TempDir()) /
               ("plk_dialogs_" + std::to_string(getpid()));
    std::filesystem::remove_all(saveHome);
    setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
    g_newGameNeeded = false;
    SetAudioDevice(&audio);
    EXPECT_TRUE(g_global.Load());
  }

  ~ProgramTest() override {
    if (started) Stop();
    ResetSoundTables();
    SetAudioDevice(nullptr);
    std::filesystem::current_path(startFolder);
    std::filesystem::remove_all(saveHome);
  }

  // A new run: a failure told in an earlier one is told again.
  void Start() {
    ForgetToldNotices();
    window.backgroundColor = 0;
    window.iconFile = kIconFile;
    window.noCaption = true;
    window.noSizingBorder = true;
    ASSERT_TRUE(window.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight,
                              kShowNormal));
    window.SetTickInterval(kFrameMilliseconds);
    window.Show();
    started = true;
    ASSERT_NE(g_gameScreen, nullptr);
  }

  void StartPlaying() {
    Start();
    Click(1, 1);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    Tick();
  }

  // As the end of the loop: saves and deletes every screen.
  void Stop() {
    window.OnDestroy();
    started = false;
  }

  AMyGame& Game() { return *g_gameScreen; }
  std::filesystem::path SaveFile() const { return saveHome / "plinkora" / kSaveFileName; }

  void Tick(int elapsed = kTestFrame) { window.OnTick(elapsed); }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }
  void Press(int x, int y) {
    platform.cursorX = x;
    platform.cursorY = y;
    window.HandleMessage(FakePlatform::Mouse(EventType::LButtonDown, x, y));
  }
  void Release(int x, int y) {
    platform.cursorX = x;
    platform.cursorY = y;
    window.HandleMessage(FakePlatform::Mouse(EventType::LButtonUp, x, y));
  }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  // A click in the middle of a clip of `screen`, in window coordinates.
  void ClickOn(const OEngine& screen, const OClip* clip) {
    ASSERT_NE(clip, nullptr);
    Click(screen.originX + static_cast<int>(clip->x) + clip->width / 2,
          screen.originY + static_cast<int>(clip->y) + clip->height / 2);
  }
  void Key(int key) {
    window.HandleMessage(FakePlatform::Key(EventType::KeyDown, key));
    window.HandleMessage(FakePlatform::Key(EventType::KeyUp, key));
  }
  void Type(const std::string& text) {
    for (char c : text) window.HandleMessage(FakePlatform::Char(static_cast<unsigned char>(c)));
  }

  // Plays of interface sound `id`: its five voices are the last ones made.
  int InterfacePlays(int id) const {
    const int voice = static_cast<int>(audio.voices.size()) - 5 + id;
    int count = 0;
    for (const auto& play : audio.plays) count += play.voice == voice;
    return count;
  }

  FakeAudioDevice audio;
  FakePlatform platform;
  OMainWindow window;
  bool started = false;
  std::filesystem::path startFolder;
  std::filesystem::path saveHome;
};
