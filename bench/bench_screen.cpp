// One tick of an 800 x 600 screen in front of a background picture, with 200
// piece-sized clips of which 20 move: redrawn by dirty rectangles and redrawn
// whole, beside one memcpy of a whole frame in the same run. The window copies
// blits into a canvas of its own, as the real platform does. Times are CPU
// time in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "platform/platform.h"
#include "bench/bench_ratio.h"

namespace {

constexpr int kWidth = kGameWidth;
constexpr int kHeight = kGameHeight;
constexpr int kPieces = 200;
constexpr int kMoving = 20;
constexpr int kPieceSize = 40;
constexpr int kColumns = 20;
constexpr int kKey = 0xFF00FF;
// The same 30 ms goes to the window's tick interval and to each OEngine::Tick call.
constexpr int kTick = 30;
// The moving pieces turn back after this many ticks, so the scene stays put.
constexpr int kTurnTicks = 40;

// A platform that only keeps the window's picture: Blit copies into it.
class CanvasPlatform : public Platform {
 public:
  // Installs itself as the platform on construction. It keeps what SetPlatform returns so the
  // destructor can put that platform back.
  CanvasPlatform() : canvas(static_cast<std::size_t>(kWidth) * kHeight * 3) {
    previous = SetPlatform(this);
  }
  ~CanvasPlatform() override { SetPlatform(previous); }

  // Copies each source row into the packed canvas, clipped to the canvas bounds. For example, a
  // 40-pixel-wide source at x = -10 gives left 0 and right 30, so 30 pixels are copied, starting
  // 10 pixels into the source row.
  void Blit(const PixelView& source, int x, int y) override {
    for (int row = 0; row < source.height; ++row) {
      const int line = y + row;
      if (line < 0 || line >= kHeight) continue;
      const int left = std::max(x, 0);
      const int right = std::min(x + source.width, kWidth);
      if (left >= right) continue;
      std::memcpy(&canvas[(static_cast<std::size_t>(line) * kWidth + left) * 3],
                  source.top + row * source.rowStep + 3 * (left - x),
                  static_cast<std::size_t>(right - left) * 3);
    }
  }
  // Everything after Blit is a no-op or a fixed answer, so only the copy into the canvas costs
  // time.
  void Present() override {}
  bool RegisterWindowClass(const char*, int) override { return true; }
  std::string NoDesktopMessage() const override { return {}; }
  bool CreateMainWindow(const char*, int, int, bool, bool) override { return true; }
  void DestroyMainWindow() override {}
  bool HasWindow() const override { return true; }
  void GetClientSize(int* width, int* height) override {
    *width = kWidth;
    *height = kHeight;
  }
  void ShowMainWindow(bool) override {}
  void Minimize(bool) override {}
  void SetWindowRect(int, int, int, int) override {}
  bool GetWindowPos(int*, int*) override { return false; }
  bool HasFocus() override { return true; }
  bool SetFullScreen(bool) override { return false; }
  void SetDragTest(std::function<bool(int, int)>) override {}
  bool PollEvent(PlatformEvent*) override { return false; }
  void WaitEvent(int) override {}
  void PostQuit(int) override {}
  std::uint32_t Milliseconds() override { return 0; }
  int GetModifiers() override { return 0; }
  void GetCursorPos(int* x, int* y) override { *x = *y = -1; }
  void GetDesktopSize(int* width, int* height) override { GetClientSize(width, height); }
  bool GetClipboardText(std::string*) override { return false; }
  void MessageBox(const char*, const char*) override {}
  bool OpenUrl(const char*) override { return false; }

  // kWidth x kHeight pixels of three bytes each, with rows packed kWidth * 3 bytes apart.
  std::vector<unsigned char> canvas;

