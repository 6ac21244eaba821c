/*
 * Builds clip files in memory with ClipFileBuilder, writes them to a temporary file, and checks
 * what OClip::LoadFromFile makes of them. The file starts with a 28-byte header holding the image
 * count at offset 12 and the sequence count at 16. Images follow the header, then sequences of
 * seven-field frame records, and several tests patch these fields directly with PutInt32At. The
 * tests cover how images become frames or child sequences, raw rows, masks, JPEG streams and
 * colour keys. They also cover truncated, oversized, undecodable and negative input, which either
 * fails the load or leaves a white picture, and a clip with nothing to draw that is animated,
 * copied and shown on a screen.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "tests/engine/clip_fixtures.h"
#include "tests/support/fake_platform.h"
#include "tests/support/odd_files.h"
#include "tools/clip_writer.h"

namespace {

// The colour IsWhite expects in every pixel of a picture that could not be decoded.
constexpr std::int32_t kWhite = 0xFFFFFF;
// Header offsets of the image count and the sequence count. Images start right after the 28-byte
// header, which a 27-byte file cannot hold.
constexpr std::size_t kImageCountOffset = 12;
constexpr std::size_t kSequenceCountOffset = 16;
constexpr std::size_t kFirstImageOffset = 28;

// Every call returns the same per-process path, so LoadBytes handles one file at a time: write,
// load, remove.
std::string TempPath() {
  return ::testing::TempDir() + "clip_file_test_" + std::to_string(::getpid()) + ".clp";
}

// Writes the bytes to a file and loads it into the clip.
bool LoadBytes(const std::vector<unsigned char>& bytes, OClip& clip) {
  const std::string path = TempPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return false;
  // An empty vector writes nothing and leaves a zero-length file.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  const bool loaded = clip.LoadFromFile(path.c_str());
  // The file is removed right after loading, so the next call can reuse the path.
  std::remove(path.c_str());
  return loaded;
}

bool Load(const ClipFileBuilder& builder, OClip& clip) { return LoadBytes(builder.Bytes(), clip); }

// Stores the value little-endian; for example, 2 becomes 02 00 00 00.
void PutInt32At(std::vector<unsigned char>& bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
}

// Top-down blue, green, red rows of one colour.
std::vector<unsigned char> SolidRows(int width, int height, std::int32_t color) {
  // Three bytes per pixel, lowest colour byte first, so 0x0000FF gives FF 00 00.
  std::vector<unsigned char> rows;
  for (int i = 0; i < width * height; ++i) {
    rows.push_back(static_cast<unsigned char>(color));
    rows.push_back(static_cast<unsigned char>(color >> 8));
    rows.push_back(static_cast<unsigned char>(color >> 16));
  }
  return rows;
}

// A 2 x 2 raw image whose top-left pixel is `corner` and the rest `rest`.
int AddCornerImage(ClipFileBuilder& builder, std::int32_t corner, std::int32_t rest) {
  // Overwrites the first pixel's three bytes. Rows run top to bottom, so that is the top-left
  // pixel.
  std::vector<unsigned char> rows = SolidRows(2, 2, rest);
  rows[0] = static_cast<unsigned char>(corner);
  rows[1] = static_cast<unsigned char>(corner >> 8);
  rows[2] = static_cast<unsigned char>(corner >> 16);
  return builder.AddRawImage(2, 2, kClipTypeRaw, rows);
}

// A JPEG stream of one RGB colour.
std::vector<unsigned char> SolidJpeg(int width, int height, std::int32_t color) {
  std::vector<unsigned char> rgb;
  for (int i = 0; i < width * height; ++i) {
    // Red comes first here, the opposite order to SolidRows, because this is the order passed to
    // CompressJpeg with three components.
    rgb.push_back(static_cast<unsigned char>(color >> 16));
    rgb.push_back(static_cast<unsigned char>(color >> 8));
    rgb.push_back(static_cast<unsigned char>(color));
  }
  return CompressJpeg(rgb.data(), width, height, 3, 95);
}

// A JPEG stream of a busy pattern, so most of its bytes are picture data.
std::vector<unsigned char> PatternJpeg(int width, int height) {
  std::vector<unsigned char> rgb;
  // i * 37 % 251 changes from byte to byte, so the coded stream is mostly picture data rather than
  // headers.
  for (int i = 0; i < width * height * 3; ++i) rgb.push_back(static_cast<unsigned char>(i * 37 % 251));
  return CompressJpeg(rgb.data(), width, height, 3, 95);
}

void ExpectNear(std::int32_t got, std::int32_t want, int tolerance) {
  // JPEG is lossy, so each 8-bit channel is compared on its own within the tolerance.
  for (int shift = 0; shift < 24; shift += 8) {
    EXPECT_NEAR((got >> shift) & 0xFF, (want >> shift) & 0xFF, tolerance)
        << std::hex << got << " vs " << want;
  }
}

bool IsWhite(const OBitmap& picture) {
  for (int y = 0; y < picture.pixels->height; ++y) {
    for (int x = 0; x < picture.pixels->width; ++x) {
      // The first non-white pixel ends the scan.
      if (PixelAt(picture, x, y) != kWhite) return false;
    }
  }
  return true;
}

TEST(ClipFile, NoSequencesMakesEveryImageAFrameKeyedOnItsCorner) {
  ClipFileBuilder builder;
  AddCornerImage(builder, 0x102030, 1);
  AddCornerImage(builder, 0x405060, 2);
  AddCornerImage(builder, 0x708090, 3);
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  // With no sequences, each image becomes one frame of the clip in file order.
  ASSERT_EQ(clip.frames.size(), 3u);
  EXPECT_TRUE(clip.sequences.empty());
  EXPECT_EQ(clip.frameCount, 3);
  const std::int32_t corners[] = {0x102030, 0x405060, 0x708090};
  for (int i = 0; i < 3; ++i) {
    // Each key comes from its own image's top-left pixel.
    EXPECT_EQ(clip.frames[i]->colorKey, corners[i]);
    EXPECT_EQ(clip.frames[i]->frameAction, ActionNext);
    EXPECT_EQ(clip.frames[i]->xOffset, 0);
  }
  EXPECT_EQ(clip.layers[0], clip.frames[0].get());
  // One update of 100 moves to frame 1, and two more wrap round the three frames back to 0.
  clip.Update(100);
  EXPECT_EQ(clip.currentFrame, 1);
  clip.Update(100);
  clip.Update(100);
  EXPECT_EQ(clip.currentFrame, 0);
}

TEST(ClipFile, RawRowsRunTopToBottom) {
  ClipFileBuilder builder;
  std::vector<unsigned char> rows = SolidRows(1, 2, 0x0000FF);
  // rows starts as FF 00 00 FF 00 00. Setting bytes 3 and 5 turns the second pixel into 00 00 FF,
  // which reads as 0xFF0000.
  rows[3] = 0x00;  // bottom pixel: red
  rows[5] = 0xFF;
  builder.AddRawImage(1, 2, kClipTypeRaw, rows);
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  EXPECT_EQ(PixelAt(*clip.frames[0], 0, 0), 0x0000FF);
  EXPECT_EQ(PixelAt(*clip.frames[0], 0, 1), 0xFF0000);
}

TEST(ClipFile, OneSequenceFillsTheClipItself) {
  ClipFileBuilder builder;
  AddCornerImage(builder, 0x000001, 5);
  AddCornerImage(builder, 0x000002, 6);
  const int s = builder.AddSequence();
  // The frame fields in order are image index, x offset, y offset, colour key, action and the
  // action's two parameters.
  builder.AddFrame(s, {1, 3, -4, 0x000006, ActionGoto, 2, 7});
  builder.AddFrame(s, {0, -1, 8, kClipKeyFromCorner, ActionEvent, -3, 9});
  std::vector<unsigned char> bytes = builder.Bytes();
  // The loader never reads bytes 20 to 27, so overwriting them changes nothing.
  for (std::size_t i = 20; i < 28; ++i) bytes[i] = 0xAB;  // the unread header bytes
  OClip clip;
  ASSERT_TRUE(LoadBytes(bytes, clip));
  // A single sequence's frames go straight into clip.frames rather than into a child sequence.
  EXPECT_TRUE(clip.sequences.empty());
  ASSERT_EQ(clip.frames.size(), 2u);
  const OBitmap& first = *clip.frames[0];
  EXPECT_EQ(first.xOffset, 3);
  EXPECT_EQ(first.yOffset, -4);
  EXPECT_EQ(first.colorKey, 6);
  EXPECT_EQ(first.frameAction, ActionGoto);
  EXPECT_EQ(first.actionParam1, 2);
  EXPECT_EQ(first.actionParam2, 7);
  EXPECT_EQ(PixelAt(first, 0, 0), 2);
  const OBitmap& second = *clip.frames[1];
  // kClipKeyFromCorner takes the key from image 0's top-left pixel, which is 1.
  EXPECT_EQ(second.colorKey, 1);
  EXPECT_EQ(second.frameAction, ActionEvent);
  EXPECT_EQ(second.actionParam1, -3);
  EXPECT_EQ(second.actionParam2, 9);
}

TEST(ClipFile, TwoSequencesBecomeChildSequences) {
  ClipFileBuilder builder;
  builder.AddRawImage(3, 1, kClipTypeRaw, SolidRows(3, 1, 1));
  builder.AddRawImage(1, 4, kClipTypeRaw, SolidRows(1, 4, 2));
  const int a = builder.AddSequence();
  const int b = builder.AddSequence();
  builder.AddFrame(a, {0});
  builder.AddFrame(b, {1});
  builder.AddFrame(b, {0, 0, 0, kClipKeyFromCorner, ActionStop});
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  EXPECT_TRUE(clip.frames.empty());
  ASSERT_EQ(clip.sequences.size(), 2u);
  EXPECT_EQ(clip.sequenceCount, 2);
  EXPECT_EQ(clip.sequences[0]->frames.size(), 1u);
  ASSERT_EQ(clip.sequences[1]->frames.size(), 2u);
  EXPECT_EQ(clip.sequences[1]->frames[1]->frameAction, ActionStop);
  // Each child sequence points back to the loaded clip as its parent.
  EXPECT_EQ(clip.sequences[1]->parent, &clip);
  // The 3 x 1 image gives the width and the 1 x 4 image gives the height.
  EXPECT_EQ(clip.width, 3);
  EXPECT_EQ(clip.height, 4);
  EXPECT_NE(clip.layers[0], nullptr);
}

TEST(ClipFile, FramesOfOneImageSharePixelsWithTheirOwnSettings) {
  ClipFileBuilder builder;
  AddCornerImage(builder, 0x0A0B0C, 7);
  AddCornerImage(builder, 0x0D0E0F, 8);  // used by no frame
  const int a = builder.AddSequence();
  const int b = builder.AddSequence();
  builder.AddFrame(a, {0, 1, 2, 0x000007});
  builder.AddFrame(b, {0, 5, 6, kClipKeyFromCorner});
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  const OBitmap& first = *clip.sequences[0]->frames[0];
  const OBitmap& second = *clip.sequences[1]->frames[0];
  // Both frames use image 0, so they share one pixel store while offsets and keys stay per frame.
  // The test expects shareCount to be 1 with two frames on it.
  EXPECT_EQ(first.pixels, second.pixels);
  EXPECT_EQ(first.pixels->shareCount, 1);
  EXPECT_EQ(first.xOffset, 1);
  EXPECT_EQ(second.xOffset, 5);
  EXPECT_EQ(first.colorKey, 7);
  EXPECT_EQ(second.colorKey, 0x0A0B0C);
}

TEST(ClipFile, ImageIndexOutsideTheImagesFailsAndKeepsWhatWasRead) {
  // -1 and 2 lie just outside the valid indices 0 and 1.
  for (int index : {-1, 2}) {
    ClipFileBuilder builder;
    AddCornerImage(builder, 1, 1);
    AddCornerImage(builder, 2, 2);
    const int a = builder.AddSequence();
    const int b = builder.AddSequence();
    builder.AddFrame(a, {1});
    builder.AddFrame(b, {0});
    builder.AddFrame(b, {index});
    OClip clip;
    EXPECT_FALSE(Load(builder, clip)) << index;
    // Frames read before the bad record are kept: the one in sequence a and the first one of b.
    ASSERT_EQ(clip.sequences.size(), 2u) << index;
    EXPECT_EQ(clip.sequences[0]->frames.size(), 1u);
    EXPECT_EQ(clip.sequences[1]->frames.size(), 1u);
  }
}

TEST(ClipFile, AThousandImagesLoadAThousandAndOneFail) {
  ClipFileBuilder builder;
  // Image i is one pixel of colour i, so the last one reads 999.
  for (int i = 0; i < 1000; ++i) builder.AddRawImage(1, 1, kClipTypeRaw, SolidRows(1, 1, i));
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  EXPECT_EQ(clip.frames.size(), 1000u);
  EXPECT_EQ(PixelAt(*clip.frames[999], 0, 0), 999);
  builder.AddRawImage(1, 1, kClipTypeRaw, SolidRows(1, 1, 0));
  // A 1001st image fails the load, and the failure empties the clip that held 1000 frames.
  EXPECT_FALSE(Load(builder, clip));
  EXPECT_TRUE(clip.frames.empty());
}

TEST(ClipFile, MaskRowsAreStoredBottomUp) {
  // Types 4, 5 and 6 carry a mask after the pixel rows.
  for (std::int32_t type : {4, 5, 6}) {
    ClipFileBuilder builder;
    std::vector<unsigned char> mask;
    // Mask rows are given top to bottom as A0, B0 and C0, four bytes each for a width of 4.
    for (unsigned char row : {0xA0, 0xB0, 0xC0}) mask.insert(mask.end(), 4, row);
    builder.AddRawImage(4, 3, type, SolidRows(4, 3, 0x112233), mask);
    OClip clip;
    ASSERT_TRUE(Load(builder, clip)) << type;
    const unsigned char* stored = clip.frames[0]->pixels->mask.get();
    ASSERT_NE(stored, nullptr);
    std::vector<unsigned char> want;
    for (unsigned char row : {0xC0, 0xB0, 0xA0}) want.insert(want.end(), 4, row);
    // The stored mask is those rows in reverse order, followed by five 0xFF bytes.
    want.insert(want.end(), 5, 0xFF);
    EXPECT_EQ(std::vector<unsigned char>(stored, stored + want.size()), want) << type;
  }
}

TEST(ClipFile, TypesOtherThanTheMaskedOnesHaveNoMask) {
  // The other types, including negative and unused values, load their pixel rows and get no mask.
  for (std::int32_t type : {0, 1, 3, 7, -2}) {
    ClipFileBuilder builder;
    builder.AddRawImage(2, 2, type, SolidRows(2, 2, 0x445566));
    OClip clip;
    ASSERT_TRUE(Load(builder, clip)) << type;
    EXPECT_EQ(clip.frames[0]->pixels->mask, nullptr) << type;
    EXPECT_EQ(PixelAt(*clip.frames[0], 1, 1), 0x445566);
  }
}

TEST(ClipFile, JpegPictureTakesTheStreamsSizeOverTheHeaders) {
  ClipFileBuilder builder;
  // The header claims 64 x 64 but the stream is 50 x 40. The stream's size wins, for the picture
  // and for the clip width.
  builder.AddJpegStream(64, 64, SolidJpeg(50, 40, 0x3080C0));
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  const OBitmap& picture = *clip.frames[0];
  EXPECT_EQ(picture.pixels->width, 50);
  EXPECT_EQ(picture.pixels->height, 40);
  ExpectNear(PixelAt(picture, 0, 0), 0x3080C0, 3);
  ExpectNear(PixelAt(picture, 49, 39), 0x3080C0, 3);
  EXPECT_EQ(clip.width, 50);
}

TEST(ClipFile, JpegOfAPictureRoundTripsThroughTheWriter) {
  std::unique_ptr<OBitmap> source(SolidPicture(16, 8, 0x20A040));
  Rect lower{0, 4, 16, 8};
  source->fillColor = 0xE01060;
  source->Fill(&lower);
  ClipFileBuilder builder;
  builder.AddImage(*source, ClipImageKind::Jpeg);
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  const OBitmap& picture = *clip.frames[0];
  ASSERT_EQ(picture.pixels->width, 16);
  ASSERT_EQ(picture.pixels->height, 8);
  // Row 1 should be the first colour and row 6 the filled one. The tolerance of 8 allows for JPEG
  // loss.
  ExpectNear(PixelAt(picture, 3, 1), 0x20A040, 8);
  ExpectNear(PixelAt(picture, 3, 6), 0xE01060, 8);
}

TEST(ClipFile, GreyJpegDecodesToGreyPixels) {
  std::vector<unsigned char> grey(12 * 10, 0x5A);
  ClipFileBuilder builder;
  // A one-component stream; decoding copies the grey level into all three channels.
  builder.AddJpegStream(12, 10, CompressJpeg(grey.data(), 12, 10, 1, 95));
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  const OBitmap& picture = *clip.frames[0];
  ASSERT_EQ(picture.pixels->width, 12);
  ExpectNear(PixelAt(picture, 11, 9), 0x5A5A5A, 1);
}

TEST(ClipFile, FourComponentJpegIsRefusedAndStaysWhite) {
  std::vector<unsigned char> cmyk(8 * 8 * 4, 0x40);
  const std::vector<unsigned char> stream = CompressJpeg(cmyk.data(), 8, 8, 4, 95);
  ASSERT_FALSE(stream.empty());
  ClipFileBuilder builder;
  builder.AddJpegStream(6, 5, stream);
  OClip clip;
  // The four-component stream is refused, but the load still succeeds with a white picture at the
  // header's 6 x 5.
  ASSERT_TRUE(Load(builder, clip));
  const OBitmap& picture = *clip.frames[0];
  EXPECT_EQ(picture.pixels->width, 6);
  EXPECT_EQ(picture.pixels->height, 5);
  EXPECT_TRUE(IsWhite(picture));
}

// One way a JPEG image can fail to decode, and whether it goes through the enciphering path.
struct UndecodableCase {
  const char* name;
  std::vector<unsigned char> (*image)();  // the JPEG stream or coded bytes
  bool encipher;                          // the bytes are a stream to encipher
  std::int32_t plainLengthDelta;          // added to the real plain length
};

// A valid stream. The NotEnciphered case stores it without enciphering it.
std::vector<unsigned char> GoodStream() { return SolidJpeg(9, 9, 0x00FF00); }
std::vector<unsigned char> GarbageStream() { return std::vector<unsigned char>(40, 0x5C); }
std::vector<unsigned char> NoBytes() { return {}; }

void PrintTo(const UndecodableCase& c, std::ostream* os) { *os << c.name; }

class ClipFileUndecodable : public ::testing::TestWithParam<UndecodableCase> {};

// A JPEG image that cannot be deciphered or decoded stays white at the
// header's size, and the images after it still load.
TEST_P(ClipFileUndecodable, LeavesAWhitePictureAndTheLoadGoesOn) {
  const UndecodableCase& c = GetParam();
  ClipFileBuilder builder;
  const std::vector<unsigned char> bytes = c.image();
  // Enciphered cases go through AddJpegStream and then have their stored plain length changed. The
  // others store the bytes as given with AddCodedImage.
  if (c.encipher) {
    builder.AddJpegStream(7, 3, bytes);
    std::vector<unsigned char> file = builder.Bytes();
    // The plain length is the int32 right after the first image's width, height and type, 12 bytes
    // into the image.
    const std::size_t plainLengthOffset = kFirstImageOffset + 12;
    PutInt32At(file, plainLengthOffset,
               static_cast<std::int32_t>(bytes.size()) + c.plainLengthDelta);
    ClipFileBuilder rest;
    rest.AddRawImage(1, 1, kClipTypeRaw, SolidRows(1, 1, 0x123456));
    std::vector<unsigned char> second = rest.Bytes();
    // Neither builder has sequences, so the second image's bytes after its 28-byte header can be
    // appended as they are. The image count is then set to 2.
    file.insert(file.end(), second.begin() + kFirstImageOffset, second.end());
    PutInt32At(file, kImageCountOffset, 2);
    OClip clip;
    ASSERT_TRUE(LoadBytes(file, clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    EXPECT_EQ(clip.frames[0]->pixels->width, 7);
    EXPECT_EQ(clip.frames[0]->pixels->height, 3);
    EXPECT_TRUE(IsWhite(*clip.frames[0]));
    // The raw image that follows the bad one still loads with its own pixel.
    EXPECT_EQ(PixelAt(*clip.frames[1], 0, 0), 0x123456);
  } else {
    builder.AddCodedImage(7, 3, static_cast<std::int32_t>(bytes.size()) + c.plainLengthDelta,
                          bytes);
    builder.AddRawImage(1, 1, kClipTypeRaw, SolidRows(1, 1, 0x123456));
    OClip clip;
    ASSERT_TRUE(Load(builder, clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    EXPECT_EQ(clip.frames[0]->pixels->width, 7);
    EXPECT_TRUE(IsWhite(*clip.frames[0]));
    EXPECT_EQ(PixelAt(*clip.frames[1], 0, 0), 0x123456);
  }
}

// Plain lengths off by one in both directions, bytes that are not a JPEG stream, a stream that was
// never enciphered, and no coded bytes at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipFileUndecodable,
    ::testing::Values(UndecodableCase{"StoredLengthOneShort", GoodStream, true, -1},
                      UndecodableCase{"StoredLengthOneLong", GoodStream, true, 1},
                      UndecodableCase{"NotAJpegStream", GarbageStream, true, 0},
                      UndecodableCase{"NotEnciphered", GoodStream, false, 0},
                      UndecodableCase{"NoCodedBytes", NoBytes, false, 0}),
    [](const ::testing::TestParamInfo<UndecodableCase>& info) { return info.param.name; });

TEST(ClipFile, JpegStreamCutShortIsFinishedAtItsOwnSize) {
  std::vector<unsigned char> stream = PatternJpeg(64, 48);
  // Only half the stream is kept, yet the picture still gets the stream's 64 x 48 rather than the
  // header's 5 x 5.
  stream.resize(stream.size() / 2);
  ClipFileBuilder builder;
  builder.AddJpegStream(5, 5, stream);
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  EXPECT_EQ(clip.frames[0]->pixels->width, 64);
  EXPECT_EQ(clip.frames[0]->pixels->height, 48);
}

TEST(ClipFile, JpegClaimingAHugeSizeIsRefusedWithoutAllocating) {
  std::vector<unsigned char> stream = SolidJpeg(8, 8, 0x808080);
  // The baseline frame header: FF C0, length, precision, height, width.
  std::size_t sof = 0;
  while (sof + 1 < stream.size() && !(stream[sof] == 0xFF && stream[sof + 1] == 0xC0)) ++sof;
  // Makes sure the marker was found with its height and width bytes inside the stream.
  ASSERT_LT(sof + 8, stream.size());
  stream[sof + 5] = 0xEA;  // height 60000
  stream[sof + 6] = 0x60;
  stream[sof + 7] = 0xEA;  // width 60000
  stream[sof + 8] = 0x60;
  ClipFileBuilder builder;
  builder.AddJpegStream(4, 4, stream);
  OClip clip;
  ASSERT_TRUE(Load(builder, clip));
  // The refused stream leaves a white picture at the header's 4 x 4.
  EXPECT_EQ(clip.frames[0]->pixels->width, 4);
  EXPECT_TRUE(IsWhite(*clip.frames[0]));
}

struct KeyCase {
  std::int32_t recordKey;
  std::int32_t wantKey;
};

TEST(ClipFile, FrameRecordColourKeys) {
  constexpr std::int32_t kCorner = 0x0C0B0A;
  // Keys above 0xFFFFFF and -1 take the corner colour. Keys 0, 0xFFFFFF and 0x00ABCD stay as
  // given, and so does -5.
  const KeyCase cases[] = {
      {0x1000000, kCorner}, {0x7FFFFFFF, kCorner}, {-1, kCorner},          {0, 0},
      {0xFFFFFF, 0xFFFFFF}, {0x00ABCD, 0x00ABCD},  {-5, -5 /* matches none */},
  };
  for (const KeyCase& c : cases) {
    ClipFileBuilder builder;
    AddCornerImage(builder, kCorner, 0);
    // One sequence with one frame that uses image 0 and the key under test.
    builder.AddFrame(builder.AddSequence(), {0, 0, 0, c.recordKey});
    OClip clip;
    ASSERT_TRUE(Load(builder, clip));
    EXPECT_EQ(clip.frames[0]->colorKey, c.wantKey) << std::hex << c.recordKey;
  }
}

