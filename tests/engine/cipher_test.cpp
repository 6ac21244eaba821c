/*
 * Checks the engine's DES-based buffer cipher and its CRC-32 routine against an independent
 * bit-at-a-time DES built from the standard's permutation and S-box tables. The reference is first
 * proven on published answers. The engine's single-block output is then shown to equal reference
 * DES with the four 2-bit groups of every byte reversed on the way in and out; the key itself is
 * not reversed. The buffer tests pin down the padded length, the count byte at the end of the
 * plain text, filler taken from the chain or from the engine's random generator, and the return
 * values for short, negative or undersized arguments.
 */
#include "engine/cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/settings.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Block = std::array<unsigned char, 8>;

// ---- A plain, bit-at-a-time DES written straight from the standard's tables, ----
// ---- kept apart from the engine's table-driven one so each checks the other. ----

constexpr int kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// kIpInverse undoes kIp. StandardDes applies it to the preoutput after the last round.
constexpr int kIpInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Expands 32 bits to 48 by repeating the edge bits of each group of four, so each S-box gets six
// input bits.
constexpr int kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                        12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                        22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// kPc1 never names a multiple of 8, so the lowest bit of each key byte, the DES parity bit, is
// dropped. KeyParityBitsHaveNoEffect relies on this.
constexpr int kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Picks 48 of the 56 bits of the joined, rotated halves for each round key.
constexpr int kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// Rotations per round for each 28-bit half. They add up to 28, so after round 16 both halves are
// back where they started.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Eight boxes, each flattened as four rows of sixteen. F reads entry 16 * row + column.
constexpr int kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5, 6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1, 3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9, 10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6, 1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

using Bits = std::vector<int>;  // one bit per element, element 0 is bit 1

// Spreads the bits most significant first, so bits[0] is the top bit of byte 0, which the standard
// numbers bit 1.
Bits ToBits(const Block& block) {
  Bits bits;
  for (unsigned char byte : block)
    for (int i = 7; i >= 0; --i) bits.push_back((byte >> i) & 1);
  return bits;
}

Block FromBits(const Bits& bits) {
  Block block{};
  // The block must start zeroed because each bit is ORed in. Bit i lands in byte i / 8 at shift 7
  // - i % 8; for example, i = 9 sets 0x40 of byte 1.
  for (int i = 0; i < 64; ++i) block[i / 8] |= static_cast<unsigned char>(bits[i] << (7 - i % 8));
  return block;
}

// Output bit i is input bit table[i]. The minus one turns the tables' 1-based positions into
// vector indices.
Bits Select(const Bits& in, const int* table, int count) {
  Bits out;
  for (int i = 0; i < count; ++i) out.push_back(in[table[i] - 1]);
  return out;
}

// Takes the half by value and rotates the copy, so SubKeys can assign the result back to the same
// variable.
Bits RotateLeft(Bits half, int by) {
  std::rotate(half.begin(), half.begin() + by, half.end());
  return half;
}

// Makes the 16 round keys. PC-1 picks 56 bits, the two 28-bit halves are rotated cumulatively by
// kShifts, and PC-2 picks 48 bits from the joined halves after each rotation.
std::vector<Bits> SubKeys(const Block& key) {
  const Bits chosen = Select(ToBits(key), kPc1, 56);
  Bits c(chosen.begin(), chosen.begin() + 28), d(chosen.begin() + 28, chosen.end());
  std::vector<Bits> keys;
  for (int round = 0; round < 16; ++round) {
    c = RotateLeft(c, kShifts[round]);
    d = RotateLeft(d, kShifts[round]);
    Bits cd = c;
    cd.insert(cd.end(), d.begin(), d.end());
    keys.push_back(Select(cd, kPc2, 48));
  }
  return keys;
}

// Expands the right half, XORs it with the round key, passes each 6-bit group through its S-box,
// and permutes the 32 resulting bits with kP.
Bits F(const Bits& right, const Bits& subKey) {
  Bits x = Select(right, kE, 48);
  for (int i = 0; i < 48; ++i) x[i] ^= subKey[i];
  Bits s;
  for (int box = 0; box < 8; ++box) {
    const int* b = &x[6 * box];
    // The outer bits pick the row and the middle four pick the column. For the bits 1 0 1 1 0 1
    // that gives row 3, column 6, entry 54.
    const int row = 2 * b[0] + b[5];
    const int column = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
    const int value = kS[box][16 * row + column];
    // Each S-box value contributes four bits, most significant first.
    for (int i = 3; i >= 0; --i) s.push_back((value >> i) & 1);
  }
  return Select(s, kP, 32);
}

