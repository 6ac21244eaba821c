// The SDL2 audio device on SDL's dummy driver, which consumes the output in
// real time without a sound card.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"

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
  ASSERT_TRUE(device->Open()) << SDL_GetError();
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
  ASSERT_TRUE(device->Open()) << SDL_GetError();
  const PcmFormat threeChannels{3, 22050, 8};
  EXPECT_EQ(device->CreateVoice(threeChannels, tone.data(), tone.size()), kNoVoice);
  const PcmFormat sixteenBit{1, 22050, 16};
  EXPECT_EQ(device->CreateVoice(sixteenBit, tone.data(), 1), kNoVoice);
}

TEST(SdlAudioDevice, ADeviceThatCannotOpenStaysSilentAndQuiet) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "another device is still open in this process";
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string previous = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "plk-no-such-driver", 1);
  auto device = CreateSdlAudioDevice();
  EXPECT_FALSE(device->Open());
  EXPECT_FALSE(device->Open());
  const auto tone = ShortTone();
  const int voice = device->CreateVoice(kMono8, tone.data(), tone.size());
  EXPECT_EQ(voice, kNoVoice);
  device->Play(voice, true);
  device->Stop(voice);
  EXPECT_FALSE(device->IsPlaying(voice));
  device->ReleaseVoice(voice);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  if (saved) {
    setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

TEST(SdlAudioDevice, ClosingLeavesTheAudioSubsystemAsItWas) {
  {
    auto device = CreateSdlAudioDevice();
    ASSERT_TRUE(device->Open()) << SDL_GetError();
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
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
