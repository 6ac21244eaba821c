// Review tool, not part of the game: loads the generated clip files the way the
// game does and composes one PNG: the game screen, the intro and the dialogs
// put together as the program places their pictures, then every frame of every
// clip file.
//   plk_contact_sheet <game folder> <sheet.png>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "tools/png_writer.h"

namespace {

// Fill of the whole sheet behind everything; kScreen fills each dialog's area.
constexpr std::uint32_t kSheetBackground = 0x505058;
constexpr std::uint32_t kScreen = 0xA4A4FC;

// A plain 0xRRGGBB picture stored row by row from the top; Put ignores points outside the bounds,
// while Get does not check them.
struct Sheet {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  Sheet(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  void Put(int x, int y, std::uint32_t color) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = color;
  }
  std::uint32_t Get(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  void FillRect(int x, int y, int w, int h, std::uint32_t color) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) Put(x + i, y + j, color);
    }
  }
};

// Frame bytes are stored blue, green, red, so bytes 2, 1, 0 of the pixel become red, green, blue
// of 0xRRGGBB.
std::uint32_t PixelOf(const OBitmap& picture, int x, int y) {
  const unsigned char* p = picture.Row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Per channel: below + (above - below) * alpha, rounded. Below 0x00, above 0xFF and alpha 0.6 give
// 153.5, stored as 0x99.
std::uint32_t Blend(std::uint32_t below, std::uint32_t above, float alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float a = static_cast<float>((above >> shift) & 0xFF), b = static_cast<float>((below >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(b + (a - b) * alpha + 0.5f) << shift;
  }
  return out;
}

// Draws a frame as the engine does: pixels of the colour key are left out;
// alpha < 1 blends (the intro's pulsing picture).
void Blit(Sheet& sheet, const OBitmap& frame, int x, int y, float alpha = 1) {
  for (int j = 0; j < frame.pixels->height; ++j) {
    for (int i = 0; i < frame.pixels->width; ++i) {
      const std::uint32_t color = PixelOf(frame, i, j);
      // A negative key draws every pixel; otherwise only exact matches with the key are skipped.
      if (frame.colorKey >= 0 && color == static_cast<std::uint32_t>(frame.colorKey)) continue;
      // The frame's own offsets move it from (x, y), as frame records place images relative to the
      // clip.
      const int tx = x + i + frame.xOffset, ty = y + j + frame.yOffset;
      if (tx < 0 || ty < 0 || tx >= sheet.width || ty >= sheet.height) continue;
      sheet.Put(tx, ty, alpha >= 1 ? color : Blend(sheet.Get(tx, ty), color, alpha));
    }
  }
}

// A square area average of the first frame, `size` pixels across: the board's
// look of a piece (the game scales pieces to the cell).
void BlitScaled(Sheet& sheet, const OBitmap& frame, int x, int y, int size) {
  // Only the width is read, so the frame is treated as square. Sheet pixel i averages source
  // columns i * source / size up to (i + 1) * source / size; with source 96 and size 48, each
  // sheet pixel averages a 2 x 2 block.
  const int source = frame.pixels->width;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      float sum[3] = {0, 0, 0};
      int count = 0;
      for (int sy = j * source / size; sy < (j + 1) * source / size; ++sy) {
        for (int sx = i * source / size; sx < (i + 1) * source / size; ++sx, ++count) {
          const std::uint32_t c = PixelOf(frame, sx, sy);
          for (int k = 0; k < 3; ++k) sum[k] += static_cast<float>((c >> (8 * k)) & 0xFF);
        }
      }
      std::uint32_t color = 0;
      // max keeps an empty range from dividing by zero; such a pixel comes out 0.
      for (int k = 0; k < 3; ++k) color |= static_cast<std::uint32_t>(sum[k] / std::max(count, 1)) << (8 * k);
      sheet.Put(x + i, y + j, color);
    }
  }
}

