// One decision of the Duel's computer player on the largest Duel board of the
// shipped "plnkgame.cfg": the candidate search on the board and the look-ahead
// over every candidate, as the game runs it once a second. Judged against the
// 30 ms frame: the worst case is a board of pairs only, where every cell is a
// candidate; a seeded random deal is the usual case.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/random.h"
#include "games/duel_ai.h"
#include "games/game_map.h"
#include "games/global.h"
#include "screens/data_folder.h"

namespace {

constexpr double kFrameBudgetMicroseconds = 30000.0;
constexpr unsigned kSeed = 1234;
constexpr int kPairs = 2;  // the size asked for in a turn's first move

int g_columns = 0;
int g_rows = 0;

// The largest Duel board of the resource file; false when it cannot be read.
bool ReadLargestDuelBoard() {
  const std::string folder = FindDataFolder("../game");
  if (folder.empty() || !g_global.Load(folder + "/" + kResourceFileName)) return false;
  for (const auto& size : g_global.m_boardSizes[kGameDuel]) {
    if (size[kBoardColumns] * size[kBoardRows] <= g_columns * g_rows) continue;
    g_columns = size[kBoardColumns];
    g_rows = size[kBoardRows];
  }
  return g_columns > 0 && g_rows > 0;
}

// Every piece in a pair: dominoes along the rows (a column left over pairs
// downward), each given the first colour no touching piece has.
void LayPairsOnly(CGameMap& grid) {
  grid.Resize(g_columns, g_rows);
  std::vector<int> colors(grid.m_count, kNoColor);
  auto free = [&](int column, int row) {
    return column < g_columns && row < g_rows && colors[column + row * g_columns] == kNoColor;
  };
  auto touching = [&](int column, int row, int color) {
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
      const int c = column + step[0], r = row + step[1];
      if (c >= 0 && r >= 0 && c < g_columns && r < g_rows && colors[c + r * g_columns] == color)
        return true;
    }
    return false;
  };
  for (int row = 0; row < g_rows; ++row)
    for (int column = 0; column < g_columns; ++column) {
      if (!free(column, row)) continue;
      const int other = free(column + 1, row) ? column + 1 + row * g_columns
                        : free(column, row + 1) ? column + (row + 1) * g_columns
                                                : -1;
      if (other < 0) continue;
      int color = 0;
      while (touching(column, row, color) ||
             touching(other % g_columns, other / g_columns, color))
        ++color;
      colors[column + row * g_columns] = colors[other] = color % kColorCount;
    }
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (colors[cell] >= 0) grid.m_cells[cell] = std::make_unique<CPiece>(colors[cell]);
}

// A dealt board: colours drawn column by column as the game deals them.
void LayRandomDeal(CGameMap& grid) {
  grid.Resize(g_columns, g_rows);
  SeedRand(kSeed);
  for (int column = 0; column < g_columns; ++column)
    for (int row = 0; row < g_rows; ++row)
      grid.m_cells[column + row * g_columns] = std::make_unique<CPiece>(Rand() % kColorCount);
}

void Decide(benchmark::State& state, CGameMap& grid) {
  CAI_ ai;
  std::vector<int> candidates;
  FindCandidates(grid, kPairs, candidates);
  state.counters["candidates"] = static_cast<double>(candidates.size());
  for (auto _ : state) {
    FindCandidates(grid, kPairs, candidates);
    ai.SetBoard(grid, &candidates);
    benchmark::DoNotOptimize(ai.GetMove(kPairs));
  }
}

void BM_DuelMovePairsOnly(benchmark::State& state) {
  CGameMap grid;
  LayPairsOnly(grid);
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (grid.GetClusterSize(cell) != kPairs) {
      state.SkipWithError("the worst-case board holds a piece outside a pair");
      return;
    }
  Decide(state, grid);
}

void BM_DuelMoveRandomDeal(benchmark::State& state) {
  CGameMap grid;
  LayRandomDeal(grid);
  Decide(state, grid);
}

bool PrintBudgetRatio(const RatioReporter& reporter, const char* what, const char* name) {
  const double time = reporter.Time(name);
  if (time <= 0) return false;
  std::printf("ratio %s = %.4f\n", what, time / kFrameBudgetMicroseconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadLargestDuelBoard()) {
    std::fprintf(stderr, "bench_duel: no Duel board size in the game folder's %s\n",
                 kResourceFileName);
    return 1;
  }
  std::printf("Duel board %d x %d\n", g_columns, g_rows);
  benchmark::RegisterBenchmark("BM_DuelMovePairsOnly", BM_DuelMovePairsOnly)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_DuelMoveRandomDeal", BM_DuelMoveRandomDeal)
      ->Unit(benchmark::kMicrosecond);
  RatioReporter reporter(BenchClock::Real);
  RunBenchmarks(&argc, argv, reporter);
  const bool worst = PrintBudgetRatio(reporter, "duel_move/frame_budget", "BM_DuelMovePairsOnly");
  const bool usual =
      PrintBudgetRatio(reporter, "duel_move_random_deal/frame_budget", "BM_DuelMoveRandomDeal");
  return worst && usual ? 0 : 1;
}