// A small file with every kind of image and two sequences.
std::vector<unsigned char> SmallCompleteFile() {
  SeedRand(1);
  ClipFileBuilder builder;
  builder.AddRawImage(2, 2, kClipTypeRaw, SolidRows(2, 2, 0x010203));
  // A masked 2 x 1 image with a two-byte mask.
  builder.AddRawImage(2, 1, kClipTypeMasked, SolidRows(2, 1, 0x040506), {0, 128});
  builder.AddJpegStream(4, 4, SolidJpeg(4, 4, 0x707070));
  const int a = builder.AddSequence();
  const int b = builder.AddSequence();
  builder.AddFrame(a, {0, 1, 1, -1, ActionNext});
  builder.AddFrame(a, {2, 0, 0, 0, ActionGoto, 0, 1});
  builder.AddFrame(b, {1, 0, 0, 0x040506, ActionKill});
  return builder.Bytes();
}

TEST(ClipFile, EveryTruncationOfASmallFileFailsCleanly) {
  const std::vector<unsigned char> full = SmallCompleteFile();
  OClip clip;
  ASSERT_TRUE(LoadBytes(full, clip));
  ASSERT_EQ(clip.sequences.size(), 2u);
  // Every prefix shorter than the full file must fail, using a fresh clip each time.
  for (std::size_t length = 0; length < full.size(); ++length) {
    const std::vector<unsigned char> cut(full.begin(), full.begin() + length);
    OClip partial;
    EXPECT_FALSE(LoadBytes(cut, partial)) << length;
  }
}

