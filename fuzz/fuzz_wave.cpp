// Wave files as the sound table reads them: the header check, then the samples
// converted for the mixer and mixed as a voice.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/sound.h"
#include "platform/audio_mixer.h"

namespace {
constexpr int kMixedFrames = 512;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> file(data, data + size);
  WaveFormat format;
  std::uint32_t dataSize = 0;
  if (!ReadWaveHeader(file, &format, &dataSize)) return 0;
  std::vector<std::int16_t> frames;
  if (!ConvertToMixFrames(ToPcmFormat(format), file.data() + kWaveHeaderSize, dataSize,
                          kMixRate, &frames)) {
    return 0;
  }
  AudioMixer mixer;
  const int voice = mixer.AddVoice(std::move(frames));
  mixer.Play(voice, false);
  std::int16_t out[kMixedFrames * kMixChannels];
  mixer.Mix(out, kMixedFrames);
  return 0;
}
