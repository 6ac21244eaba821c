/*
 * Checks the enciphered save format by saving and loading through the cipher and settings keys. A
 * saved file holds the cipher text, padded to whole 8-byte blocks, followed by a 4-byte
 * little-endian CRC-32 of the plain text. Loading must give back the exact text, including empty
 * text and text with embedded NULs. Any failure must leave the caller's string as it was. Short
 * files, bytes after the last whole block and an out-of-range count byte are covered too.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"
#include "tests/engine/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = ScratchFolder::Bytes;

using EncryptedFile = ScratchFolder;

// Reads the last four bytes, lowest byte first, as one 32-bit value. The caller must pass at least
// four bytes.
std::uint32_t LittleEndianTail(const Bytes& bytes) {
  const std::size_t n = bytes.size();
  return bytes[n - 4] | (bytes[n - 3] << 8) | (bytes[n - 2] << 16) |
         (static_cast<std::uint32_t>(bytes[n - 1]) << 24);
}

TEST_F(EncryptedFile, SaveAndLoadRoundTrip) {
  const std::string texts[] = {"", "x", "Game = {\n\tSound=1\n}\n", std::string(1000, 'q'),
                               std::string("nul\0inside", 10)};
  for (const std::string& text : texts) {
    const std::string path = PathOf("save.dat");
    ASSERT_TRUE(SaveEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength));
    const Bytes file = ReadBytes(path);
    // The cipher part always gains a block: sizes 0 and 1 give 12 bytes, 8 gives 20, and 1000
    // gives 1012.
    EXPECT_EQ(file.size(), text.size() - text.size() % 8 + 8 + 4);
    EXPECT_EQ(LittleEndianTail(file),
              Crc32(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    kCrc32Polynomial));
    std::string loaded = "old";
    EXPECT_TRUE(LoadEncryptedFile(path, loaded, kSaveFileKey, kCipherKeyLength));
    EXPECT_EQ(loaded, text);
  }
  // Every save went to the same path, so any other entry left behind would be a stray temporary
  // file.
  EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"}) << "no temporary file may stay";
}

TEST_F(EncryptedFile, EmptyTextGivesTwelveBytesEndingInZeroCheckValue) {
  const std::string path = PathOf("empty.dat");
  ASSERT_TRUE(SaveEncryptedFile(path, "", kSaveFileKey, kCipherKeyLength));
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), 12u);
  // The CRC-32 of no bytes is zero, so an empty save ends in four zero bytes.
  EXPECT_EQ(Bytes(file.begin() + 8, file.end()), Bytes(4, 0));
}

TEST_F(EncryptedFile, SaveReplacesTheOldFile) {
  const std::string path = PathOf("save.dat");
  // A 5000-byte old file must not leave its tail behind: the result is exactly 12 bytes.
  WriteBytes(path, Bytes(5000, 0x55));
  ASSERT_TRUE(SaveEncryptedFile(path, "short", kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(ReadBytes(path).size(), 12u);
  std::string loaded;
  EXPECT_TRUE(LoadEncryptedFile(path, loaded, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(loaded, "short");
}

TEST_F(EncryptedFile, LoadFailuresLeaveTheStringAlone) {
  const std::string good = PathOf("good.dat");
  ASSERT_TRUE(SaveEncryptedFile(good, "options text", kSaveFileKey, kCipherKeyLength));
  const Bytes file = ReadBytes(good);

  // One bit flipped inside the cipher text and one in the check value. Each must make the load
  // fail.
  Bytes damagedCipher = file;
  damagedCipher[3] ^= 0x10;
  Bytes damagedCheck = file;
  damagedCheck.back() ^= 0x01;
  const struct {
    const char* name;
    Bytes bytes;
  } bad[] = {{"zero bytes", {}},
             {"three bytes", {0, 0, 0}},
             {"damaged cipher", damagedCipher},
             {"damaged check value", damagedCheck},
             {"four to eleven bytes, check value not zero", {9, 9, 9, 9, 9, 9, 9, 1, 0, 0, 0}}};
  for (const auto& c : bad) {
    const std::string path = PathOf("bad.dat");
    WriteBytes(path, c.bytes);
    std::string text = "unchanged";
    EXPECT_FALSE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength)) << c.name;
    EXPECT_EQ(text, "unchanged") << c.name;
  }

  std::string text = "unchanged";
  // A wrong key, a missing path and a folder path must each fail without touching text.
  EXPECT_FALSE(LoadEncryptedFile(good, text, kResourceConfigKey, kCipherKeyLength));
  EXPECT_FALSE(LoadEncryptedFile(PathOf("missing.dat"), text, kSaveFileKey, kCipherKeyLength));
  EXPECT_FALSE(LoadEncryptedFile(dir.string(), text, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(text, "unchanged");
}

// A file without a whole block deciphers to nothing; only its check value decides.
TEST_F(EncryptedFile, FourToElevenBytesLoadAsEmptyWhenTheTailIsZero) {
  for (std::size_t size = 4; size <= 11; ++size) {
    Bytes bytes(size, 0x5A);
    std::fill(bytes.end() - 4, bytes.end(), 0);
    const std::string path = PathOf("tiny.dat");
    WriteBytes(path, bytes);
    std::string text = "unchanged";
    EXPECT_TRUE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength)) << size;
    EXPECT_EQ(text, "") << size;
  }
}

TEST_F(EncryptedFile, CipherBytesBeyondTheLastWholeBlockAreIgnored) {
  const std::string path = PathOf("long.dat");
  ASSERT_TRUE(SaveEncryptedFile(path, "sixteen bytes!!!", kSaveFileKey, kCipherKeyLength));
  Bytes file = ReadBytes(path);
  // Three bytes are inserted before the tail, so the 24-byte cipher becomes 27 bytes. The partial
  // block is skipped and the text still loads.
  file.insert(file.end() - 4, {7, 7, 7});
  WriteBytes(path, file);
  std::string text;
  EXPECT_TRUE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength));
  EXPECT_EQ(text, "sixteen bytes!!!");
}

// One block whose count byte claims more than is there, or a negative count.
TEST_F(EncryptedFile, OutOfRangeCountFails) {
  for (const unsigned char count : {0x7F, 0x80, 0x09}) {
    const unsigned char plain[8] = {1, 2, 3, 4, 5, 6, 7, count};
    Bytes cipher(16);
    // The whole 16-byte output is produced, but only its first block is written, followed by a
    // zero check value.
    EncryptBuffer(kCipherModeDes, plain, 8, cipher.data(), 16, kSaveFileKey, kCipherKeyLength);
    Bytes file(cipher.begin(), cipher.begin() + 8);  // only the block carrying the count
    file.insert(file.end(), 4, 0);
    const std::string path = PathOf("count.dat");
    WriteBytes(path, file);
    std::string text = "unchanged";
    EXPECT_FALSE(LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength)) << int{count};
    EXPECT_EQ(text, "unchanged");
  }
}

}  // namespace