TEST(ClipFile, FileEndingInsideASequencesFrameCountAddsNoSequenceForIt) {
  ClipFileBuilder builder;
  AddCornerImage(builder, 1, 1);
  const int a = builder.AddSequence();
  const int b = builder.AddSequence();
  builder.AddFrame(a, {0});
  builder.AddFrame(b, {0});
  const std::vector<unsigned char> full = builder.Bytes();
  // Seven int32 fields per frame record.
  constexpr std::size_t kFrameRecordBytes = 7 * 4;
  // Bytes cut off the end: the last frame record, and 0 to 4 bytes of the
  // second sequence's frame count. Only a whole count adds the sequence.
  const struct {
    std::size_t countBytesCut;
    std::size_t sequences;
  } cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  for (const auto& c : cases) {
    // With 4 bytes cut, the file ends just after sequence a's only record. With 0 cut, it ends
    // after b's whole count of 1, and b's record is missing.
    const std::size_t length = full.size() - kFrameRecordBytes - c.countBytesCut;
    OClip clip;
    EXPECT_FALSE(LoadBytes({full.begin(), full.begin() + length}, clip)) << c.countBytesCut;
    ASSERT_EQ(clip.sequences.size(), c.sequences) << c.countBytesCut;
    EXPECT_EQ(clip.sequences[0]->frames.size(), 1u) << c.countBytesCut;
    if (c.sequences == 2) {
      // A whole count adds the sequence even though its one frame never arrives.
      EXPECT_TRUE(clip.sequences[1]->frames.empty());
    }
  }
}

