// The kill test's probe: saves the save file over and over, each time with a
// new generation of contents, until it is killed; or checks that the file
// loads and holds one whole generation.
//   save_kill_probe <file> init    writes generation 0
//   save_kill_probe <file> save <ready>
//                                  removes the temporaries a killed save left, as the
//                                  program's start does, checks the file as "check" does,
//                                  writes the generation it holds (-1 when it is not whole)
//                                  as a line to <ready> (a file or a pipe), then saves the
//                                  next generations forever; after each save a line
//                                  "<generation> <fill> <write>": the generation saved and
//                                  the microseconds spent filling the values and writing
//                                  the file; fails when a save fails
//   save_kill_probe <file> clean   only removes the leftover temporaries, as a start does
//   save_kill_probe <file> check   prints the generation the file holds; fails when it
//                                  does not load or mixes generations
#include <chrono>
#include <cstdio>
#include <string>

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

long long Microseconds(Clock::duration span) {
  return std::chrono::duration_cast<std::chrono::microseconds>(span).count();
}

// Saves the generations after the one the file holds until killed. Each save's
// times let the killer aim at the next save's write, however fast the saves go.
int SaveForever(const std::string& path, const char* readyPath) {
  int generation = Check(path);
  // Tells the killer what the last kill left and that the saves begin,
  // however slow the start was.
  std::FILE* ready = std::fopen(readyPath, "w");
  if (ready == nullptr) return 1;
  std::fprintf(ready, "%d\n", generation);
  std::fflush(ready);
  if (generation < 0) return 1;
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  for (;;) {
    const Clock::time_point start = Clock::now();
    Fill(++generation, tree, values, table);
    const Clock::time_point filled = Clock::now();
    if (!WriteSaveFile(path, tree)) return 1;
    // One write per line, so that a kill never leaves half a line.
    std::fprintf(ready, "%d %lld %lld\n", generation, Microseconds(filled - start),
                 Microseconds(Clock::now() - filled));
    std::fflush(ready);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: save_kill_probe <file> init|save <ready>|clean|check\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string mode = argv[2];
  if (mode == "save" || mode == "clean") RemoveLeftoverTemporaries(path);
  if (mode == "clean") return 0;
  if (mode == "check") {
    const int generation = Check(path);
    if (generation < 0) return 1;
    std::printf("%d\n", generation);
    return 0;
  }
  if (mode == "save") return argc < 4 ? 2 : SaveForever(path, argv[3]);
  if (mode != "init") return 2;
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  Fill(0, tree, values, table);
  return WriteSaveFile(path, tree) ? 0 : 1;
}
