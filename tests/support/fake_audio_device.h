#pragma once
// A recording audio device for tests: it keeps every voice made (format and
// samples), every play with its restart flag, every stop and release, and
// plays nothing. Time does not pass on it: a voice plays until the test calls
// Finish (its end reached) or it is stopped.
//
// Use: make one, SetAudioDevice(&fake) before the sound tables are made, and
// SetAudioDevice(nullptr) after they are gone (the tables release their
// voices on the device in their destructors, so it must outlive them).
// Voice ids are indexes into `voices`. A test that loads waves with distinct
// samples finds which sound a voice is with VoiceWithSamples. Any call about a
// voice that was never made or was released fails the running test, so stale
// voices show up.

#include <cstddef>
#include <vector>

#include "platform/audio_device.h"

class FakeAudioDevice : public AudioDevice {
 public:
  struct Voice {
    PcmFormat format;
    std::vector<unsigned char> samples;
    bool playing = false;
    bool released = false;
  };
  struct PlayCall {
    int voice = kNoVoice;
    bool restart = false;
  };

  // What Open answers; false stands for a machine without sound output.
  bool openSucceeds = true;
  // When set, CreateVoice refuses every voice (a device out of memory).
  bool refuseVoices = false;

  int openCalls = 0;
  std::vector<Voice> voices;
  std::vector<PlayCall> plays;
  std::vector<int> stops;
  std::vector<int> releases;

  bool Open() override;
  // Refuses like the real device: closed, format not playable, no whole frame.
  int CreateVoice(const PcmFormat& format, const unsigned char* samples,
                  std::size_t size) override;
  void Play(int voice, bool restart) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void ReleaseVoice(int voice) override;

  // The voice reached its end.
  void Finish(int voice);
  // The first voice made with exactly these samples, or kNoVoice.
  int VoiceWithSamples(const std::vector<unsigned char>& samples) const;
  // Voices made and not released.
  int LiveVoices() const;

 private:
  // The voice, or null (and a test failure) for an id never made or released.
  Voice* Find(int voice);
  bool isOpen = false;
};
