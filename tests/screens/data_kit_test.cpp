// The data set the build made: every file the game loads is there and valid
// for the game's own readers, within what the layout and the games need.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/game_data.h"
#include "tools/kit_files.h"

namespace {

// Reads four bytes at `at` as a little-endian number. The loop starts with the highest byte and
// shifts each lower one in below it, so the bytes 01 00 00 00 give 1. There is no bounds check:
// callers keep at + 3 inside the string.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Reads a little-endian 16-bit value, so the bytes 0x34 0x12 give 0x1234. The result runs from 0
// to 65535; callers cast it to int16_t to get a signed sample.
unsigned Le16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

struct WaveCase {
  const char* path;
  double maxSeconds;  // landing and next-row sounds come in bursts: keep them short
};

class WaveFileTest : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveFileTest, HasTheCanonicalHeaderAndGentleSamples) {
  std::string bytes;
  ASSERT_TRUE(ReadTextFile(GamePath(GetParam().path), bytes)) << GetParam().path;
  // The header is 44 bytes long; a shorter file would make the fixed-offset reads below run past
  // its end.
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  // The RIFF size counts everything after its own first 8 bytes.
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes, 16), 16u);
  EXPECT_EQ(Le16(bytes, 20), 1u) << "PCM";
  EXPECT_EQ(Le16(bytes, 22), 1u) << "mono";
  const std::uint32_t rate = Le32(bytes, 24);
  EXPECT_EQ(rate, 22050u);
  // The byte rate is the sample rate times the 2-byte block of mono 16-bit audio: 22050 × 2 =
  // 44100.
  EXPECT_EQ(Le32(bytes, 28), rate * 2);
  EXPECT_EQ(Le16(bytes, 32), 2u);
  EXPECT_EQ(Le16(bytes, 34), 16u);
  const std::uint32_t dataSize = Le32(bytes, 40);
  EXPECT_EQ(dataSize, bytes.size() - 44) << "the data must follow the header directly";

  // Each sample takes two bytes. A count above zero also keeps count - 1 below from wrapping
  // around.
  const std::size_t count = dataSize / 2;
  ASSERT_GT(count, 0u);
  // For example, 0.1 seconds at 22050 samples per second allows at most 2205 samples.
  EXPECT_LE(static_cast<double>(count) / rate, GetParam().maxSeconds);
  int peak = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The cast to int16_t reads 0..65535 as signed, so 0xFFFF becomes -1 and its magnitude is 1.
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(Le16(bytes, 44 + 2 * i))));
  }
  // The peak must exceed 6553 (32767 / 5) and stay below 22936 (32767 * 7 / 10), both truncated.
  EXPECT_GT(peak, 32767 / 5) << "audible";
  EXPECT_LT(peak, 32767 * 7 / 10) << "headroom, not harsh";
  // Starts and ends at rest: no click.
  EXPECT_LT(std::abs(static_cast<std::int16_t>(Le16(bytes, 44))), 600);
  // The last sample must be under 100, a tighter bound than the 600 allowed for the first.
  EXPECT_LT(std::abs(static_cast<std::int16_t>(Le16(bytes, 44 + 2 * (count - 1)))), 100);
}

INSTANTIATE_TEST_SUITE_P(
    AllSounds, WaveFileTest,
    testing::Values(WaveCase{"wav/g1.wav", 0.5}, WaveCase{"wav/g2.wav", 0.1}, WaveCase{"wav/g3.wav", 0.1},
                    WaveCase{"wav/g4.wav", 0.1}, WaveCase{"wav/g5.wav", 0.5}, WaveCase{"wav/g6.wav", 1},
                    WaveCase{"wav/g7.wav", 1}, WaveCase{"wav/g8.wav", 1}, WaveCase{"wav/g9.wav", 1},
                    WaveCase{"wav/i0.wav", 0.1}, WaveCase{"wav/i1.wav", 0.5}, WaveCase{"wav/i2.wav", 0.5},
                    WaveCase{"wav/i3.wav", 1.5}, WaveCase{"wav/i4.wav", 1.5}),
    [](const testing::TestParamInfo<WaveCase>& info) {
      std::string name = info.param.path;
      // Strips the 4-character "wav/" prefix and the 4-character ".wav" suffix, so "wav/g1.wav"
      // becomes the test name "g1".
      return name.substr(4, name.size() - 8);
    });

TEST(WaveFiles, AreDistinct) {
  std::vector<std::string> all;
  // These are the same fourteen sounds as in the suite above. Each file's whole content is
  // compared with every earlier file, so two identical files fail on the second one.
  for (const char* name : {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "i0", "i1", "i2", "i3", "i4"}) {
    std::string bytes;
    ASSERT_TRUE(ReadTextFile(GamePath(std::string("wav/") + name + ".wav"), bytes)) << name;
    EXPECT_EQ(std::count(all.begin(), all.end(), bytes), 0) << name << " repeats another sound";
    all.push_back(bytes);
  }
}

}  // namespace
