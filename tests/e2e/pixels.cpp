// Takes screenshots of the X display as raw 8-bit RGB (as ImageMagick reads
// "rgb:") and reads one once to answer about many of its pixels in one call:
// no test starts a process per pixel. Coordinates are relative to an origin
// (the window's client corner on the display).
//   e2e_pixels [--grab] <file.rgb> <width> <origin x> <origin y> [command]
//       --grab first writes the whole display of $DISPLAY, <width> pixels
//       wide, to the file; then the command, if any, reads the file:
//   at <x,y>...         the colour RRGGBB of each point, one a line; "-" outside
//   sum <x> <y> <w> <h> a checksum of the region's pixels (inside the picture)
//   differ <other.rgb> <x> <y> <w> <h> <other x> <other y>
//                       how many pixels of the region differ from those of
//                       the region of that size at (other x, other y) of the
//                       other picture
//   count <x> <y> <w> <h> <RRGGBB> <tolerance>
//                       how many pixels of the region lie within tolerance of
//                       the colour in every channel
//   bounds <RRGGBB>     "left top right bottom" of the pixels of exactly that
//                       colour in the whole picture (right and bottom
//                       inclusive), "-" when there are none
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Picture {
  std::vector<unsigned char> bytes;
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;

  bool Inside(int x, int y) const {
    return x + originX >= 0 && y + originY >= 0 && x + originX < width && y + originY < height;
  }
  const unsigned char* At(int x, int y) const {
    return &bytes[(static_cast<std::size_t>(y + originY) * width + (x + originX)) * 3];
  }
};

struct Area {
  int x, y, w, h;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "e2e_pixels: %s\n", why.c_str());
  std::exit(2);
}

int Number(const char* text) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') Fail(std::string("not a number: ") + text);
  return static_cast<int>(value);
}

std::vector<unsigned char> Read(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) Fail(std::string("cannot read ") + path);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) Fail(std::string("cannot read ") + path);
  return bytes;
}

Picture Make(std::vector<unsigned char> bytes, const char* path, int width, int originX,
             int originY) {
  Picture picture;
  picture.bytes = std::move(bytes);
  if (width <= 0 || picture.bytes.size() % (static_cast<std::size_t>(width) * 3) != 0) {
    Fail(std::string(path) + " is not a picture " + std::to_string(width) + " pixels wide");
  }
  picture.width = width;
  picture.height = static_cast<int>(picture.bytes.size() / (static_cast<std::size_t>(width) * 3));
  picture.originX = originX;
  picture.originY = originY;
  return picture;
}

Area ReadArea(char** args, const Picture& picture) {
  Area region{Number(args[0]), Number(args[1]), Number(args[2]), Number(args[3])};
  if (region.w <= 0 || region.h <= 0 || !picture.Inside(region.x, region.y) ||
      !picture.Inside(region.x + region.w - 1, region.y + region.h - 1)) {
    Fail("region outside the picture");
  }
  return region;
}

void PrintColours(const Picture& picture, int count, char** points) {
  for (int i = 0; i < count; ++i) {
    int x = 0, y = 0;
    char tail = 0;
    if (std::sscanf(points[i], "%d,%d%c", &x, &y, &tail) != 2) {
      Fail(std::string("not a point x,y: ") + points[i]);
    }
    if (!picture.Inside(x, y)) {
      std::puts("-");
      continue;
    }
    const unsigned char* p = picture.At(x, y);
    std::printf("%02X%02X%02X\n", p[0], p[1], p[2]);
  }
}

// FNV-1a over the region's bytes, row by row.
void PrintSum(const Picture& picture, Area region) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (int y = region.y; y < region.y + region.h; ++y) {
    const unsigned char* row = picture.At(region.x, y);
    for (int i = 0; i < region.w * 3; ++i) hash = (hash ^ row[i]) * 1099511628211ULL;
  }
  std::printf("%016llx\n", static_cast<unsigned long long>(hash));
}

void PrintDiffering(const Picture& picture, Area region, const Picture& other,
                    Area otherArea) {
  long count = 0;
  for (int y = 0; y < region.h; ++y) {
    for (int x = 0; x < region.w; ++x) {
      const unsigned char* here = picture.At(region.x + x, region.y + y);
      const unsigned char* there = other.At(otherArea.x + x, otherArea.y + y);
      count += std::memcmp(here, there, 3) != 0 ? 1 : 0;
    }
  }
  std::printf("%ld\n", count);
}

