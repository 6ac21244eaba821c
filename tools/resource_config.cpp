/*
 * Validates the tuning text before it is enciphered into the game's config file. A Checker wraps
 * the parsed config and turns each missing or out-of-range key into one line of the problems list.
 * Board sizes are checked first, for all five board games at all three levels. Those boards then
 * bound the time and row keys of the two games that push rows. WriteResourceConfig parses, checks
 * and writes the file under a fixed random seed, then reads it back and checks it again, so a file
 * is accepted only if loading it returns the same text.
 */
#include "tools/resource_config.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/cipher.h"
#include "engine/config.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace {

// Fixed seed of the cipher's filler bytes, so the file is the same on every build.
constexpr unsigned kFillerSeed = 20240917;

// The order here sets both the level part of each key name and the index into every per-level
// boards array.
constexpr std::array<const char*, 3> kLevels = {"easy", "medium", "hard"};
constexpr int kLevelCount = static_cast<int>(kLevels.size());
constexpr std::array<const char*, 5> kBoardGames = {"CollectorGame", "CollapseGame", "RemoverGame",
                                                    "TurnGame", "CClassicCollapseGame"};
// These are indices into kBoardGames of the two games whose boards need a spare row above the play
// area, so they must match that list's order.
constexpr int kFighter = 1;
constexpr int kChaser = 4;

// Board geometry: the board is 580 pixels wide and high; a game with a next
// row needs one more cell row above line 576.
constexpr int kBoardPixels = 580;
constexpr int kNextRowLimit = 576;
constexpr int kMinCell = 8;  // the bonus tools' zoom starts at 8 pixels
constexpr int kMinBoardSide = 2;

constexpr int kPerMille = 1000;
// One hour in milliseconds, the ceiling of every time key.
constexpr int kMaxMilliseconds = 3600000;
constexpr int kMaxChaserLevels = 500;
constexpr int kMaxNormalColors = 5;  // the sixth colour fills the board at a level's end
constexpr int kMaxBonusColors = 6;
constexpr int kMaxBombKinds = 7;

class Checker {
 public:
  Checker(OConfig& config, std::vector<std::string>& problems) : config_(config), problems_(problems) {}

  // The code relies on errorFlag, not on the returned default, to detect a missing key, so a
  // stored 0 is still accepted as a value.
  std::optional<int> Int(const std::string& key, int low, int high) {
    const int value = config_.GetInt(key, 0);
    if (config_.errorFlag) return Missing(key);
    if (value < low || value > high) {
      Fault(key + " = " + std::to_string(value) + " lies outside " + std::to_string(low) + ".." +
            std::to_string(high));
      return std::nullopt;
    }
    return value;
  }

  std::optional<double> Double(const std::string& key, double low, double high) {
    const double value = config_.GetDouble(key, 0);
    if (config_.errorFlag) return Missing(key);
    // The range test is written negated so that a NaN, which fails every comparison, is reported
    // as out of range.
    if (!(value >= low && value <= high)) {
      Fault(key + " = " + std::to_string(value) + " lies outside " + std::to_string(low) + ".." +
            std::to_string(high));
      return std::nullopt;
    }
    return value;
  }

  void Fault(const std::string& text) { problems_.push_back(text); }

 private:
  std::nullopt_t Missing(const std::string& key) {
    Fault("key " + key + " is missing");
    return std::nullopt;
  }

  OConfig& config_;
  std::vector<std::string>& problems_;
};

struct Board {
  int columns = 0;
  int rows = 0;
};