// Deciphering differs from enciphering only in taking the round keys from 15 down to 0.
Block StandardDes(const Block& key, const Block& input, bool decipher) {
  const std::vector<Bits> keys = SubKeys(key);
  const Bits permuted = Select(ToBits(input), kIp, 64);
  Bits left(permuted.begin(), permuted.begin() + 32), right(permuted.begin() + 32, permuted.end());
  for (int round = 0; round < 16; ++round) {
    Bits next = F(right, keys[decipher ? 15 - round : round]);
    for (int i = 0; i < 32; ++i) next[i] ^= left[i];
    left = right;
    right = next;
  }
  // The halves go out as right then left, which undoes the swap made in round 16.
  Bits preOutput = right;
  preOutput.insert(preOutput.end(), left.begin(), left.end());
  return FromBits(Select(preOutput, kIpInverse, 64));
}

// Reverses the order of the four 2-bit groups of every byte.
Block SwapBitPairs(Block block) {
  // For 0x1B the groups 00 01 10 11 come back as 11 10 01 00, which is 0xE4. Swapping twice
  // restores every byte.
  for (unsigned char& byte : block)
    byte = static_cast<unsigned char>(((byte & 0x03) << 6) | ((byte & 0x0C) << 2) |
                                      ((byte & 0x30) >> 2) | ((byte & 0xC0) >> 6));
  return block;
}

// ---- Helpers around the engine's interface ----

const char* AsKey(const Block& key) { return reinterpret_cast<const char*>(key.data()); }

// Eight spare bytes cover the most the engine adds: one block beyond the whole blocks of text. The
// vector is then cut to the returned length.
Bytes Encrypt(const Bytes& plain, const char* key) {
  Bytes out(plain.size() + 8);
  const int n = EncryptBuffer(kCipherModeDes, plain.data(), static_cast<int>(plain.size()),
                              out.data(), static_cast<int>(out.size()), key, kCipherKeyLength);
  out.resize(n);
  return out;
}

// Deciphers and returns every written byte; plainLength gets the result.
Bytes Decrypt(const Bytes& cipher, const char* key, int& plainLength) {
  // The capacity tests show DecryptBuffer needs room for the whole cipher length, so the output
  // has that size. Bytes past plainLength hold filler and the count byte.
  Bytes out(cipher.size());
  plainLength = DecryptBuffer(kCipherModeDes, cipher.data(), static_cast<int>(cipher.size()),
                              out.data(), static_cast<int>(out.size()), key, kCipherKeyLength);
  return out;
}

Block EncipherOneBlock(const Block& plain, const char* key) {
  // Eight bytes of text encrypt to 16 bytes. The second block is the extra block, and only the
  // first is kept.
  const Bytes cipher = Encrypt(Bytes(plain.begin(), plain.end()), key);
  Block first;
  std::copy_n(cipher.begin(), 8, first.begin());  // the first block has no chaining
  return first;
}

