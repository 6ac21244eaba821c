#pragma once
// The Chaser's level table as the resource file gives it: one record per level,
// the guards that make any record playable, and the reader of the table's keys
// for a difficulty.

#include <array>
#include <cstdint>

#include "games/chaser_bombs.h"

class OConfig;

// One level of the table, each field named after its resource key word.
struct LevelInfo {
  std::int32_t rowCount = 0;      // rows pushed in during the level
  std::int32_t rowBegin = 0;      // filled rows at the bottom when it starts
  std::int32_t colors = 0;        // piece colours used
  std::int32_t timeRowBegin = 0;  // ms per whole row at the start
  std::int32_t timeRowEnd = 0;    // ms per whole row the last push reaches
  std::int32_t bonusesCount = 0;  // special kinds a bonus draw chooses from
  std::int32_t timeOnLevel = 0;   // a bonus level's time limit, ms

  // No rows and no bombs: the level plays the bonus game.
  bool IsBonusLevel() const { return rowCount == 0 && rowBegin == 0 && bonusesCount == 0; }
};

inline constexpr int kMaxLevels = 500;
// A normal level leaves colour 5 to the fill; a bonus level may use all six.
inline constexpr int kMaxLevelColors = 5;
inline constexpr int kFillerColor = 5;

// The Chaser's tuning from the resource file, every guard applied.
struct ChaserSettings {
  std::int32_t levelsCount = 1;
  std::int32_t bonusFragments = 0;
  std::int32_t delayShowBonusEffect = 0;
  double speedShowBonusEffect = 0;
  std::int32_t timeDoBonus5 = 0;
  std::int32_t probabilityBegin = 0;
  std::int32_t probabilityEnd = 0;
  std::array<LevelInfo, kMaxLevels> levels{};
};

// A level as the table gives it, made playable: 1 to 5 colours (1 to 6 in a bonus
// level), at least one row for a normal level, no negative rows or times, at most
// kSpecialKindCount special kinds.
LevelInfo GuardLevel(const LevelInfo& level);
// The Chaser's keys of the resource tree for the difficulty ("easy", "medium",
// "hard"), with "levelsCount" held to 1 .. kMaxLevels.
ChaserSettings ReadChaserSettings(OConfig& resources, const char* difficultyWord);
