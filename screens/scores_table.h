#pragma once
// The high-score table: every row of all games and skill levels, ordered by
// score, and its text form (date TAB name TAB category TAB score LF) as the
// save file stores it. The table knows nothing of games: a category is a text.

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// Rows of one name and category that a save writes at most (the best ones).
inline constexpr int kScoresRowsPerNameAndCategory = 10;

struct TScoresTableRec {
  std::string date;
  std::string name;
  std::string category;
};

class TScoresTable {
 public:
  // Ascending by score; a row of a score already present goes after the rows of
  // that score, so a walk from the highest score down meets the newest first.
  std::multimap<std::int32_t, TScoresTableRec> rows;
  // Working state of Save: rows seen per (name, category).
  std::map<std::pair<std::string, std::string>, std::int32_t> counters;

  // Adds each well-formed line of text as a row; does not empty the table.
  void Load(std::string_view text);
  // Appends one line per written row, from the highest score down.
  void Save(std::string& text);
  // Adds one row from a line of the text form without its LF; always adds.
  void AddLine(std::string_view line);
  void RemoveCategory(std::string_view category);
  void Clear();

 private:
  void AddRow(std::string date, std::string_view name, std::string category,
              std::int32_t score);
};

// A score text read like the C library's atol (leading white space, a sign,
// digits up to the first other character, 0 without digits), saturating at the
// int32 bounds instead of overflowing.
std::int32_t ParseScoreText(std::string_view text);

// The category text of a game index and skill level: index x 100 + level.
std::string ScoresCategory(int gameIndex, int level);

// The date text of a row: day of month, month 1 to 12 and years since 1900,
// as "%d-%d-%d" (14 December 2026 gives "14-12-126").
std::string ScoresDateText(const std::tm& day);

// name without its control characters (bytes below 32), so that no TAB, CR or
// LF in a name can end a field or a line of the text form.
std::string WithoutControlCharacters(std::string_view name);
