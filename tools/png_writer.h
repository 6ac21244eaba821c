#pragma once
// A small PNG encoder (8-bit RGB, uncompressed deflate blocks) for review
// pictures such as the contact sheet of the data kit; the game reads no PNG.

#include <cstdint>
#include <string>
#include <vector>

// pixels: 0xRRGGBB, rows from the top. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels);
