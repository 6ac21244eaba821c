/*
 * Turns the high-score table to and from its tab-separated text and supplies the helpers its rows
 * rely on: a saturating atol-like parse of the score field, the category and date texts, and the
 * removal of control characters from names. Load and AddLine split fields on TAB and hand them to
 * AddRow, which cleans the name and inserts the row into the multimap keyed by score. Save walks
 * that map from the highest score down and uses counters to cap the rows written per name and
 * category. Save and Clear both reset counters.
 */
#include "screens/scores_table.h"

#include <cstdint>
#include <limits>

namespace {

constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr unsigned char kFirstPrintable = 32;

// The white space the C library's atol skips.
bool IsAtolSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int32_t ParseScoreText(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size() && IsAtolSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  // Accumulated as a magnitude one past int32's maximum, so the minimum fits.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    magnitude = magnitude * 10 + (text[p] - '0');
    // Clamping keeps a long run of digits from overflowing the int64; "99999999999" stops at
    // 2147483648.
    if (magnitude > kLimit) magnitude = kLimit;
  }
  // A clamped negative value becomes int32's minimum, -2147483648, while "-5" gives -5.
  if (negative) return static_cast<std::int32_t>(-magnitude);
  // For a positive value the clamped magnitude is one past the maximum, so it saturates to
  // 2147483647.
  if (magnitude == kLimit) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(magnitude);
}

std::string ScoresCategory(int gameIndex, int level) {
  // For example, game index 2 at level 1 gives "201".
  return std::to_string(gameIndex * 100 + level);
}

std::string ScoresDateText(const std::tm& day) {
  return std::to_string(day.tm_mday) + "-" + std::to_string(day.tm_mon + 1) + "-" +
         std::to_string(day.tm_year);  // tm_year counts from 1900
}

std::string WithoutControlCharacters(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  for (char c : name) {
    // The byte is compared as unsigned char, so bytes of 128 and above are kept rather than read
    // as negative and dropped.
    if (static_cast<unsigned char>(c) >= kFirstPrintable) kept += c;
  }
  return kept;
}

void TScoresTable::AddRow(std::string date, std::string_view name, std::string category,
                          std::int32_t score) {
  // insert places a row after every row of an equal score.
  rows.insert({score, TScoresTableRec{std::move(date), WithoutControlCharacters(name),
                                      std::move(category)}});
}

// A line becomes a row only when exactly three TABs come before its end. Lines with fewer or more
// TABs are dropped, and a CR is dropped anywhere within a line. "1-1-126\tAnn\t3\t50\n" adds Ann
// with 50 in category "3".
void TScoresTable::Load(std::string_view text) {
  std::string buffer;
  std::string date;
  std::string name;
  std::string category;
  int tabs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool last = i + 1 == text.size();
    // The last character goes to the end-of-line branch, so a text without a final LF still ends
    // its last line.
    if (c != kLineFeed && !last) {
      if (c == kTab) {
        ++tabs;
        if (tabs == 1) date = buffer;
        if (tabs == 2) name = buffer;
        if (tabs == 3) category = buffer;
        buffer.clear();
      } else if (c != kCarriageReturn) {
        buffer += c;
      }
      continue;
    }
    if (tabs == 3) {
      // Kept: a last character without its LF joins the score text whatever it is.
      if (c != kLineFeed) buffer += c;
      AddRow(date, name, category, ParseScoreText(buffer));
    }
    // Only the buffer and the count need resetting, because a row needs all three fields, and each
    // of them is overwritten before the next row is added.
    buffer.clear();
    tabs = 0;
  }
}

// Unlike Load, this keeps CR characters. A line with fewer TABs still adds a row with empty
// fields, and with more than three TABs the score is the text after the last one.
void TScoresTable::AddLine(std::string_view line) {
  std::string field;
  std::string date;
  std::string name;
  std::string category;
  int tabs = 0;
  for (char c : line) {
    if (c != kTab) {
      field += c;
      continue;
    }
    ++tabs;
    if (tabs == 1) date = field;
    if (tabs == 2) name = field;
    if (tabs == 3) category = field;
    field.clear();
  }
  AddRow(std::move(date), name, std::move(category), ParseScoreText(field));
}

void TScoresTable::Save(std::string& text) {
  counters.clear();
  // The reverse walk meets the highest scores first and, among equal scores, the newest rows
  // first, so the cap keeps the best and newest rows.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const TScoresTableRec& row = it->second;
    std::int32_t& seen = counters[{row.name, row.category}];
    ++seen;
    // The eleventh row of one name and category is left out of the text but stays in rows.
    if (seen > kScoresRowsPerNameAndCategory) continue;
    text += row.date;
    text += kTab;
    text += row.name;
    text += kTab;
    text += row.category;
    text += kTab;
    text += std::to_string(it->first);
    // The text is appended to, never emptied.
    text += kLineFeed;
  }
}

void TScoresTable::RemoveCategory(std::string_view category) {
  std::erase_if(rows, [category](const auto& entry) { return entry.second.category == category; });
}

void TScoresTable::Clear() {
  rows.clear();
  counters.clear();
}
