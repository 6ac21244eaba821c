#pragma once
// Where the game's picture lies in a window of another size, and which picture
// pixel each window pixel shows: the whole picture, scaled by the largest
// factor that keeps its aspect, centred, nearest pixel. Drawing and the
// pointer use the same mapping, so a click lands on the pixel shown under it.

#include <vector>

#include "platform/rect.h"

class PictureFit {
 public:
  PictureFit() = default;
  PictureFit(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

  // The window pixels the picture covers.
  const Rect& Placed() const { return placed_; }
  // The picture column or row shown at a window column or row; beyond the
  // picture's edges the mapping goes on, so a pointer there lies outside it.
  int PictureColumn(int windowX) const;
  int PictureRow(int windowY) const;
  // The window pixels that show any pixel of a picture area.
  Rect WindowAreaOf(const Rect& pictureArea) const;
  // The first window pixel that shows picture pixel (x, y), inside the picture.
  int WindowColumnOf(int pictureX) const;
  int WindowRowOf(int pictureY) const;
  // The picture column of each placed window column, left to right, and the
  // row of each placed row, top to bottom.
  const std::vector<int>& Columns() const { return columns_; }
  const std::vector<int>& Rows() const { return rows_; }

 private:
  Rect placed_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<int> columns_;
  std::vector<int> rows_;
};
