#include "tools/clip_output.h"

#include <vector>

#include "engine/random.h"
#include "tools/clip_writer.h"

namespace {

// Fixed seed of the cipher's filler bytes in JPEG pictures, for the same bytes on every build.
constexpr unsigned kFillerSeed = 7031;
constexpr int kJpegQuality = 92;

// Rows from the top in the given byte order per pixel.
std::vector<unsigned char> PixelBytes(const ArtImage& image, bool blueFirst) {
  std::vector<unsigned char> bytes;
  bytes.reserve(image.pixels.size() * 3);
  for (std::uint32_t pixel : image.pixels) {
    const auto red = static_cast<unsigned char>(pixel >> 16);
    const auto green = static_cast<unsigned char>(pixel >> 8);
    const auto blue = static_cast<unsigned char>(pixel);
    bytes.insert(bytes.end(), {blueFirst ? blue : red, green, blueFirst ? red : blue});
  }
  return bytes;
}

bool AddArtImage(ClipFileBuilder& builder, const ArtImage& image) {
  if (image.coding == ImageCoding::Raw) {
    builder.AddRawImage(image.width, image.height, kClipTypeRaw, PixelBytes(image, true));
    return true;
  }
  // Three components only: the game's decoder copies rows as blue, green, red.
  const std::vector<unsigned char> stream =
      CompressJpeg(PixelBytes(image, false).data(), image.width, image.height, 3, kJpegQuality);
  if (stream.empty()) return false;
  builder.AddJpegStream(image.width, image.height, stream);
  return true;
}

}  // namespace

bool WriteArtClip(const ArtClip& clip, const std::string& gameFolder) {
  SeedRand(kFillerSeed);
  ClipFileBuilder builder;
  for (const ArtImage& image : clip.images) {
    if (!AddArtImage(builder, image)) return false;
  }
  for (const std::vector<ArtFrame>& frames : clip.sequences) {
    const int sequence = builder.AddSequence();
    for (const ArtFrame& frame : frames) {
      builder.AddFrame(sequence, ClipFrame{frame.image, frame.x, frame.y, frame.key, frame.action, 0, 0});
    }
  }
  return builder.Write(gameFolder + "/" + clip.path);
}
