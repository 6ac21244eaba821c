/*
 * Checks the JPEG loading of OBitmap and the memory source beneath it, using streams compressed in
 * the test. LoadJpeg returns 1 or 0, and on 0 the picture keeps its earlier pixels and size.
 * Streams with a long skipped segment make the source refill several times. Streams cut short are
 * finished with what they hold. A side longer than kMaxClipPictureSide is refused. The lower-level
 * test drives JpegMemorySource, JpegSourceInit and JpegSourceFill in the order the decoder calls
 * them.
 */
#include "engine/jpeg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bitmap.h"
#include "tests/engine/clip_fixtures.h"
#include "tools/clip_writer.h"

namespace {

constexpr std::int32_t kRed = 0xFF0000;

// Filler bytes i * 29 % 253 (for example i = 9 gives 8) give the encoder varied content,
// compressed at quality 90 with three channels.
std::vector<unsigned char> Stream(int width, int height) {
  std::vector<unsigned char> rgb;
  for (int i = 0; i < width * height * 3; ++i) rgb.push_back(static_cast<unsigned char>(i * 29 % 253));
  return CompressJpeg(rgb.data(), width, height, 3, 90);
}

// The stream with an application segment of `length` bytes after its
// start-of-image marker, which the library skips without reading.
std::vector<unsigned char> WithSkippedSegment(const std::vector<unsigned char>& stream,
                                              int length) {
  // Keeps the two start-of-image bytes, then writes the marker and a big-endian length that counts
  // its own two bytes. So `length` 10 adds 4 header bytes and 8 zeros.
  std::vector<unsigned char> out(stream.begin(), stream.begin() + 2);
  out.push_back(0xFF);
  out.push_back(0xEF);
  out.push_back(static_cast<unsigned char>(length >> 8));
  out.push_back(static_cast<unsigned char>(length));
  out.insert(out.end(), length - 2, 0x00);
  out.insert(out.end(), stream.begin() + 2, stream.end());
  return out;
}

// Sizes are compared first so that PixelAt never reads past the smaller picture.
bool SamePixels(const OBitmap& a, const OBitmap& b) {
  if (a.pixels->width != b.pixels->width || a.pixels->height != b.pixels->height) return false;
  for (int y = 0; y < a.pixels->height; ++y) {
    for (int x = 0; x < a.pixels->width; ++x) {
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    }
  }
  return true;
}

TEST(JpegDecode, DecodesAtTheStreamsSize) {
  const std::vector<unsigned char> stream = Stream(33, 17);
  // Starting at 2 x 2 shows that a load replaces the size rather than keeping it.
  OBitmap picture(2, 2);
  EXPECT_EQ(picture.LoadJpeg(stream.data(), static_cast<int>(stream.size())), 1);
  EXPECT_EQ(picture.pixels->width, 33);
  EXPECT_EQ(picture.pixels->height, 17);
}

TEST(JpegDecode, SegmentsLongerThanTheSourceBufferAreSkipped) {
  const std::vector<unsigned char> stream = Stream(40, 30);
  OBitmap plain;
  ASSERT_EQ(plain.LoadJpeg(stream.data(), static_cast<int>(stream.size())), 1);
  // Longer than two source buffers, so the skip refills twice.
  const std::vector<unsigned char> padded = WithSkippedSegment(stream, 3 * kJpegSourceBufferSize);
  OBitmap skipped;
  ASSERT_EQ(skipped.LoadJpeg(padded.data(), static_cast<int>(padded.size())), 1);
  EXPECT_TRUE(SamePixels(plain, skipped));
}

TEST(JpegDecode, ErrorsBeforeThePictureIsMadeLeaveItAsItWas) {
  const std::vector<unsigned char> stream = Stream(40, 30);
  const std::vector<unsigned char> padded = WithSkippedSegment(stream, 3 * kJpegSourceBufferSize);
  // Cut inside the skipped segment: the source ends it with an end-of-image
  // marker, and a stream without a frame is an error.
  const std::vector<unsigned char> cut(padded.begin(), padded.begin() + kJpegSourceBufferSize);
  const std::vector<unsigned char> garbage(100, 0x42);
  // An array cannot have zero length, so one byte is held and a length of 0 is passed.
  const unsigned char empty[1] = {0};
  struct Case {
    const char* name;
    const unsigned char* bytes;
    int length;
  };
  const Case cases[] = {
      {"cut inside a skipped segment", cut.data(), static_cast<int>(cut.size())},
      {"not a JPEG stream", garbage.data(), static_cast<int>(garbage.size())},
      {"empty", empty, 0},
  };
  for (const Case& c : cases) {
    // A fresh 3 x 2 picture for each case, so one case's failure cannot hide another's.
    std::unique_ptr<OBitmap> picture(SolidPicture(3, 2, kRed));
    EXPECT_EQ(picture->LoadJpeg(c.bytes, c.length), 0) << c.name;
    EXPECT_EQ(picture->pixels->width, 3) << c.name;
    EXPECT_EQ(PixelAt(*picture, 2, 1), kRed) << c.name;
  }
}

TEST(JpegDecode, StreamEndingEarlyIsFinishedWithWhatItHas) {
  std::vector<unsigned char> stream = Stream(64, 64);
  // Keeps three quarters of the bytes; the decode still succeeds at the full size.
  stream.resize(stream.size() * 3 / 4);
  OBitmap picture;
  EXPECT_EQ(picture.LoadJpeg(stream.data(), static_cast<int>(stream.size())), 1);
  EXPECT_EQ(picture.pixels->width, 64);
  EXPECT_EQ(picture.pixels->height, 64);
}

TEST(JpegDecode, SidesBeyondTheLimitAreRefused) {
  // One row of a single grey value, one pixel wider than the limit for `wide` and exactly at it
  // for `edge`.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kMaxClipPictureSide + 1) * 3, 0x80);
  const std::vector<unsigned char> wide = CompressJpeg(rgb.data(), kMaxClipPictureSide + 1, 1, 3, 50);
  const std::vector<unsigned char> edge = CompressJpeg(rgb.data(), kMaxClipPictureSide, 1, 3, 50);
  OBitmap picture;
  EXPECT_EQ(picture.LoadJpeg(wide.data(), static_cast<int>(wide.size())), 0);
  // The default picture is 0 wide, so a width of 0 here means the refusal left it untouched.
  EXPECT_EQ(picture.pixels->width, 0);
  EXPECT_EQ(picture.LoadJpeg(edge.data(), static_cast<int>(edge.size())), 1);
  EXPECT_EQ(picture.pixels->width, kMaxClipPictureSide);
}

TEST(JpegMemorySourceTest, InstallsOnceAndRestartsAtTheStreamsStart) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  const unsigned char first[10] = {1, 2, 3};
  // Only the first byte is 9 and the rest are zero, which lets the first fill be recognised.
  const unsigned char second[5000] = {9};
  EXPECT_EQ(JpegMemorySource(&cinfo, first, 10), 10);
  jpeg_source_mgr* installed = cinfo.src;
  EXPECT_EQ(JpegMemorySource(&cinfo, second, 5000), 5000);
  // A second call reuses the installed source and points it at the new bytes with an empty buffer,
  // so the next fill starts at the stream's first byte.
  EXPECT_EQ(cinfo.src, installed);
  EXPECT_EQ(cinfo.src->bytes_in_buffer, 0u);
  JpegSourceInit(&cinfo);
  ASSERT_TRUE(JpegSourceFill(&cinfo));
  EXPECT_EQ(cinfo.src->bytes_in_buffer, static_cast<std::size_t>(kJpegSourceBufferSize));
  EXPECT_EQ(cinfo.src->next_input_byte[0], 9);
  ASSERT_TRUE(JpegSourceFill(&cinfo));
  EXPECT_EQ(cinfo.src->bytes_in_buffer, 5000u - kJpegSourceBufferSize);
  // Past the end the source hands out an end-of-image marker.
  ASSERT_TRUE(JpegSourceFill(&cinfo));
  ASSERT_EQ(cinfo.src->bytes_in_buffer, 2u);
  EXPECT_EQ(cinfo.src->next_input_byte[0], 0xFF);
  EXPECT_EQ(cinfo.src->next_input_byte[1], JPEG_EOI);
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace
