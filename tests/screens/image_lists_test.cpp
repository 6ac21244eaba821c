// The shared image lists and interface sounds, loaded from the data the
// build made and from copies of it with one file missing.
#include "screens/image_lists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/controls.h"
#include "games/global.h"
#include "platform/audio_device.h"
#include "screens/my_game.h"
#include "tests/support/fake_audio_device.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fatal_check.h"
#include "tests/support/game_data.h"
#include "tests/support/sound_tables.h"

namespace fs = std::filesystem;

namespace {

// Runs in a folder of its own that links to every data file but the ones left out.
class ImageListsTest : public testing::Test {
 protected:
  // The copy folder is named after the process id so that runs in parallel do not share it. It is
  // cleared first in case an earlier run left it behind.
  ImageListsTest() : startFolder(fs::current_path()), dataFolder(fs::absolute(GameFolder())) {
    copyFolder = fs::path(testing::TempDir()) / ("plk_lists_" + std::to_string(getpid()));
    fs::remove_all(copyFolder);
  }
  // Freeing the global lists lets the next test start empty. The working folder goes back to the
  // start before the copy it points into is removed.
  ~ImageListsTest() override {
    FreeButtons();
    FreeBackgrounds();
    FreePictures();
    fs::current_path(startFolder);
    fs::remove_all(copyFolder);
  }

  // The name is compared as "sub/file", so an empty string leaves nothing out. The loaders then
  // find their files through relative paths from the new working folder.
  void EnterDataWithout(const std::string& missing) {
    for (const char* sub : {"clp", "wav"}) {
      fs::create_directories(copyFolder / sub);
      for (const auto& entry : fs::directory_iterator(dataFolder / sub)) {
        const std::string name = std::string(sub) + "/" + entry.path().filename().string();
        if (name != missing) fs::create_symlink(entry.path(), copyFolder / name);
      }
    }
    fs::current_path(copyFolder);
  }

  FakePlatform platform;
  fs::path startFolder, dataFolder, copyFolder;
};

TEST_F(ImageListsTest, EachListHoldsItsNumberedFilesAndLoadsOnce) {
  EnterDataWithout("");
  LoadButtons();
  LoadBackgrounds();
  LoadPictures();
  ASSERT_EQ(g_buttons.size(), 29u);
  ASSERT_EQ(g_backgrounds.size(), 10u);
  ASSERT_EQ(g_pictures.size(), 10u);
  for (OClipButton* button : g_buttons) EXPECT_GT(button->width, 0);
  const OClipButton* first = g_buttons.front();
  // Buttons and backgrounds are guarded: a second load keeps the same objects, as the unchanged
  // first pointer shows.
  LoadButtons();
  LoadBackgrounds();
  EXPECT_EQ(g_buttons.size(), 29u);
  EXPECT_EQ(g_buttons.front(), first);
  EXPECT_EQ(g_backgrounds.size(), 10u);
  // Pictures have no guard: a second load appends ten more.
  LoadPictures();
  EXPECT_EQ(g_pictures.size(), 20u);
  FreeButtons();
  FreeBackgrounds();
  FreePictures();
  EXPECT_TRUE(g_buttons.empty());
  EXPECT_TRUE(g_backgrounds.empty());
  EXPECT_TRUE(g_pictures.empty());
  // Loaded again after freeing.
  LoadButtons();
  // Freeing clears the guard, so a later load fills the list again.
  EXPECT_EQ(g_buttons.size(), 29u);
}

TEST_F(ImageListsTest, FreeingWhatWasNeverLoadedDoesNothing) {
  FreeButtons();
  FreeBackgrounds();
  FreePictures();
  EXPECT_TRUE(g_buttons.empty());
}

TEST_F(ImageListsTest, AMissingWaveFileOnlySilencesItsSound) {
  EnterDataWithout("wav/i3.wav");
  FakeAudioDevice audio;
  SetAudioDevice(&audio);
  // Setup still succeeds with one wave file missing, and four voices are live.
  EXPECT_TRUE(InitInterfaceSounds(nullptr));
  EXPECT_EQ(audio.LiveVoices(), 4);
  g_interfaceSound.enabled = true;
  // With i3.wav gone, the game-won sound plays nothing, while the click sound still plays once and
  // no message box appears.
  g_interfaceSound.Play(kSoundGameWon, false);
  EXPECT_TRUE(audio.plays.empty());
  g_interfaceSound.Play(kSoundClick, false);
  EXPECT_EQ(audio.plays.size(), 1u);
  EXPECT_TRUE(platform.messageBoxes.empty());
  // The sound tables and the device are reset so later tests do not reach the local fake after it
  // goes out of scope.
  ResetSoundTables();
  SetAudioDevice(nullptr);
}

TEST_F(ImageListsTest, AMissingClipFileIsReportedByNameAndLeavesItsListEmpty) {
  // For each case, exactly one of clips and buttons is set, naming the list that the loader fills.
  const struct {
    const char* missing;
    bool (*load)();
    const std::vector<OClip*>* clips;
    const std::vector<OClipButton*>* buttons;
  } cases[] = {{"clp/jp8.clp", LoadPictures, &g_pictures, nullptr},
               {"clp/but7.clp", LoadButtons, nullptr, &g_buttons},
               {"clp/bg0.clp", LoadBackgrounds, &g_backgrounds, nullptr}};
  for (const auto& one : cases) {
    // The working folder is left before the copy it is in gets deleted.
    fs::current_path(startFolder);
    fs::remove_all(copyFolder);
    EnterDataWithout(one.missing);
    EXPECT_FALSE(one.load()) << one.missing;
    ExpectFatalError(platform, kMissingFileExitCode,
                     std::string("Error: file ") + one.missing + " not found!");
    // A failed load leaves its list empty, not partly filled.
    EXPECT_TRUE(one.clips ? one.clips->empty() : one.buttons->empty()) << one.missing;
  }
}

TEST_F(ImageListsTest, AMissingPiecePictureIsReportedWithTheReinstallMessage) {
  for (const char* missing : {"clp/26.clp", "clp/cb4.clp", "clp/num.clp"}) {
    fs::current_path(startFolder);
    fs::remove_all(copyFolder);
    EnterDataWithout(missing);
    // The resource file needs its own link because EnterDataWithout links only clp and wav.
    // XDG_DATA_HOME is pointed inside the copy folder for the global load.
    fs::create_symlink(dataFolder / kResourceFileName, copyFolder / kResourceFileName);
    setenv("XDG_DATA_HOME", (copyFolder / "home").c_str(), 1);
    ASSERT_TRUE(g_global.Load());
    ASSERT_TRUE(LoadBackgrounds() && LoadButtons() && LoadPictures());
    {
      // The screen lives in its own block, so it is destroyed before its pictures are freed.
      AMyGame screen(nullptr, 0, 0, 800, 600);
      EXPECT_FALSE(screen.Init()) << missing;
      ExpectFatalError(platform, kMissingFileExitCode, kMissingPicturesText);
    }
    // Pictures are freed on every pass because LoadPictures has no guard and would append ten
    // more.
    FreePictures();
  }
}

}  // namespace
