// OBitmap::Draw of a whole 800 x 600 frame, opaque, colour-keyed and masked,
// against a plain memcpy of the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "bench/bench_ratio.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kKey = 0xFF00FF;

// A busy picture: every pixel differs from its neighbours, as in a photo.
std::unique_ptr<OBitmap> Picture(int seed) {
  auto b = std::make_unique<OBitmap>(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    unsigned char* row = b->Row(y);
    for (int i = 0; i < 3 * kWidth; ++i) row[i] = static_cast<unsigned char>(i * 7 + y * 13 + seed);
  }
  return b;
}

void BM_Memcpy(benchmark::State& state) {
  auto source = Picture(1), dest = Picture(2);
  const std::size_t bytes = std::size_t{source->pixels->stride} * kHeight;
  for (auto _ : state) {
    std::memcpy(dest->GetBits(), source->GetBits(), bytes);
    benchmark::ClobberMemory();
  }
}

void BM_DrawOpaque(benchmark::State& state) {
  auto source = Picture(1), dest = Picture(2);
  for (auto _ : state) {
    dest->Draw(source.get(), 0, 0);
    benchmark::ClobberMemory();
  }
}

void BM_DrawKeyed(benchmark::State& state) {
  auto source = Picture(1), dest = Picture(2);
  // A quarter of the pixels, in runs, are key-coloured.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((x / 16 + y / 16) % 4 == 0) {
        unsigned char* p = source->Row(y) + 3 * x;
        p[0] = kKey & 0xFF;
        p[1] = (kKey >> 8) & 0xFF;
        p[2] = (kKey >> 16) & 0xFF;
      }
  source->SetColorKey(kKey);
  for (auto _ : state) {
    dest->Draw(source.get(), 0, 0);
    benchmark::ClobberMemory();
  }
}

void BM_DrawMasked(benchmark::State& state) {
  auto source = Picture(1), dest = Picture(2);
  unsigned char* mask = source->MakeMask();
  // Opaque, transparent and every level between, as an anti-aliased edge has.
  for (int i = 0; i < kWidth * kHeight; ++i) mask[i] = static_cast<unsigned char>(i % 301 < 256 ? i % 301 : 0);
  for (auto _ : state) {
    dest->Draw(source.get(), 0, 0);
    benchmark::ClobberMemory();
  }
}


}  // namespace

BENCHMARK(BM_Memcpy)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawOpaque)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawKeyed)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawMasked)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  RatioReporter reporter(BenchClock::Real);
  RunBenchmarks(&argc, argv, reporter);
  const bool ok = reporter.PrintRatio("draw_opaque/memcpy", "BM_DrawOpaque", "BM_Memcpy") &
                  reporter.PrintRatio("draw_keyed/memcpy", "BM_DrawKeyed", "BM_Memcpy") &
                  reporter.PrintRatio("draw_masked/memcpy", "BM_DrawMasked", "BM_Memcpy");
  return ok ? 0 : 1;
}