TEST(ClipFile, EveryTruncationOfAFileWithoutSequencesFailsCleanly) {
  ClipFileBuilder builder;
  // A masked 3 x 2 image and a raw 1 x 1 image, then every shorter length of the file.
  builder.AddRawImage(3, 2, kClipTypeMasked, SolidRows(3, 2, 0x0F0F0F), std::vector<unsigned char>(6, 9));
  builder.AddRawImage(1, 1, kClipTypeRaw, SolidRows(1, 1, 0));
  const std::vector<unsigned char> full = builder.Bytes();
  for (std::size_t length = 0; length < full.size(); ++length) {
    OClip clip;
    EXPECT_FALSE(LoadBytes({full.begin(), full.begin() + length}, clip)) << length;
  }
}

// An image header built field by field, appended after a header patched to claim one image.
struct HostileImage {
  const char* name;
  std::int32_t width, height, type;
  std::vector<std::int32_t> after;  // the int32 fields after the image header
};

void PrintTo(const HostileImage& c, std::ostream* os) { *os << c.name; }

class ClipFileHostileSizes : public ::testing::TestWithParam<HostileImage> {};

// Sizes that the file cannot back fail the load before anything that large
// is allocated (under the sanitizer build a huge allocation would abort).
TEST_P(ClipFileHostileSizes, FailTheLoad) {
  const HostileImage& c = GetParam();
  ClipFileBuilder builder;
  std::vector<unsigned char> bytes = builder.Bytes();
  // A builder with nothing added gives just the header, whose image count is then set to 1.
  PutInt32At(bytes, kImageCountOffset, 1);
  for (std::int32_t field : std::vector<std::int32_t>{c.width, c.height, c.type}) {
    bytes.resize(bytes.size() + 4);
    PutInt32At(bytes, bytes.size() - 4, field);
  }
  for (std::int32_t field : c.after) {
    bytes.resize(bytes.size() + 4);
    PutInt32At(bytes, bytes.size() - 4, field);
  }
  bytes.resize(bytes.size() + 64, 0x11);  // some data, far less than claimed
  OClip clip;
  EXPECT_FALSE(LoadBytes(bytes, clip));
  EXPECT_TRUE(clip.frames.empty());
}

