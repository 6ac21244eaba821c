// The frame loop on SDL's headless video driver: how late its ticks come
// against the 30 ms interval, and how much of a core the program takes (CPU
// time over wall time), first while the loop ticks a window with nothing to do,
// then with a Fighter game in play on the game screen: rows rising, and pieces
// falling whenever the board comes to rest and a cluster is clicked.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_program.h"

namespace {

constexpr int kTicks = 300;  // per part: 9 s at the program's frame
constexpr double kLatePercentile = 0.99;

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times the ticks of one run of the loop, from its first tick to its last.
class TickMeter {
 public:
  // At each tick; true once the run has its ticks.
  bool Tick() {
    const Clock::time_point now = Clock::now();
    if (ticks_ == 0) {
      firstTick_ = now;
      firstCpu_ = CpuSeconds();
    } else {
      const double gap = std::chrono::duration<double, std::milli>(now - lastTick_).count();
      late_.push_back(std::max(gap - kFrameMilliseconds, 0.0));
    }
    lastTick_ = now;
    if (++ticks_ < kTicks) return false;
    cpu_ = CpuSeconds() - firstCpu_;
    wall_ = std::chrono::duration<double>(now - firstTick_).count();
    return true;
  }

  // Milliseconds that the given share of the ticks came at most late by.
  double LatePercentile(double share) const {
    std::vector<double> sorted = late_;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * sorted.size()));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
  }
  double CpuOverWall() const { return wall_ > 0 ? cpu_ / wall_ : 0; }
  int Ticks() const { return ticks_; }

  void Print(const char* what) const {
    std::printf("%-8s %d ticks, late p50 %.2f ms, p99 %.2f ms, max %.2f ms, cpu %.3f s of %.3f s\n",
                what, ticks_, LatePercentile(0.5), LatePercentile(kLatePercentile),
                LatePercentile(1), cpu_, wall_);
  }

 private:
  int ticks_ = 0;
  Clock::time_point firstTick_, lastTick_;
  double firstCpu_ = 0;
  double cpu_ = 0, wall_ = 0;
  std::vector<double> late_;
};

// A window whose ticks do nothing: what the loop itself costs.
class IdleWindow : public OWindow {
 public:
  TickMeter meter;
  bool OnCreate() override { return true; }
  void OnTick(int /*elapsed*/) override {
    if (meter.Tick()) Close();
  }
};

// The program's window, its game kept busy before every frame.
class PlayingWindow : public OMainWindow {
 public:
  TickMeter meter;
  int busyTicks = 0;
  void OnTick(int elapsed) override {
    StirBoard();
    OMainWindow::OnTick(elapsed);
    const CGameMap& map = g_gameScreen->fighterGame.m_map;
    if (g_gameScreen->currentGame == &g_gameScreen->fighterGame &&
        (map.m_moving || map.m_exploding)) {
      ++busyTicks;
    }
    if (meter.Tick()) Close();
  }
};

}  // namespace

int main() {
  const std::filesystem::path saveHome = EnterBenchProgram("plk_bench_tick");

  IdleWindow idle;
  if (!idle.Create("bench_tick", "bench_tick", kGameWidth, kGameHeight, kShowNormal)) return 1;
  idle.SetTickInterval(kFrameMilliseconds);
  idle.Show();
  idle.Run();
  idle.meter.Print("idle");

  PlayingWindow playing;
  StartBenchWindow(playing);
  StartBenchGame(playing, kGameFighter);
  playing.Run();
  playing.meter.Print("playing");
  std::printf("playing  pieces moving or exploding in %d of the ticks\n", playing.busyTicks);
  std::filesystem::remove_all(saveHome);
  if (idle.meter.Ticks() < kTicks || playing.meter.Ticks() < kTicks) return 1;

  std::printf("ratio tick_late_p99/interval = %.3f\n",
              idle.meter.LatePercentile(kLatePercentile) / kFrameMilliseconds);
  std::printf("ratio cpu/wall = %.4f\n", idle.meter.CpuOverWall());
  std::printf("ratio cpu/wall_playing = %.4f\n", playing.meter.CpuOverWall());
  return 0;
}
