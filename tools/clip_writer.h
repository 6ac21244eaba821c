#pragma once
// Builds ".clp" clip files byte by byte: the data kit writes the game's clip
// files with it, and tests build exact (also deliberately damaged) fixtures.
//
// A file holds images (raw pixels, raw pixels with a mask, or an enciphered
// JPEG stream) and either no sequence (every image is one frame, keyed on its
// top-left pixel) or sequences of frame records naming an image each.
//
// JPEG streams are enciphered with the engine's cipher, whose last block is
// filled from the engine's random generator when a stream's length is a
// multiple of 8: seed it (SeedRand) first to get the same bytes on every run.

#include <cstdint>
#include <string>
#include <vector>

class OBitmap;

// How AddImage stores a picture.
enum class ClipImageKind {
  Raw,     // pixels only
  Masked,  // pixels and the picture's mask (all opaque when it has none)
  Jpeg,    // JPEG-coded at the builder's quality, enciphered; no mask
};

// Image type numbers of the format.
inline constexpr std::int32_t kClipTypeRaw = 1;
inline constexpr std::int32_t kClipTypeMasked = 4;
inline constexpr std::int32_t kClipTypeJpeg = 10;

// Frame-record colour keys besides 0xRRGGBB colours.
inline constexpr std::int32_t kClipKeyFromCorner = -1;  // the image's top-left pixel
inline constexpr std::int32_t kClipNoKey = -2;          // matches no pixel

inline constexpr int kDefaultJpegQuality = 90;

// One frame record: which image, where relative to the clip, its colour key
// and the FrameAction run after it was shown.
struct ClipFrame {
  std::int32_t image = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  std::int32_t colorKey = kClipKeyFromCorner;
  std::int32_t action = 0;
  std::int32_t param1 = 0;
  std::int32_t param2 = 0;
};

// JPEG-compresses top-down rows of `components` bytes per pixel (3: red,
// green, blue; 1: grey; 4: CMYK). Empty on failure.
std::vector<unsigned char> CompressJpeg(const unsigned char* rows, int width, int height,
                                        int components, int quality);
// The same for a picture's pixels.
std::vector<unsigned char> CompressJpeg(const OBitmap& picture, int quality);

class ClipFileBuilder {
 public:
  // Each Add...Image returns the new image's index for frame records.
  int AddImage(const OBitmap& picture, ClipImageKind kind = ClipImageKind::Raw);
  void SetJpegQuality(int quality) { jpegQuality_ = quality; }

  // Lower level, for files that test the reader. Raw image of any type with
  // top-down rows of blue, green, red bytes and, for the masked types 4 to 6,
  // top-down mask rows; the bytes are written as given, whatever the sizes.
  int AddRawImage(std::int32_t width, std::int32_t height, std::int32_t type,
                  const std::vector<unsigned char>& pixels,
                  const std::vector<unsigned char>& mask = {});
  // A JPEG stream, enciphered, under a header that claims width x height.
  int AddJpegStream(std::int32_t width, std::int32_t height,
                    const std::vector<unsigned char>& stream);
  // A type-10 image with the given plain length and coded bytes, as they are.
  int AddCodedImage(std::int32_t width, std::int32_t height, std::int32_t plainLength,
                    const std::vector<unsigned char>& coded);

  // Sequences: with none, every image is a frame. Returns the sequence index.
  int AddSequence();
  // Appends a frame record to a sequence; false for an unknown sequence.
  bool AddFrame(int sequence, const ClipFrame& frame);

  std::vector<unsigned char> Bytes() const;
  // Writes the file; false when it cannot be written completely.
  bool Write(const std::string& path) const;

 private:
  int AddImageBytes(std::vector<unsigned char> bytes);

  std::vector<std::vector<unsigned char>> images_;  // each with its image header
  std::vector<std::vector<ClipFrame>> sequences_;
  int jpegQuality_ = kDefaultJpegQuality;
};
