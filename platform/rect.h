#pragma once
// The one rectangle type of the program, from the platform's blits up to the
// data kit's pictures: left, top, right, bottom in pixels, right and bottom
// exclusive.

#include <cstdint>

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};