Block DecipherOneBlock(const Block& cipher, const char* key) {
  int plainLength = 0;
  // The reported plain length is ignored. All eight written bytes are kept, count byte included.
  const Bytes plain = Decrypt(Bytes(cipher.begin(), cipher.end()), key, plainLength);
  Block out;
  std::copy_n(plain.begin(), 8, out.begin());
  return out;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes SampleText(std::size_t n) {
  Bytes text(n);
  // Values wrap modulo 256; for example, i = 7 gives 270, which is stored as 14.
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<unsigned char>(i * 37 + 11);
  return text;
}

// ---- The reference itself, against published DES answers ----

struct DesVector {
  Block key, plain, cipher;
};

// Each entry holds the key, the plain text and the cipher text for plain DES without any bit-pair
// swap.
const DesVector kStandardVectors[] = {
    {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
     {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
     {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}},
    {{0x0E, 0x32, 0x92, 0x32, 0xEA, 0x6D, 0x0D, 0x73},
     {0x87, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
     {0x95, 0xF8, 0xA5, 0xE5, 0xDD, 0x31, 0xD9, 0x00},
     {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

TEST(ReferenceDes, ReproducesPublishedAnswers) {
  for (const DesVector& v : kStandardVectors) {
    // Both directions are checked, so the reversed key order used for deciphering is covered too.
    EXPECT_EQ(StandardDes(v.key, v.plain, false), v.cipher);
    EXPECT_EQ(StandardDes(v.key, v.cipher, true), v.plain);
  }
}

TEST(ReferenceDes, BitPairSwapMatchesWorkedBytes) {
  // 0x01 becomes 0x40, and 0x87 (10 00 01 11) becomes 0xD2 (11 01 00 10). 0x00 and 0xFF map to
  // themselves.
  const Block in = {0x1B, 0x01, 0x80, 0x00, 0xFF, 0x23, 0xEF, 0x87};
  const Block out = {0xE4, 0x40, 0x02, 0x00, 0xFF, 0xC8, 0xFB, 0xD2};
  EXPECT_EQ(SwapBitPairs(in), out);
  EXPECT_EQ(SwapBitPairs(out), in);
}

// ---- The block cipher ----

// Worked out by hand: the published DES answers with the bit pairs of every byte
// reversed on both sides.
TEST(BlockCipher, KnownAnswers) {
  // The key is the published one, unchanged. Only the texts are swapped: plain 0x01 became 0x40
  // and cipher 0x85 became 0x52.
  const Block key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const Block plain = {0x40, 0xC8, 0x51, 0xD9, 0x62, 0xEA, 0x73, 0xFB};
  const Block cipher = {0x52, 0x2B, 0xC4, 0x15, 0xF0, 0xA0, 0x1E, 0x50};
  EXPECT_EQ(EncipherOneBlock(plain, AsKey(key)), cipher);
  EXPECT_EQ(DecipherOneBlock(cipher, AsKey(key)), plain);

  const Block key2 = {0x0E, 0x32, 0x92, 0x32, 0xEA, 0x6D, 0x0D, 0x73};
  // The published key2 turns a block of 0x87 bytes into zeros. 0x87 swaps to 0xD2 and zero swaps
  // to itself, so the zero block must decipher to 0xD2 bytes.
  const Block zero{};
  Block plain2;
  plain2.fill(0xD2);
  EXPECT_EQ(DecipherOneBlock(zero, AsKey(key2)), plain2);
}

TEST(BlockCipher, IsStandardDesWrappedInBitPairSwap) {
  // The engine's three named keys plus one literal with high bytes. Each supplies the eight bytes
  // copied into keyBlock.
  const char* keys[] = {kResourceConfigKey, kSaveFileKey, kClipPictureKey, "\x01\xfe\x7f\x80zZ09"};
  for (const char* key : keys) {
    Block keyBlock;
    std::memcpy(keyBlock.data(), key, 8);
    for (int seed = 0; seed < 8; ++seed) {
      Block block;
      // Eight blocks per key from a simple byte formula, so the bytes vary across positions and
      // seeds.
      for (int i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(seed * 53 + i * 29 + 7);
      SCOPED_TRACE(testing::Message() << "key " << key << " block " << seed);
      EXPECT_EQ(EncipherOneBlock(block, key),
                SwapBitPairs(StandardDes(keyBlock, SwapBitPairs(block), false)));
      EXPECT_EQ(DecipherOneBlock(block, key),
                SwapBitPairs(StandardDes(keyBlock, SwapBitPairs(block), true)));
      // Plain DES would be a different cipher.
      EXPECT_NE(EncipherOneBlock(block, key), StandardDes(keyBlock, block, false));
    }
  }
}

TEST(BlockCipher, KeyParityBitsHaveNoEffect) {
  const struct {
    const char* a;
    const char* b;
  } pairs[] = {{"01234567", "10325476"}, {"89898989", "98989898"}, {kSaveFileKey, "81916372"},
               {"TileSeal", "UhmdRd`m"}};
  const Bytes text = TextBytes("parity bits are not part of the key");
  for (const auto& pair : pairs) {
    // Each literal pair differs only in the lowest bit of each byte, the bit kPc1 drops, so the
    // two ciphers must be equal.
    EXPECT_EQ(Encrypt(text, pair.a), Encrypt(text, pair.b)) << pair.a << " / " << pair.b;
  }
  // '0' and '2' differ in the second-lowest bit, which is a key bit, so this pair must give
  // different output.
  EXPECT_NE(Encrypt(text, "01234567"), Encrypt(text, "21234567"));
}

// ---- Buffers ----

struct LengthCase {
  int plain;
  int cipher;
};

class CipherLength : public testing::TestWithParam<LengthCase> {};

TEST_P(CipherLength, LengthAndRoundTrip) {
  const LengthCase c = GetParam();
  const Bytes text = SampleText(c.plain);
  const Bytes cipher = Encrypt(text, kSaveFileKey);
  // The cipher holds the whole blocks of text plus one more block. So 13 bytes give 16, 16 bytes
  // give 24, and 1003 bytes give 1008.
  ASSERT_EQ(static_cast<int>(cipher.size()), c.cipher);

  int plainLength = -1;
  const Bytes plain = Decrypt(cipher, kSaveFileKey, plainLength);
  EXPECT_EQ(plainLength, c.plain);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + c.plain), text);
  // The last deciphered byte holds the plain length modulo 8. For 13 that is 5; lengths that are
  // multiples of 8 give 0 in the extra block.
  EXPECT_EQ(plain.back(), c.plain % 8) << "count byte";
}

INSTANTIATE_TEST_SUITE_P(Lengths, CipherLength,
                         testing::Values(LengthCase{0, 8}, LengthCase{1, 8}, LengthCase{7, 8},
                                         LengthCase{8, 16}, LengthCase{13, 16},
                                         LengthCase{16, 24}, LengthCase{1000, 1008},
                                         LengthCase{1003, 1008}));

TEST(EncryptBuffer, TooSmallCapacityWritesNothingAndTellsTheNeed) {
  const Bytes text = SampleText(13);
  Bytes out(16, 0xAA);
  // 13 bytes need 16. A capacity of 15 returns that need, and the 0xAA fill shows nothing was
  // written. A capacity of 16 then succeeds.
  EXPECT_EQ(EncryptBuffer(kCipherModeDes, text.data(), 13, out.data(), 15, kSaveFileKey, 8), 16);
  EXPECT_EQ(out, Bytes(16, 0xAA));
  EXPECT_EQ(EncryptBuffer(kCipherModeDes, text.data(), 13, out.data(), 16, kSaveFileKey, 8), 16);
  EXPECT_NE(out, Bytes(16, 0xAA));
}

TEST(EncryptBuffer, RejectsNegativeLengthAndUnknownMode) {
  Bytes out(16, 0xAA);
  const Bytes text = SampleText(8);
  // A negative length and mode 1 both return 0 before anything is written.
  EXPECT_EQ(EncryptBuffer(kCipherModeDes, text.data(), -1, out.data(), 16, kSaveFileKey, 8), 0);
  EXPECT_EQ(EncryptBuffer(1, text.data(), 8, out.data(), 16, kSaveFileKey, 8), 0);
  EXPECT_EQ(out, Bytes(16, 0xAA));
}

// Filler of a partial last block equals the chain value there, so after the XOR
// the cipher sees zeros; a reader finds the previous cipher block's bytes.
TEST(EncryptBuffer, PartialBlockFillerComesFromTheChain) {
  const Bytes text = SampleText(13);
  const Bytes cipher = Encrypt(text, kSaveFileKey);
  int plainLength = 0;
  const Bytes plain = Decrypt(cipher, kSaveFileKey, plainLength);
  // Block two holds bytes 8 to 15, so plain byte 13 sits at offset 5 of it. Its filler equals byte
  // 5 of cipher block one, the chain value.
  EXPECT_EQ(plain[13], cipher[5]);
  EXPECT_EQ(plain[14], cipher[6]);

  const Bytes shortCipher = Encrypt(SampleText(3), kSaveFileKey);
  const Bytes shortPlain = Decrypt(shortCipher, kSaveFileKey, plainLength);
  // The first block has a chain value of zero, so the filler after three bytes reads back as four
  // zeros.
  EXPECT_EQ(Bytes(shortPlain.begin() + 3, shortPlain.begin() + 7), Bytes(4, 0));
}

TEST(EncryptBuffer, ExtraBlockFillerIsDrawnFromTheEngineGenerator) {
  SeedRand(77);
  Bytes expected;
  // Seven generator bytes followed by a zero count byte form the extra block that follows a
  // 16-byte text.
  for (int i = 0; i < 7; ++i) expected.push_back(static_cast<unsigned char>(Rand()));
  expected.push_back(0);

  SeedRand(77);
  // Reseeding with 77 makes the encryption draw the same seven bytes.
  const Bytes cipher = Encrypt(SampleText(16), kSaveFileKey);
  int plainLength = 0;
  const Bytes plain = Decrypt(cipher, kSaveFileKey, plainLength);
  EXPECT_EQ(plainLength, 16);
  EXPECT_EQ(Bytes(plain.begin() + 16, plain.end()), expected);
}

TEST(EncryptBuffer, OnlyTheRandomExtraBlockVaries) {
  for (const int n : {0, 5, 13, 16}) {
    SeedRand(1);
    const Bytes first = Encrypt(SampleText(n), kSaveFileKey);
    SeedRand(2);
    const Bytes second = Encrypt(SampleText(n), kSaveFileKey);
    // Chaining only runs forward, so everything before the last block is the same whatever the
    // seed.
    const std::size_t fixed = first.size() - 8;
    EXPECT_EQ(Bytes(first.begin(), first.begin() + fixed),
              Bytes(second.begin(), second.begin() + fixed));
    // Only lengths that are multiples of 8 get an extra block of random filler. The other lengths
    // take their filler from the chain and are fully repeatable.
    if (n % 8 == 0)
      EXPECT_NE(first, second) << n;
    else
      EXPECT_EQ(first, second) << n;
  }
}

TEST(DecryptBuffer, LessThanOneBlockGivesZeroAndWritesNothing) {
  const Bytes cipher = Encrypt(SampleText(5), kSaveFileKey);
  // Any length under one block, including zero and negative values, returns 0.
  for (const int length : {-3, 0, 1, 7}) {
    Bytes out(8, 0xAA);
    EXPECT_EQ(DecryptBuffer(kCipherModeDes, cipher.data(), length, out.data(), 8, kSaveFileKey, 8),
              0);
    EXPECT_EQ(out, Bytes(8, 0xAA));
  }
}

TEST(DecryptBuffer, TooSmallCapacityReturnsWholeLengthAndWritesNothing) {
  const Bytes cipher = Encrypt(SampleText(13), kSaveFileKey);
  // Sixteen cipher bytes need 16 bytes of room. Each smaller or negative capacity returns 16 and
  // leaves out untouched.
  for (const int capacity : {-1, 0, 15}) {
    Bytes out(16, 0xAA);
    EXPECT_EQ(DecryptBuffer(kCipherModeDes, cipher.data(), 16, out.data(), capacity, kSaveFileKey,
                            8),
              16);
    EXPECT_EQ(out, Bytes(16, 0xAA));
  }
}

TEST(DecryptBuffer, BytesBeyondTheLastWholeBlockAreIgnored) {
  const Bytes text = SampleText(13);
  Bytes cipher = Encrypt(text, kSaveFileKey);
  // Three trailing bytes make 19. Only the two whole blocks are read, and the plain length still
  // comes from their count byte.
  cipher.insert(cipher.end(), {1, 2, 3});
  int plainLength = 0;
  const Bytes plain = Decrypt(cipher, kSaveFileKey, plainLength);
  EXPECT_EQ(plainLength, 13);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 13), text);
}

TEST(DecryptBuffer, WrongKeyDoesNotReproduceTheText) {
  const Bytes text = SampleText(21);
  int plainLength = 0;
  const Bytes plain = Decrypt(Encrypt(text, kSaveFileKey), kResourceConfigKey, plainLength);
  EXPECT_NE(Bytes(plain.begin(), plain.begin() + 21), text);
}

// ---- Check value ----

TEST(Crc32, MatchesTheCatalogueCheckValue) {
  // The nine ASCII digits must give the pinned value, and a null pointer with zero length must
  // give zero.
  const Bytes digits = TextBytes("123456789");
  EXPECT_EQ(Crc32(digits.data(), digits.size(), kCrc32Polynomial), 0xFC891918u);
  EXPECT_EQ(Crc32(nullptr, 0, kCrc32Polynomial), 0u);
}

TEST(Crc32, RebuildsItsTableForAnotherPolynomial) {
  const Bytes text = TextBytes("table per polynomial");
  const std::uint32_t standard = Crc32(text.data(), text.size(), kCrc32Polynomial);
  // A second polynomial must give a different value, and going back must give the first value
  // again. So a table built for one polynomial is not reused for another.
  const std::uint32_t other = Crc32(text.data(), text.size(), 0x1EDC6F41u);
  EXPECT_NE(standard, other);
  EXPECT_EQ(Crc32(text.data(), text.size(), kCrc32Polynomial), standard);
}

}  // namespace
