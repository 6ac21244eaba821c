// The kill test's probe: saves the save file over and over, each time with a
// new generation of contents, until it kills itself; or checks that the file
// loads and holds one whole generation.
//   save_kill_probe <file> init    writes generation 0
//   save_kill_probe <file> save <ready> <aim>
//                                  removes the temporaries a killed save left, as the
//                                  program's start does, checks the file as "check" does,
//                                  writes the generation it holds (-1 when it is not whole)
//                                  as a line to <ready> (a file or a pipe), then saves the
//                                  next generations, each one's number as a line to <ready>
//                                  once it is saved; fails when a save fails. After the
//                                  first save a thread that watches the folder kills the
//                                  process with SIGKILL: aim "write" at a random moment of
//                                  a save's write (its temporary created, or the file
//                                  changed in place, and not yet closed) that it has seen
//                                  still going on, or of a save cycle once a save showed
//                                  no write; "cycle" at a random moment of a save cycle,
//                                  unchecked; "none" never (the caller kills it). With no
//                                  kill after kSelfKillSeconds it says so and exits with 3.
//   save_kill_probe <file> clean <writer>
//                                  only removes the leftover temporaries, as a start does,
//                                  and again while a save of <writer> (a saving probe) has
//                                  created its temporary and is held still by SIGSTOP;
//                                  fails when <writer> ends or saves nothing
//   save_kill_probe <file> check   prints the generation the file holds; fails when it
//                                  does not load or mixes generations
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/cipher.h"
#include "engine/config.h"
#include "screens/save_file.h"
#include "screens/scores_table.h"

namespace {

constexpr int kRows = 300;  // enough bytes that a kill often lands inside a write
constexpr char kGenerationKey[] = "generation";
constexpr int kScoreStride = 1000;

void Fill(int generation, OConfig& tree, SaveOptionValues& values, TScoresTable& table) {
  values.level = generation % kLevelCount;
  values.gameSpeed = generation % kSpeedSteps;
  values.gameKind = generation % kGameCount;
  values.autosave = generation % 2 == 1;
  values.playerName = "gen " + std::to_string(generation);
  table.Clear();
  for (int i = 0; i < kRows; ++i) {
    table.AddLine("1-1-126\tP" + std::to_string(i) + "\t" + ScoresCategory(i % kGameCount, 0) +
                  "\t" + std::to_string(generation * kScoreStride + i));
  }
  tree.SetInt(kGenerationKey, generation);
  WriteOptionKeys(tree, values, table);
}

// The generation of a file that loads and is whole, else -1.
int Check(const std::string& path) {
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  if (!ReadSaveFile(path, tree, values, table)) return -1;
  const int generation = tree.GetInt(kGenerationKey, -1);
  if (generation < 0 || values.playerName != "gen " + std::to_string(generation)) return -1;
  if (values.level != generation % kLevelCount) return -1;
  if (static_cast<int>(table.rows.size()) != kRows) return -1;
  for (const auto& [score, row] : table.rows) {
    if (score / kScoreStride != generation) return -1;
  }
  return generation;
}

using Clock = std::chrono::steady_clock;

// A probe whose thread never finds its moment fails its round instead of
// saving on until the test's own timeout.
constexpr int kSelfKillSeconds = 30;

enum class Aim { kWrite, kCycle, kNone };

// What the killing thread watches: the writes of the save's files in their
// folder, as inotify tells them (a temporary created, closed after the write,
// renamed away or removed; the file itself written in place, closed), and the
// ends of the saves, counted by the saving thread.
struct Watch {
  static constexpr std::size_t kUniqueLetters = 6;
  int folder = -1;     // inotify, non-blocking
  int saved = -1;      // eventfd, non-blocking
  std::string name;    // the file's name in the folder
  std::string prefix;  // a temporary's: name and ".tmp-"; six letters or digits follow

