// The high-score table: its text form read and written, the ten-row cap per
// name and category, the order of equal scores and the date text.
#include "screens/scores_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The rows as the dialogs walk them, highest score first: "score|date|name|category".
std::vector<std::string> Walk(const TScoresTable& table) {
  std::vector<std::string> out;
  // The loop walks rows from rbegin() to rend(). The reload test reads the lowest score at
  // begin(), so this order yields the highest score first. Each entry's first is the score and its
  // second holds date, name and category.
  for (auto it = table.rows.rbegin(); it != table.rows.rend(); ++it) {
    out.push_back(std::to_string(it->first) + "|" + it->second.date + "|" + it->second.name +
                  "|" + it->second.category);
  }
  return out;
}

// Save takes a non-const table and appends to the string it is given. Starting from an empty
// string, the result is only what Save wrote.
std::string Saved(TScoresTable& table) {
  std::string text;
  table.Save(text);
  return text;
}

int CountLines(const std::string& text, const std::string& needle) {
  int count = 0;
  // Each search resumes one character past the last match, so overlapping matches count: "aaa"
  // holds "aa" twice. Callers frame their needles with TABs so that a name like "A" cannot match
  // inside "A10".
  for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) {
    ++count;
  }
  return count;
}

// The what text labels a failing case in the message, and rows is the expected output of Walk.
struct LoadCase {
  const char* what;
  std::string text;
  std::vector<std::string> rows;
};

TEST(ScoresTable, LoadKeepsWellFormedLinesAndDropsTheRest) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  // Each case loads into a fresh table, so the expected rows come from that text alone.
  // Out-of-range scores clamp to the int32 limits: 2147483648 and 99999999999 both become
  // 2147483647.
  const std::vector<LoadCase> cases = {
      {"empty text", "", {}},
      {"score with leading blanks", "14-12-126\tAnonymous\t102\t   1250\n",
       {"1250|14-12-126|Anonymous|102"}},
      {"two TABs dropped, next line kept", "d\tn\t5\nd\tB\t0\t7\n", {"7|d|B|0"}},
      {"four TABs dropped, next line kept", "d\tn\t0\t5\tx\nd\tB\t0\t7\n", {"7|d|B|0"}},
      {"last line without LF", "d\tA\t1\t42", {"42|d|A|1"}},
      {"last character joins the score", "d\tA\t1\t4\t", {"4|d|A|1"}},
      {"CR skipped", "d\tA\t1\t9\r\n", {"9|d|A|1"}},
      {"no digits read as 0", "d\tA\t1\tabc\n", {"0|d|A|1"}},
      {"negative score", "d\tA\t1\t-30\n", {"-30|d|A|1"}},
      {"digits end at another character", "d\tA\t1\t12x5\n", {"12|d|A|1"}},
      {"empty fields taken as they are", "\t\t\t3\n", {"3|||"}},
      {"blank line dropped", "\nd\tA\t1\t2\n", {"2|d|A|1"}},
      {"score above int32 saturates", "d\tA\t1\t99999999999\n",
       {std::to_string(max) + "|d|A|1"}},
      {"one past int32 saturates", "d\tA\t1\t2147483648\n", {std::to_string(max) + "|d|A|1"}},
      {"score below int32 saturates", "d\tA\t1\t-99999999999\n",
       {std::to_string(min) + "|d|A|1"}},
      {"int32 minimum exactly", "d\tA\t1\t-2147483648\n", {std::to_string(min) + "|d|A|1"}},
      {"control characters leave the name", "d\tA\x01" "B\x1f\t1\t5\n", {"5|d|AB|1"}},
  };
  for (const LoadCase& c : cases) {
    TScoresTable table;
    table.Load(c.text);
    EXPECT_EQ(Walk(table), c.rows) << c.what;
  }
}

// The second Load keeps the row from the first. Score 2 then walks ahead of score 1.
TEST(ScoresTable, LoadAddsToTheRowsAlreadyThere) {
  TScoresTable table;
  table.Load("d\tA\t0\t1\n");
  table.Load("d\tB\t0\t2\n");
  EXPECT_EQ(Walk(table), (std::vector<std::string>{"2|d|B|0", "1|d|A|0"}));
}

