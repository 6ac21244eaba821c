#pragma once
// Enciphered buffers and files: a 64-bit block cipher on the DES tables (with the
// bytes of each half reversed, so it is not plain DES) in chaining mode with an
// all-zero start vector. The last block carries the count of its valid bytes.
// Files add the CRC-32/BZIP2 value of the plain text as 4 little-endian bytes.
// Keys: the first 8 bytes of the key; the cipher keys live in engine/settings.h.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/file_read.h"
#include "engine/safe_file.h"

inline constexpr int kCipherModeDes = 0;  // the only mode; every caller passes it
inline constexpr int kCipherBlockSize = 8;
inline constexpr int kCipherKeyLength = 8;
inline constexpr std::uint32_t kCrc32Polynomial = 0x04C11DB7u;

// Enciphers length plain bytes. Returns the cipher length, always
// length - length % 8 + 8; writes it only when capacity is at least that.
// Returns 0 and writes nothing for an unknown mode or a length below 0 or too
// large for an int cipher length.
int EncryptBuffer(int mode, const unsigned char* input, int length, unsigned char* output,
                  int capacity, const char* key, int keyLength);

// Deciphers the whole blocks of the input (m = length - length % 8 bytes; the
// rest is ignored). Returns 0 when m < 8; returns m without writing when capacity
// is below m or not positive; otherwise writes all m bytes and returns the plain
// length m - 8 + count byte (signed). With a wrong key or damaged data the result
// is arbitrary (even negative or above m): callers check it.
int DecryptBuffer(int mode, const unsigned char* input, int length, unsigned char* output,
                  int capacity, const char* key, int keyLength);

// Table-driven CRC, most significant bit first, initial value and final XOR
// 0xFFFFFFFF; with kCrc32Polynomial it is CRC-32/BZIP2.
std::uint32_t Crc32(const unsigned char* data, std::size_t length, std::uint32_t polynomial);

// Reads, deciphers and verifies a whole enciphered file, a regular one of at
// most 64 MiB (engine/file_read.h). On success assigns the plain text to text
// (kRead); otherwise leaves text unchanged and tells why as ReadRegularFile
// does, with kDamaged also for a file that cannot be deciphered or checked.
ReadResult LoadEncryptedFile(const std::string& path, std::string& text, const char* key,
                             int keyLength);

// Enciphers text and replaces the file at path with it through ReplaceFile
// (engine/safe_file.h), which tells how it went; a text too long for the
// cipher fails with EFBIG before anything is written.
ReplaceOutcome SaveEncryptedFile(const std::string& path, const std::string& text,
                                 const char* key, int keyLength);