  bool IsTemporary(std::string_view entry) const {
    return entry.size() == prefix.size() + kUniqueLetters && entry.starts_with(prefix);
  }
};

// Hands each event queued on an inotify descriptor to each, until each returns
// true (then true) or the queue is empty.
template <typename Each>
bool ForEachEvent(int events, Each&& each) {
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = ::read(events, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (each(*event)) return true;
    }
  }
  return false;
}

bool OpenWatch(const std::string& path, Watch& watch) {
  constexpr std::uint32_t kEvents =
      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  watch.name = path.substr(slash + 1);
  watch.prefix = watch.name + ".tmp-";
  watch.folder = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  watch.saved = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return watch.folder >= 0 && watch.saved >= 0 &&
         ::inotify_add_watch(watch.folder, folder.c_str(), kEvents) >= 0;
}

// Puts the calling thread on the CPU it runs on and gives another one the
// process may use for the killing thread; false when there is only one.
bool PinApart(cpu_set_t& other) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int here = ::sched_getcpu();
  if (here < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  for (int step = 1; step < CPU_SETSIZE; ++step) {
    const int cpu = (here + step) % CPU_SETSIZE;
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t mine;
    CPU_ZERO(&mine);
    CPU_SET(here, &mine);
    CPU_ZERO(&other);
    CPU_SET(cpu, &other);
    return ::sched_setaffinity(0, sizeof mine, &mine) == 0;
  }
  return false;
}

// The thread that kills the saving process, from what it sees: the write going
// on, how long the last one took (from its temporary's creation, or the
// file's first change in place, to its close or its rename, whichever the
// folder shows first) and how long the last save cycle (from one save's end to
// the next's). cpu, when given, is its own CPU.
class Aimer {
 public:
  Aimer(Watch watch, Aim aim, const cpu_set_t* cpu)
      : watch_(std::move(watch)),
        aim_(aim),
        pinned_(cpu != nullptr),
        random_(std::random_device{}()) {
    if (pinned_) cpu_ = *cpu;
    live_.reserve(NAME_MAX);  // no allocation while a write goes on
    fraction_ = pick_(random_);
  }