// A bonus tool as the game shows it: alpha from its black and white pair.
void BlitTool(Sheet& sheet, const OClip& tool, int x, int y, int size) {
  // Each frame is first scaled onto its own scratch sheet so the two can be compared pixel by
  // pixel.
  Sheet black(size, size, 0), white(size, size, 0);
  BlitScaled(black, *tool.frames[0], 0, 0, size);
  BlitScaled(white, *tool.frames[1], 0, 0, size);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const std::uint32_t b = black.Get(i, j), w = white.Get(i, j);
      // Only green is compared. A pixel equal in both frames (difference 0) gets alpha 1; one at 0
      // in frame 0 and 255 in frame 1 (difference 255) gets alpha 0.
      const float alpha = 1 - static_cast<float>(((w >> 8) & 0xFF) - ((b >> 8) & 0xFF)) / 255.0f;
      if (alpha <= 0.01f) continue;
      std::uint32_t color = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        // Dividing frame 0's channel by alpha undoes its darkening: a channel of 64 at alpha 0.5
        // gives 128, capped at 255.
        const float c = std::min(255.0f, static_cast<float>((b >> shift) & 0xFF) / alpha);
        color |= static_cast<std::uint32_t>(c) << shift;
      }
      sheet.Put(x + i, y + j, Blend(sheet.Get(x + i, y + j), color, alpha));
    }
  }
}

// Loads each clip file on first use and keeps the clips in that order, which AllFrames later
// follows.
class Clips {
 public:
  explicit Clips(std::string folder) : folder_(std::move(folder)) {}

  const OClip& Get(const std::string& name) {
    for (const auto& [known, clip] : loaded_) {
      if (known == name) return *clip;
    }
    auto clip = std::make_unique<OClip>();
    // A failed load is reported, flagged and still cached, so it is reported once and later calls
    // return the same clip.
    if (!clip->LoadFromFile((folder_ + "/clp/" + name + ".clp").c_str())) {
      std::fprintf(stderr, "cannot load clp/%s.clp\n", name.c_str());
      failed_ = true;
    }
    loaded_.emplace_back(name, std::move(clip));
    return *loaded_.back().second;
  }

  // Frame f of sequence s (a clip of one sequence keeps its frames itself).
  const OBitmap* Frame(const std::string& name, int sequence = 0, int frame = 0) {
    const OClip& clip = Get(name);
    // With more than one sequence the frames come from that sequence; the sequence index is used
    // as given, while a frame index past the end gives nullptr.
    const auto& frames = clip.sequenceCount > 1 ? clip.sequences[static_cast<std::size_t>(sequence)]->frames
                                                : clip.frames;
    return frame < static_cast<int>(frames.size()) ? frames[static_cast<std::size_t>(frame)].get() : nullptr;
  }

  void Draw(Sheet& sheet, const std::string& name, int x, int y, int sequence = 0, int frame = 0) {
    if (const OBitmap* picture = Frame(name, sequence, frame)) Blit(sheet, *picture, x, y);
  }

  int Width(const std::string& name) { return Get(name).width; }
  int Height(const std::string& name) { return Get(name).height; }
  bool Failed() const { return failed_; }
  const std::vector<std::pair<std::string, std::unique_ptr<OClip>>>& All() const { return loaded_; }

 private:
  std::string folder_;
  std::vector<std::pair<std::string, std::unique_ptr<OClip>>> loaded_;
  bool failed_ = false;
};

// File name of a piece picture: skin digit, then colour + 1.
std::string PieceName(int skin, int color) {
  char name[24];
  // Skin 1 and colour 0 give "11".
  std::snprintf(name, sizeof name, "%d%d", skin, color + 1);
  return name;
}

void DrawNumber(Sheet& sheet, Clips& clips, int value, int digits, int x, int y, int spacing) {
  const int width = clips.Width("num");
  // Digits go right to left, value losing its last digit each step. The rightmost digit is always
  // drawn, so 0 shows as one digit; positions left of the number stay blank. For 36 in 7 digits, 6
  // goes at position 6 and 3 at position 5. The digit selects the sequence, and frame 5 of it is
  // drawn.
  for (int i = digits - 1; i >= 0; --i, value /= 10) {
    const bool lead = value == 0 && i < digits - 1;
    if (!lead) clips.Draw(sheet, "num", x + i * (width + spacing), y, value % 10, 5);
  }
}

