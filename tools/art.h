#pragma once
// The pictures of the data kit as clip descriptions: finished images (pixels,
// optional mask, how they are stored) and the sequences of frames that show
// them. The art_*.cpp files draw them; the kit writes them as clip files.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/canvas.h"

enum class ImageCoding {
  Raw,   // 24-bit pixels
  Jpeg,  // JPEG-coded and enciphered; opaque
};

struct ArtImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows from the top
  ImageCoding coding = ImageCoding::Raw;
};

// Frame actions of the clip format.
enum ArtAction : std::int32_t {
  kArtNext = 0,
  kArtStop = 1,
};

// Colour keys of a frame record: the top-left pixel, or no pixel at all.
inline constexpr std::int32_t kKeyTopLeft = -1;
inline constexpr std::int32_t kKeyNone = -2;

struct ArtFrame {
  int image = 0;
  int x = 0;
  int y = 0;
  std::int32_t key = kKeyNone;
  std::int32_t action = kArtNext;
};

struct ArtClip {
  std::string path;  // relative to the game folder, e.g. "clp/but0.clp"
  std::vector<ArtImage> images;
  std::vector<std::vector<ArtFrame>> sequences;  // one or more
};

// Every pixel over `background`, capped at maxChannel (pieces must hold no
// pure white, since the scaled piece is keyed on white).
ArtImage OpaqueImage(const Canvas& art, Color background, int maxChannel = 255,
                     ImageCoding coding = ImageCoding::Raw);
// A picture cut out by a colour key: nearly transparent pixels become `key`,
// the others are blended over `backdrop` (the colour that will lie beneath, so
// that anti-aliased edges fit it). No drawn pixel is left equal to the key.
ArtImage KeyedImage(const Canvas& art, Color backdrop, std::uint32_t key);

// A clip of one image shown by one stopped frame.
ArtClip StillClip(std::string path, ArtImage image, std::int32_t key);
// A clip whose sequences each show one image, stopped: the looks of a button or
// check box.
ArtClip LooksClip(std::string path, std::vector<ArtImage> looks, std::int32_t key);

// All clip files of the game.
std::vector<ArtClip> PieceClips();      // 18 pieces
std::vector<ArtClip> BonusClips();      // 13 bonus tools and bombs
std::vector<ArtClip> DigitClips();      // the digits
std::vector<ArtClip> ButtonClips();     // 29 buttons and check boxes
std::vector<ArtClip> BackgroundClips(); // 10 panels and overlays
std::vector<ArtClip> DialogClips();     // 10 dialog pictures
std::vector<ArtClip> IntroClips();      // the intro pair
std::vector<ArtClip> BannerClips();     // the Chaser's and bonus round's banners
std::vector<ArtClip> IconClips();       // the window's large and small icon
std::vector<ArtClip> AllClips();
