#pragma once
// Small builders and readers of pictures and clips for the engine's tests.

#include "engine/bitmap.h"
#include "engine/clip.h"

// A picture of one colour, owned by the caller until given to a clip.
inline OBitmap* SolidPicture(int width, int height, int color, int xOffset = 0,
                             int yOffset = 0) {
  auto* picture = new OBitmap();
  picture->Create(width, height, color);
  picture->xOffset = xOffset;
  picture->yOffset = yOffset;
  return picture;
}

// The colour of look (sequence) `look` made by AddLooks.
inline int LookColor(int look) { return 0x102030 + 0x200000 * look; }

// Gives the clip `looks` sequences of one width x height frame each.
inline void AddLooks(OClip& clip, int looks, int width, int height) {
  for (int look = 0; look < looks; ++look) {
    clip.AddSequence()->AddFrame(SolidPicture(width, height, LookColor(look)));
  }
  clip.SetFrame(0, 0);
}

// The colour of a picture's pixel, 0xRRGGBB.
inline int PixelAt(const OBitmap& picture, int x, int y) {
  const unsigned char* p = picture.Row(y) + 3 * x;
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Sets a picture's pixel to a colour 0xRRGGBB.
inline void SetPixelAt(OBitmap& picture, int x, int y, int color) {
  unsigned char* p = picture.Row(y) + 3 * x;
  p[0] = color & 0xFF;
  p[1] = (color >> 8) & 0xFF;
  p[2] = (color >> 16) & 0xFF;
}
