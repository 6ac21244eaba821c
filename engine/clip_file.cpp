#include "engine/clip.h"

// The clip-file reader lands in the next change; until then no file loads.
bool OClip::LoadFromFile(const char* /*path*/) {
  Clear();
  Reset();
  return false;
}
