/*
 * Encodes an image as a minimal PNG. Pixels are unpacked into unfiltered RGB rows and wrapped in a
 * zlib stream of stored deflate blocks. The stream is then framed by the signature and IHDR, IDAT
 * and IEND chunks, each with a big-endian length and a CRC. Nothing is compressed, so the file
 * size grows linearly with the pixel count. WritePng hands the finished buffer to WriteBinaryFile
 * in one write.
 */
#include "tools/png_writer.h"

#include <algorithm>
#include <array>

#include "tools/kit_files.h"

namespace {

// This is the largest payload a stored deflate block can carry, because its length field is 16
// bits.
constexpr std::size_t kStoredBlockMax = 65535;
constexpr std::uint32_t kAdlerModulus = 65521;

// Table-driven CRC-32 as PNG chunks use it; the table is built once, on the first call. Passing an
// earlier result as crc continues a running checksum, and 0 starts a new one.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length field, which is why start is taken
  // after the length is written.
  PutBigEndian(out, Crc(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  std::size_t position = 0;
  // A do-while makes even empty raw data produce one final empty block, so the stream stays valid.
  // For 150000 bytes the blocks are 65535, 65535 and 18930 bytes, and only the last is marked
  // final.
  do {
    const std::size_t size = std::min(kStoredBlockMax, raw.size() - position);
    const bool last = position + size == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(size & 0xFF));
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    // Stored blocks repeat the length as its one's complement, little-endian, after the length
    // itself.
    out.push_back(static_cast<std::uint8_t>(~size & 0xFF));
    out.push_back(static_cast<std::uint8_t>((~size >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(position),
               raw.begin() + static_cast<std::ptrdiff_t>(position + size));
    position += size;
  } while (position < raw.size());
  // Adler-32 of the uncompressed bytes, appended big-endian after the last block as zlib requires.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  PutBigEndian(out, b << 16 | a);
  return out;
}

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> raw;
  // Each row is one filter-type byte followed by three bytes per pixel; for example, an image 4
  // pixels wide has 13-byte rows.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no row filter
    for (int x = 0; x < width; ++x) {
      // pixels must hold at least width*height entries, and the top byte of each entry is ignored.
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
      raw.push_back(static_cast<std::uint8_t>(pixel >> 16));
      raw.push_back(static_cast<std::uint8_t>(pixel >> 8));
      raw.push_back(static_cast<std::uint8_t>(pixel));
    }
  }
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels) {
  return WriteBinaryFile(path, EncodePng(width, height, pixels));
}