// The blanks before 1250 are read past on load and are not written back.
TEST(ScoresTable, SaveWritesTheScoreWithoutBlanks) {
  TScoresTable table;
  table.Load("14-12-126\tAnonymous\t102\t   1250\n");
  EXPECT_EQ(Saved(table), "14-12-126\tAnonymous\t102\t1250\n");
}

TEST(ScoresTable, SaveOfAnEmptyTableAppendsNothing) {
  TScoresTable table;
  std::string text = "before";
  table.Save(text);
  EXPECT_EQ(text, "before");
}

// Order is by score alone, so Mid, in category 100 with score 7, lands between 100 and -5. The
// lines go after the existing "x".
TEST(ScoresTable, SaveAppendsLinesFromTheHighestScoreDown) {
  TScoresTable table;
  table.AddLine("d\tLow\t0\t-5");
  table.AddLine("d\tHigh\t0\t100");
  table.AddLine("d\tMid\t100\t7");
  std::string text = "x";
  table.Save(text);
  EXPECT_EQ(text, "xd\tHigh\t0\t100\nd\tMid\t100\t7\nd\tLow\t0\t-5\n");
}

TEST(ScoresTable, AddLineSplitsFieldsAtEveryTab) {
  struct Case {
    const char* line;
    const char* row;
  };
  // With a fifth field, the expected score 8 comes from the last field, not from the junk text.
  const Case cases[] = {
      {"14-12-126\tAnn\t2\t  300", "300|14-12-126|Ann|2"},
      {"  77", "77|||"},  // no TAB: the whole line is the score
      {"d\tA", "0|d||"},  // fields the line does not reach stay empty
      {"d\tA\t1\tjunk\t8", "8|d|A|1"},
      {"d\tA\t1\t99999999999", "2147483647|d|A|1"},
  };
  for (const Case& c : cases) {
    TScoresTable table;
    table.AddLine(c.line);
    EXPECT_EQ(Walk(table), std::vector<std::string>{c.row}) << c.line;
  }
}

TEST(ScoresTable, NameWithLineBreakCannotForgeARow) {
  TScoresTable table;
  // The fields are "d", "Eve\r\nd", "0" and "5". Dropping CR and LF leaves the name "Eved", so
  // Save writes one line and reloading it gives one row.
  table.AddLine("d\tEve\r\nd\t0\t5");
  EXPECT_EQ(Saved(table), "d\tEved\t0\t5\n");
  TScoresTable reloaded;
  reloaded.Load(Saved(table));
  EXPECT_EQ(Walk(reloaded), std::vector<std::string>{"5|d|Eved|0"});
}

// Ann gets scores 1 to 12 in category 101. Only her ten best (3 to 12) are written, dropping 1 and
// 2. Bob's single row is counted under his own name.
TEST(ScoresTable, SaveWritesTheBestTenOfOneNameAndCategory) {
  TScoresTable table;
  for (int score = 1; score <= 12; ++score) {
    table.AddLine("d\tAnn\t101\t" + std::to_string(score));
  }
  table.AddLine("d\tBob\t101\t1");
  const std::string text = Saved(table);
  EXPECT_EQ(CountLines(text, "\tAnn\t"), 10);
  EXPECT_EQ(text.find("\tAnn\t101\t2\n"), std::string::npos);
  EXPECT_EQ(text.find("\tAnn\t101\t1\n"), std::string::npos);
  EXPECT_NE(text.find("\tAnn\t101\t3\n"), std::string::npos);
  EXPECT_NE(text.find("\tBob\t101\t1\n"), std::string::npos);
  EXPECT_EQ(table.rows.size(), 13u) << "rows beyond the cap stay in memory";

  TScoresTable reloaded;
  reloaded.Load(text);
  // The reload holds 10 Ann rows plus Bob's, so 11. Bob's score 1 sits at begin() and Ann's lowest
  // kept score, 3, comes next.
  EXPECT_EQ(reloaded.rows.size(), 11u);
  EXPECT_EQ(reloaded.rows.begin()->first, 1);  // Bob's row
  EXPECT_EQ(std::next(reloaded.rows.begin())->first, 3);
}