// For example, 100 x 100 raw needs 30000 pixel bytes but has 64. 65536 x 65536 is 2^32, which
// wraps to 0 in 32 bits. A 4 x 5 masked image has 60 pixel bytes, which fit in 64, so its mask
// runs past the end. The JPEG cases add two fields: the plain length, then the coded length.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipFileHostileSizes,
    ::testing::Values(
        HostileImage{"RawFarBeyondTheFile", 100, 100, kClipTypeRaw, {}},
        HostileImage{"RawProductOverflows32Bits", 1 << 16, 1 << 16, kClipTypeRaw, {}},
        HostileImage{"RawLargestInts", 0x7FFFFFFF, 0x7FFFFFFF, kClipTypeRaw, {}},
        HostileImage{"RawNegativeWidth", -4, 4, kClipTypeRaw, {}},
        HostileImage{"RawNegativeHeight", 4, -4, kClipTypeRaw, {}},
        HostileImage{"RawZeroWidth", 0, 4, kClipTypeRaw, {}},
        HostileImage{"MaskBeyondTheFile", 4, 5, kClipTypeMasked, {}},
        HostileImage{"JpegHugeHeader", 1 << 20, 1 << 20, kClipTypeJpeg, {16, 16}},
        HostileImage{"JpegNegativeWidth", -1, 8, kClipTypeJpeg, {16, 16}},
        HostileImage{"JpegNegativeCodedLength", 8, 8, kClipTypeJpeg, {16, -8}},
        HostileImage{"JpegCodedLengthBeyondTheFile", 8, 8, kClipTypeJpeg, {16, 0x7FFFFFF0}}),
    [](const ::testing::TestParamInfo<HostileImage>& info) { return info.param.name; });

