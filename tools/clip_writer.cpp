/*
 * Builds clip files in memory and writes them out. Each Add...Image call turns one picture into a
 * self-contained byte block and stores it in images_. A block is a twelve-byte header of width,
 * height and type followed by either pixels and mask, or the plain length, coded length and
 * enciphered JPEG bytes. AddSequence and AddFrame collect frame records separately, so images and
 * sequences can be added in any order. Bytes joins everything in a fixed order: signature, the
 * image and sequence counts, eight zero bytes, every image block, then each sequence's frame count
 * and records.
 */
#include "tools/clip_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>

#include "engine/bitmap.h"
#include "engine/cipher.h"
#include "engine/jpeg.h"
#include "engine/settings.h"

namespace {

constexpr char kSignature[] = "mirovant clp";
// Padding after the two counts in the file header; Bytes fills it with zeros.
constexpr std::size_t kHeaderUnreadBytes = 8;
constexpr int kRgbComponents = 3;
constexpr int kCmykComponents = 4;
// Mask byte written for every pixel of a picture without a mask; the header describes such images
// as all opaque.
constexpr unsigned char kOpaque = 0;

// Little-endian whatever the host, low byte first: 0x01020304 gives 04 03 02 01. Negative values
// are written as their two's-complement bits.
void PutInt32(std::vector<unsigned char>& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(bits >> shift));
}

void PutBytes(std::vector<unsigned char>& out, const std::vector<unsigned char>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The twelve bytes that start every image block, whatever its type.
std::vector<unsigned char> ImageHeader(std::int32_t width, std::int32_t height, std::int32_t type) {
  std::vector<unsigned char> out;
  PutInt32(out, width);
  PutInt32(out, height);
  PutInt32(out, type);
  return out;
}

// The picture's pixels as top-down rows of blue, green, red.
std::vector<unsigned char> PixelRows(const OBitmap& picture) {
  // Each output row is width * 3 bytes read through Row(y), packed back to back with nothing
  // between rows.
  const int width = picture.pixels->width;
  const int height = picture.pixels->height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> rows(rowBytes * height);
  for (int y = 0; y < height; ++y) std::memcpy(&rows[rowBytes * y], picture.Row(y), rowBytes);
  return rows;
}

// The picture's mask as top-down rows (ours are stored bottom-up).
std::vector<unsigned char> MaskRows(const OBitmap& picture) {
  // Output row y comes from stored row height - 1 - y: with height 3, output rows 0, 1, 2 come
  // from stored rows 2, 1, 0. Without a mask the result is width * height kOpaque bytes.
  const std::size_t width = static_cast<std::size_t>(picture.pixels->width);
  const int height = picture.pixels->height;
  std::vector<unsigned char> rows(width * height, kOpaque);
  const unsigned char* mask = picture.pixels->mask.get();
  if (mask == nullptr) return rows;
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rows[width * y], mask + width * (height - 1 - y), width);
  }
  return rows;
}

// Where libjpeg's memory destination leaves the stream. It lives outside the
// frame that calls setjmp so it is still valid after the error exit's jump.
struct CompressedStream {
  // Set by libjpeg's memory destination to a malloc'd buffer and its length; CompressJpeg copies
  // the bytes and frees the buffer.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
};

// Only 1 and 4 components get their own space; any other count is treated as RGB.
J_COLOR_SPACE ColorSpaceFor(int components) {
  if (components == 1) return JCS_GRAYSCALE;
  if (components == kCmykComponents) return JCS_CMYK;
  return JCS_RGB;
}

