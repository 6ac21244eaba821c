#pragma once
// The game sounds on a recording device, for tests that ask which game sounds
// played and with what restart flag. Another test of the same program may have
// put a recording device in place for good: its sounds are left alone and ours
// join it. Otherwise the device lives as long as the recorder.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "games/global.h"
#include "platform/audio_device.h"
#include "tests/support/fake_audio_device.h"
#include "tests/support/wave_fixture.h"

class GameSoundRecorder {
 public:
  // Loads each game sound of ids, named prefix + id, with samples of its own.
  GameSoundRecorder(const std::string& prefix, std::initializer_list<int> ids) {
    device = dynamic_cast<FakeAudioDevice*>(&GetAudioDevice());
    if (!device) {
      own = std::make_unique<FakeAudioDevice>();
      device = own.get();
      SetAudioDevice(device);
      g_global.m_sound.Enable(nullptr, OSound::kModeVoices);
    }
    for (int id : ids) {
      if (device->VoiceWithSamples(Samples(id)) != kNoVoice) continue;
      WaveSpec wave;
      wave.samples = Samples(id);
      const std::string name = prefix + std::to_string(id) + ".wav";
      g_global.m_sound.Load(id, WriteTestFile(name, MakeWaveBytes(wave)).c_str());
    }
    firstPlay = device->plays.size();
  }
  GameSoundRecorder(const GameSoundRecorder&) = delete;
  GameSoundRecorder& operator=(const GameSoundRecorder&) = delete;
  ~GameSoundRecorder() {
    if (!own) return;
    g_global.m_sound.Enable(nullptr, OSound::kModeMemory);
    SetAudioDevice(nullptr);
  }

  // The samples of a game sound: the same for every test that loads that id, so
  // a device kept for good knows it whoever loaded it first.
  static std::vector<unsigned char> Samples(int id) {
    const auto tag = static_cast<unsigned char>(id);
    return {static_cast<unsigned char>(100 + tag), tag, static_cast<unsigned char>(100 + tag), tag};
  }

  // Each play of the sound since the recorder was made, as its restart flag.
  std::vector<bool> Plays(int id) const {
    const int voice = device->VoiceWithSamples(Samples(id));
    std::vector<bool> restarts;
    for (std::size_t i = firstPlay; i < device->plays.size(); ++i)
      if (device->plays[i].voice == voice) restarts.push_back(device->plays[i].restart);
    return restarts;
  }

 private:
  std::unique_ptr<FakeAudioDevice> own;
  FakeAudioDevice* device = nullptr;
  std::size_t firstPlay = 0;
};
