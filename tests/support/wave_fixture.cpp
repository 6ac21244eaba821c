/*
 * Builds wave file bytes field by field, little-endian, and writes them into a per-process
 * temporary folder. The folder is created on first use through a function-local static. At exit it
 * is removed, but only by the process that created it.
 */
#include "tests/support/wave_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

void PutTag(std::vector<unsigned char>* bytes, const std::string& tag) {
  // Each tag takes exactly four bytes: "ab" becomes "ab  ", longer tags are cut to four, and an
  // empty tag gives four spaces.
  for (std::size_t i = 0; i < 4; ++i) bytes->push_back(i < tag.size() ? tag[i] : ' ');
}

// Only the low 16 bits are written.
void Put16(std::vector<unsigned char>* bytes, std::uint32_t value) {
  bytes->push_back(static_cast<unsigned char>(value));
  bytes->push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>* bytes, std::uint32_t value) {
  // The low half goes first, as little-endian requires.
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}

// One folder per test process, removed when the process ends. A child forked
// by a death test runs the same destructor when it exits: only the process
// that made the folder removes it.
class TestFolderOwner {
 public:
  TestFolderOwner()
      : owner(getpid()),
        path(std::filesystem::path(testing::TempDir()) / ("plk_wave_" + std::to_string(owner))) {
    std::filesystem::create_directories(path);
  }
  ~TestFolderOwner() {
    if (getpid() != owner) return;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  const pid_t owner;
  const std::filesystem::path path;
};

const std::filesystem::path& TestFolder() {
  // Built on the first call, so the folder exists only once a test writes or names a file.
  static const TestFolderOwner folder;
  return folder.path;
}

}  // namespace

WaveFormat PcmWaveFormat(int channels, int samplesPerSecond, int bitsPerSample) {
  // Two channels of 16 bits give a block align of 4 and, at 22050 samples per second, 88200 bytes
  // per second.
  const int blockAlign = channels * bitsPerSample / 8;
  return WaveFormat{kWavePcmTag,
                    static_cast<std::uint16_t>(channels),
                    static_cast<std::uint32_t>(samplesPerSecond),
                    static_cast<std::uint32_t>(samplesPerSecond * blockAlign),
                    static_cast<std::uint16_t>(blockAlign),
                    static_cast<std::uint16_t>(bitsPerSample)};
}

std::vector<unsigned char> MakeWaveBytes(const WaveSpec& spec) {
  // A set dataSizeField lets a test write a size that disagrees with the samples.
  const auto dataSize =
      spec.dataSizeField.value_or(static_cast<std::uint32_t>(spec.samples.size()));
  std::vector<unsigned char> bytes;
  PutTag(&bytes, spec.riffTag);
  // The RIFF size always follows the real sample count and skips the eight bytes of its own tag
  // and size field: four samples after a 44-byte header give 40.
  Put32(&bytes, static_cast<std::uint32_t>(kWaveHeaderSize - 8 + spec.samples.size()));
  PutTag(&bytes, spec.waveTag);
  PutTag(&bytes, spec.formatTag);
  Put32(&bytes, 16);
  Put16(&bytes, spec.format.formatTag);
  Put16(&bytes, spec.format.channels);
  Put32(&bytes, spec.format.samplesPerSecond);
  Put32(&bytes, spec.format.averageBytesPerSecond);
  Put16(&bytes, spec.format.blockAlign);
  Put16(&bytes, spec.format.bitsPerSample);
  PutTag(&bytes, spec.dataTag);
  Put32(&bytes, dataSize);
  bytes.insert(bytes.end(), spec.samples.begin(), spec.samples.end());
  return bytes;
}

std::string WriteTestFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::filesystem::path path = TestFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  // A failed write only marks the test as failed; the path is still returned.
  EXPECT_TRUE(out.good()) << "could not write " << path;
  return path.string();
}

std::string MissingTestFile(const std::string& name) {
  const std::filesystem::path path = TestFolder() / name;
  // Removing a file that is not there is not an error here.
  std::filesystem::remove(path);
  return path.string();
}
