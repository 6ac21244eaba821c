#pragma once
// What every benchmark program ends with: the usual table, then one line
// "ratio <what> = <number>" per figure it is judged by.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

enum class BenchClock { Real, Cpu };

// Shows the usual table and keeps one time per benchmark function: the median
// of its repetitions when it has them, else the time of its run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so the ratio lines start clean when the
  // output is read by a program.
  explicit RatioReporter(BenchClock clock)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      times_[run.run_name.function_name] =
          clock_ == BenchClock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    }
  }

  // The kept time, or 0 when the benchmark did not run.
  double Time(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : found->second;
  }

  // Prints "ratio <what> = <numerator / denominator>"; false when either
  // benchmark did not run.
  bool PrintRatio(const char* what, const std::string& numerator,
                  const std::string& denominator) const {
    const double top = Time(numerator), bottom = Time(denominator);
    if (top <= 0 || bottom <= 0) return false;
    std::printf("ratio %s = %.3f\n", what, top / bottom);
    return true;
  }

 private:
  BenchClock clock_;
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks into the reporter.
inline void RunBenchmarks(int* argc, char** argv, RatioReporter& reporter) {
  benchmark::Initialize(argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
