/*
 * Encrypts and decrypts byte buffers with a 16-round DES-style block cipher, chaining each block
 * to the previous cipher block starting from an all-zero block, and stores text in files as that
 * ciphertext followed by a CRC-32 of the plaintext. StartCipher builds the shared tables in
 * s_tables (DesInit) and the sub-keys (DesSetKey), and each EncryptBuffer or DecryptBuffer call
 * frees them again with DesDone; the block functions work only while the tables exist. The last
 * byte of the last block holds how many of its bytes are text, and a length that fills whole
 * blocks gets one extra block of random filler, so decryption recovers the exact length.
 * LoadEncryptedFile and SaveEncryptedFile add file reading, the CRC check and file replacement
 * around the buffer calls.
 */
#include "engine/cipher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/file_names.h"
#include "engine/file_read.h"
#include "engine/random.h"
#include "engine/safe_file.h"

namespace {

// Tables of the Data Encryption Standard; bit 1 is the most significant bit.
constexpr std::uint8_t kInitialPerm[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// The inverse of kInitialPerm, so the final step undoes the initial one.
constexpr std::uint8_t kFinalPerm[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// No entry is a multiple of 8, so the lowest bit of every key byte has no effect on the sub-keys.
constexpr std::uint8_t kPermChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t kPermChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, one full turn of each 28-bit key half over the 16 rounds.
constexpr std::uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr std::uint8_t kPermP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                     26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                     3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

// Rows are chosen by the outer two bits of a 6-bit input, columns by the middle four.
constexpr std::uint8_t kSBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

constexpr int kRounds = 16;
constexpr int kSBoxCount = 8;
constexpr int kNibbles = 16;  // a 64-bit block as nibble positions
constexpr int kSubKeyGroupBits = 6;
constexpr int kHalfKeyBits = 28;
constexpr std::uint32_t kHalfKeyMask = (1u << kHalfKeyBits) - 1;
// Beyond any configuration text; keeps a wrong path (a device, a huge file) from
// being read into memory without end.
constexpr std::size_t kMaxEncryptedFileSize = 64u << 20;
// Leaves room for the extra block EncryptBuffer may add, so its result (at most length + one
// block) and the buffer sizes fit in an int.
constexpr int kMaxPlainLength = INT_MAX - 2 * kCipherBlockSize;
// Index of the byte that carries the count of text bytes in the last block.
constexpr int kCountByte = kCipherBlockSize - 1;
constexpr int kCrcBytes = 4;

using Block = std::array<unsigned char, kCipherBlockSize>;
// A permutation of 64 bits: for each nibble position and value, the output bits it sets.
using PermTable = std::array<std::array<std::uint64_t, 16>, kNibbles>;

// Working tables of one EncryptBuffer or DecryptBuffer call.
struct DesTables {
  // For each S-box and 6-bit input, its 4-bit output already moved to the places P sends it, so
  // DesF needs only lookups and ORs.
  std::array<std::array<std::uint32_t, 64>, kSBoxCount> sp;  // S-box output placed by P
  // Round by round, the eight 6-bit groups that are XORed into the S-box inputs.
  std::array<std::array<std::uint8_t, kSBoxCount>, kRounds> subKeys;  // 6-bit groups
  PermTable initialPerm;
  PermTable finalPerm;
};

// Null outside a cipher call; DesInit creates it and DesDone frees it.
std::unique_ptr<DesTables> s_tables;

std::array<std::uint32_t, 256> s_crcTable;
// The polynomial s_crcTable was last built for.
std::uint32_t s_crcPolynomial = 0;

// Big-endian: the first byte becomes the top eight bits, matching the tables' numbering with bit 1
// as the most significant.
std::uint64_t LoadBlock(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < kCipherBlockSize; ++i) value = (value << 8) | bytes[i];
  return value;
}

void StoreBlock(std::uint64_t value, unsigned char* bytes) {
  for (int i = kCipherBlockSize - 1; i >= 0; --i) {
    bytes[i] = static_cast<unsigned char>(value);
    value >>= 8;
  }
}

// Swaps the four bytes of a half, e.g. 0x11223344 becomes 0x44332211.
std::uint32_t ReverseBytes(std::uint32_t value) { return __builtin_bswap32(value); }

// Bit n (counted from 1 at the top) of a value that is width bits wide.
std::uint64_t BitOf(std::uint64_t value, int width, int n) { return (value >> (width - n)) & 1u; }

// Bit-wise permutation for the key schedule: output bit i is input bit table[i - 1].
std::uint64_t PermuteBits(std::uint64_t input, int inWidth, const std::uint8_t* table,
                          int outWidth) {
  std::uint64_t output = 0;
  for (int i = 0; i < outWidth; ++i) output = (output << 1) | BitOf(input, inWidth, table[i]);
  return output;
}

// For output bit out, the source bit lies in nibble source / 4 at mask 8 >> (source % 4); every
// nibble value with that bit set gets the output bit. For example, entry 58 gives source 57,
// nibble 14, mask 4, so values with mask 4 set in nibble 14 light output bit 0 (the top bit).
void DesBuildPermTable(PermTable& table, const std::uint8_t* perm) {
  for (auto& row : table) row.fill(0);
  for (int out = 0; out < 64; ++out) {
    const int source = perm[out] - 1;
    const int position = source / 4;
    const unsigned nibbleBit = 8u >> (source % 4);
    for (unsigned value = 0; value < 16; ++value)
      if (value & nibbleBit) table[position][value] |= std::uint64_t{1} << (63 - out);
  }
}

void DesBuildSpTables(DesTables& tables) {
  std::array<std::uint32_t, 32> moved{};  // where P sends each bit of the S-box outputs
  // moved[k] is the mask of the output bit that P fills from input bit k, both counted from the
  // top.
  for (int out = 0; out < 32; ++out) moved[kPermP[out] - 1] |= 1u << (31 - out);
  for (int box = 0; box < kSBoxCount; ++box) {
    for (unsigned input = 0; input < 64; ++input) {
      // Bit 5 of the input (moved to bit 1) and bit 0 pick the row; bits 4 to 1 pick the column.
      const unsigned row = ((input >> 4) & 2u) | (input & 1u);
      const unsigned column = (input >> 1) & 15u;
      const unsigned value = kSBoxes[box][row][column];
      std::uint32_t entry = 0;
      for (int bit = 0; bit < 4; ++bit)
        if (value & (8u >> bit)) entry |= moved[4 * box + bit];
      tables.sp[box][input] = entry;
    }
  }
}

// ORs one lookup per nibble of the block instead of moving 64 bits one by one.
std::uint64_t DesPermute(const PermTable& table, std::uint64_t block) {
  std::uint64_t output = 0;
  for (int position = 0; position < kNibbles; ++position)
    output |= table[position][(block >> (60 - 4 * position)) & 15u];
  return output;
}

// Keeps tables that already exist; the mode is not used.
void DesInit(int /*mode*/) {
  if (s_tables) return;
  s_tables = std::make_unique<DesTables>();
  DesBuildPermTable(s_tables->initialPerm, kInitialPerm);
  DesBuildPermTable(s_tables->finalPerm, kFinalPerm);
  DesBuildSpTables(*s_tables);
}

void DesDone() { s_tables.reset(); }

// Needs DesInit first, since it writes into s_tables.
void DesSetKey(const unsigned char* key) {
  const std::uint64_t chosen = PermuteBits(LoadBlock(key), 64, kPermChoice1, 56);
  // The 56 chosen bits split into halves C (top 28) and D (low 28).
  std::uint32_t c = static_cast<std::uint32_t>(chosen >> kHalfKeyBits) & kHalfKeyMask;
  std::uint32_t d = static_cast<std::uint32_t>(chosen) & kHalfKeyMask;
  for (int round = 0; round < kRounds; ++round) {
    for (int shift = 0; shift < kKeyShifts[round]; ++shift) {
      // A left rotation inside 28 bits: the bit leaving the top re-enters at the bottom.
      c = ((c << 1) | (c >> (kHalfKeyBits - 1))) & kHalfKeyMask;
      d = ((d << 1) | (d >> (kHalfKeyBits - 1))) & kHalfKeyMask;
    }
    const std::uint64_t joined = (std::uint64_t{c} << kHalfKeyBits) | d;
    const std::uint64_t subKey = PermuteBits(joined, 56, kPermChoice2, 48);
    // Group 0 is the top six bits of the 48-bit sub-key (shift 42), group 7 the lowest.
    for (int group = 0; group < kSBoxCount; ++group)
      s_tables->subKeys[round][group] =
          static_cast<std::uint8_t>((subKey >> (42 - kSubKeyGroupBits * group)) & 63u);
  }
}

// The cipher function: expansion, sub-key, S-boxes and P in one pass. The six
// expanded bits feeding S-box j are bits 4j to 4j + 5 of the half, cyclically.
std::uint32_t DesF(std::uint32_t half, const std::array<std::uint8_t, kSBoxCount>& subKey) {
  std::uint32_t result = 0;
  for (int box = 0; box < kSBoxCount; ++box) {
    // For box 0 the count is -1, a rotation right by one, so the half's lowest bit comes first and
    // is followed by bits 1 to 5; the top six bits after rotating are the group.
    const unsigned bits = (std::rotl(half, 4 * box - 1) >> 26) & 63u;
    result |= s_tables->sp[box][bits ^ subKey[box]];
  }
  return result;
}

void DesRound(std::uint32_t& left, std::uint32_t& right,
              const std::array<std::uint8_t, kSBoxCount>& subKey) {
  // One Feistel step: the new right half is the old left XOR f(old right).
  const std::uint32_t next = left ^ DesF(right, subKey);
  left = right;
  right = next;
}

// Deciphering is the same network with the sub-keys taken in reverse.
void DesCryptBlock(unsigned char* block, bool decipher) {
  const std::uint64_t permuted = DesPermute(s_tables->initialPerm, LoadBlock(block));
  // The byte reversal of each half is what sets this cipher apart from DES.
  std::uint32_t left = ReverseBytes(static_cast<std::uint32_t>(permuted >> 32));
  std::uint32_t right = ReverseBytes(static_cast<std::uint32_t>(permuted));
  // Encryption takes sub-keys 0 to 15, decryption 15 to 0.
  for (int round = 0; round < kRounds; ++round)
    DesRound(left, right, s_tables->subKeys[decipher ? kRounds - 1 - round : round]);
  // The halves are joined swapped, right before left, which undoes the swap of the last round.
  const std::uint64_t preOutput =
      (std::uint64_t{ReverseBytes(right)} << 32) | ReverseBytes(left);
  StoreBlock(DesPermute(s_tables->finalPerm, preOutput), block);
}

void DesEncryptBlock(unsigned char* block) { DesCryptBlock(block, false); }
void DesDecryptBlock(unsigned char* block) { DesCryptBlock(block, true); }

// The schedule uses 8 key bytes; a shorter key is padded with zeros rather than
// read beyond its end.
void StartCipher(int mode, const char* key, int keyLength) {
  // Zero-filled, so a key shorter than the schedule needs leaves the remaining bytes 0; lengths
  // above kCipherKeyLength are cut, negative ones copy nothing.
  Block keyBytes{};
  std::memcpy(keyBytes.data(), key, std::clamp(keyLength, 0, kCipherKeyLength));
  DesInit(mode);
  DesSetKey(keyBytes.data());
}

void XorInto(Block& block, const Block& other) {
  for (int i = 0; i < kCipherBlockSize; ++i) block[i] ^= other[i];
}

// Most-significant-bit-first table: entry i is i placed in the top byte and shifted through eight
// steps of polynomial division.
void Crc32Table(std::uint32_t polynomial) {
  for (std::uint32_t i = 0; i < s_crcTable.size(); ++i) {
    std::uint32_t entry = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      entry = (entry & 0x80000000u) ? (entry << 1) ^ polynomial : entry << 1;
    s_crcTable[i] = entry;
  }
}

}  // namespace

// Returns 0 for an unknown mode or a bad length, else the cipher length; when capacity is too
// small it returns that length without writing, so callers can size a buffer. With 8-byte blocks,
// length 13 gives 16 and length 16 gives 24.
int EncryptBuffer(int mode, const unsigned char* input, int length, unsigned char* output,
                  int capacity, const char* key, int keyLength) {
  if (mode != kCipherModeDes || length < 0 || length > kMaxPlainLength) return 0;
  const int remainder = length % kCipherBlockSize;
  const int result = length - remainder + kCipherBlockSize;
  if (capacity < result) return result;

  // The zero starting block means equal text under the same key gives equal cipher blocks, except
  // the random extra block.
  Block chain{};
  StartCipher(mode, key, keyLength);
  for (int offset = 0; offset < length; offset += kCipherBlockSize) {
    const int count = std::min(kCipherBlockSize, length - offset);
    Block work = chain;  // filler equal to the chain value becomes zero after the XOR
    std::memcpy(work.data(), input + offset, count);
    // The count is XORed with the chain byte along with everything else; decryption removes the
    // chain and reads the plain count back.
    if (count < kCipherBlockSize) work[kCountByte] = static_cast<unsigned char>(count);
    XorInto(work, chain);
    DesEncryptBlock(work.data());
    chain = work;
    std::memcpy(output + offset, work.data(), kCipherBlockSize);
  }
  // Whole blocks leave no room for a count, so an extra block carries random bytes and a count
  // byte of 0 (zero XOR chain); length 0 yields just this block.
  if (remainder == 0) {
    Block work{};
    for (int i = 0; i < kCountByte; ++i) work[i] = static_cast<unsigned char>(Rand());
    XorInto(work, chain);
    DesEncryptBlock(work.data());
    std::memcpy(output + length, work.data(), kCipherBlockSize);
  }
  DesDone();
  return result;
}

// Only whole blocks are deciphered, any trailing partial block is dropped; returns 0 for an
// unknown mode or less than one block, and the whole-block length without writing when capacity is
// short.
int DecryptBuffer(int mode, const unsigned char* input, int length, unsigned char* output,
                  int capacity, const char* key, int keyLength) {
  const int whole = length < kCipherBlockSize ? 0 : length - length % kCipherBlockSize;
  if (mode != kCipherModeDes || whole < kCipherBlockSize) return 0;
  if (capacity < whole || capacity <= 0) return whole;

  Block chain{};
  StartCipher(mode, key, keyLength);
  for (int offset = 0; offset < whole; offset += kCipherBlockSize) {
    Block cipherBlock;
    std::memcpy(cipherBlock.data(), input + offset, kCipherBlockSize);
    Block work = cipherBlock;
    DesDecryptBlock(work.data());
    XorInto(work, chain);
    std::memcpy(output + offset, work.data(), kCipherBlockSize);
    // The next block is chained to this cipher block, which is kept before work is overwritten.
    chain = cipherBlock;
  }
  DesDone();
  // Read as signed, so the length counts back from the start of the last block; with 24 deciphered
  // bytes and count 0 the result is 16. A wrong key yields an arbitrary count, which callers must
  // check.
  const int count = static_cast<signed char>(output[whole - 1]);
  return whole - kCipherBlockSize + count;
}

std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t polynomial) {
  // After a build s_tables[1] equals the polynomial, so a zero entry means the table has not been
  // built for this polynomial.
  if (polynomial != s_crcPolynomial || s_crcTable[1] == 0) {
    s_crcPolynomial = polynomial;
    Crc32Table(polynomial);
  }
  // Starts from all ones and inverts the result, so leading zero bytes still change the value.
  std::uint32_t h = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) h = (h << 8) ^ s_crcTable[(h >> 24) ^ data[i]];
  return h ^ 0xFFFFFFFFu;
}

