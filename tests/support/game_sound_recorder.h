#pragma once
// The game sounds on a recording device, for tests that ask which game sounds
// played and with what restart flag. The device lives as long as the recorder;
// the sound tables are reset before it goes.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "games/global.h"
#include "platform/audio_device.h"
#include "tests/support/fake_audio_device.h"
#include "tests/support/sound_tables.h"
#include "tests/support/wave_fixture.h"

class GameSoundRecorder {
 public:
  // Loads each game sound of ids, named prefix + id, with samples of its own.
  GameSoundRecorder(const std::string& prefix, std::initializer_list<int> ids) {
    SetAudioDevice(&device);
    g_global.m_sound.Enable(nullptr, OSound::kModeVoices);
    for (int id : ids) {
      WaveSpec wave;
      wave.samples = Samples(id);
      const std::string name = prefix + std::to_string(id) + ".wav";
      g_global.m_sound.Load(id, WriteTestFile(name, MakeWaveBytes(wave)).c_str());
    }
  }
  GameSoundRecorder(const GameSoundRecorder&) = delete;
  GameSoundRecorder& operator=(const GameSoundRecorder&) = delete;
  ~GameSoundRecorder() {
    ResetSoundTables();
    SetAudioDevice(nullptr);
  }

  // The samples of a game sound, distinct per id.
  static std::vector<unsigned char> Samples(int id) {
    const auto tag = static_cast<unsigned char>(id);
    return {static_cast<unsigned char>(100 + tag), tag, static_cast<unsigned char>(100 + tag), tag};
  }

  // Each play of the sound since the recorder was made, as its restart flag.
  std::vector<bool> Plays(int id) const {
    const int voice = device.VoiceWithSamples(Samples(id));
    std::vector<bool> restarts;
    for (const FakeAudioDevice::PlayCall& play : device.plays)
      if (play.voice == voice) restarts.push_back(play.restart);
    return restarts;
  }

 private:
  FakeAudioDevice device;
};
