#include <gtest/gtest.h>

#include <vector>

#include "engine/sound.h"
#include "tests/games/board_fixture.h"
#include "tests/support/fake_audio_device.h"
#include "tests/support/wave_fixture.h"

namespace {

const std::vector<unsigned char> kExplodeSamples{10, 20, 30, 40};
const std::vector<unsigned char> kLandSamples{50, 60, 70, 80};

// The game sounds on a recording device, set up once for the test program: the
// global sound table keeps its voices until the program ends, so the device
// must live as long (it is never deleted).
FakeAudioDevice& GameSounds() {
  static FakeAudioDevice* device = [] {
    auto* fake = new FakeAudioDevice;
    SetAudioDevice(fake);
    g_global.m_sound.Enable(nullptr, OSound::kModeVoices);
    WaveSpec explode, land;
    explode.samples = kExplodeSamples;
    land.samples = kLandSamples;
    g_global.m_sound.Load(kSoundExplode,
                          WriteTestFile("g1.wav", MakeWaveBytes(explode)).c_str());
    g_global.m_sound.Load(kSoundLand, WriteTestFile("g3.wav", MakeWaveBytes(land)).c_str());
    return fake;
  }();
  return *device;
}

class BoardSoundTest : public BoardTest {
 protected:
  BoardSoundTest() : device(GameSounds()), firstPlay(device.plays.size()) {}

  // Plays of a sound since the test began, each with its restart flag.
  std::vector<bool> Plays(const std::vector<unsigned char>& samples) const {
    const int voice = device.VoiceWithSamples(samples);
    std::vector<bool> restarts;
    for (std::size_t i = firstPlay; i < device.plays.size(); ++i)
      if (device.plays[i].voice == voice) restarts.push_back(device.plays[i].restart);
    return restarts;
  }

  FakeAudioDevice& device;
  std::size_t firstPlay;
};

TEST_F(BoardSoundTest, ExplodingClusterPlaysTheExplosionOnceWithoutRestart) {
  ASSERT_NE(device.VoiceWithSamples(kExplodeSamples), kNoVoice);
  game.Lay({"0012", "1234"});
  game.Click(0);
  EXPECT_EQ(Plays(kExplodeSamples), (std::vector<bool>{false}));
}

TEST_F(BoardSoundTest, SinglePieceMakesNoSound) {
  game.Lay({"0123", "2301"});
  game.Click(1);
  game.m_map.ExplodeCluster(2);
  EXPECT_TRUE(Plays(kExplodeSamples).empty());
}

TEST_F(BoardSoundTest, EveryLandingPieceSoundsWithoutRestart) {
  // Columns 1 and 2 lose their bottom pieces: four pieces land.
  game.Lay({"1234", "2341", "3002"});
  game.Click(9);
  ASSERT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(Plays(kLandSamples), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"1..4", "2231", "3342"}));
}

TEST_F(BoardSoundTest, WholeBoardExplosionSoundsOnlyWhenAPieceGoes) {
  ASSERT_TRUE(game.NewGame(4, 2));
  game.ExplodeAll();
  EXPECT_TRUE(Plays(kExplodeSamples).empty());
  game.Lay({"0123", "2301"});
  game.ExplodeAll();
  EXPECT_EQ(Plays(kExplodeSamples), (std::vector<bool>{false}));
}

TEST_F(BoardSoundTest, SoundSwitchOffKeepsTheBoardQuiet) {
  g_global.m_soundOn = false;
  game.Lay({"1234", "2341", "3002"});
  game.Click(9);
  ASSERT_GT(RunUntilIdle(), 0);
  game.ExplodeAll();
  EXPECT_TRUE(Plays(kExplodeSamples).empty());
  EXPECT_TRUE(Plays(kLandSamples).empty());
}

}  // namespace