TEST(ClipFile, ManyLargeWhitePicturesExhaustTheFilesPixelAllowance) {
  // Each header asks for a 4096 x 4096 white picture on a few bytes of file.
  ClipFileBuilder builder;
  // Each image has zero coded bytes, so each becomes a white 4096 x 4096 picture of 16,777,216
  // pixels. Twenty such pictures fail the load; two are accepted.
  for (int i = 0; i < 20; ++i) builder.AddCodedImage(4096, 4096, 0, {});
  OClip clip;
  EXPECT_FALSE(Load(builder, clip));
  ClipFileBuilder few;
  for (int i = 0; i < 2; ++i) few.AddCodedImage(4096, 4096, 0, {});
  EXPECT_TRUE(Load(few, clip));
  EXPECT_EQ(clip.frames.size(), 2u);
}

TEST(ClipFile, NegativeCountsReadNothing) {
  ClipFileBuilder builder;
  AddCornerImage(builder, 1, 1);
  std::vector<unsigned char> noImages = builder.Bytes();
  // A negative image count reads no images, and the load still succeeds.
  PutInt32At(noImages, kImageCountOffset, -3);
  OClip clip;
  EXPECT_TRUE(LoadBytes(noImages, clip));
  EXPECT_TRUE(clip.frames.empty());

  std::vector<unsigned char> noSequences = builder.Bytes();
  // A negative sequence count also succeeds but gives no frames, unlike a count of 0, which makes
  // each image a frame.
  PutInt32At(noSequences, kSequenceCountOffset, -1);
  EXPECT_TRUE(LoadBytes(noSequences, clip));
  EXPECT_TRUE(clip.frames.empty());
  EXPECT_TRUE(clip.sequences.empty());
}

