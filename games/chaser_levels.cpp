/*
 * Reads the Chaser's level table for one difficulty from the resource config and makes every
 * record playable. ReadChaserSettings takes the global tuning keys, then, for each of levelsCount
 * levels, builds the prefix "CClassicCollapseGame.<difficulty>.level<i>." and reads seven fields,
 * where a missing key gives 0. Each record passes through GuardLevel before it is stored, so
 * callers can divide by its counts and times.
 */
#include "games/chaser_levels.h"

#include <algorithm>
#include <string>

#include "engine/config.h"
#include "games/global.h"

namespace {

// A bonus level may use every normal colour, including the filler colour that a normal level keeps
// back.
constexpr int kMaxBonusLevelColors = kColorCount;

}  // namespace

LevelInfo GuardLevel(const LevelInfo& level) {
  LevelInfo guarded = level;
  // Decided on the unguarded record, so a record with all three counts at 0 stays a bonus level
  // and keeps rowCount 0.
  const bool bonus = level.IsBonusLevel();
  // The game draws colours as Rand() % colors, so a table value of 0 or below becomes 1 and too
  // many colours are cut to the limit.
  guarded.colors = std::clamp(level.colors, 1, bonus ? kMaxBonusLevelColors : kMaxLevelColors);
  guarded.rowBegin = std::max(0, level.rowBegin);
  // A bonus draw takes Rand() % bonusesCount only when the count is not 0, so negative counts
  // become 0.
  guarded.bonusesCount = std::clamp(level.bonusesCount, 0, kSpecialKindCount);
  // Row times of at least 1 ms keep the per-slot time that is derived from them positive.
  guarded.timeRowBegin = std::max(1, level.timeRowBegin);
  guarded.timeRowEnd = std::max(1, level.timeRowEnd);
  // The row time step divides by the row count.
  if (!bonus) guarded.rowCount = std::max(1, level.rowCount);
  return guarded;
}

ChaserSettings ReadChaserSettings(OConfig& resources, const char* difficultyWord) {
  ChaserSettings settings;
  const std::string game = "CClassicCollapseGame.";
  settings.levelsCount =
      std::clamp(resources.GetInt(game + "levelsCount", 0), 1, kMaxLevels);
  settings.bonusFragments = resources.GetInt(game + "BonusFragments", 0);
  settings.delayShowBonusEffect = resources.GetInt(game + "delayShowBonusEffect", 0);
  settings.speedShowBonusEffect = resources.GetDouble(game + "speedShowBonusEffect", 0);
  settings.timeDoBonus5 = static_cast<int>(resources.GetDouble(game + "timeDoBonus5", 0));
  settings.probabilityBegin = resources.GetInt(game + "Probability.begin", 0);
  settings.probabilityEnd = resources.GetInt(game + "Probability.end", 0);
  for (int i = 0; i < settings.levelsCount; ++i) {
    const std::string prefix =
        game + difficultyWord + ".level" + std::to_string(i) + ".";
    LevelInfo level;
    level.colors = resources.GetInt(prefix + "colors", 0);
    level.rowBegin = resources.GetInt(prefix + "rowBegin", 0);
    level.rowCount = resources.GetInt(prefix + "rowCount", 0);
    level.timeRowBegin = resources.GetInt(prefix + "timeRowBegin", 0);
    level.timeRowEnd = resources.GetInt(prefix + "timeRowEnd", 0);
    level.bonusesCount = resources.GetInt(prefix + "bonusesCount", 0);
    level.timeOnLevel = resources.GetInt(prefix + "timeOnLevel", 0);
    settings.levels[i] = GuardLevel(level);
  }
  return settings;
}
