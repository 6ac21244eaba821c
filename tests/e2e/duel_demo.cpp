// A real window for the Duel's end-to-end test: a seeded Duel on the game
// screen's board rectangle, with the game's own pictures, pointer moves and
// clicks passed to it as the game screen passes them (clicks only on the
// player's turn), and the computer answering. It prints the turn, the range
// and both scores whenever they change, so the test can wait for them; Esc
// closes it. Run it in the game folder: the game opens its pictures by
// relative names.
//   e2e_duel_demo <seed>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/clip.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "games/global.h"
#include "games/turn_game.h"
#include "platform/keys.h"

namespace {

constexpr int kFrame = 30;
constexpr int kBackground = 0xA4A4FC;

class DuelWindow : public OWindow {
 public:
  explicit DuelWindow(unsigned seed) : seed(seed) {}

  bool OnCreate() override {
    if (!g_global.Load(kResourceFileName) || !LoadPictures()) {
      std::printf("data missing\n");
      return false;
    }
    g_global.m_soundOn = false;
    g_global.m_pieceClips = pieces.data();
    screen = std::make_unique<OEngine>(this, 0, 0, kGameWidth, kGameHeight);
    screen->drawMode = DrawDirty;
    screen->backgroundColor = kBackground;
    screen->Show(nullptr);
    duel.Init(screen.get(), pieces.data(), bonus.data(), kBoardAreaX, kBoardAreaY,
              kBoardAreaWidth, kBoardAreaHeight);
    SeedRand(seed);
    const auto& size = g_global.m_boardSizes[kGameDuel][kDifficultyEasy];
    if (!duel.NewGame(size[kBoardColumns], size[kBoardRows])) return false;
    duel.NewLevel();
    screen->SortByDepth();
    screen->RedrawAll();
    return true;
  }
  void OnTick(int elapsed) override {
    screen->Tick(elapsed);
    duel.Update(static_cast<int>(elapsed * g_global.m_speedCoef));
    screen->SortByDepth();
    Report();
  }
  void OnPaint(int) override { screen->RedrawAll(); }
  void OnMouseMove(int x, int y) override { duel.Hover(duel.GetCellAt(x, y)); }
  void OnLButtonUp(int x, int y) override {
    if (duel.GetWhoseTurn() == kPlayerTurn) duel.Click(duel.GetCellAt(x, y));
  }
  void OnKeyDown(int key, int) override {
    if (key == kKeyEscape) Close();
  }
  void OnDestroy() override {
    duel.Clear();
    screen.reset();
    for (auto& clip : pieces) delete clip;
    for (auto& clip : bonus) delete clip;
  }

 private:
  bool LoadPictures() {
    bool loaded = true;
    for (int skin = 0; skin < kSkinCount; ++skin)
      for (int color = 0; color < kColorCount; ++color) {
        char path[32];
        std::snprintf(path, sizeof path, "clp/%d%d.clp", skin, color + 1);
        OClip*& clip = pieces[skin * kColorCount + color];
        clip = new OClip();
        loaded = clip->LoadFromFile(path) && loaded;
      }
    for (auto& clip : bonus) clip = new OClip();
    return loaded;
  }

  void Report() {
    const char* state = duel.m_gameOver ? "over" : duel.GetWhoseTurn() == kPlayerTurn ? "player"
                                                                                      : "computer";
    char line[128];
    std::snprintf(line, sizeof line, "turn %s %d %d scores %d %d", state, duel.m_curentSeries,
                  duel.m_series, g_global.m_score, duel.m_compScores);
    if (line == reported) return;
    reported = line;
    std::printf("%s\n", line);
    std::fflush(stdout);
  }

  unsigned seed;
  std::array<OClip*, kPieceClipCount> pieces{};
  std::array<OClip*, kBonusClipCount> bonus{};
  std::unique_ptr<OEngine> screen;
  CTurnGame duel;
  std::string reported;
};

}  // namespace

int main(int argc, char** argv) {
  DuelWindow window(argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1);
  window.backgroundColor = 0;
  window.noCaption = true;
  window.noSizingBorder = true;
  if (!window.Create("Plinkora Duel e2e", "OMainWindow", kGameWidth, kGameHeight, kShowNormal))
    return 1;
  window.SetTickInterval(kFrame);
  window.Show();
  window.reportFrames = std::getenv("PLK_REPORT_FRAMES") != nullptr;
  return window.Run();
}
