// One frame of the game screen (its tick: the game's update, the motion and
// the dirty-rectangle redraw) on the largest board of each game, while pieces
// explode and fall: whenever a board comes to rest a cluster is clicked. Runs
// the whole program on SDL's headless video driver. Judged against the 30 ms
// frame; the figure is the slowest game's.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_ratio.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "games/global.h"
#include "platform/keys.h"
#include "screens/data_folder.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

namespace {

constexpr double kFrameBudgetMilliseconds = 30;
constexpr const char* kGameNames[kGameCount] = {"Creator", "Fighter", "Destructor", "Duel",
                                                "Chaser"};

OMainWindow* s_window = nullptr;

void StartProgram() {
  const std::string folder = FindDataFolder("../game");
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "no data folder at %s\n", folder.c_str());
    std::exit(1);
  }
  if (!g_global.LoadOrReport()) std::exit(kResourceFailureExitCode);
  s_window = new OMainWindow();
  s_window->noCaption = true;
  s_window->noSizingBorder = true;
  if (!s_window->Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight, kShowNormal)) {
    std::exit(1);
  }
  s_window->SetTickInterval(kFrameMilliseconds);
  s_window->Show();
  s_window->HandleMessage(PlatformEvent{.type = EventType::KeyDown, .key = kKeySpace});
}

// The lowest cluster the game takes explodes, so the next frames fade it and
// let the columns above it fall. In the Duel the computer's turns play on
// their own.
void StirBoard() {
  // A game that ended opened the game-over dialog: Esc, and the next game follows.
  for (int tries = 0; tries < 5 && g_currentScreen != g_gameScreen; ++tries) {
    g_currentScreen->OnKeyDown(kKeyEscape, 0);
  }
  CGameField& game = *g_gameScreen->currentGame;
  CGameMap& map = game.m_map;
  if (map.m_exploding || map.m_moving) return;
  if (&game == &g_gameScreen->duelGame && g_gameScreen->duelGame.GetWhoseTurn() != kPlayerTurn) {
    return;
  }
  for (std::uint32_t cell = map.m_count; cell-- > 0;) {
    if (map.At(cell) && map.GetClusterSize(cell) >= 2) {
      game.Click(static_cast<int>(cell));
      if (map.m_exploding) return;
    }
  }
  g_newGameNeeded = true;  // nothing left to click: a new board
}

// The game of `kind` at the skill level with the most cells, freshly dealt.
void StartGame(int kind) {
  AMyGame& screen = *g_gameScreen;
  int largest = 0;
  for (int level = 1; level < kDifficultyCount; ++level) {
    const auto cells = [kind](int l) {
      return g_global.m_boardSizes[kind][l][0] * g_global.m_boardSizes[kind][l][1];
    };
    if (cells(level) > cells(largest)) largest = level;
  }
  screen.level = largest;
  screen.score = 0;
  screen.pendingKind = kind;
  g_newGameNeeded = true;
  StirBoard();
  s_window->OnTick(kFrameMilliseconds);
}

void GameFrame(benchmark::State& state, int kind) {
  SeedRand(1);
  StartGame(kind);
  long long busy = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StirBoard();
    state.ResumeTiming();
    s_window->OnTick(kFrameMilliseconds);
    const CGameMap& map = g_gameScreen->currentGame->m_map;
    if (map.m_moving || map.m_exploding) ++busy;
    ++frames;
  }
  state.counters["busy"] = frames > 0 ? static_cast<double>(busy) / frames : 0;
  state.counters["shown"] = g_currentScreen == g_gameScreen && g_gameScreen->backBuffer ? 1 : 0;
}
std::string BenchmarkName(int kind) { return std::string("BM_GameFrame_") + kGameNames[kind]; }

void RegisterGames() {
  for (int kind = 0; kind < kGameCount; ++kind) {
    benchmark::RegisterBenchmark(BenchmarkName(kind).c_str(), GameFrame, kind)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::filesystem::path saveHome = std::filesystem::temp_directory_path() /
                                         ("plk_bench_game_frame_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
  StartProgram();
  RegisterGames();
  RatioReporter reporter(BenchClock::Real);
  RunBenchmarks(&argc, argv, reporter);
  s_window->OnDestroy();
  delete s_window;
  std::filesystem::remove_all(saveHome);
  double slowest = 0;
  for (int kind = 0; kind < kGameCount; ++kind) {
    slowest = std::max(slowest, reporter.Time(BenchmarkName(kind)));
  }
  if (slowest <= 0) return 1;
  // The times are in microseconds.
  std::printf("ratio game_frame/frame_budget = %.4f\n", slowest / 1000 / kFrameBudgetMilliseconds);
  return 0;
}
