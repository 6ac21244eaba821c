// The data kit: writes the game's data files into the game folder.
//   plk_datakit <data folder> <game folder>
// Exits with 1, naming every fault, when a file cannot be made or the tuning
// text is incomplete, so the build stops instead of shipping a broken game.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/data_set.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <game folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::string> problems;
  if (WriteDataSet(argv[1], argv[2], problems)) return 0;
  for (const std::string& problem : problems) std::fprintf(stderr, "plk_datakit: %s\n", problem.c_str());
  return 1;
}
