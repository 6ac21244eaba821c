// Start-up: from reading the resource settings to the first frame of the game
// screen, with every clip file loaded and every screen built (the intro is
// ended at once). Runs on SDL's headless video driver, so what is measured is
// the program's own work. Judged against the 30 ms frame.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_ratio.h"
#include "engine/screen.h"
#include "games/global.h"
#include "platform/keys.h"
#include "screens/data_folder.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

namespace {

constexpr double kFrameBudgetMilliseconds = 30;

void EnterDataFolder() {
  const std::string folder = FindDataFolder("../game");
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "no data folder at %s\n", folder.c_str());
    std::exit(1);
  }
}

void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!g_global.LoadOrReport()) {
      state.SkipWithError("no resource file");
      break;
    }
    OMainWindow window;
    window.backgroundColor = 0;
    window.noCaption = true;
    window.noSizingBorder = true;
    if (!window.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight, kShowNormal)) {
      state.SkipWithError("no window");
      return;
    }
    window.SetTickInterval(kFrameMilliseconds);
    window.Show();
    // A key ends the intro; the game screen draws its first frame.
    window.HandleMessage(PlatformEvent{.type = EventType::KeyDown, .key = kKeySpace});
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
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::filesystem::path saveHome =
      std::filesystem::temp_directory_path() / ("plk_bench_startup_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
  EnterDataFolder();
  RatioReporter reporter(BenchClock::Real);
  RunBenchmarks(&argc, argv, reporter);
  std::filesystem::remove_all(saveHome);
  const double startup = reporter.Time("BM_Startup");
  if (startup <= 0) return 1;
  std::printf("ratio startup/frame_budget = %.3f\n", startup / kFrameBudgetMilliseconds);
  return 0;
}
