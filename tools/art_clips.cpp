/*
 * Turns drawn canvases into clip descriptions. OpaqueImage and KeyedImage flatten a canvas to
 * 0xRRGGBB pixels, and the second also cuts out nearly transparent pixels. StillClip and LooksClip
 * wrap images in sequences of one stopped frame each, and AllClips joins every maker's clips in
 * one fixed order.
 */
#include <utility>

#include "tools/art.h"

namespace {

// Coverage below which a keyed picture's pixel counts as background.
constexpr float kKeyThreshold = 0.04f;

}  // namespace

ArtImage OpaqueImage(const Canvas& art, Color background, int maxChannel, ImageCoding coding) {
  return {art.Width(), art.Height(), art.Flatten(background, maxChannel), coding};
}

ArtImage KeyedImage(const Canvas& art, Color backdrop, std::uint32_t key) {
  ArtImage image{art.Width(), art.Height(), art.Flatten(backdrop), ImageCoding::Raw};
  for (int y = 0; y < art.Height(); ++y) {
    for (int x = 0; x < art.Width(); ++x) {
      std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(y) * art.Width() + x];
      // With the 0.04 threshold, a pixel of coverage 0.03 becomes the key, while one of 0.05 keeps
      // its blended colour.
      if (art.At(x, y).alpha < kKeyThreshold) {
        pixel = key;
      } else if (pixel == key) {
        pixel ^= 1;  // one step of blue off the key: invisible, but no longer cut out
      }
    }
  }
  return image;
}

ArtClip StillClip(std::string path, ArtImage image, std::int32_t key) {
  ArtClip clip{std::move(path), {}, {}};
  clip.images.push_back(std::move(image));
  clip.sequences.push_back({ArtFrame{0, 0, 0, key, kArtStop}});
  return clip;
}

ArtClip LooksClip(std::string path, std::vector<ArtImage> looks, std::int32_t key) {
  ArtClip clip{std::move(path), std::move(looks), {}};
  // Image i gets sequence i, so the order of the looks passed in fixes which sequence shows which
  // look.
  for (std::size_t i = 0; i < clip.images.size(); ++i) {
    clip.sequences.push_back({ArtFrame{static_cast<int>(i), 0, 0, key, kArtStop}});
  }
  return clip;
}

std::vector<ArtClip> AllClips() {
  std::vector<ArtClip> all;
  for (auto* make : {PieceClips, BonusClips, DigitClips, ButtonClips, BackgroundClips,
                     DialogClips, IntroClips, BannerClips, IconClips}) {
    for (ArtClip& clip : make()) all.push_back(std::move(clip));
  }
  return all;
}
