#pragma once
// Writes the kit's clip descriptions as clip files with the clip-file builder.

#include <string>

#include "tools/art.h"

// Writes clip.path under gameFolder; false when the file cannot be written or
// a JPEG picture cannot be coded. The same clip gives the same bytes every time.
bool WriteArtClip(const ArtClip& clip, const std::string& gameFolder);
