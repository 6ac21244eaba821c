/*
 * Turns PCM wave samples into interleaved 16-bit stereo at the mix rate and keeps them as voices
 * in a map keyed by an ever-growing id. The expected order is: ConvertToMixFrames makes the
 * frames, AddVoice stores them stopped, Play marks a voice playing, and Mix (called from the audio
 * callback) sums every playing voice into 32-bit totals one stack-sized chunk at a time. Each
 * voice's position moves forward in that sum, and the voice rewinds itself when it runs out.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Frames summed at a time on the stack of the audio callback.
constexpr int kMixChunkFrames = 256;
// 8-bit samples are unsigned around this centre.
constexpr int kCentre8 = 128;

// Several loud voices can sum past 16 bits; for example 20000 + 20000 = 40000 is clamped to 32767
// rather than wrapping to a negative value.
std::int16_t Clip(std::int32_t sum) {
  return static_cast<std::int16_t>(
      std::clamp<std::int32_t>(sum, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max()));
}

// Sample `channel` of frame `frame` as a 16-bit value.
std::int32_t SampleAt(const PcmFormat& format, const unsigned char* samples,
                      std::size_t frame, int channel) {
  const std::size_t index = frame * format.channels + channel;
  // Scales the unsigned byte around its centre, so 255 becomes (255 - 128) * 256 = 32512 and 0
  // becomes -32768.
  if (format.bitsPerSample == 8) return (samples[index] - kCentre8) * 256;
  const unsigned char* at = samples + 2 * index;
  // The two bytes are joined low byte first, and the cast restores the sign, so bytes FF FF give
  // -1.
  return static_cast<std::int16_t>(at[0] | at[1] << 8);
}

}  // namespace

bool ConvertToMixFrames(const PcmFormat& format, const unsigned char* samples,
                        std::size_t size, int outputRate,
                        std::vector<std::int16_t>* frames) {
  const int frameBytes = PcmFrameBytes(format);
  if (frameBytes == 0 || outputRate <= 0) return false;
  const std::size_t inFrames = size / frameBytes;
  if (inFrames == 0) return false;
  const auto inRate = static_cast<std::uint64_t>(format.samplesPerSecond);
  const auto outRate = static_cast<std::uint64_t>(outputRate);
  // For example, 100 frames at 22050 Hz played at 44100 Hz give 100 * 44100 / 22050 = 200 frames.
  // The floor of 1 keeps a short clip at a high source rate from converting to nothing.
  const std::size_t outFrames = std::max<std::size_t>(1, inFrames * outRate / inRate);
  if (outFrames > kMaxMixVoiceFrames) return false;
  frames->assign(outFrames * kMixChannels, 0);
  // Linear interpolation between the two source frames around each output
  // frame; at equal rates every sample is copied unchanged.
  for (std::size_t out = 0; out < outFrames; ++out) {
    // Position counts in steps of 1/outRate of a source frame. At 22050 to 44100, out = 3 gives
    // position 66150, so first = 1 and fraction = 22050, which lands halfway between frames 1 and
    // 2.
    const std::uint64_t position = out * inRate;
    const std::size_t first = position / outRate;
    // Clamped so the last output frames repeat the final source frame instead of reading past the
    // end of the samples.
    const std::size_t second = std::min(first + 1, inFrames - 1);
    const auto fraction = static_cast<std::int64_t>(position % outRate);
    for (int channel = 0; channel < kMixChannels; ++channel) {
      const int from = std::min(channel, format.channels - 1);  // mono to both sides
      const std::int64_t a = SampleAt(format, samples, first, from);
      const std::int64_t b = SampleAt(format, samples, second, from);
      (*frames)[out * kMixChannels + channel] = static_cast<std::int16_t>(
          a + (b - a) * fraction / static_cast<std::int64_t>(outRate));
    }
  }
  return true;
}

int AudioMixer::AddVoice(std::vector<std::int16_t> samples) {
  // Trimming to whole frames keeps position on a frame boundary, so a voice always ends exactly at
  // the size of its samples.
  samples.resize(samples.size() - samples.size() % kMixChannels);
  // nextVoice only grows, so a removed voice's id is never handed out again.
  const int id = nextVoice++;
  voices[id].samples = std::move(samples);
  return id;
}

void AudioMixer::Play(int voice, bool restart) {
  auto found = voices.find(voice);
  if (found == voices.end()) return;
  if (restart) found->second.position = 0;
  found->second.playing = true;
}

void AudioMixer::Stop(int voice) {
  auto found = voices.find(voice);
  if (found == voices.end()) return;
  found->second.playing = false;
  found->second.position = 0;
}

bool AudioMixer::IsPlaying(int voice) const {
  auto found = voices.find(voice);
  return found != voices.end() && found->second.playing;
}

bool AudioMixer::AnyPlaying() const {
  return std::any_of(voices.begin(), voices.end(),
                     [](const auto& entry) { return entry.second.playing; });
}

void AudioMixer::StopAll() {
  for (auto& [id, voice] : voices) {
    voice.playing = false;
    voice.position = 0;
  }
}

void AudioMixer::RemoveVoice(int voice) { voices.erase(voice); }

void AudioMixer::Accumulate(std::int32_t* sums, int frames) {
  const std::size_t wanted = static_cast<std::size_t>(frames) * kMixChannels;
  for (auto& [id, voice] : voices) {
    if (!voice.playing) continue;
    // A voice that ends partway through the chunk adds fewer samples, and the rest of the sums
    // keep what the other voices gave.
    const std::size_t count = std::min(wanted, voice.samples.size() - voice.position);
    const std::int16_t* from = voice.samples.data() + voice.position;
    for (std::size_t i = 0; i < count; ++i) sums[i] += from[i];
    voice.position += count;
    if (voice.position >= voice.samples.size()) {
      voice.playing = false;
      voice.position = 0;
    }
  }
}

void AudioMixer::Mix(std::int16_t* output, int frames) {
  // The sums stay on the stack: a request of 1024 frames runs as four chunks of 256.
  std::int32_t sums[kMixChunkFrames * kMixChannels];
  while (frames > 0) {
    const int chunk = std::min(frames, kMixChunkFrames);
    const int count = chunk * kMixChannels;
    std::fill(sums, sums + count, 0);
    Accumulate(sums, chunk);
    for (int i = 0; i < count; ++i) output[i] = Clip(sums[i]);
    output += count;
    frames -= chunk;
  }
}