TEST(ScoresTable, FillerRowsOfEveryOpeningStayCappedAtTen) {
  TScoresTable table;
  for (int opening = 0; opening < 3; ++opening) {
    // Each round adds 11 more filler rows, so memory grows to 33. Every Save still writes only 10
    // of them.
    for (int i = 0; i < 11; ++i) table.AddLine("00-00-00\tNOBODY\t400\t0");
    std::string text;
    table.Save(text);
    EXPECT_EQ(CountLines(text, "NOBODY"), 10);
  }
}

TEST(ScoresTable, CapKeysOnNameAndCategoryApart) {
  TScoresTable table;
  // Joined as plain text, "A10" with category "0" and "A" with category "100" would both read
  // "A100". Two counters and ten lines each show the key keeps the fields apart.
  for (int i = 0; i < 10; ++i) {
    table.AddLine("d\tA10\t0\t" + std::to_string(100 + i));
    table.AddLine("d\tA\t100\t" + std::to_string(200 + i));
  }
  const std::string text = Saved(table);
  EXPECT_EQ(CountLines(text, "\tA10\t0\t"), 10);
  EXPECT_EQ(CountLines(text, "\tA\t100\t"), 10);
  EXPECT_EQ(table.counters.size(), 2u);
}

// The row added later walks first among equal scores. Save writes B then A, so Load adds A last,
// and after reloading A walks first.
TEST(ScoresTable, EqualScoresWalkNewestFirstAndSwapOverASaveAndLoad) {
  TScoresTable table;
  table.AddLine("d\tA\t0\t50");
  table.AddLine("d\tB\t0\t50");
  EXPECT_EQ(Walk(table), (std::vector<std::string>{"50|d|B|0", "50|d|A|0"}));
  TScoresTable reloaded;
  reloaded.Load(Saved(table));
  EXPECT_EQ(Walk(reloaded), (std::vector<std::string>{"50|d|A|0", "50|d|B|0"}));
}

TEST(ScoresTable, RemoveCategoryComparesWholeTexts) {
  TScoresTable table;
  table.AddLine("d\tA\t1\t5");
  table.AddLine("d\tB\t100\t6");
  table.AddLine("d\tC\t101\t7");
  table.AddLine("d\tD\t1\t8");
  // Only rows whose category is exactly "1" go, so "100" and "101" stay.
  table.RemoveCategory("1");
  EXPECT_EQ(Walk(table), (std::vector<std::string>{"7|d|C|101", "6|d|B|100"}));
}

TEST(ScoresTable, ClearEmptiesRowsAndCounters) {
  TScoresTable table;
  table.AddLine("d\tA\t1\t5");
  // This Save fills counters, so Clear is checked against a non-empty map too.
  Saved(table);
  table.Clear();
  EXPECT_TRUE(table.rows.empty());
  EXPECT_TRUE(table.counters.empty());
  EXPECT_EQ(Saved(table), "");
}

TEST(ScoresTable, CategoryIsGameIndexTimesHundredPlusLevel) {
  // The category is game times 100 plus level: game 3, level 1 gives 301.
  EXPECT_EQ(ScoresCategory(0, 0), "0");
  EXPECT_EQ(ScoresCategory(0, 2), "2");
  EXPECT_EQ(ScoresCategory(3, 1), "301");
  EXPECT_EQ(ScoresCategory(4, 2), "402");
}

TEST(ScoresTable, DateTextIsDayMonthAndYearsSince1900) {
  // The text is day, then tm_mon plus one, then tm_year unchanged, with no zero padding. Day 1,
  // tm_mon 0 and tm_year 99 give "1-1-99".
  std::tm day{};
  day.tm_mday = 14;
  day.tm_mon = 11;  // December
  day.tm_year = 126;
  EXPECT_EQ(ScoresDateText(day), "14-12-126");
  day.tm_mday = 1;
  day.tm_mon = 0;
  day.tm_year = 99;
  EXPECT_EQ(ScoresDateText(day), "1-1-99");
}

}  // namespace
