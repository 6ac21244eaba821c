// OClip::LoadFromFile: the ".clp" reader. Every size read from the file is
// checked against the bytes really there, or against a fixed limit, before
// anything of that size is allocated.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/cipher.h"
#include "engine/clip.h"
#include "engine/file_read.h"
#include "engine/jpeg.h"
#include "engine/settings.h"

namespace {

constexpr char kSignature[] = "mirovant clp";
constexpr std::size_t kSignatureSize = sizeof kSignature - 1;
constexpr std::size_t kHeaderUnreadBytes = 8;
constexpr int kMaxImages = 1000;
constexpr int kTypeJpeg = 10;
constexpr int kFirstMaskedType = 4;
constexpr int kLastMaskedType = 6;
constexpr int kBytesPerPixel = 3;
constexpr int kKeyFromCorner = -1;
constexpr std::int32_t kLargestColor = 0xFFFFFF;
// Room the deciphered JPEG stream may take beyond the coded length.
constexpr int kDecipherSlack = 10;
// Pixels one file may hold in all its pictures together: a few hundred
// full-screen pictures, yet a small damaged file cannot ask for gigabytes.
constexpr std::uint64_t kMaxFilePixels = std::uint64_t{1} << 25;

// The whole file in memory with a read position; every read is bounds-checked.
class ByteReader {
 public:
  explicit ByteReader(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t Remaining() const { return bytes_.size() - position_; }

  // The next count bytes, or null (and nothing consumed) when fewer are left.
  const unsigned char* Take(std::uint64_t count) {
    if (count > Remaining()) return nullptr;
    const unsigned char* start = bytes_.data() + position_;
    position_ += static_cast<std::size_t>(count);
    return start;
  }

  // Reads count little-endian int32 values; false (nothing consumed) when
  // fewer bytes are left.
  bool ReadInt32s(std::int32_t* values, int count) {
    const unsigned char* p = Take(4 * static_cast<std::uint64_t>(count));
    if (p == nullptr) return false;
    for (int i = 0; i < count; ++i, p += 4) {
      const std::uint32_t bits = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                 std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
      values[i] = static_cast<std::int32_t>(bits);
    }
    return true;
  }

  bool ReadInt32(std::int32_t* value) { return ReadInt32s(value, 1); }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t position_ = 0;
};

// One image of the file: its picture until a frame takes it over, and the
// picture itself for later frames to share.
struct ImageEntry {
  std::unique_ptr<OBitmap> unused;
  OBitmap* picture = nullptr;