// Nothing with a destructor may live in this frame: the error exit jumps back
// into it.
bool CompressRows(const unsigned char* rows, int width, int height, int components, int quality,
                  CompressedStream* out) {
  jpeg_compress_struct cinfo;
  // Zeroed first so the struct holds no stray values if the error path destroys it.
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrorRecord error;
  cinfo.err = jpeg_std_error(&error.manager);
  // Replaces libjpeg's default error exit, which ends the process, with the engine's handler; a
  // nonzero setjmp return below means that handler jumped back here.
  error.manager.error_exit = JpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // Output goes to a buffer libjpeg allocates and grows; its pointer and size land in *out,
  // outside this frame, so CompressJpeg can still free it after a failure.
  jpeg_mem_dest(&cinfo, &out->bytes, &out->size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = ColorSpaceFor(components);
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it, and the
  // quality after it or the defaults would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
  // One row per call; next_scanline counts the rows written, so row 2 starts at byte 2 * width *
  // components.
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const rows but only reads them.
    JSAMPROW row = const_cast<JSAMPLE*>(rows + rowBytes * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<unsigned char> CompressJpeg(const unsigned char* rows, int width, int height,
                                        int components, int quality) {
  // A width or height of zero or less gives an empty result without calling libjpeg; a failed
  // compression also gives an empty result, and the buffer is freed in both cases.
  if (width <= 0 || height <= 0) return {};
  CompressedStream stream;
  const bool done = CompressRows(rows, width, height, components, quality, &stream);
  std::vector<unsigned char> bytes;
  if (done) bytes.assign(stream.bytes, stream.bytes + stream.size);
  std::free(stream.bytes);  // the memory destination allocates with malloc
  return bytes;
}

std::vector<unsigned char> CompressJpeg(const OBitmap& picture, int quality) {
  std::vector<unsigned char> rows = PixelRows(picture);
  // Swaps bytes 0 and 2 of each pixel, turning blue, green, red into the red, green, blue that
  // JCS_RGB expects.
  for (std::size_t i = 0; i + 2 < rows.size(); i += kRgbComponents) std::swap(rows[i], rows[i + 2]);
  return CompressJpeg(rows.data(), picture.pixels->width, picture.pixels->height, kRgbComponents,
                      quality);
}

int ClipFileBuilder::AddImageBytes(std::vector<unsigned char> bytes) {
  images_.push_back(std::move(bytes));
  // Indices are positions in images_: the first image added is 0, and they follow the order of the
  // Add calls.
  return static_cast<int>(images_.size()) - 1;
}

int ClipFileBuilder::AddImage(const OBitmap& picture, ClipImageKind kind) {
  const std::int32_t width = picture.pixels->width;
  const std::int32_t height = picture.pixels->height;
  // Raw and any value outside the enum fall through to the raw block below.
  switch (kind) {
    case ClipImageKind::Masked:
      return AddRawImage(width, height, kClipTypeMasked, PixelRows(picture), MaskRows(picture));
    case ClipImageKind::Jpeg:
      return AddJpegStream(width, height, CompressJpeg(picture, jpegQuality_));
    case ClipImageKind::Raw:
      break;
  }
  return AddRawImage(width, height, kClipTypeRaw, PixelRows(picture));
}

int ClipFileBuilder::AddRawImage(std::int32_t width, std::int32_t height, std::int32_t type,
                                 const std::vector<unsigned char>& pixels,
                                 const std::vector<unsigned char>& mask) {
  std::vector<unsigned char> bytes = ImageHeader(width, height, type);
  PutBytes(bytes, pixels);
  PutBytes(bytes, mask);
  return AddImageBytes(std::move(bytes));
}

int ClipFileBuilder::AddJpegStream(std::int32_t width, std::int32_t height,
                                   const std::vector<unsigned char>& stream) {
  const int length = static_cast<int>(stream.size());
  // Room for one cipher block beyond the plain length; the buffer is cut to the length
  // EncryptBuffer reports.
  std::vector<unsigned char> coded(static_cast<std::size_t>(length) + kCipherBlockSize);
  const int codedLength =
      EncryptBuffer(kCipherModeDes, stream.data(), length, coded.data(),
                    static_cast<int>(coded.size()), kClipPictureKey, kCipherKeyLength);
  coded.resize(static_cast<std::size_t>(codedLength));
  return AddCodedImage(width, height, length, coded);
}

int ClipFileBuilder::AddCodedImage(std::int32_t width, std::int32_t height,
                                   std::int32_t plainLength,
                                   const std::vector<unsigned char>& coded) {
  // Block layout is header, plain length, coded length, then the coded bytes, so N coded bytes
  // make a block of 20 + N bytes.
  std::vector<unsigned char> bytes = ImageHeader(width, height, kClipTypeJpeg);
  PutInt32(bytes, plainLength);
  PutInt32(bytes, static_cast<std::int32_t>(coded.size()));
  PutBytes(bytes, coded);
  return AddImageBytes(std::move(bytes));
}

int ClipFileBuilder::AddSequence() {
  sequences_.emplace_back();
  return static_cast<int>(sequences_.size()) - 1;
}

bool ClipFileBuilder::AddFrame(int sequence, const ClipFrame& frame) {
  // Negative and out-of-range indices are rejected without changing anything.
  if (sequence < 0 || static_cast<std::size_t>(sequence) >= sequences_.size()) return false;
  sequences_[sequence].push_back(frame);
  return true;
}

std::vector<unsigned char> ClipFileBuilder::Bytes() const {
  // The signature is written without its terminating zero byte.
  std::vector<unsigned char> out(kSignature, kSignature + sizeof kSignature - 1);
  PutInt32(out, static_cast<std::int32_t>(images_.size()));
  PutInt32(out, static_cast<std::int32_t>(sequences_.size()));
  out.insert(out.end(), kHeaderUnreadBytes, 0);
  for (const auto& image : images_) PutBytes(out, image);
  for (const auto& frames : sequences_) {
    PutInt32(out, static_cast<std::int32_t>(frames.size()));
    for (const ClipFrame& f : frames) {
      // On disk the record order is xOffset, yOffset, image, colorKey, action, param1, param2,
      // which is not the order of ClipFrame's fields.
      for (std::int32_t field : {f.xOffset, f.yOffset, f.image, f.colorKey, f.action, f.param1,
                                 f.param2}) {
        PutInt32(out, field);
      }
    }
  }
  return out;
}

bool ClipFileBuilder::Write(const std::string& path) const {
  const std::vector<unsigned char> bytes = Bytes();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // A short write and a failed close both count as failure; the file is closed either way, and a
  // partial file may be left behind.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
