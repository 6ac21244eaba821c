#pragma once
// Our own small mixer behind the SDL2 audio device: voices held as 16-bit
// stereo frames at the output rate, summed into the output with clipping. It
// does no locking of its own; the device locks around every call.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/audio_device.h"

inline constexpr int kMixChannels = 2;
inline constexpr int kMixRate = 44100;
// The longest voice, ten minutes: far beyond any sound effect, and a bound on
// what a hostile file at a low rate can make the conversion allocate.
inline constexpr std::size_t kMaxMixVoiceFrames = std::size_t{kMixRate} * 600;

// Converts PCM samples into interleaved 16-bit stereo samples at outputRate
// (8-bit samples scaled by 256 around their centre 128, mono copied to both
// sides, other rates interpolated linearly). A trailing partial frame is
// dropped. False when the format is not playable, there is no whole frame, or
// the voice would be longer than kMaxMixVoiceFrames.
bool ConvertToMixFrames(const PcmFormat& format, const unsigned char* samples,
                        std::size_t size, int outputRate,
                        std::vector<std::int16_t>* frames);

class AudioMixer {
 public:
  // Takes interleaved stereo samples (an odd last sample is dropped); returns
  // the new voice's id, never reused. The voice starts stopped.
  int AddVoice(std::vector<std::int16_t> samples);
  // Same rules as AudioDevice::Play and Stop; unknown ids are ignored.
  void Play(int voice, bool restart);
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  bool AnyPlaying() const;
  // Stops every voice, as Stop does.
  void StopAll();
  void RemoveVoice(int voice);

  // Writes `frames` stereo frames: the sum of every playing voice, clipped to
  // the 16-bit range, silence where none plays. A voice that reaches its end
  // stops and goes back to its first frame.
  void Mix(std::int16_t* output, int frames);

 private:
  struct Voice {
    std::vector<std::int16_t> samples;  // interleaved stereo
    std::size_t position = 0;           // index of the next sample
    bool playing = false;
  };

  // Adds what the playing voices give for `frames` frames into sums.
  void Accumulate(std::int32_t* sums, int frames);

  std::map<int, Voice> voices;
  int nextVoice = 0;
};