void GameScreen(Sheet& sheet, Clips& clips, int ox, int oy) {
  clips.Draw(sheet, "jp9", ox, oy);
  // A Fighter board of 12 x 11 with its next row, cell 48.
  constexpr int kColumns = 12, kRows = 11, kCell = 580 / kColumns;
  for (int row = 3; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // A fixed mix of row and column giving colours 0 to 5, scattered-looking but the same on
      // every run.
      const int color = (row * 7 + column * 3 + (row * column) % 5) % 6;
      // Columns 0-3, 4-7 and 8-11 use skins 0, 1 and 2, so all three skins appear side by side.
      const int skin = column < 4 ? 0 : column < 8 ? 1 : 2;
      BlitScaled(sheet, *clips.Frame(PieceName(skin, color)), ox + 10 + column * kCell + 1, oy + 10 + row * kCell + 1, kCell);
    }
  }
  BlitTool(sheet, clips.Get("b4"), ox + 10 + 5 * kCell + 1, oy + 10 + 2 * kCell + 1, kCell);
  BlitTool(sheet, clips.Get("b0"), ox + 10 + 8 * kCell + 1, oy + 10 + 2 * kCell + 1, kCell);
  for (int i = 0; i < 7; ++i) {
    // The next row starts 586 - 48 = 538 pixels below the screen's top: seven pieces, then a tool
    // in the eighth cell.
    BlitScaled(sheet, *clips.Frame(PieceName(0, i % 6)), ox + 10 + i * kCell, oy + 586 - kCell, kCell);
  }
  BlitTool(sheet, clips.Get("cb1"), ox + 10 + 7 * kCell, oy + 586 - kCell, kCell);
  clips.Draw(sheet, "bg0", ox + 603, oy + 13, 0, 1);
  struct Placed {
    const char* name;
    int x, y, look;
  };
  // Each entry names a button clip, its place relative to the screen and the sequence drawn, which
  // chooses the button's look.
  for (const Placed& b : {Placed{"but11", 595, 33, 0}, Placed{"but0", 630, 45, 2}, Placed{"but1", 630, 77, 0},
                          Placed{"but2", 630, 110, 1}, Placed{"but3", 630, 142, 0}, Placed{"but8", 630, 175, 0},
                          Placed{"but6", 765, 10, 0}, Placed{"but4", 735, 10, 0}, Placed{"but5", 710, 10, 2},
                          Placed{"but23", 680, 10, 0}, Placed{"but24", 630, 400, 0}, Placed{"but25", 630, 430, 4},
                          Placed{"but26", 630, 460, 0}, Placed{"but27", 630, 490, 1}, Placed{"but28", 630, 520, 0}}) {
    clips.Draw(sheet, b.name, ox + b.x, oy + b.y, b.look);
  }
  DrawNumber(sheet, clips, 12345, 7, ox + 635, oy + 231, 4);
  clips.Draw(sheet, "bg1", ox + 680, oy + 254);
  DrawNumber(sheet, clips, 36, 7, ox + 633, oy + 276, 4);
  // Centred across 584 pixels using the clip's width.
  clips.Draw(sheet, "bg6", ox + (584 - clips.Width("bg6")) / 2, oy + 250);
  clips.Draw(sheet, "bg4", ox + (584 - clips.Width("bg4")) / 2, oy + 300);
}

void Intro(Sheet& sheet, Clips& clips, int ox, int oy) {
  sheet.FillRect(ox, oy, 400, 400, 0xC8C8C8);
  const OBitmap* still = clips.Frame("i1");
  OBitmap keyed(still);
  // The key is set on keyed rather than on the cached frame.
  keyed.SetColorKey(0x004129);
  Blit(sheet, keyed, ox, oy);
  Blit(sheet, *clips.Frame("i2"), ox + 3, oy + 62, 0.6f);
}

// A dialog: the screen colour, its picture at (5, 5) and its controls.
struct Control {
  const char* name;
  int x, y, look;
};

void Dialog(Sheet& sheet, Clips& clips, int ox, int oy, int w, int h, const char* picture,
            const std::vector<Control>& controls) {
  sheet.FillRect(ox, oy, w, h, kScreen);
  clips.Draw(sheet, picture, ox + 5, oy + 5);
  for (const Control& c : controls) clips.Draw(sheet, c.name, ox + c.x, oy + c.y, c.look);
}