TEST(ClipFile, MissingOrHugeFileBadSignatureAndShortHeaderFail) {
  OClip clip;
  EXPECT_FALSE(clip.LoadFromFile((::testing::TempDir() + "no_such_clip.clp").c_str()));
  const std::string huge = ::testing::TempDir() + "huge_clip.clp";
  // A sparse file of 2^40 bytes must be refused.
  ASSERT_TRUE(MakeSparseFile(huge, off_t{1} << 40));
  EXPECT_FALSE(clip.LoadFromFile(huge.c_str()));
  ::unlink(huge.c_str());
  ClipFileBuilder builder;
  AddCornerImage(builder, 1, 1);
  std::vector<unsigned char> bytes = builder.Bytes();
  // Changing the first byte breaks the signature.
  bytes[0] = 'M';
  EXPECT_FALSE(LoadBytes(bytes, clip));
  // 27 bytes is one short of the header.
  EXPECT_FALSE(LoadBytes({bytes.begin(), bytes.begin() + 27}, clip));
}

TEST(ClipFile, LoadReplacesWhatTheClipHeld) {
  OClip clip;
  // A clip that already holds four frames and has been moved.
  AddFrames(clip, 4);
  clip.x = 30;
  ClipFileBuilder builder;
  AddCornerImage(builder, 1, 1);
  ASSERT_TRUE(Load(builder, clip));
  EXPECT_EQ(clip.frames.size(), 1u);
  // Loading resets the position and replaces the old frames.
  EXPECT_EQ(clip.x, 0);
  std::vector<unsigned char> broken = builder.Bytes();
  broken[1] = '?';
  // Changing the second byte also fails, and the failed load leaves no frames.
  EXPECT_FALSE(LoadBytes(broken, clip));
  EXPECT_TRUE(clip.frames.empty());
}