// Columns and rows may each be 2..72 (580/8). The cell size is the board width divided by columns,
// rounded down, and the rows, plus one for a next row, must fit within the limit. For example, 10
// columns give 58-pixel cells, so a next-row game allows 8 rows, since (8+1)*58 = 522 is within
// 576, while 9 rows would need 580.
std::optional<Board> CheckBoard(Checker& check, int game, int level) {
  const std::string prefix = std::string(kBoardGames[game]) + "." + kLevels[level] + ".";
  const std::optional<int> columns = check.Int(prefix + "w", kMinBoardSide, kBoardPixels / kMinCell);
  const std::optional<int> rows = check.Int(prefix + "h", kMinBoardSide, kBoardPixels / kMinCell);
  if (!columns || !rows) return std::nullopt;
  const int cell = kBoardPixels / *columns;
  const bool nextRow = game == kFighter || game == kChaser;
  const int limit = nextRow ? kNextRowLimit : kBoardPixels;
  const int used = (*rows + (nextRow ? 1 : 0)) * cell;
  if (used > limit) {
    check.Fault(prefix + "w = " + std::to_string(*columns) + ", " + prefix + "h = " + std::to_string(*rows) + ": " + std::to_string(*rows) + " rows of " + std::to_string(cell) +
                " pixels need " + std::to_string(used) + " pixels, more than " + std::to_string(limit));
    return std::nullopt;
  }
  return Board{*columns, *rows};
}

void CheckDifficulties(Checker& check) {
  check.Double("kvmin", 0.05, 10);
  check.Double("kvmax", 0.05, 10);
  for (const char* level : kLevels) {
    const std::string prefix = std::string(level) + ".";
    // Each level has its own keys, named like easy.alphaStep or hard.speed.
    check.Int(prefix + "alphaStep", 1, 255);
    check.Int(prefix + "speed", 1, kBoardPixels);
    check.Int(prefix + "timeEndLevel", 1, kMaxMilliseconds);
  }
}

void CheckPopups(Checker& check, const std::string& game) {
  check.Int(game + ".BonusFragments", 0, kBoardPixels * kBoardPixels);
  check.Int(game + ".delayShowBonusEffect", 0, kMaxMilliseconds);
  check.Double(game + ".speedShowBonusEffect", 0, kBoardPixels);
  check.Int(game + ".Probability.begin", 0, kPerMille);
  check.Int(game + ".Probability.end", 0, kPerMille);
}

void CheckFighter(Checker& check, const std::array<std::optional<Board>, 3>& boards) {
  CheckPopups(check, "CollapseGame");
  for (int level = 0; level < kLevelCount; ++level) {
    const std::string prefix = std::string("CollapseGame.") + kLevels[level] + ".";
    // A third of the row time per piece must stay at least one millisecond.
    const int columns = boards[level] ? boards[level]->columns : 1;
    // For example, 12 columns require a timeBuildLine of at least 36. The step key may not exceed
    // the timeBuildLine read here, or the one-hour ceiling when that key was faulty.
    const std::optional<int> time = check.Int(prefix + "timeBuildLine", 3 * columns, kMaxMilliseconds);
    check.Int(prefix + "timeBuildLineStep", 0, time.value_or(kMaxMilliseconds));
  }
}

void CheckChaserLevel(Checker& check, const std::string& prefix, const Board& board) {
  const auto colors = check.Int(prefix + "colors", 1, kMaxBonusColors);
  // rowBegin must name an existing row, so its upper bound comes from the checked board's height.
  const auto rowBegin = check.Int(prefix + "rowBegin", 0, board.rows - 1);
  const auto rowCount = check.Int(prefix + "rowCount", 0, kBoardPixels);
  // Each piece of a row gets rowTime / columns milliseconds, which must not be 0.
  const auto timeBegin = check.Int(prefix + "timeRowBegin", 0, kMaxMilliseconds);
  const auto timeEnd = check.Int(prefix + "timeRowEnd", 0, kMaxMilliseconds);
  const auto bombs = check.Int(prefix + "bonusesCount", 0, kMaxBombKinds);
  const auto timeOnLevel = check.Int(prefix + "timeOnLevel", 0, kMaxMilliseconds);
  // The cross-key rules run only when every key of the level read cleanly, so one bad key yields
  // one fault instead of a cascade.
  if (!colors || !rowBegin || !rowCount || !timeBegin || !timeEnd || !bombs || !timeOnLevel) return;
  // A level with no pushed rows, no starting rows and no bombs counts as a bonus level, which only
  // needs a positive time.
  const bool bonusLevel = *rowCount == 0 && *rowBegin == 0 && *bombs == 0;
  if (bonusLevel) {
    // The range check already allows 0, so this catches exactly a bonus level whose timeOnLevel is
    // 0.
    if (*timeOnLevel <= 0) check.Fault(prefix + "timeOnLevel: a bonus level needs a time above 0");
    return;
  }
  if (*colors > kMaxNormalColors) check.Fault(prefix + "colors: a normal level uses at most 5");
  if (*rowCount <= 0) check.Fault(prefix + "rowCount: a normal level pushes at least one row");
  for (auto [word, time] : {std::pair{"timeRowBegin", *timeBegin}, std::pair{"timeRowEnd", *timeEnd}}) {
    // Row time divided by columns must reach 1 ms; for example, with 12 columns a row time of 11
    // is rejected.
    if (time < board.columns) {
      check.Fault(prefix + word + ": below one millisecond per piece of " +
                  std::to_string(board.columns) + " columns");
    }
  }
}