 private:
  Platform* previous = nullptr;
};

// A shaded piece on key-coloured corners, like the board's.
std::unique_ptr<OClip> PiecePrototype() {
  auto* picture = new OBitmap(kPieceSize, kPieceSize);
  const int radius = kPieceSize / 2;
  for (int y = 0; y < kPieceSize; ++y) {
    unsigned char* row = picture->Row(y);
    for (int x = 0; x < kPieceSize; ++x) {
      const int dx = x - radius;
      const int dy = y - radius;
      // A pixel is inside when it lies within a circle of radius 20 about the centre. The corners
      // outside it get the key colour, with byte 0 taken from the key's low byte.
      const bool inside = dx * dx + dy * dy < radius * radius;
      // Brighter toward the top left: shade is 180 at dx = dy = -10, 160 at the centre and 140 at
      // dx = dy = 10. It never exceeds 200, so every channel fits in a byte.
      const int shade = 120 + 2 * (radius - dx / 2 - dy / 2);
      row[3 * x + 0] = inside ? static_cast<unsigned char>(shade / 3) : kKey & 0xFF;
      row[3 * x + 1] = inside ? static_cast<unsigned char>(shade / 2) : (kKey >> 8) & 0xFF;
      row[3 * x + 2] = inside ? static_cast<unsigned char>(shade) : (kKey >> 16) & 0xFF;
    }
  }
  picture->SetColorKey(kKey);
  auto clip = std::make_unique<OClip>();
  clip->AddFrame(picture);
  return clip;
}

std::unique_ptr<OClip> Background() {
  auto* picture = new OBitmap(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    unsigned char* row = picture->Row(y);
    // Byte i of row y is i / 7 + y cut to 8 bits, a gradient that differs from row to row.
    for (int i = 0; i < 3 * kWidth; ++i) row[i] = static_cast<unsigned char>(i / 7 + y);
  }
  auto clip = std::make_unique<OClip>();
  clip->AddFrame(picture);
  clip->z = 100;
  return clip;
}

class BoardScene {
 public:
  explicit BoardScene(DrawMode mode) : screen(&window, 0, 0, kWidth, kHeight) {
    window.SetTickInterval(kTick);
    screen.drawMode = mode;
    // AddClip takes a raw pointer, so the unique_ptr gives up the background here.
    screen.AddClip(Background().release());
    const auto prototype = PiecePrototype();
    for (int i = 0; i < kPieces; ++i) {
      auto* piece = new OClip(prototype.get());
      // Pieces sit 39 pixels apart in 20 columns, overlapping their neighbours by one pixel.
      // Column 19 spans x = 751 to 790, and the ten rows, 55 apart, end at y = 545.
      piece->x = 10 + (i % kColumns) * (kPieceSize - 1);
      piece->y = 10 + (i / kColumns) * (kPieceSize + 15);
      // Every tenth piece moves, as falling and sliding pieces do.
      if (i % (kPieces / kMoving) == 0) piece->vy = 1;
      screen.AddClip(piece);
    }
    screen.SortByDepth();
    screen.Show(&current);
  }

  void Tick() {
    screen.Tick(kTick);
    // On ticks 40, 80 and so on every clip's vy is negated, so the moving pieces go back and forth
    // over the same span.
    if (++ticks % kTurnTicks != 0) return;
    for (const auto& clip : screen.drawingList) clip->vy = -clip->vy;
  }

 private:
  // Declared first, so the canvas platform is installed before window and screen are built and is
  // restored only after they are destroyed.
  CanvasPlatform platform;
  OWindow window;
  OEngine screen;
  OEngine* current = nullptr;
  int ticks = 0;
};

void BM_TickDirty(benchmark::State& state) {
  BoardScene scene(DrawDirty);
  for (auto _ : state) {
    scene.Tick();
    benchmark::ClobberMemory();
  }
}

void BM_TickFull(benchmark::State& state) {
  BoardScene scene(DrawFull);
  for (auto _ : state) {
    scene.Tick();
    benchmark::ClobberMemory();
  }
}

void BM_Memcpy(benchmark::State& state) {
  OBitmap source(kWidth, kHeight);
  OBitmap destination(kWidth, kHeight);
  // Copies stride * height bytes, the whole pixel buffer including any row padding.
  const std::size_t bytes = std::size_t{source.pixels->stride} * kHeight;
  for (auto _ : state) {
    std::memcpy(destination.GetBits(), source.GetBits(), bytes);
    benchmark::ClobberMemory();
  }
}


}  // namespace

BENCHMARK(BM_TickDirty)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFull)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // CPU time, so the figures leave out time when the process is not running.
  RatioReporter reporter(BenchClock::Cpu);
  RunBenchmarks(&argc, argv, reporter);
  std::printf("tick dirty = %.1f us\ntick full = %.1f us\nmemcpy = %.1f us (CPU time)\n",
              reporter.Time("BM_TickDirty"), reporter.Time("BM_TickFull"),
              reporter.Time("BM_Memcpy"));
  // Bitwise & rather than &&, so the second ratio line prints even when the first pair did not
  // run.
  const bool ok = reporter.PrintRatio("dirty/full", "BM_TickDirty", "BM_TickFull") &
                  reporter.PrintRatio("full/memcpy", "BM_TickFull", "BM_Memcpy");
  return ok ? 0 : 1;
}
