// One frame of the game screen (its tick: the game's update, the motion and
// the dirty-rectangle redraw) on the largest board of each game, while pieces
// explode and fall: whenever a board comes to rest a cluster is clicked. Runs
// the whole program on SDL's headless video driver. Judged against the 30 ms
// frame; the figure is the slowest game's.
#include <algorithm>
#include <filesystem>
#include <string>

#include "bench/bench_program.h"
#include "bench/bench_ratio.h"
#include "engine/random.h"

namespace {

constexpr double kFrameBudgetMilliseconds = 30;
constexpr const char* kGameNames[kGameCount] = {"Creator", "Fighter", "Destructor", "Duel",
                                                "Chaser"};

OMainWindow* s_window = nullptr;

void GameFrame(benchmark::State& state, int kind) {
  SeedRand(1);
  StartBenchGame(*s_window, kind);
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
  const std::filesystem::path saveHome = EnterBenchProgram("plk_bench_game_frame");
  s_window = new OMainWindow();
  StartBenchWindow(*s_window);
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
