#pragma once
// Wave files for tests, good and broken: the 44-byte header with every field
// and tag settable, written into a folder of the test program's own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sound.h"

struct WaveSpec {
  WaveFormat format{kWavePcmTag, 1, 22050, 22050, 1, 8};
  std::vector<unsigned char> samples;
  // The data size field; the sample count when not set.
  std::optional<std::uint32_t> dataSizeField;
  std::string riffTag = "RIFF";
  std::string waveTag = "WAVE";
  std::string formatTag = "fmt ";
  std::string dataTag = "data";
};

// A format of the given shape with consistent block align and byte rate.
WaveFormat PcmWaveFormat(int channels, int samplesPerSecond, int bitsPerSample);
// The file's bytes: header, then the samples.
std::vector<unsigned char> MakeWaveBytes(const WaveSpec& spec);
// Writes the bytes as a file of that name in the test folder; returns its path.
std::string WriteTestFile(const std::string& name, const std::vector<unsigned char>& bytes);
// A path in the test folder where no file is.
std::string MissingTestFile(const std::string& name);
