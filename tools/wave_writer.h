#pragma once
// Writes 16-bit mono PCM wave files with the canonical 44-byte header: the
// engine's sound loader reads the format at byte 20 and the data size at
// byte 40 and checks no chunk, so nothing may stand between the two.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kWaveHeaderSize = 44;
constexpr int kWaveSampleRate = 22050;

// The whole file: header followed by the samples, little-endian.
std::vector<std::uint8_t> EncodeWave(const std::vector<std::int16_t>& samples,
                                     int sampleRate = kWaveSampleRate);

// Writes EncodeWave's bytes to path; false when the file cannot be written whole.
bool WriteWaveFile(const std::string& path, const std::vector<std::int16_t>& samples,
                   int sampleRate = kWaveSampleRate);
