#pragma once
// Sound synthesis of the data kit: each sound is a few short layers (tones that
// glide in pitch, or filtered noise) with soft attacks and exponential decays,
// mixed and brought to a gentle peak level. No sample comes from outside.

#include <cstdint>
#include <string>
#include <vector>

enum class Timbre {
  Sine,   // pure tone
  Bell,   // tone with quickly fading overtones
  Soft,   // rounded square: odd overtones at low level
  Noise,  // white noise through a low-pass filter whose cutoff glides
};

struct SoundLayer {
  double start = 0;     // seconds from the sound's start
  double length = 0;    // seconds
  double freqFrom = 0;  // Hz at the start (the cutoff for noise)
  double freqTo = 0;    // Hz at the end, reached by an exponential glide
  double level = 1;     // relative to the other layers
  double attack = 0.002;  // seconds of fade-in
  double decay = 0.05;    // time constant of the exponential fade, seconds
  Timbre timbre = Timbre::Sine;
};

struct SoundRecipe {
  std::string path;  // relative to the game folder, e.g. "wav/g1.wav"
  double peak = 0.5;  // loudest sample as a fraction of full scale
  std::vector<SoundLayer> layers;
};

// Renders a recipe as 16-bit samples at sampleRate.
std::vector<std::int16_t> RenderSound(const SoundRecipe& recipe, int sampleRate);

// The 14 sounds of the game: game effects g1 to g9 and interface sounds i0 to i4.
const std::vector<SoundRecipe>& GameSounds();
