// Start-up: from reading the resource settings to the first frame of the game
// screen, with every clip file loaded and every screen built (the intro is
// ended at once). Runs on SDL's headless video driver, so what is measured is
// the program's own work. Judged against the 30 ms frame.
#include <chrono>
#include <filesystem>

#include "bench/bench_program.h"
#include "bench/bench_ratio.h"

namespace {

constexpr double kFrameBudgetMilliseconds = 30;

void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OMainWindow window;
    StartBenchWindow(window);  // ends the intro, too
    window.OnTick(kFrameMilliseconds);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (g_currentScreen != g_gameScreen) state.SkipWithError("the game screen is not shown");
    window.OnDestroy();
  }
}
BENCHMARK(BM_Startup)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path saveHome = EnterBenchProgram("plk_bench_startup");
  RatioReporter reporter(BenchClock::Real);
  RunBenchmarks(&argc, argv, reporter);
  std::filesystem::remove_all(saveHome);
  const double startup = reporter.Time("BM_Startup");
  if (startup <= 0) return 1;
  std::printf("ratio startup/frame_budget = %.3f\n", startup / kFrameBudgetMilliseconds);
  return 0;
}
