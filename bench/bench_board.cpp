// Board model costs on the largest board the games deal (15 x 15): the cluster
// search and explosion marking at every cell, as the end tests and the computer
// player run them each tick, against one whole settle (falls and column shifts,
// frame by frame on a screen) after a large cluster was removed.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "games/game_field.h"
#include "games/global.h"
#include "bench/bench_ratio.h"
#include "tests/support/board_game.h"

namespace {

constexpr int kColumns = 15;
constexpr int kRows = 15;
constexpr unsigned kSeed = 1234;
constexpr int kFrame = 30;
// The large cluster: three whole columns and a block beside them.
constexpr int kFirstFullColumn = 5;
constexpr int kLastFullColumn = 7;
constexpr int kBlockLastColumn = 11;
constexpr int kBlockFirstRow = 5;
constexpr int kBlockLastRow = 9;
constexpr int kClusterColor = 0;

bool InLargeCluster(int column, int row) {
  if (column >= kFirstFullColumn && column <= kLastFullColumn) return true;
  return column > kLastFullColumn && column <= kBlockLastColumn && row >= kBlockFirstRow &&
         row <= kBlockLastRow;
}

// Random colours, the large cluster painted in.
int ColorAt(int column, int row) {
  const int color = Rand() % kColorCount;
  return InLargeCluster(column, row) ? kClusterColor : color;
}

// The large-cluster board of the seed on the shared minimal game.
void Lay(SizedBoardGame& game) {
  SeedRand(kSeed);
  game.LayColors(kColumns, kRows, [](std::uint32_t cell) {
    return ColorAt(static_cast<int>(cell % kColumns), static_cast<int>(cell / kColumns));
  });
}

void QuietGlobals() {
  g_global.m_soundOn = false;
  g_global.m_easy = DifficultySettings{15, 209, 8};
  g_global.m_difficulty = &g_global.m_easy;
  g_global.m_speedCoef = 1.0;
}

void BM_ClusterSearch(benchmark::State& state) {
  QuietGlobals();
  CGameMap grid;
  grid.Resize(kColumns, kRows);
  SeedRand(kSeed);
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    grid.m_cells[cell] = std::make_unique<CPiece>(
        ColorAt(static_cast<int>(cell % kColumns), static_cast<int>(cell / kColumns)));
  for (auto _ : state) {
    int total = 0;
    for (std::uint32_t cell = 0; cell < grid.m_count; ++cell) {
      total += grid.GetClusterSize(cell);
      grid.ExplodeCluster(cell);
    }
    benchmark::DoNotOptimize(total);
    for (auto& piece : grid.m_cells) piece->m_exploding = false;
    grid.m_exploding = false;
  }
}
BENCHMARK(BM_ClusterSearch)->Unit(benchmark::kMicrosecond);

void BM_Settle(benchmark::State& state) {
  QuietGlobals();
  OWindow window;
  window.SetTickInterval(kFrame);
  OEngine screen(&window, 0, 0, kBoardAreaWidth + 2 * kBoardAreaX,
                 kBoardAreaHeight + 2 * kBoardAreaY);
  TestPictures pictures;
  SizedBoardGame game;
  game.Init(&screen, pictures.pieceTable.data(), pictures.bonusTable.data(), kBoardAreaX, kBoardAreaY, kBoardAreaWidth,
            kBoardAreaHeight);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Lay(game);
    game.m_map.ExplodeCluster(kFirstFullColumn);
    state.ResumeTiming();
    // A fade step large enough to end the fade at once: the cluster goes and
    // the falls start.
    game.UpdateExplosion(kFrame * 1000);
    while (game.m_map.m_moving) {
      screen.Tick(kFrame);
      game.Update(kFrame);
      ++frames;
    }
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Settle)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(BenchClock::Real);
  RunBenchmarks(&argc, argv, reporter);
  return reporter.PrintRatio("settle/search", "BM_Settle", "BM_ClusterSearch") ? 0 : 1;
}
