// Enciphering and deciphering 1 MiB, in MB/s. Ends with the time deciphering
// takes relative to enciphering the same amount.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"
#include "bench/bench_ratio.h"

namespace {

// 1 << 20 bytes is 1,048,576, so one buffer counts as about 1.049 decimal megabytes in the MB/s
// counter.
constexpr int kBufferBytes = 1 << 20;
constexpr double kMegabytesPerBuffer = kBufferBytes / 1e6;

// Built outside the timed loops. Byte i is i * 131 + i / 512 cut to 8 bits, so the pattern shifts
// every 512 bytes rather than repeating every 256.
std::vector<unsigned char> SampleText() {
  std::vector<unsigned char> text(kBufferBytes);
  for (int i = 0; i < kBufferBytes; ++i) text[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
  return text;
}

void CountMegabytes(benchmark::State& state) {
  // Set after the loop. An iteration-invariant rate multiplies the value by the iteration count
  // and divides by the elapsed time, giving megabytes per second.
  state.counters["MB/s"] =
      benchmark::Counter(kMegabytesPerBuffer, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Encrypt(benchmark::State& state) {
  const std::vector<unsigned char> text = SampleText();
  // One block larger than the text; its size is passed to EncryptBuffer as the output capacity.
  std::vector<unsigned char> cipher(kBufferBytes + kCipherBlockSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncryptBuffer(kCipherModeDes, text.data(), kBufferBytes,
                                           cipher.data(), static_cast<int>(cipher.size()),
                                           kSaveFileKey, kCipherKeyLength));
    benchmark::ClobberMemory();
  }
  CountMegabytes(state);
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMillisecond);

void BM_Decrypt(benchmark::State& state) {
  const std::vector<unsigned char> text = SampleText();
  std::vector<unsigned char> cipher(kBufferBytes + kCipherBlockSize);
  // Enciphered once, outside the timing, so every iteration deciphers the same bytes and only
  // DecryptBuffer is measured.
  const int cipherLength =
      EncryptBuffer(kCipherModeDes, text.data(), kBufferBytes, cipher.data(),
                    static_cast<int>(cipher.size()), kSaveFileKey, kCipherKeyLength);
  std::vector<unsigned char> plain(cipherLength);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecryptBuffer(kCipherModeDes, cipher.data(), cipherLength,
                                           plain.data(), cipherLength, kSaveFileKey,
                                           kCipherKeyLength));
    benchmark::ClobberMemory();
  }
  CountMegabytes(state);
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  // Processor time per buffer, the time the MB/s figures are based on.
  RatioReporter reporter(BenchClock::Cpu);
  RunBenchmarks(&argc, argv, reporter);
  // Exits with 1 when either benchmark did not run, since PrintRatio then returns false.
  return reporter.PrintRatio("decrypt/encrypt", "BM_Decrypt", "BM_Encrypt") ? 0 : 1;
}
