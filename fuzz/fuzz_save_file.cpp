// A save file's text from outside: read every option key, the score table, the
// skins and the saved game kind; each value must come out in range, and what the
// program writes back must read back to the same options and rows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "engine/config.h"
#include "games/global.h"
#include "screens/save_file.h"
#include "screens/scores_table.h"

namespace {

bool InRange(std::int32_t value, std::int32_t count) { return value >= 0 && value < count; }

// Ends the run at the first broken promise, naming its line.
void RequireAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_save_file: check at line %d failed\n", line);
  std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)

void RequireCheckedValues(const SaveOptionValues& values, const TScoresTable& table) {
  Require(InRange(values.level, kLevelCount));
  Require(InRange(values.gameSpeed, kSpeedSteps));
  Require(InRange(values.gameKind, kGameCount));
  for (char c : values.playerName) Require(static_cast<unsigned char>(c) >= ' ');
  for (const auto& [score, row] : table.rows) {
    for (char c : row.name) Require(static_cast<unsigned char>(c) >= ' ');
  }
}

// The written lines, sorted: a save and load turns the order of equal scores around.
std::multiset<std::string> SavedRows(TScoresTable& table) {
  std::string text;
  table.Save(text);
  std::multiset<std::string> lines;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    lines.insert(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  OConfig tree;
  SaveOptionValues values;
  TScoresTable table;
  ReadSaveText(text, tree, values, table);
  RequireCheckedValues(values, table);

  std::int32_t skins[kColorCount] = {0, 1, 2, 0, 1, 2};
  ReadSavedSkins(tree, skins);
  for (std::int32_t skin : skins) Require(InRange(skin, kSkinCount));
  const int game = ReadSavedGameIndex(tree);
  Require(game == -1 || InRange(game, kGameCount));

  SaveOptionValues snapshot = values;
  ReadSnapshotText(text, snapshot);

  // Written back and read again: the same options and the same rows.
  OConfig written;
  WriteOptionKeys(written, values, table);
  OConfig again;
  SaveOptionValues reread;
  TScoresTable rereadTable;
  Require(ReadSaveText(written.SaveToString(), again, reread, rereadTable));
  Require(MakeSnapshotText(reread) == MakeSnapshotText(values));
  Require(reread.playerName == values.playerName);
  Require(reread.newGameNeeded == values.newGameNeeded);
  Require(reread.windowMode == values.windowMode);
  Require(SavedRows(rereadTable) == SavedRows(table));
  return 0;
}