struct Colour {
  int channels[3];
};

Colour ReadColour(const char* colour) {
  unsigned want = 0;
  char tail = 0;
  if (std::sscanf(colour, "%6x%c", &want, &tail) != 1) Fail(std::string("not a colour: ") + colour);
  return {{static_cast<int>(want >> 16), static_cast<int>((want >> 8) & 0xFF),
           static_cast<int>(want & 0xFF)}};
}

void PrintCount(const Picture& picture, Area region, const char* colour, int tolerance) {
  const Colour want = ReadColour(colour);
  const int* channels = want.channels;
  long count = 0;
  for (int y = region.y; y < region.y + region.h; ++y) {
    for (int x = region.x; x < region.x + region.w; ++x) {
      const unsigned char* p = picture.At(x, y);
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - channels[c]) <= tolerance;
      count += near ? 1 : 0;
    }
  }
  std::printf("%ld\n", count);
}

void PrintBounds(const Picture& picture, const char* colour) {
  const Colour want = ReadColour(colour);
  const unsigned char bytes[3] = {static_cast<unsigned char>(want.channels[0]),
                                  static_cast<unsigned char>(want.channels[1]),
                                  static_cast<unsigned char>(want.channels[2])};
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (std::memcmp(&picture.bytes[(static_cast<std::size_t>(y) * picture.width + x) * 3], bytes,
                      3) != 0) {
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) {
    std::puts("-");
    return;
  }
  std::printf("%d %d %d %d\n", left - picture.originX, top - picture.originY,
              right - picture.originX, bottom - picture.originY);
}

// Where a colour channel sits in a pixel of the display, and its top value.
struct Channel {
  unsigned long mask;
  int shift = 0;
  unsigned long top = 0;

  explicit Channel(unsigned long m) : mask(m) {
    while (m != 0 && (m & 1) == 0) {
      m >>= 1;
      ++shift;
    }
    top = m;
    if (top == 0) Fail("the display is not true colour");
  }
  unsigned char Of(unsigned long pixel) const {
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
  }
};

// The display's pixels, also written to the file.
std::vector<unsigned char> Grab(const char* path, int width) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Fail("cannot open the display");
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  if (attributes.width != width) Fail("the display is not " + std::to_string(width) + " pixels wide");
  XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes,
                            ZPixmap);
  if (image == nullptr) Fail("cannot read the display");
  const Channel channels[3] = {Channel(image->red_mask), Channel(image->green_mask),
                               Channel(image->blue_mask)};
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(attributes.width) * attributes.height * 3);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      // Any depth: 16-bit displays keep two bytes a pixel.
      const unsigned long pixel = XGetPixel(image, x, y);
      for (const Channel& channel : channels) bytes.push_back(channel.Of(pixel));
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail(std::string("cannot write ") + path);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const bool grab = argc > 1 && std::string(argv[1]) == "--grab";
  char** args = argv + (grab ? 2 : 1);
  int count = argc - (grab ? 2 : 1);
  if (count < 4 || (!grab && count < 5)) {
    Fail("usage: e2e_pixels [--grab] <file.rgb> <width> <origin x> <origin y> [at|sum|differ|count|bounds ...]");
  }
  const int width = Number(args[1]);
  std::vector<unsigned char> bytes = grab ? Grab(args[0], width) : Read(args[0]);
  if (count == 4) return 0;
  const Picture picture = Make(std::move(bytes), args[0], width, Number(args[2]), Number(args[3]));
  const std::string command = args[4];
  args += 5;
  count -= 5;
  if (command == "at") {
    PrintColours(picture, count, args);
  } else if (command == "sum" && count == 4) {
    PrintSum(picture, ReadArea(args, picture));
  } else if (command == "differ" && count == 7) {
    const Picture other = Make(Read(args[0]), args[0], width, picture.originX, picture.originY);
    const Area region = ReadArea(args + 1, picture);
    char* otherArgs[4] = {args[5], args[6], args[3], args[4]};
    PrintDiffering(picture, region, other, ReadArea(otherArgs, other));
  } else if (command == "count" && count == 6) {
    PrintCount(picture, ReadArea(args, picture), args[4], Number(args[5]));
  } else if (command == "bounds" && count == 1) {
    PrintBounds(picture, args[0]);
  } else {
    Fail("unknown command or wrong arguments: " + command);
  }
  return 0;
}