  // The first frame gets the picture itself, later ones share its pixels.
  OBitmap* TakeForFrame() {
    if (unused) return unused.release();
    return new OBitmap(picture);
  }
};

std::uint64_t PixelsOf(const OBitmap& picture) {
  return static_cast<std::uint64_t>(picture.pixels->width) *
         static_cast<std::uint64_t>(picture.pixels->height);
}

// Reads the enciphered JPEG data of a type-10 image and decodes it into the
// picture when it deciphers to the stored length; otherwise the picture stays
// as it is (white at the header's size).
bool ReadJpegImage(ByteReader& reader, OBitmap& picture) {
  std::int32_t lengths[2] = {};
  if (!reader.ReadInt32s(lengths, 2)) return false;
  const std::int32_t plainLength = lengths[0];
  const std::int32_t codedLength = lengths[1];
  if (codedLength < 0) return false;
  const unsigned char* coded = reader.Take(static_cast<std::uint64_t>(codedLength));
  if (coded == nullptr) return false;
  const int capacity = codedLength + kDecipherSlack;
  std::vector<unsigned char> plain(static_cast<std::size_t>(capacity));
  const int result = DecryptBuffer(kCipherModeDes, coded, codedLength, plain.data(), capacity,
                                   kClipPictureKey, kCipherKeyLength);
  if (result > 0 && result == plainLength && result <= codedLength) {
    picture.LoadJpeg(plain.data(), result);
  }
  return true;
}

// Reads the pixels (and for the masked types the mask) of a raw image.
bool ReadRawImage(ByteReader& reader, OBitmap& picture, int type) {
  const int width = picture.pixels->width;
  const int height = picture.pixels->height;
  const bool masked = type >= kFirstMaskedType && type <= kLastMaskedType;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  const unsigned char* rows = reader.Take(rowBytes * static_cast<std::size_t>(height));
  if (rows == nullptr) return false;
  for (int y = 0; y < height; ++y) std::memcpy(picture.Row(y), rows + rowBytes * y, rowBytes);
  if (!masked) return true;
  const unsigned char* maskRows =
      reader.Take(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (maskRows == nullptr) return false;
  // The file's mask rows run top to bottom; ours run bottom-up like the pixels.
  unsigned char* mask = picture.MakeMask();
  for (int r = 0; r < height; ++r) {
    std::memcpy(mask + static_cast<std::size_t>(width) * (height - 1 - r),
                maskRows + static_cast<std::size_t>(width) * r, static_cast<std::size_t>(width));
  }
  return true;
}

// Reads one image header and its data; null on any failure.
std::unique_ptr<OBitmap> ReadImage(ByteReader& reader, std::uint64_t* pixelsHeld) {
  std::int32_t header[3] = {};
  if (!reader.ReadInt32s(header, 3)) return nullptr;
  const std::int32_t width = header[0], height = header[1], type = header[2];
  if (width < 0 || height < 0 || width > kMaxClipPictureSide || height > kMaxClipPictureSide) {
    return nullptr;
  }
  const std::uint64_t headerPixels = static_cast<std::uint64_t>(width) * height;
  if (*pixelsHeld + headerPixels > kMaxFilePixels) return nullptr;
  if (type != kTypeJpeg) {
    // Check the data is there before making a picture of that size.
    const std::uint64_t perPixel =
        kBytesPerPixel + (type >= kFirstMaskedType && type <= kLastMaskedType ? 1 : 0);
    if (headerPixels * perPixel > reader.Remaining()) return nullptr;
  }
  auto picture = std::make_unique<OBitmap>(width, height);
  if (type == kTypeJpeg) {
    if (!ReadJpegImage(reader, *picture)) return nullptr;
  } else if (picture->pixels->pixels == nullptr || !ReadRawImage(reader, *picture, type)) {
    return nullptr;
  }
  *pixelsHeld += PixelsOf(*picture);
  if (*pixelsHeld > kMaxFilePixels) return nullptr;
  return picture;
}

struct FrameRecord {
  std::int32_t xOffset, yOffset, image, colorKey, action, param1, param2;
};

bool ReadFrameRecord(ByteReader& reader, FrameRecord* record) {
  std::int32_t fields[7] = {};
  if (!reader.ReadInt32s(fields, 7)) return false;
  *record = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
  return true;
}

// Reads frameCount frame records of one sequence into target.
bool ReadSequenceFrames(ByteReader& reader, std::vector<ImageEntry>& images,
                        std::int32_t frameCount, OClip& target) {
  for (std::int32_t i = 0; i < frameCount; ++i) {
    FrameRecord record;
    if (!ReadFrameRecord(reader, &record)) return false;
    if (record.image < 0 || static_cast<std::size_t>(record.image) >= images.size()) return false;
    OBitmap* picture = images[record.image].TakeForFrame();
    picture->xOffset = record.xOffset;
    picture->yOffset = record.yOffset;
    picture->SetColorKey(record.colorKey > kLargestColor ? kKeyFromCorner : record.colorKey);
    target.AddFrame(picture);
    target.SetFrameAction(record.action, record.param1, record.param2, i, -1);
  }
  return true;
}

}  // namespace

bool OClip::LoadFromFile(const char* path) {
  Clear();
  Reset();
  std::vector<unsigned char> bytes;
  if (!ReadRegularFile(path, bytes)) return false;
  ByteReader reader(std::move(bytes));

  const unsigned char* signature = reader.Take(kSignatureSize);
  std::int32_t counts[2] = {};
  if (signature == nullptr || !reader.ReadInt32s(counts, 2) ||
      reader.Take(kHeaderUnreadBytes) == nullptr) {
    return false;
  }
  if (std::memcmp(signature, kSignature, kSignatureSize) != 0) return false;
  const std::int32_t imageCount = counts[0];
  const std::int32_t fileSequences = counts[1];
  if (imageCount > kMaxImages) return false;

  std::vector<ImageEntry> images;
  std::uint64_t pixelsHeld = 0;
  for (std::int32_t i = 0; i < imageCount; ++i) {
    std::unique_ptr<OBitmap> picture = ReadImage(reader, &pixelsHeld);
    if (!picture) return false;
    ImageEntry entry;
    entry.picture = picture.get();
    entry.unused = std::move(picture);
    images.push_back(std::move(entry));
  }

  if (fileSequences == 0) {
    for (ImageEntry& image : images) {
      image.picture->SetColorKey(kKeyFromCorner);
      AddFrame(image.TakeForFrame());
    }
    return true;
  }
  for (std::int32_t s = 0; s < fileSequences; ++s) {
    // The sequence is added only once its frame count is there, so a file
    // cut inside the count leaves no empty sequence behind.
    std::int32_t frameCount = 0;
    if (!reader.ReadInt32(&frameCount)) return false;
    OClip& target = fileSequences == 1 ? *this : *AddSequence();
    if (!ReadSequenceFrames(reader, images, frameCount, target)) return false;
  }
  return true;
}
