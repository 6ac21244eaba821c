/*
 * Builds a 16-bit mono PCM wave file in memory: a fixed 44-byte RIFF header with one fmt chunk and
 * one data chunk, followed by the samples in little-endian order, all written to disk in one call.
 */
#include "tools/wave_writer.h"

#include "tools/kit_files.h"

namespace {

constexpr int kPcmFormat = 1;
constexpr int kChannels = 1;
constexpr int kBitsPerSample = 16;
constexpr int kFormatChunkSize = 16;

// Bytes go out least significant first, as RIFF requires.
void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWave(const std::vector<std::int16_t>& samples, int sampleRate) {
  const int blockAlign = kChannels * kBitsPerSample / 8;
  // Each mono 16-bit sample takes blockAlign = 2 bytes, so 22050 samples give a data size of
  // 44100.
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * blockAlign);
  std::vector<std::uint8_t> out;
  out.reserve(kWaveHeaderSize + dataSize);
  PutTag(out, "RIFF");
  // The RIFF size leaves out the 8 bytes of the tag and the size field, so for that data size it
  // is 36 + 44100 = 44136.
  PutU32(out, kWaveHeaderSize - 8 + dataSize);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, kFormatChunkSize);
  PutU16(out, kPcmFormat);
  PutU16(out, kChannels);
  PutU32(out, static_cast<std::uint32_t>(sampleRate));
  // The byte rate is the sample rate times the block alignment, which is 44100 at 22050 Hz.
  PutU32(out, static_cast<std::uint32_t>(sampleRate * blockAlign));
  PutU16(out, static_cast<unsigned>(blockAlign));
  PutU16(out, kBitsPerSample);
  PutTag(out, "data");
  PutU32(out, dataSize);
  // The cast keeps the two's-complement bit pattern; for example, -1 becomes 0xFFFF and is written
  // as FF FF.
  for (std::int16_t sample : samples) PutU16(out, static_cast<std::uint16_t>(sample));
  return out;
}

bool WriteWaveFile(const std::string& path, const std::vector<std::int16_t>& samples,
                   int sampleRate) {
  return WriteBinaryFile(path, EncodeWave(samples, sampleRate));
}
