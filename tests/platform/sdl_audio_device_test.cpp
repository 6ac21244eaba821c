// The SDL2 audio device on SDL's dummy driver, which consumes the output in
// real time without a sound card, and on drivers that cannot play.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "tests/support/scoped_variable.h"

namespace {

// Unless the run chose a driver, use the dummy one: these tests must not
// depend on the machine having sound output.
const bool kDriverChosen = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

const PcmFormat kMono8{1, 22050, 8};

// 50 ms of a square wave.
std::vector<unsigned char> ShortTone() {
  std::vector<unsigned char> samples(1102);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 25) % 2 ? 200 : 56;
  return samples;
}

bool StopsWithin(AudioDevice& device, int voice, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (device.IsPlaying(voice)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudioDevice, PlaysAVoiceToItsEndAndAgain) {
  ASSERT_TRUE(kDriverChosen);
  auto device = CreateSdlAudioDevice();
  ASSERT_TRUE(device->Open());
  EXPECT_TRUE(device->Open());
  const auto tone = ShortTone();
  const int voice = device->CreateVoice(kMono8, tone.data(), tone.size());
  ASSERT_NE(voice, kNoVoice);
  EXPECT_FALSE(device->IsPlaying(voice));

  device->Play(voice, false);
  EXPECT_TRUE(device->IsPlaying(voice));
  EXPECT_TRUE(StopsWithin(*device, voice, std::chrono::seconds(5)));

  device->Play(voice, true);
  EXPECT_TRUE(device->IsPlaying(voice));
  device->Stop(voice);
  EXPECT_FALSE(device->IsPlaying(voice));

  device->Play(voice, false);
  device->ReleaseVoice(voice);
  EXPECT_FALSE(device->IsPlaying(voice));
}

TEST(SdlAudioDevice, MakesNoVoiceWhenClosedOrForAFormatItCannotPlay) {
  auto device = CreateSdlAudioDevice();
  const auto tone = ShortTone();
  EXPECT_EQ(device->CreateVoice(kMono8, tone.data(), tone.size()), kNoVoice);
  ASSERT_TRUE(device->Open());
  const PcmFormat threeChannels{3, 22050, 8};
  EXPECT_EQ(device->CreateVoice(threeChannels, tone.data(), tone.size()), kNoVoice);
  const PcmFormat sixteenBit{1, 22050, 16};
  EXPECT_EQ(device->CreateVoice(sixteenBit, tone.data(), 1), kNoVoice);
}

// Plays a sound on a device that cannot open and returns what was written to
// standard error meanwhile.
std::string ErrorsOfASoundNobodyHears() {
  testing::internal::CaptureStderr();
  auto device = CreateSdlAudioDevice();
  EXPECT_TRUE(device->Open());
  const auto tone = ShortTone();
  const int voice = device->CreateVoice(kMono8, tone.data(), tone.size());
  EXPECT_NE(voice, kNoVoice);
  device->Play(voice, true);
  // Given up at once, not played late.
  EXPECT_TRUE(StopsWithin(*device, voice, std::chrono::seconds(20)));
  device.reset();
  return testing::internal::GetCapturedStderr();
}

TEST(SdlAudioDevice, ADriverThatCannotStartIsToldInOneLine) {
  const ScopedVariable driver("SDL_AUDIODRIVER", "plk-no-such-driver");
  EXPECT_EQ(ErrorsOfASoundNobodyHears(),
            "plinkora: no sound output answers (Audio target 'plk-no-such-driver' not "
            "available); the game plays without sound until one does.\n");
}

// The ALSA library's own lines (a card that is not there) stay off standard
// error: the game's one line says what it means.
TEST(SdlAudioDevice, ACardThatIsNotThereIsToldInTheGamesLineAlone) {
  const ScopedVariable driver("SDL_AUDIODRIVER", "alsa");
  const ScopedVariable card("AUDIODEV", "hw:99");
  const std::string errors = ErrorsOfASoundNobodyHears();
  EXPECT_EQ(errors.rfind("plinkora: no sound output answers (", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(SdlAudioDevice, LeavesTheAudioSubsystemCountsToTheMainThread) {
  auto device = CreateSdlAudioDevice();
  ASSERT_TRUE(device->Open());
  const auto tone = ShortTone();
  const int voice = device->CreateVoice(kMono8, tone.data(), tone.size());
  device->Play(voice, true);
  EXPECT_TRUE(StopsWithin(*device, voice, std::chrono::seconds(20)));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

class RecordingNothing : public AudioDevice {
 public:
  bool Open() override { return true; }
  int CreateVoice(const PcmFormat&, const unsigned char*, std::size_t) override { return 0; }
  void Play(int, bool) override {}
  void Stop(int) override {}
  bool IsPlaying(int) override { return false; }
  void ReleaseVoice(int) override {}
};

TEST(GetAudioDevice, ReturnsTheInstalledDeviceElseOneSdlDevice) {
  RecordingNothing installed;
  SetAudioDevice(&installed);
  EXPECT_EQ(&GetAudioDevice(), &installed);
  SetAudioDevice(nullptr);
  AudioDevice& sdl = GetAudioDevice();
  EXPECT_NE(&sdl, &installed);
  EXPECT_EQ(&GetAudioDevice(), &sdl);
}

}  // namespace
