#pragma once
// Where the game's picture lies in a window of another size, and which picture
// pixel each window pixel shows: the whole picture, scaled by the largest
// factor that keeps its aspect, centred, nearest pixel; or, unscaled, the part
// of a picture the window holds from its top-left corner. Drawing and the
// pointer use the same mapping, so a click lands on the pixel shown under it.

#include <vector>

#include "platform/rect.h"

class PictureFit {
 public:
  PictureFit() = default;
  PictureFit(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
  // The identity over the part of the picture that the window holds.
  static PictureFit AsItIs(int windowWidth, int windowHeight, int pictureWidth,
                           int pictureHeight);

  // The window size the fit was made for.
  int WindowWidth() const { return windowWidth_; }
  int WindowHeight() const { return windowHeight_; }
  // The picture pixels shown, from (0, 0).
  Rect Picture() const { return {0, 0, pictureWidth_, pictureHeight_}; }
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
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  Rect placed_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<int> columns_;
  std::vector<int> rows_;
};