  [[noreturn]] void Run() {
    // Where fsync costs nothing a write lasts some tens of microseconds: less
    // than a sleeping thread takes to wake, and a thread woken by the saving
    // one may wait for that one's CPU. On a CPU of its own it looks without
    // sleeping.
    const bool spin = pinned_ && ::sched_setaffinity(0, sizeof cpu_, &cpu_) == 0;
    // Binds kill now: a first call goes through the lazy binding, which
    // takes a good part of a write on tmpfs.
    ::kill(::getpid(), 0);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kSelfKillSeconds);
    for (;;) {
      // Saves first: the events of a save counted here are queued already.
      TakeSaves();
      TakeFolder();
      // A save that ended without a write seen left nothing to aim at in a
      // write: its successors are aimed at anywhere in their cycle.
      if (!aiming_ && ended_ >= 2 && (aim_ == Aim::kCycle || ended_ > written_)) {
        AimWithin(lastEnd_, cycle_, false);
      }
      const Clock::time_point now = Clock::now();
      // The queue was read just now: a write aimed at is not closed yet, nor
      // its temporary renamed or removed, else its event would have ended the aim.
      if (aiming_ && now >= moment_) {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
      }
      if (now >= deadline) GiveUp();
      if (!spin) Wait(aiming_ ? std::min(moment_, deadline) : deadline);
    }
  }

 private:
  void TakeSaves() {
    std::uint64_t count = 0;
    if (::read(watch_.saved, &count, sizeof count) != sizeof count) return;
    const Clock::time_point now = Clock::now();
    if (ended_ > 0) cycle_ = (now - lastEnd_) / static_cast<Clock::rep>(count);
    ended_ += static_cast<int>(count);
    lastEnd_ = now;
  }

  void TakeFolder() {
    ForEachEvent(watch_.folder, [this](const inotify_event& event) {
      const Clock::time_point now = Clock::now();
      if (event.mask & IN_Q_OVERFLOW) Lost();
      if (event.len == 0) return false;
      const std::string_view name = event.name;
      if (watch_.IsTemporary(name) && (event.mask & IN_CREATE)) {
        Began(name, now);
      } else if (name == watch_.name && (event.mask & IN_MODIFY)) {
        if (!writing_) Began(name, now);
      } else if (name == live_ && (event.mask & IN_CLOSE_WRITE)) {
        Written(now);
      } else if (name == live_ && (event.mask & (IN_MOVED_FROM | IN_DELETE))) {
        Gone(now);
      }
      return false;
    });
  }

  void Began(std::string_view name, Clock::time_point now) {
    live_ = name;
    writing_ = true;
    began_ = now;
    // Once a second write begins, the first save has finished: the generation
    // advances. The aim is the first half of the last write's span: a kill
    // lands some microseconds after it is sent, and one that meets the rename
    // lets it finish. Each miss halves the reach, so that a late look still
    // comes in time.
    if (aim_ == Aim::kWrite && !aiming_ && written_ > 0) {
      AimWithin(now, Clock::duration(span_.count() / 2 >> std::min(misses_, 30)), true);
    }
  }

  // The write's last descriptor is closed, or its temporary renamed over the
  // file or removed while a descriptor is still open (a lock's): a kill from
  // here on would mostly land after it.
  void Written(Clock::time_point now) {
    if (!writing_) return;
    writing_ = false;
    span_ = now - began_;
    ++written_;
    Missed();
  }

  void Gone(Clock::time_point now) {
    Written(now);
    live_.clear();
  }

  // An overflowed queue leaves unknown what is alive.
  void Lost() {
    live_.clear();
    writing_ = false;
    Missed();
  }

  void AimWithin(Clock::time_point start, Clock::duration reach, bool atWrite) {
    moment_ = start + Clock::duration(static_cast<Clock::rep>(fraction_ * reach.count()));
    aiming_ = true;
    atWrite_ = atWrite;
  }

  // An aim at a write whose end came first waits for the next write.
  void Missed() {
    if (!aiming_ || !atWrite_) return;
    aiming_ = false;
    ++misses_;
    fraction_ = pick_(random_);
  }

  void Wait(Clock::time_point until) {
    const auto left = std::max(until - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    pollfd ready[] = {{watch_.folder, POLLIN, 0}, {watch_.saved, POLLIN, 0}};
    ::ppoll(ready, 2, &timeout, nullptr);
  }

  [[noreturn]] void GiveUp() {
    std::fprintf(stderr,
                 "save_kill_probe: no kill after %d s: %d saves ended, %d writes seen, %d aims "
                 "at a write came after its end\n",
                 kSelfKillSeconds, ended_, written_, misses_);
    std::_Exit(3);
  }

  Watch watch_;
  Aim aim_;
  bool pinned_;
  cpu_set_t cpu_{};
  std::mt19937_64 random_;  // the thread's own: the saves use the program's Rand()
  std::uniform_real_distribution<double> pick_{0.0, 1.0};
  double fraction_;       // of the next reach, drawn ahead of the moment it is needed
  std::string live_;      // the file written last
  bool writing_ = false;  // and not yet closed
  Clock::time_point began_;
  Clock::duration span_{};
  int written_ = 0;
  int ended_ = 0;
  Clock::time_point lastEnd_;
  Clock::duration cycle_{};
  Clock::time_point moment_;
  bool aiming_ = false;
  bool atWrite_ = false;
  int misses_ = 0;
};