TEST(ClipFile, EmptySequencesLoadAsAClipWithNothingToDraw) {
  for (int sequences : {1, 2}) {
    ClipFileBuilder builder;
    AddCornerImage(builder, 1, 1);
    for (int s = 0; s < sequences; ++s) builder.AddSequence();
    OClip clip;
    ASSERT_TRUE(Load(builder, clip)) << sequences;
    EXPECT_TRUE(clip.frames.empty());
    EXPECT_EQ(clip.frameCount, 0);
    // Empty sequences give no frames and no first layer.
    EXPECT_EQ(clip.layers[0], nullptr);
    // Animating, showing and copying it must be harmless.
    clip.Update(500);
    clip.SetFrame(2, 1);
    clip.SetTransparency(40);
    // Copying a clip with nothing to draw gives a copy with no first layer either.
    OClip copy(&clip);
    EXPECT_EQ(copy.layers[0], nullptr);
  }
}

TEST(ClipFile, ClipWithNothingToDrawIsDrawnHarmlesslyOnAScreen) {
  constexpr std::int32_t kBackground = 0x204060;
  FakePlatform platform;
  OWindow window;
  window.SetTickInterval(30);
  for (DrawMode mode : {DrawFull, DrawDirty}) {
    ClipFileBuilder builder;
    AddCornerImage(builder, 1, 1);
    builder.AddSequence();
    builder.AddSequence();
    // Created with new and passed to the screen with AddClip.
    auto* clip = new OClip();
    ASSERT_TRUE(Load(builder, *clip));
    OEngine screen(&window, 0, 0, 20, 10);
    screen.drawMode = mode;
    screen.backgroundColor = kBackground;
    ASSERT_TRUE(screen.AddClip(clip));  // it has sequences, so it is listed
    OEngine* current = nullptr;
    screen.Show(&current);
    // Four ticks of 30, matching the window's tick interval.
    for (int i = 0; i < 4; ++i) screen.Tick(30);
    clip->x = 5;
    clip->SetFrame(0, 1);
    screen.Tick(30);
    // After the empty clip is moved and set to another frame, the spot it moved to still shows the
    // background in both draw modes.
    EXPECT_EQ(PixelAt(*screen.backBuffer, 5, 5), kBackground) << mode;
  }
}

}  // namespace
