#include "tools/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Every layer ends with a short fade so no sound stops with a click.
constexpr double kReleaseSeconds = 0.004;
constexpr double kTailSeconds = 0.01;
constexpr double kFullScale = 32767.0;

// A fixed generator so the noise, and with it the files, are the same on every build.
class NoiseSource {
 public:
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  std::uint32_t state_ = 0x2545F491u;
};

double Envelope(const SoundLayer& layer, double t) {
  const double attack = layer.attack > 0 ? std::min(1.0, t / layer.attack) : 1.0;
  const double rise = std::sin(attack * std::numbers::pi / 2);
  const double fall = layer.decay > 0 ? std::exp(-t / layer.decay) : 1.0;
  const double release = std::clamp((layer.length - t) / kReleaseSeconds, 0.0, 1.0);
  return rise * rise * fall * release;
}

double Glide(const SoundLayer& layer, double t) {
  const double progress = layer.length > 0 ? t / layer.length : 0;
  return layer.freqFrom * std::pow(layer.freqTo / layer.freqFrom, progress);
}

double ToneSample(Timbre timbre, double phase, double t, double decay) {
  switch (timbre) {
    case Timbre::Bell: {
      const double overtone = std::exp(-t / std::max(decay * 0.4, 0.001));
      return std::sin(phase) + overtone * (0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
    }
    case Timbre::Soft:
      return std::sin(phase) + std::sin(3 * phase) / 6 + std::sin(5 * phase) / 15;
    default:
      return std::sin(phase);
  }
}

void AddLayer(const SoundLayer& layer, int sampleRate, NoiseSource& noise,
              std::vector<double>& mix) {
  const auto first = static_cast<std::size_t>(layer.start * sampleRate);
  const auto count = static_cast<std::size_t>(layer.length * sampleRate);
  double phase = 0;
  double low1 = 0, low2 = 0;
  for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double freq = Glide(layer, t);
    double value;
    if (layer.timbre == Timbre::Noise) {
      // Two one-pole low-passes in a row: a gentle 12 dB slope, no hiss on top.
      const double alpha = 1 - std::exp(-kTwoPi * freq / sampleRate);
      low1 += alpha * (noise.Next() - low1);
      low2 += alpha * (low1 - low2);
      value = low2 * 2.5;
    } else {
      value = ToneSample(layer.timbre, phase, t, layer.decay);
      phase = std::fmod(phase + kTwoPi * freq / sampleRate, kTwoPi);
    }
    mix[first + i] += layer.level * Envelope(layer, t) * value;
  }
}

}  // namespace

std::vector<std::int16_t> RenderSound(const SoundRecipe& recipe, int sampleRate) {
  double end = 0;
  for (const SoundLayer& layer : recipe.layers) end = std::max(end, layer.start + layer.length);
  std::vector<double> mix(static_cast<std::size_t>((end + kTailSeconds) * sampleRate), 0.0);
  NoiseSource noise;
  for (const SoundLayer& layer : recipe.layers) AddLayer(layer, sampleRate, noise, mix);

  double loudest = 0;
  for (double value : mix) loudest = std::max(loudest, std::abs(value));
  const double gain = loudest > 0 ? recipe.peak * kFullScale / loudest : 0;
  std::vector<std::int16_t> samples(mix.size());
  std::transform(mix.begin(), mix.end(), samples.begin(), [gain](double value) {
    return static_cast<std::int16_t>(std::lround(value * gain));
  });
  return samples;
}

const std::vector<SoundRecipe>& GameSounds() {
  using enum Timbre;
  // {start, length, from Hz, to Hz, level, attack, decay, timbre}
  static const std::vector<SoundRecipe> sounds = {
      // A cluster pops: a puff of noise over a falling thump.
      {"wav/g1.wav", 0.5, {{0, 0.14, 3200, 500, 0.7, 0.002, 0.035, Noise},
                           {0, 0.16, 190, 70, 0.9, 0.002, 0.05, Sine}}},
      // Hover over a cluster: a light, short tick.
      {"wav/g2.wav", 0.28, {{0, 0.035, 1500, 1350, 1, 0.001, 0.008, Sine}}},
      // A piece lands: a soft wooden knock, well under 100 ms.
      {"wav/g3.wav", 0.42, {{0, 0.07, 230, 120, 1, 0.001, 0.018, Sine},
                            {0, 0.03, 1400, 600, 0.3, 0.001, 0.008, Noise}}},
      // A piece joins the next row: a small bell tock.
      {"wav/g4.wav", 0.3, {{0, 0.06, 660, 640, 1, 0.001, 0.015, Bell}}},
      // A row is pushed in: a rising swish.
      {"wav/g5.wav", 0.45, {{0, 0.22, 110, 230, 0.8, 0.01, 0.1, Sine},
                            {0, 0.2, 500, 2200, 0.35, 0.03, 0.08, Noise}}},
      // Three rows left: a two-note call.
      {"wav/g6.wav", 0.45, {{0, 0.25, 880, 880, 1, 0.003, 0.12, Bell},
                            {0.15, 0.4, 1175, 1175, 1, 0.003, 0.15, Bell}}},
      // A score popup: a rising sparkle.
      {"wav/g7.wav", 0.4, {{0, 0.12, 1047, 1047, 0.8, 0.002, 0.05, Bell},
                           {0.06, 0.12, 1319, 1319, 0.8, 0.002, 0.05, Bell},
                           {0.12, 0.28, 1568, 1568, 1, 0.002, 0.08, Bell}}},
      // The board is nearly full: two soft low warning pulses.
      {"wav/g8.wav", 0.4, {{0, 0.16, 330, 320, 1, 0.006, 0.12, Soft},
                           {0.2, 0.2, 311, 300, 1, 0.006, 0.14, Soft}}},
      // An area bomb: a deeper, longer boom.
      {"wav/g9.wav", 0.6, {{0, 0.45, 2000, 150, 0.8, 0.003, 0.15, Noise},
                           {0, 0.5, 120, 35, 1, 0.003, 0.18, Sine}}},
      // A click on a control.
      {"wav/i0.wav", 0.35, {{0, 0.025, 2400, 2000, 1, 0.0008, 0.004, Sine},
                            {0, 0.012, 5000, 5000, 0.3, 0.0005, 0.002, Noise}}},
      // Interface sounds 1 and 2 are loaded but not played: an opening and a closing blip.
      {"wav/i1.wav", 0.35, {{0, 0.12, 523, 784, 1, 0.002, 0.05, Bell}}},
      {"wav/i2.wav", 0.35, {{0, 0.12, 784, 523, 1, 0.002, 0.05, Bell}}},
      // A won game: a bright major arpeggio.
      {"wav/i3.wav", 0.5, {{0, 0.3, 523, 523, 0.8, 0.003, 0.15, Bell},
                           {0.12, 0.3, 659, 659, 0.8, 0.003, 0.15, Bell},
                           {0.24, 0.3, 784, 784, 0.8, 0.003, 0.15, Bell},
                           {0.36, 0.7, 1047, 1047, 1, 0.003, 0.3, Bell}}},
      // A lost game: three falling soft notes.
      {"wav/i4.wav", 0.45, {{0, 0.35, 392, 392, 1, 0.006, 0.2, Soft},
                            {0.25, 0.35, 311, 311, 1, 0.006, 0.2, Soft},
                            {0.5, 0.7, 262, 247, 1, 0.006, 0.35, Soft}}},
  };
  return sounds;
}
