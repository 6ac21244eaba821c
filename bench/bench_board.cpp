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

namespace {

constexpr int kColumns = 15;
constexpr int kRows = 15;
constexpr unsigned kSeed = 1234;
constexpr int kFrame = 30;
constexpr int kPicturePixels = 40;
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

class BenchGame : public CGameField {
 public:
  bool NewGame(int columns, int rows) override {
    CGameField::NewGame(columns, rows);
    RemoveAllPieces();
    if (!m_map.Resize(columns, rows)) return false;
    m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
    return true;
  }
  void Lay() {
    NewGame(kColumns, kRows);
    if (!m_bitmapsReady) ScaleBitmaps();
    SeedRand(kSeed);
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
        PlaceNewPiece(ColorAt(column, row), column + row * kColumns);
  }
};

struct Pictures {
  Pictures() {
    for (int i = 0; i < kPieceClipCount; ++i) {
      clips[i] = std::make_unique<OClip>();
      auto* picture = new OBitmap();
      picture->Create(kPicturePixels, kPicturePixels, 0x204060 + i * 0x080808);
      clips[i]->AddFrame(picture);
      table[i] = clips[i].get();
    }
  }
  std::array<std::unique_ptr<OClip>, kPieceClipCount> clips;
  std::array<OClip*, kPieceClipCount> table{};
};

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
  Pictures pictures;
  BenchGame game;
  game.Init(&screen, pictures.table.data(), nullptr, kBoardAreaX, kBoardAreaY, kBoardAreaWidth,
            kBoardAreaHeight);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.Lay();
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
