#pragma once
// Small pictures and clips for the clip and clip-file tests.

#include <cstdint>
#include <memory>

#include "engine/bitmap.h"
#include "engine/clip.h"

// A width x height picture of one colour (0xRRGGBB).
inline OBitmap* SolidPicture(int width, int height, std::int32_t color) {
  auto* picture = new OBitmap();
  picture->Create(width, height, color);
  return picture;
}

// The colour of pixel (x, y), y = 0 being the top row.
inline std::int32_t PixelAt(const OBitmap& picture, int x, int y) {
  const unsigned char* p = picture.Row(y) + 3 * x;
  return p[0] | p[1] << 8 | p[2] << 16;
}

// A clip of `count` 4 x 4 frames, frame i of colour i + 1, each with `action`.
inline void AddFrames(OClip& clip, int count, int action = ActionNext) {
  for (int i = 0; i < count; ++i) {
    clip.AddFrame(SolidPicture(4, 4, i + 1));
    clip.SetFrameAction(action, 0, 0, i, -1);
  }
}