// Saves the generations after the one the file holds until killed.
int SaveForever(const std::string& path, const char* readyPath, Aim aim) {
  int generation = Check(path);
  // Tells the test what the last kill left and that the saves begin, however
  // slow the start was.
  std::FILE* ready = std::fopen(readyPath, "w");
  if (ready == nullptr) return 1;
  std::fprintf(ready, "%d\n", generation);
  std::fflush(ready);
  if (generation < 0) return 1;
  int saved = -1;
  if (aim != Aim::kNone) {
    // Watching before the first save, so that its write is timed.
    Watch watch;
    if (!OpenWatch(path, watch)) {
      std::perror("save_kill_probe: cannot watch the folder");
      return 1;
    }
    cpu_set_t other;
    const bool apart = aim == Aim::kWrite && PinApart(other);
    saved = watch.saved;
    std::thread([aimer = Aimer(std::move(watch), aim, apart ? &other : nullptr)]() mutable {
      aimer.Run();
    }).detach();
  }
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  for (;;) {
    Fill(++generation, tree, values, table);
    if (!WriteSaveFile(path, tree)) return 1;
    // One write per line, so that a kill never leaves half a line.
    std::fprintf(ready, "%d\n", generation);
    std::fflush(ready);
    // Tells the killing thread that a save cycle ended.
    constexpr std::uint64_t kOne = 1;
    if (saved >= 0 && ::write(saved, &kOne, sizeof kOne) != sizeof kOne) return 1;
  }
}

// Whether the process is stopped, as its /proc/<pid>/stat tells.
bool Stopped(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return false;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* end = read ? std::strrchr(line, ')') : nullptr;
  return end != nullptr && end[1] == ' ' && (end[2] == 'T' || end[2] == 't');
}

// A start beside the saving probe writer: removes the leftovers as a start
// does, then again once a save of the writer has created its temporary. Where
// fsync costs nothing the temporary is gone before a start has listed the
// folder, so the writer is held still meanwhile, as a busy system may hold it
// at any moment of its write.
int CleanBeside(const std::string& path, pid_t writer) {
  RemoveLeftoverTemporaries(path);
  Watch watch;
  // Readable once the writer has ended (glibc's own pidfd_open is not C++-ready).
  const int alive = static_cast<int>(::syscall(SYS_pidfd_open, writer, 0));
  if (alive < 0 || !OpenWatch(path, watch)) {
    std::perror("save_kill_probe: cannot watch the writer");
    return 1;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kSelfKillSeconds);
  while (Clock::now() < deadline) {
    pollfd ended{alive, POLLIN, 0};
    if (::poll(&ended, 1, 0) != 0) {
      std::fprintf(stderr, "save_kill_probe: the writer beside ended\n");
      return 4;
    }
    const bool began = ForEachEvent(watch.folder, [&watch](const inotify_event& event) {
      return (event.mask & IN_CREATE) && event.len > 0 && watch.IsTemporary(event.name);
    });
    if (began) {
      if (::kill(writer, SIGSTOP) != 0) return 1;
      while (!Stopped(writer) && Clock::now() < deadline) continue;
      RemoveLeftoverTemporaries(path);
      return ::kill(writer, SIGCONT) == 0 ? 0 : 1;
    }
  }
  std::fprintf(stderr, "save_kill_probe: no save began beside in %d s\n", kSelfKillSeconds);
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: save_kill_probe <file> init|save <ready> write|cycle|none|clean <writer>|check\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string mode = argv[2];
  if (mode == "clean") return argc < 4 ? 2 : CleanBeside(path, std::atoi(argv[3]));
  if (mode == "save") RemoveLeftoverTemporaries(path);
  if (mode == "check") {
    const int generation = Check(path);
    if (generation < 0) return 1;
    std::printf("%d\n", generation);
    return 0;
  }
  if (mode == "save") {
    if (argc < 5) return 2;
    const std::string aim = argv[4];
    if (aim == "write") return SaveForever(path, argv[3], Aim::kWrite);
    if (aim == "cycle") return SaveForever(path, argv[3], Aim::kCycle);
    return aim == "none" ? SaveForever(path, argv[3], Aim::kNone) : 2;
  }
  if (mode != "init") return 2;
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  Fill(0, tree, values, table);
  return WriteSaveFile(path, tree) ? 0 : 1;
}
