// Where full screen puts the game's picture and which picture pixel each
// window pixel shows, drawn and pointed at alike.
#include "platform/picture_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

struct FitCase {
  int width, height;
  Rect placed;
};

// Displays of another aspect get bars on two sides; smaller ones shrink it.
constexpr FitCase kFits[] = {
    {1024, 768, {0, 0, 1024, 768}},   {1920, 1080, {240, 0, 1680, 1080}},
    {800, 600, {0, 0, 800, 600}},     {1280, 1024, {0, 32, 1280, 992}},
    {640, 480, {0, 0, 640, 480}},     {1366, 768, {171, 0, 1195, 768}},
};

std::string Name(const FitCase& c) { return std::to_string(c.width) + "x" + std::to_string(c.height); }

TEST(PictureFit, TheWholePictureIsPlacedCentredWithItsAspect) {
  for (const FitCase& c : kFits) {
    const PictureFit fit(c.width, c.height, kGameWidth, kGameHeight);
    EXPECT_EQ(fit.Placed(), c.placed) << Name(c);
    EXPECT_EQ(fit.WindowWidth(), c.width) << Name(c);
    EXPECT_EQ(fit.WindowHeight(), c.height) << Name(c);
    EXPECT_EQ(fit.Picture(), (Rect{0, 0, kGameWidth, kGameHeight})) << Name(c);
    EXPECT_EQ(fit.WindowAreaOf({0, 0, kGameWidth, kGameHeight}), c.placed) << Name(c);
    // The picture's corners are the placed area's corners.
    EXPECT_EQ(fit.PictureColumn(c.placed.left), 0) << Name(c);
    EXPECT_EQ(fit.PictureColumn(c.placed.right - 1), kGameWidth - 1) << Name(c);
    EXPECT_EQ(fit.PictureRow(c.placed.top), 0) << Name(c);
    EXPECT_EQ(fit.PictureRow(c.placed.bottom - 1), kGameHeight - 1) << Name(c);
    // A pointer on a bar lies outside the picture.
    EXPECT_LT(fit.PictureColumn(c.placed.left - 1), 0) << Name(c);
    EXPECT_GE(fit.PictureColumn(c.placed.right), kGameWidth) << Name(c);
    EXPECT_LT(fit.PictureRow(c.placed.top - 1), 0) << Name(c);
    EXPECT_GE(fit.PictureRow(c.placed.bottom), kGameHeight) << Name(c);
  }
}

// The maps the drawing uses, the pointer's mapping and the way back agree at
// every window column and row.
TEST(PictureFit, DrawingPointerAndTheWayBackAgree) {
  for (const FitCase& c : kFits) {
    const PictureFit fit(c.width, c.height, kGameWidth, kGameHeight);
    ASSERT_EQ(fit.Columns().size(), static_cast<std::size_t>(c.placed.right - c.placed.left));
    ASSERT_EQ(fit.Rows().size(), static_cast<std::size_t>(c.placed.bottom - c.placed.top));
    for (int x = c.placed.left; x < c.placed.right; ++x) {
      const int column = fit.PictureColumn(x);
      ASSERT_EQ(fit.Columns()[x - c.placed.left], column) << Name(c) << " x " << x;
      ASSERT_LE(fit.WindowColumnOf(column), x) << Name(c) << " x " << x;
      ASSERT_EQ(fit.PictureColumn(fit.WindowColumnOf(column)), column) << Name(c) << " x " << x;
      ASSERT_LE(fit.PictureColumn(x - 1), column) << Name(c) << " x " << x;
    }
    for (int y = c.placed.top; y < c.placed.bottom; ++y) {
      ASSERT_EQ(fit.Rows()[y - c.placed.top], fit.PictureRow(y)) << Name(c) << " y " << y;
      ASSERT_EQ(fit.PictureRow(fit.WindowRowOf(fit.PictureRow(y))), fit.PictureRow(y)) << Name(c);
    }
  }
}

// A changed picture area goes to exactly the window pixels that show it.
TEST(PictureFit, AnAreaMapsToTheWindowPixelsShowingIt) {
  const Rect areas[] = {{0, 0, 1, 1}, {10, 20, 11, 21}, {199, 449, 201, 451},
                        {799, 599, 800, 600}, {300, 0, 500, 600}, {5, 5, 5, 9}};
  for (const FitCase& c : kFits) {
    const PictureFit fit(c.width, c.height, kGameWidth, kGameHeight);
    for (const Rect& area : areas) {
      Rect expected{c.width, c.height, 0, 0};
      for (int x = 0; x < c.width; ++x) {
        const int column = fit.PictureColumn(x);
        if (column < area.left || column >= area.right) continue;
        expected.left = std::min(expected.left, x);
        expected.right = std::max(expected.right, x + 1);
      }
      for (int y = 0; y < c.height; ++y) {
        const int row = fit.PictureRow(y);
        if (row < area.top || row >= area.bottom) continue;
        expected.top = std::min(expected.top, y);
        expected.bottom = std::max(expected.bottom, y + 1);
      }
      if (expected.Empty()) expected = {};
      EXPECT_EQ(fit.WindowAreaOf(area), expected)
          << Name(c) << " area " << area.left << "," << area.top << "," << area.right << ","
          << area.bottom;
    }
  }
}

// In a window the picture is shown as it is from the top-left corner, as far
// as the window holds it; a window larger than the picture shows all of it.
TEST(PictureFit, UnscaledThePartOfThePictureTheWindowHoldsIsShownAsItIs) {
  struct Case {
    int windowWidth, windowHeight, pictureWidth, pictureHeight;
    Rect shown;
  };
  const Case cases[] = {
      {800, 600, 800, 600, {0, 0, 800, 600}},   {1024, 768, 800, 600, {0, 0, 800, 600}},
      {640, 480, 1024, 768, {0, 0, 640, 480}},  {1024, 300, 800, 600, {0, 0, 800, 300}},
      {0, 0, 800, 600, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PictureFit fit = PictureFit::AsItIs(c.windowWidth, c.windowHeight, c.pictureWidth,
                                              c.pictureHeight);
    const std::string name = std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight);
    EXPECT_EQ(fit.WindowWidth(), c.windowWidth) << name;
    EXPECT_EQ(fit.WindowHeight(), c.windowHeight) << name;
    EXPECT_EQ(fit.Picture(), c.shown) << name;
    EXPECT_EQ(fit.Placed(), c.shown) << name;
    EXPECT_EQ(fit.WindowAreaOf(c.shown), c.shown) << name;
    if (c.shown.Empty()) continue;  // no pointer maps before the window has a size
    for (int x = -1; x <= c.shown.right; ++x) ASSERT_EQ(fit.PictureColumn(x), x) << name;
    for (int y = -1; y <= c.shown.bottom; ++y) ASSERT_EQ(fit.PictureRow(y), y) << name;
    for (int x = 0; x < c.shown.right; ++x) ASSERT_EQ(fit.WindowColumnOf(x), x) << name;
  }
}

TEST(PictureFit, ClicksOnAFullScreenOf1024x768LandOnTheScaledPixel) {
  const PictureFit fit(1024, 768, kGameWidth, kGameHeight);
  EXPECT_EQ(fit.PictureColumn(256), 200);
  EXPECT_EQ(fit.PictureRow(576), 450);
  EXPECT_EQ(fit.PictureColumn(255), 199);
}

}  // namespace
