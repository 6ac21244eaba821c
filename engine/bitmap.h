#pragma once
// The engine's picture: 24-bit pixels in memory with an optional 8-bit
// transparency mask, a colour key and a blend level, combined by our own
// software blitter. Several pictures may share one set of pixels.
//
// Colours are 0xRRGGBB. Pixel memory is bottom-up rows of blue, green, red
// bytes with one extra row above the top picture row (see PixelRecord).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

class OClip;
class TextRenderer;

// The pixels that one or more OBitmaps show.
//
// Layout: height + 1 rows of `stride` bytes, bottom-up. Picture row y (0 = top)
// starts at pixels + stride * (height - 1 - y); the extra row lies at
// pixels + stride * height, so the last pixel of the top row can be read as a
// four-byte word. Pixel x of a row starts at byte 3 * x.
//
// Mask (optional): width * (height + 1) + 1 bytes, rows of `width` bytes with
// no padding, bottom-up like the pixels; 0 = opaque, 255 = transparent, and
// every byte after the picture rows is 255. Allocate it with OBitmap::MakeMask.
struct PixelRecord {
  std::int32_t shareCount = 0;     // further OBitmaps sharing this; 0 = one owner
  unsigned char* pixels = nullptr; // start of `section`, or null
  std::unique_ptr<unsigned char[]> mask;
  std::int32_t width = 0;
  std::int32_t height = 0;         // picture rows; the storage has one more
  std::uint32_t stride = 0;        // 3 * width rounded up to a multiple of 4
  std::unique_ptr<unsigned char[]> section;  // the pixel storage, or null
  // Changes with every write through an OBitmap and is never repeated by a
  // later record, so a screen tells pixels drawn anew, even into a record
  // made again at the same address, from pixels it has already drawn.
  std::uint64_t revision = 0;
};

// The style of all text output.
enum FontStyleBits : std::int32_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
};

inline constexpr int kFaceNameSize = 32;

struct FontRecord {
  std::int32_t textColor;        // 0xRRGGBB
  std::int32_t backgroundColor;  // 0xRRGGBB; text cells are opaque
  std::int32_t style;            // FontStyleBits
  std::int32_t size;             // points
  char faceName[kFaceNameSize];  // zero-terminated
};

// The font of every text measurement and drawing. Starts as black on white,
// style 0, 10 points, "Arial". Callers copy their own record in before a call.
extern FontRecord g_currentFont;

class OBitmap {
 public:
  // An empty picture: no pixels, width and height 0.
  OBitmap();
  // A white picture of the given size (empty when it cannot be made).
  OBitmap(int width, int height);
  // Shares the other picture's pixels (ShareFrom); null gives an empty picture.
  explicit OBitmap(const OBitmap* other);
  OBitmap(const OBitmap&) = delete;
  OBitmap& operator=(const OBitmap&) = delete;
  virtual ~OBitmap();

  // New pixels of this size filled with `fill` (0xRRGGBB), or with the fill
  // colour when fill is -1 (otherwise fill becomes the fill colour).
  // 1 = done; 0 = failed, and the picture is left empty.
  int Create(int width, int height, int fill = -1);
  // Fills the area (clipped to the picture), or the whole picture when null,
  // with the fill colour.
  void Fill(const Rect* area = nullptr);
  // -1 takes the colour of the top-left pixel.
  void SetColorKey(int color);
  // Draws the source with its top-left pixel at (x, y). A source area, in the
  // source's coordinates, limits which pixels are drawn; source pixel (sx, sy)
  // always lands at (x + sx, y + sy). A source sharing this picture's pixels
  // is drawn from a copy of them.
  void Draw(const OBitmap* source, int x, int y, const Rect* sourceArea = nullptr);
  unsigned char* GetBits();
  void FreeMask();
  // Gives the pixel record a new mask, all 255 (transparent); null when the
  // picture has no pixels. Any old mask is freed.
  unsigned char* MakeMask();
  // Takes the other picture's pixel record; 0 for null, else 1.
  int ShareFrom(const OBitmap* other);

