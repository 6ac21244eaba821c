#pragma once
// Clips for the clip and clip-file tests, on the pictures of screen_fixtures.h.

#include "engine/clip.h"
#include "tests/engine/screen_fixtures.h"

// Appends `count` 4 x 4 frames to the clip, frame i of colour i + 1, each
// with `action`.
inline void AddFrames(OClip& clip, int count, int action = ActionNext) {
  for (int i = 0; i < count; ++i) {
    clip.AddFrame(SolidPicture(4, 4, i + 1));
    clip.SetFrameAction(action, 0, 0, i, -1);
  }
}