void Dialogs(Sheet& sheet, Clips& clips, int ox, int oy) {
  const int ok = clips.Width("but16");
  Dialog(sheet, clips, ox, oy, 560, 560, "jp0",
         {{"but12", 560 - clips.Width("but13") - 70, 35, 0}, {"but13", 560 - clips.Width("but13") - 40, 35, 2},
          {"but22", (560 - clips.Width("but22")) / 2, 560 - clips.Height("but22") - 27, 0}});
  std::vector<Control> options = {{"but16", 50, 490, 0}, {"but17", 410 - clips.Width("but17") - 50, 490, 2},
                                  {"but9", 130, 390, 1}, {"but9", 130, 430, 0}};
  const int box = clips.Height("but10");
  // Three boxes stacked one box height apart below y 45, the middle one in look 1.
  for (int k = 0; k < 3; ++k) options.push_back({"but10", 130, 45 + (k + 1) * box, k == 1 ? 1 : 0});
  // Five boxes in a row, one pixel apart, the first three in look 1.
  for (int k = 0; k < 5; ++k) options.push_back({"but10", 108 + k * (clips.Width("but10") + 1), 252, k < 3 ? 1 : 0});
  Dialog(sheet, clips, ox + 580, oy, 410, 560, "jp1", options);
  // Six pieces of skin 1, one per colour, 40 pixels apart and 30 pixels across.
  for (int c = 0; c < 6; ++c) BlitScaled(sheet, *clips.Frame(PieceName(1, c)), ox + 580 + 81 + 40 * c, oy + 336, 30);
  Dialog(sheet, clips, ox + 1010, oy, 410, 560, "jp2",
         {{"but16", 40, 493, 0}, {"but18", 410 - clips.Width("but18") - 40, 493, 0}});
  const int box7 = (410 - clips.Width("but7")) / 2;
  Dialog(sheet, clips, ox + 1440, oy, 410, 310, "jp6",
         {{"bg3", (410 - clips.Width("bg3")) / 2, 70, 0}, {"but7", box7, 105, 0},
          {"bg2", (410 - clips.Width("bg2")) / 2, 170, 0}, {"but7", box7, 200, 0},
          {"but16", (410 - ok) / 2, 310 - clips.Height("but16") - 30, 0}});
  // Digits 15 pixels apart, placed inside the first box.
  DrawNumber(sheet, clips, 4321, 8, ox + 1440 + box7 + 55, oy + 115, 15);
  const int no = clips.Width("but20");
  Dialog(sheet, clips, ox + 1440, oy + 330, 360, 210, "jp5", {{"but19", 30, 130, 0}, {"but20", 360 - no - 30, 130, 2}});
}

void AllFrames(Sheet& sheet, Clips& clips, int ox, int oy, int width) {
  int x = ox, y = oy, rowHeight = 0;
  for (const auto& entry : clips.All()) {
    const OClip& clip = *entry.second;
    // A clip without sequences still gets one pass, over its own frames.
    const int sequences = std::max(clip.sequenceCount, 1);
    for (int s = 0; s < sequences; ++s) {
      const auto& frames = clip.sequenceCount > 1 ? clip.sequences[static_cast<std::size_t>(s)]->frames : clip.frames;
      for (const auto& frame : frames) {
        const int w = frame->pixels->width, h = frame->pixels->height;
        if (w > 300) continue;  // the big pictures are shown in place above
        // Flow layout: a frame that would pass the right edge starts a new row below the tallest
        // frame of the current one; frames and rows are 4 pixels apart.
        if (x + w > ox + width) {
          x = ox;
          y += rowHeight + 4;
          rowHeight = 0;
        }
        for (int j = 0; j < h; ++j) {
          // A checkerboard of 4-pixel squares behind the frame shows which pixels the key leaves
          // out.
          for (int i = 0; i < w; ++i) sheet.Put(x + i, y + j, ((i / 4 + j / 4) % 2) ? 0x9A9AA4 : 0x6C6C78);
        }
        // Subtracting the frame's offsets cancels the shift Blit adds, so the picture lands on its
        // checkerboard.
        Blit(sheet, *frame, x - frame->xOffset, y - frame->yOffset);
        x += w + 4;
        rowHeight = std::max(rowHeight, h);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <game folder> <sheet.png>\n", argv[0]);
    // Exit code 2 for bad usage, and 1 when the sheet cannot be written or any clip failed to
    // load.
    return 2;
  }
  Clips clips(argv[1]);
  Sheet sheet(1880, 2000, kSheetBackground);
  GameScreen(sheet, clips, 10, 10);
  Intro(sheet, clips, 830, 10);
  Dialogs(sheet, clips, 10, 630);
  // These calls only add the remaining clips to the cache so AllFrames shows their frames too;
  // pieces go in skin, then colour order.
  for (int skin = 0; skin < 3; ++skin) {
    for (int color = 0; color < 6; ++color) clips.Get(PieceName(skin, color));
  }
  for (const char* name : {"b1", "b2", "b3", "b5", "b6", "b7", "cb0", "cb2", "cb3", "cb4", "num", "bg5", "bg7",
                           "bg8", "bg9", "n0", "n2", "n3", "but14", "but15", "but21", "jp3", "jp4", "jp7", "jp8"}) {
    clips.Get(name);
  }
  AllFrames(sheet, clips, 10, 1220, 1860);
  if (!WritePng(argv[2], sheet.width, sheet.height, sheet.pixels)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  // The sheet is written even when some clips failed; the exit code then reports the failure.
  return clips.Failed() ? 1 : 0;
}