  // Text in g_currentFont, drawn with opaque cells. (x, y) counts the extra row
  // as row 0, so the cells' top edge lies on picture row y - 1.
  void TextOut(const char* text, int x, int y);
  // The size TextOut covers; 0 (outputs untouched) when there are no pixels.
  int GetTextExtent(const char* text, int* width, int* height);

  // A resized copy framed by a one-pixel border of the fill colour and keyed on
  // it, so (width + 2) x (height + 2). Null when width or height is not
  // positive or too large (above 65533) or memory runs out; an empty picture
  // when this one has no pixels. Mask, key and transparency are not carried.
  std::unique_ptr<OBitmap> Scaled(int width, int height) const;
  // Makes this picture a 2 x 2 box-filtered copy of the source, one larger in
  // each axis, edged in the source's fill colour.
  void BoxFilter2x2(const OBitmap* source);
  // This picture is an image rendered on black, `other` the same on white:
  // derives this picture's mask and un-blends its colours. 0 when sizes differ.
  int AlphaFromPair(const OBitmap* other);

  // Decodes a JPEG stream into this picture, re-created at the stream's size;
  // 1 on success, 0 after a decoding error (engine/jpeg.cpp).
  int LoadJpeg(const unsigned char* stream, int length);

  // Start of picture row y (0 = top).
  unsigned char* Row(int y) const;
  // The picture rows as a block for the platform (Blit).
  PixelView View() const;

  std::int32_t xOffset;      // position relative to the clip's
  std::int32_t yOffset;
  std::int32_t fillColor;    // 0xRRGGBB, white by default
  std::int32_t transparency; // 0 opaque; 1..255 blend level as a source
  PixelRecord* pixels;       // shared; never null
  std::int32_t frameAction;  // FrameAction of a clip frame
  std::int32_t actionParam1;
  std::int32_t actionParam2;
  TextRenderer* savedObject; // the renderer of a running text call, else null
  std::int32_t colorKey;     // 0xRRGGBB or -1 for none; ignored with a mask

 private:
  // A picture with a copy of the other's pixels and mask, its key and
  // transparency (empty when memory runs out).
  struct CopyPixels {};
  OBitmap(const OBitmap& other, CopyPixels);
  // Sets the defaults of a new picture; used by the constructors.
  void Reset();
  void Release();
  void MarkWritten();
  int BeginDC();
  void EndDC();
  void SelectFont();
  void ReleaseFont();
};

// Scaling building blocks. Weights are in 1/4096.
struct ResampleWeight {
  std::int32_t w0;
  std::int32_t w1;  // > 0 weight with the next pixel; -1 ends the other side's pixel
};

// n entries; m is the other side's length (shrinking: n = source length,
// m = destination length; enlarging: n = destination, m = source).
std::vector<ResampleWeight> MakeResampleWeights(int n, int m, bool shrinking);
// Area average for a destination no larger than the source in either axis.
// Rows are bottom-up picture rows with the picture stride.
void ResampleDown(const unsigned char* source, std::uint16_t sw, std::uint16_t sh,
                  unsigned char* destination, std::uint16_t dw, std::uint16_t dh);
// Area average for a destination no smaller than the source in either axis.
void ResampleUp(const unsigned char* source, std::uint16_t sw, std::uint16_t sh,
                unsigned char* destination, std::uint16_t dw, std::uint16_t dh);

// A clip of growing sizes from `from` to `to` by `step` (at least 8 pixels,
// framed, centred in a square of `to`) made from a clip whose frame 0 is a
// picture on black and frame 1 the same on white, with smooth masks. Sets the
// two frames' fill colours to black and white. Null when the source lacks the
// two frames or pixels, when the walk never ends (step 0, or a counter that
// would wrap), or when a frame cannot be made.
std::unique_ptr<OClip> MakeZoomClip(OClip* source, unsigned from, unsigned to,
                                    unsigned step);