// The file is the cipher bytes followed by four CRC bytes, lowest byte first, as SaveEncryptedFile
// writes them; any mismatch returns kDamaged and leaves text unchanged.
ReadResult LoadEncryptedFile(const std::string& path, std::string& text, const char* key,
                             int keyLength) {
  std::vector<unsigned char> file;
  const ReadResult read = ReadRegularFile(path.c_str(), file, kMaxEncryptedFileSize);
  if (!read) return read;
  const ReadResult damaged{ReadState::kDamaged};
  if (file.size() < kCrcBytes) return damaged;
  const int cipherLength = static_cast<int>(file.size()) - kCrcBytes;
  // One block more than the file, never less than the whole blocks DecryptBuffer writes, so it
  // never answers with a size only.
  std::vector<unsigned char> plain(file.size() + kCipherBlockSize);
  const int plainLength = DecryptBuffer(kCipherModeDes, file.data(), cipherLength, plain.data(),
                                        static_cast<int>(plain.size()), key, keyLength);
  const int deciphered =
      cipherLength < kCipherBlockSize ? 0 : cipherLength - cipherLength % kCipherBlockSize;
  // Rejects a count byte that puts the end of the text before the start or past the deciphered
  // bytes.
  if (plainLength < 0 || plainLength > deciphered) return damaged;

  std::uint32_t stored = 0;
  for (int i = kCrcBytes - 1; i >= 0; --i) stored = (stored << 8) | file[cipherLength + i];
  // The CRC covers the plaintext, so it also catches a wrong key that produced a plausible count.
  if (stored != Crc32(plain.data(), plainLength, kCrc32Polynomial)) return damaged;
  text.assign(reinterpret_cast<const char*>(plain.data()), plainLength);
  return read;
}