void CheckChaser(Checker& check, const std::array<std::optional<Board>, 3>& boards) {
  CheckPopups(check, "CClassicCollapseGame");
  check.Double("CClassicCollapseGame.timeDoBonus5", 1, kMaxMilliseconds);
  const std::optional<int> count = check.Int("CClassicCollapseGame.levelsCount", 1, kMaxChaserLevels);
  // Level keys are checked only when levelsCount was read, and only at difficulties whose board
  // passed, since the rowBegin bound needs the board. They are named like
  // CClassicCollapseGame.easy.level0.colors.
  for (int level = 0; level < kLevelCount && count; ++level) {
    if (!boards[level]) continue;
    for (int i = 0; i < *count; ++i) {
      const std::string prefix = std::string("CClassicCollapseGame.") + kLevels[level] + ".level" +
                                 std::to_string(i) + ".";
      CheckChaserLevel(check, prefix, *boards[level]);
    }
  }
}

}  // namespace

std::vector<std::string> CheckResourceConfig(OConfig& config) {
  std::vector<std::string> problems;
  Checker check(config, problems);
  CheckDifficulties(check);
  // Every game's w and h keys are validated here, though only the fighter and chaser games use the
  // results further, each receiving its own row of boards.
  std::array<std::array<std::optional<Board>, 3>, kBoardGames.size()> boards;
  for (std::size_t game = 0; game < kBoardGames.size(); ++game) {
    for (int level = 0; level < kLevelCount; ++level) {
      boards[game][level] = CheckBoard(check, static_cast<int>(game), level);
    }
  }
  CheckFighter(check, boards[kFighter]);
  CheckChaser(check, boards[kChaser]);
  return problems;
}

bool WriteResourceConfig(const std::string& text, const std::string& path,
                         std::vector<std::string>& problems) {
  OConfig config;
  config.LoadFromString(text);
  // A parse error fails at once, before any key check runs on the partial tree.
  if (config.errorFlag) {
    problems.push_back("syntax error: the game would silently lose every key after it");
    return false;
  }
  // The assignment replaces whatever the caller's vector held.
  problems = CheckResourceConfig(config);
  if (!problems.empty()) return false;

  // The seed is set immediately before SaveEncryptedFile so that no other use of the generator in
  // between shifts the filler sequence.
  SeedRand(kFillerSeed);
  if (!SaveEncryptedFile(path, text, kResourceConfigKey, kCipherKeyLength)) {
    problems.push_back("cannot write " + path);
    return false;
  }
  std::string loaded;
  // Reading the file back through the same loader and comparing it with the text catches a cipher
  // or write that does not round-trip.
  if (!LoadEncryptedFile(path, loaded, kResourceConfigKey, kCipherKeyLength) || loaded != text) {
    problems.push_back(path + " does not read back as the text it was made from");
    return false;
  }
  OConfig reread;
  reread.LoadFromString(loaded);
  if (reread.errorFlag) {
    problems.push_back(path + " does not parse back");
    return false;
  }
  // The reread tree is checked again, so the result reflects what the loader actually produces.
  problems = CheckResourceConfig(reread);
  return problems.empty();
}
