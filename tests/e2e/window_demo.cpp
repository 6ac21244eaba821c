// A real window for the end-to-end test: shows a known picture, answers a
// left click with a white square centred on it, goes full screen on F2 and
// back on F4, and closes on Esc. It prints what it handled, one line each, so
// the test can wait for it.
#include <cstdio>
#include <cstdlib>

#include "engine/bitmap.h"
#include "engine/window.h"
#include "platform/keys.h"

namespace {

constexpr int kQuadrantColors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr int kPatchColor = 0x808080;
constexpr int kMarkColor = 0xFFFFFF;
constexpr int kMarkSize = 20;
constexpr int kWindowX = 50;
constexpr int kWindowY = 40;

class DemoWindow : public OWindow {
 public:
  bool OnCreate() override {
    if (!picture.Create(kGameWidth, kGameHeight, 0) || !patch.Create(200, 200, kPatchColor) ||
        !mark.Create(kMarkSize, kMarkSize, kMarkColor)) {
      return false;
    }
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const int left = (quadrant % 2) * kGameWidth / 2;
      const int top = (quadrant / 2) * kGameHeight / 2;
      const Rect area{left, top, left + kGameWidth / 2, top + kGameHeight / 2};
      picture.fillColor = kQuadrantColors[quadrant];
      picture.Fill(&area);
    }
    return true;
  }
  void OnPaint(int) override {
    Blit(&picture, 0, 0);
    // Only the middle 100 x 100 of the patch, landing where it lies in it:
    // client (350, 250) to (449, 349).
    const Rect middle{50, 50, 150, 150};
    Blit(&patch, 300, 200, &middle);
  }
  void OnTick(int) override {
    if (!announced) std::printf("ticking\n");
    announced = true;
    std::fflush(stdout);
  }
  void OnLButtonUp(int x, int y) override {
    Blit(&mark, x - kMarkSize / 2, y - kMarkSize / 2);
    int cursorX = 0, cursorY = 0;
    GetCursorPos(&cursorX, &cursorY);
    std::printf("click %d %d cursor %d %d\n", x, y, cursorX, cursorY);
    std::fflush(stdout);
  }
  void OnKeyDown(int key, int) override {
    std::printf("key %d\n", key);
    std::fflush(stdout);
    if (key == kKeyEscape) Close();
    if (key == kKeyF2) std::printf("full screen %d\n", SetFullScreen() ? 1 : 0);
    if (key == kKeyF1 + 3) std::printf("windowed %d\n", SetWindowed() ? 1 : 0);
    std::fflush(stdout);
  }
  void OnDestroy() override {
    std::printf("destroyed\n");
    std::fflush(stdout);
  }

 private:
  OBitmap picture, patch, mark;
  bool announced = false;
};

}  // namespace

int main() {
  DemoWindow window;
  window.backgroundColor = 0;
  window.noCaption = true;
  window.noSizingBorder = true;
  if (!window.Create("Plinkora e2e", "OMainWindow", kGameWidth, kGameHeight, kShowNormal)) {
    return 1;
  }
  window.SetTickInterval(30);
  window.SetPosition(kWindowX, kWindowY, 0, 0);
  window.Show();
  window.reportFrames = std::getenv("PLK_REPORT_FRAMES") != nullptr;
  return window.Run();
}