ReplaceOutcome SaveEncryptedFile(const std::string& path, const std::string& text,
                                 const char* key, int keyLength) {
  // Text too long for the int lengths of EncryptBuffer is refused with EFBIG in both errno and the
  // outcome, and no file is written.
  if (text.size() > static_cast<std::size_t>(kMaxPlainLength)) {
    ReplaceOutcome tooLong;
    tooLong.file = ReplacedName(path);
    tooLong.error = errno = EFBIG;
    return tooLong;
  }
  const int length = static_cast<int>(text.size());
  const std::uint32_t crc =
      Crc32(reinterpret_cast<const unsigned char*>(text.data()), text.size(), kCrc32Polynomial);
  // EncryptBuffer needs at most one block more than the text, so this capacity always suffices and
  // the call encrypts rather than only sizing.
  std::vector<unsigned char> bytes(text.size() + kCipherBlockSize);
  const int cipherLength =
      EncryptBuffer(kCipherModeDes, reinterpret_cast<const unsigned char*>(text.data()), length,
                    bytes.data(), static_cast<int>(bytes.size()), key, keyLength);
  // Cuts the unused tail, so the CRC follows the last cipher block directly.
  bytes.resize(cipherLength);
  for (int i = 0; i < kCrcBytes; ++i) bytes.push_back(static_cast<unsigned char>(crc >> (8 * i)));
  return ReplaceFile(path, bytes);
}
