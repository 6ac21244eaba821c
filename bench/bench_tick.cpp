// The frame loop on SDL's headless video driver: how late its ticks come
// against the 30 ms interval, how many come early, and how much of a core the
// program takes (CPU time over wall time), first while the loop ticks a window
// with nothing to do, then with a Fighter game in play on the game screen: rows
// rising, and pieces falling whenever the board comes to rest and a cluster is
// clicked. The playing run fails when nothing moved or nothing was drawn.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_program.h"
#include "platform/sdl_platform.h"

namespace {

constexpr int kTicks = 300;  // per part: 9 s at the program's frame
constexpr double kLatePercentile = 0.99;
// The loop's clock counts whole milliseconds, so a tick it finds due may come
// up to 1 ms before its due time on a finer clock: only more is early.
constexpr double kEarlyMilliseconds = 1.0;

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The SDL platform, counting the blits that reach the window and noting when
// the loop last read its clock: the read that found a tick due.
class MeteredPlatform : public SdlPlatform {
 public:
  long blits = 0;
  Clock::time_point lastClockRead;
  void Blit(const PixelView& source, int x, int y) override {
    ++blits;
    SdlPlatform::Blit(source, x, y);
  }
  std::uint32_t Milliseconds() override {
    lastClockRead = Clock::now();
    return SdlPlatform::Milliseconds();
  }
};

// Times the ticks of one run of the loop, from its first tick to its last.
// A tick is due one interval after the clock read that started the tick
// before; its lateness is how long after that it starts, negative if before.
class TickMeter {
 public:
  explicit TickMeter(const MeteredPlatform& platform) : platform_(platform) {}

  // As each tick starts; true once the run has its ticks.
  bool Tick() {
    const Clock::time_point now = Clock::now();
    if (ticks_ == 0) {
      firstTick_ = now;
      firstCpu_ = CpuSeconds();
    } else {
      const double late = std::chrono::duration<double, std::milli>(now - due_).count();
      late_.push_back(late);
      if (late < -kEarlyMilliseconds) ++early_;
    }
    due_ = platform_.lastClockRead + std::chrono::milliseconds(kFrameMilliseconds);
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
  int EarlyTicks() const { return early_; }

  void Print(const char* what) const {
    std::printf(
        "%-8s %d ticks, late min %.2f ms, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d early, "
        "cpu %.3f s of %.3f s\n",
        what, ticks_, LatePercentile(0), LatePercentile(0.5), LatePercentile(kLatePercentile),
        LatePercentile(1), early_, cpu_, wall_);
  }

 private:
  const MeteredPlatform& platform_;
  int ticks_ = 0;
  int early_ = 0;
  Clock::time_point firstTick_, due_;
  double firstCpu_ = 0;
  double cpu_ = 0, wall_ = 0;
  std::vector<double> late_;
};

// A window whose ticks do nothing: what the loop itself costs.
class IdleWindow : public OWindow {
 public:
  explicit IdleWindow(const MeteredPlatform& platform) : meter(platform) {}
  TickMeter meter;
  bool OnCreate() override { return true; }
  void OnTick(int /*elapsed*/) override {
    if (meter.Tick()) Close();
  }
};

// The program's window, its game kept busy before every frame. Only the
// loop's ticks are metered, not the one that deals the first board.
class PlayingWindow : public OMainWindow {
 public:
  explicit PlayingWindow(const MeteredPlatform& platform) : meter(platform), platform_(platform) {}
  TickMeter meter;
  bool metering = false;
  int busyTicks = 0;     // pieces moving or exploding after the tick
  int drawingTicks = 0;  // the tick blitted something to the window
  void OnTick(int elapsed) override {
    if (!metering) return Play(elapsed);
    const bool done = meter.Tick();
    const long blits = platform_.blits;
    Play(elapsed);
    const CGameMap& map = g_gameScreen->fighterGame.m_map;
    if (g_gameScreen->currentGame == &g_gameScreen->fighterGame &&
        (map.m_moving || map.m_exploding)) {
      ++busyTicks;
    }
    if (platform_.blits > blits) ++drawingTicks;
    if (done) Close();
  }

 private:
  void Play(int elapsed) {
    StirBoard();
    OMainWindow::OnTick(elapsed);
  }

  const MeteredPlatform& platform_;
};

}  // namespace

int main() {
  const std::filesystem::path saveHome = EnterBenchProgram("plk_bench_tick");
  MeteredPlatform platform;
  SetPlatform(&platform);

  IdleWindow idle(platform);
  if (!idle.Create("bench_tick", "bench_tick", kGameWidth, kGameHeight, kShowNormal)) return 1;
  idle.SetTickInterval(kFrameMilliseconds);
  idle.Show();
  idle.Run();
  idle.meter.Print("idle");

  PlayingWindow playing(platform);
  StartBenchWindow(playing);
  StartBenchGame(playing, kGameFighter);
  playing.metering = true;
  playing.Run();
  playing.meter.Print("playing");
  std::printf("playing  pieces moving or exploding in %d of the ticks, drawing in %d\n",
              playing.busyTicks, playing.drawingTicks);
  std::filesystem::remove_all(saveHome);
  if (idle.meter.Ticks() < kTicks || playing.meter.Ticks() < kTicks) return 1;
  if (playing.busyTicks == 0 || playing.drawingTicks == 0) {
    std::fprintf(stderr, "bench_tick: the playing run %s\n",
                 playing.busyTicks == 0 ? "moved no piece" : "drew nothing");
    return 1;
  }

  std::printf("ratio tick_late_p99/interval = %.3f\n",
              idle.meter.LatePercentile(kLatePercentile) / kFrameMilliseconds);
  std::printf("ratio tick_late_p99/interval_playing = %.3f\n",
              playing.meter.LatePercentile(kLatePercentile) / kFrameMilliseconds);
  std::printf("ratio ticks_early = %d\n", idle.meter.EarlyTicks() + playing.meter.EarlyTicks());
  std::printf("ratio cpu/wall = %.4f\n", idle.meter.CpuOverWall());
  std::printf("ratio cpu/wall_playing = %.4f\n", playing.meter.CpuOverWall());
  return 0;
}
