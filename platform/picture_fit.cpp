/*
 * Computes the placed rectangle and a table of picture pixels for each placed column and row, once
 * per window and picture size. Drawing reads the tables, the pointer maps through SourceOf
 * directly, and picture areas map back to window areas by binary search in the tables, which works
 * because each table never decreases.
 */
#include "platform/picture_fit.h"

#include <algorithm>

namespace {

// Picture pixel whose span holds the middle of window pixel `offset` of a
// picture drawn `shown` pixels long; floor division, for offsets before it.
int SourceOf(long long offset, int pictureLength, int shown) {
  // The middle of window pixel offset is offset + 0.5, times pictureLength / shown; doubling both
  // keeps it in integers. With picture 800 shown over 1200: offset 2 gives 4000 / 2400 = 1, and
  // offset -1 gives -1 rather than 0.
  const long long scaled = (2 * offset + 1) * pictureLength;
  const long long span = 2LL * shown;
  return static_cast<int>(scaled >= 0 ? scaled / span : -((span - 1 - scaled) / span));
}

std::vector<int> SourceMap(int pictureLength, int shown) {
  // A non-positive length gives an empty map.
  std::vector<int> map(static_cast<std::size_t>(std::max(shown, 0)));
  for (int offset = 0; offset < shown; ++offset) map[offset] = SourceOf(offset, pictureLength, shown);
  return map;
}

// Index of the first entry of the map at or past `source`.
int FirstShowing(const std::vector<int>& map, int source) {
  // A source past the last entry gives the map's size, so the picture's right or bottom edge maps
  // to the placed rectangle's exclusive edge.
  return static_cast<int>(std::lower_bound(map.begin(), map.end(), source) - map.begin());
}

}  // namespace

PictureFit::PictureFit(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
    : windowWidth_(windowWidth),
      windowHeight_(windowHeight),
      pictureWidth_(pictureWidth),
      pictureHeight_(pictureHeight) {
  // Any non-positive size leaves an empty placement and empty maps.
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return;
  // The side that limits the scale fills the window; the other keeps the aspect.
  int width = windowWidth, height = windowHeight;
  // Aspects are compared cross-multiplied in 64 bits: window 1920x1080 with picture 800x600 gives
  // 1152000 > 864000, so the height limits, width becomes 1440 and left becomes 240.
  if (static_cast<long long>(windowWidth) * pictureHeight >
      static_cast<long long>(windowHeight) * pictureWidth) {
    width = static_cast<int>(static_cast<long long>(windowHeight) * pictureWidth / pictureHeight);
  } else {
    height = static_cast<int>(static_cast<long long>(windowWidth) * pictureHeight / pictureWidth);
  }
  const int left = (windowWidth - width) / 2, top = (windowHeight - height) / 2;
  placed_ = {left, top, left + width, top + height};
  columns_ = SourceMap(pictureWidth, width);
  rows_ = SourceMap(pictureHeight, height);
}

PictureFit PictureFit::AsItIs(int windowWidth, int windowHeight, int pictureWidth,
                              int pictureHeight) {
  const int width = std::min(windowWidth, pictureWidth);
  const int height = std::min(windowHeight, pictureHeight);
  // A fit of equal sizes maps each offset to itself; the real window size is put back afterwards,
  // so Placed stays at the corner and may be smaller than the window.
  PictureFit fit(width, height, width, height);
  fit.windowWidth_ = windowWidth;
  fit.windowHeight_ = windowHeight;
  return fit;
}

int PictureFit::PictureColumn(int windowX) const {
  return SourceOf(static_cast<long long>(windowX) - placed_.left, pictureWidth_,
                  placed_.right - placed_.left);
}

int PictureFit::PictureRow(int windowY) const {
  return SourceOf(static_cast<long long>(windowY) - placed_.top, pictureHeight_,
                  placed_.bottom - placed_.top);
}

int PictureFit::WindowColumnOf(int pictureX) const {
  return placed_.left + FirstShowing(columns_, pictureX);
}

int PictureFit::WindowRowOf(int pictureY) const { return placed_.top + FirstShowing(rows_, pictureY); }

Rect PictureFit::WindowAreaOf(const Rect& pictureArea) const {
  if (pictureArea.Empty()) return {};
  const Rect area{WindowColumnOf(pictureArea.left), WindowRowOf(pictureArea.top),
                  WindowColumnOf(pictureArea.right), WindowRowOf(pictureArea.bottom)};
  // When downscaling skips a picture pixel, or the area lies outside the picture, both edges can
  // map to one window pixel, which gives an empty Rect.
  return area.Empty() ? Rect{} : area;
}
