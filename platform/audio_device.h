#pragma once
// The sound output the engine sees: voices made from PCM samples, each played
// once from its start or left running, on one output device with our own mixer
// (audio_mixer.h). The SDL2 device is the real one (an AudioOutput,
// audio_output.h, on SDL's audio driver); tests install a recording fake
// (tests/support/fake_audio_device.h).

#include <cstddef>
#include <cstdint>
#include <memory>

// PCM samples as a wave file holds them: 8-bit unsigned or 16-bit signed
// little-endian, channels interleaved.
struct PcmFormat {
  int channels = 0;
  int samplesPerSecond = 0;
  int bitsPerSample = 0;
};

// What the mixer plays. The rate bounds keep the conversion to the device's
// rate within a sane factor of the file's size.
inline constexpr int kMinPcmRate = 1000;
inline constexpr int kMaxPcmRate = 192000;
bool IsPlayablePcm(const PcmFormat& format);

// Bytes of one sample frame (all channels); 0 for a format the mixer refuses.
int PcmFrameBytes(const PcmFormat& format);

inline constexpr int kNoVoice = -1;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Makes the device ready for voices; false when it never can be (the
  // voices then are never made). Whether anything is heard is the device's
  // own affair: it may play silently while no output answers.
  virtual bool Open() = 0;
  // A voice holding a copy of the samples (a trailing partial frame is
  // dropped); kNoVoice when the device is not open, the format is not
  // playable or there is not one whole frame.
  virtual int CreateVoice(const PcmFormat& format, const unsigned char* samples,
                          std::size_t size) = 0;
  // Starts the voice. With restart it starts again from its first sample; a
  // voice that is playing and is not restarted goes on where it is. A voice
  // plays once and stops at its end, ready to start from its first sample.
  virtual void Play(int voice, bool restart) = 0;
  // Stops the voice; it starts from its first sample when played again.
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) = 0;
  // Stops the voice and frees it; the id is not used again.
  virtual void ReleaseVoice(int voice) = 0;
};

// The SDL2 device: our mixer played through a stereo 16-bit stream that is
// open only while something sounds.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();

// The device the engine uses: the one installed, else an SDL2 device made on
// first use. SetAudioDevice does not take ownership; null goes back to the SDL2
// device.
AudioDevice& GetAudioDevice();
void SetAudioDevice(AudioDevice* device);
