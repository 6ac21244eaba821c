// Enciphering and deciphering 1 MiB, in MB/s. Ends with the time deciphering
// takes relative to enciphering the same amount.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/settings.h"

namespace {

constexpr int kBufferBytes = 1 << 20;
constexpr double kMegabytesPerBuffer = kBufferBytes / 1e6;

std::vector<unsigned char> SampleText() {
  std::vector<unsigned char> text(kBufferBytes);
  for (int i = 0; i < kBufferBytes; ++i) text[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
  return text;
}

void CountMegabytes(benchmark::State& state) {
  state.counters["MB/s"] =
      benchmark::Counter(kMegabytesPerBuffer, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Encrypt(benchmark::State& state) {
  const std::vector<unsigned char> text = SampleText();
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

// Shows the usual table and keeps each benchmark's processor time per buffer, the
// time its MB/s figure is based on.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto encrypt = reporter.seconds.find("BM_Encrypt");
  const auto decrypt = reporter.seconds.find("BM_Decrypt");
  if (encrypt == reporter.seconds.end() || decrypt == reporter.seconds.end()) return 1;
  std::printf("ratio decrypt/encrypt = %.3f\n", decrypt->second / encrypt->second);
  return 0;
}
