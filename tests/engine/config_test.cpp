/*
 * Tests OConfig's text parser, its writer and its typed getters and setters. Most checks read
 * results back through SaveToString, so the helpers depend on the writer's format: one tab per
 * nesting level, "name = {" lines that open a block, "}" lines that close one, and "key=value"
 * leaf lines with no blanks. The parse table loads each text into a config that already holds a
 * key, then compares the return code, errorFlag and the entries. The getter tests load "k =
 * value\n" into a fresh config, and the round-trip tests save a config and parse the result again.
 */
#include "engine/config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Entries = std::map<std::string, std::string>;

// The stored text of one key: what the writer puts after "=" on its line.
std::string StoredText(OConfig& config, const std::string& leaf) {
  // Takes the first place in the saved text where leaf + "=" appears. Because leaf lines have no
  // blank before "=", this lands on a leaf line and never on a block line. Callers use leaf names
  // that are not the tail of another key's name.
  const std::string text = config.SaveToString();
  const std::size_t at = text.find(leaf + "=");
  if (at == std::string::npos) return "<missing>";
  const std::size_t begin = at + leaf.size() + 1;
  // The value runs to the line feed that ends the leaf line; the writer ends every line with one.
  return text.substr(begin, text.find('\n', begin) - begin);
}

// With a null default, a missing key reads back as "" (see the missing-key test below).
std::string String(OConfig& config, const std::string& key, const char* defaultText = nullptr) {
  return config.GetString(key, defaultText).get();
}

struct ParseCase {
  const char* name;
  std::string text;
  // LoadFromString's return: 0 when the whole text parsed, 1 when a statement failed.
  int result;
  Entries entries;  // key -> stored value text
};

// Values are compared as stored texts; the writer shows them exactly.
Entries StoredEntries(OConfig& config) {
  Entries entries;
  // The saved text ends in a line feed, so after the last line begin equals its size and the loop
  // below stops.
  const std::string text = config.SaveToString();
  // Walk the written lines: block lines extend the path, leaf lines give entries.
  std::vector<std::string> path;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    // The count of leading tabs is the nesting depth. Cutting the path to that depth drops every
    // block this line lies outside of.
    const std::size_t depth = line.find_first_not_of('\t');
    line = line.substr(depth);
    // For example, "\t\tLevel=0" under the path [Game, Options] keeps both pieces and yields the
    // key "Game.Options.Level".
    path.resize(depth);
    // A closing brace carries no entry; the resize above has already left its block.
    if (line == "}") continue;
    // The size check keeps a bare " = {" from pushing an empty name. A list block is written as
    // one leaf line like "l={[1 2][3]}", so it does not match here.
    if (line.size() > 4 && line.ends_with(" = {")) {
      path.push_back(line.substr(0, line.size() - 4));
      continue;
    }
    // Splits at the first "=", so a value that itself contains "=" stays whole.
    const std::size_t equals = line.find('=');
    std::string key;
    for (const std::string& piece : path) key += piece + ".";
    entries[key + line.substr(0, equals)] = line.substr(equals + 1);
  }
  return entries;
}

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ResultFlagAndEntries) {
  const ParseCase& c = GetParam();
  OConfig config;
  config.SetInt("left.over", 1);  // loading replaces everything
  EXPECT_EQ(config.LoadFromString(c.text), c.result);
  // errorFlag must be true exactly when the load returned 1.
  EXPECT_EQ(config.errorFlag, c.result == 1);
  EXPECT_EQ(StoredEntries(config), c.entries);
}

// In failing cases, the entries before the failing statement stay stored. The cases also show that
// a text whose very last byte closes a block or list block returns 1, while a block left open at
// the end is accepted.
const ParseCase kParseCases[] = {
    {"empty", "", 0, {}},
    {"only space and comments", " \t\r\n// a comment\n  // another", 0, {}},
    {"dotted key", "Game.Options.Sound = 1\n", 0, {{"Game.Options.Sound", "1"}}},
    {"nested blocks", "Game = {\n Options = {\n  Sound = 1\n }\n}\n", 0,
     {{"Game.Options.Sound", "1"}}},
    {"no blanks needed", "a=1 b=2\tc=3\n", 0, {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
    {"last value wins", "a = 1\na = 2\n", 0, {{"a", "2"}}},
    {"comments around the equals sign", "a // x\n = // y\n 5\n", 0, {{"a", "5"}}},
    {"bare value stops before a brace", "g = { x = 5}\ny = 1\n", 0, {{"g.x", "5"}, {"y", "1"}}},
    {"brace right after a closing brace", "g = {\na = 1\n}b = 2\n", 0, {{"g.a", "1"}, {"b", "2"}}},
    {"brace inside a key", "a}b = 1\n", 0, {{"a}b", "1"}}},
    {"value kept as written", "v = [ 1  2 ]\ns = \"a b\"\nh = 0x1F\n", 0,
     {{"v", "[ 1  2 ]"}, {"s", "\"a b\""}, {"h", "0x1F"}}},
    {"escaped quote inside", "s = \"a\\\"b\" t = 1\n", 0, {{"s", "\"a\\\"b\""}, {"t", "1"}}},
    {"two backslashes end the string", "s = \"a\\\\\" t = 1\n", 0,
     {{"s", "\"a\\\\\""}, {"t", "1"}}},
    {"cut-off string gets its quote", "s = \"abc", 0, {{"s", "\"abc\""}}},
    {"cut-off string ending in an escaped quote", "s = \"ab\\\"", 0, {{"s", "\"ab\\\"\""}}},
    {"cut-off list gets its bracket", "v = [1 2", 0, {{"v", "[1 2]"}}},
    {"list block", "l = { [1 2] junk [3] // [9]\n [4] }\nx = 1\n", 0,
     {{"l", "{[1 2][3][4]}"}, {"x", "1"}}},
    {"open blocks at the end", "g = {\n a = 1\n", 0, {{"g.a", "1"}}},
    {"dotted block closes one component", "x.y = {\n a = 1\n}\nb = 2\n", 0,
     {{"x.y.a", "1"}, {"x.b", "2"}}},
    {"last byte is never skipped, so an empty value is stored", "a = 1\nb =\n", 0,
     {{"a", "1"}, {"b", ""}}},
    {"statement starting with equals ends the parse", "a = 1\n= 2\nb = 3\n", 0, {{"a", "1"}}},
    {"key without equals at the end", "a = 1\nb", 1, {{"a", "1"}}},
    {"closing brace without a block", "a = 1\n}\nb = 2\n", 1, {{"a", "1"}}},
    {"second word after a key", "a = 1\nb c = 2\n", 1, {{"a", "1"}}},
    {"text ends after equals", "a = 1\nb =", 1, {{"a", "1"}}},
    {"text ends after equals and comment", "a = 1\nb = // none", 1, {{"a", "1"}}},
    {"text ends after an open brace", "a = 1\nb = {", 1, {{"a", "1"}}},
    {"list block without its brace", "a = 1\nl = { [1] ", 1, {{"a", "1"}}},
    {"list block closed by the last byte", "a = 1\nl = { [1] }", 1, {{"a", "1"}}},
    {"block closed by the last byte", "g = {\na = 1\n}", 1, {{"g.a", "1"}}},
};

INSTANTIATE_TEST_SUITE_P(Texts, Parse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so "cut-off
                           // string" becomes "cut_off_string".
                           for (const char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(ConfigParse, TextEndsAtItsFirstNul) {
  OConfig config;
  // The explicit length of 13 keeps the NUL inside the view. Parsing stops at it with result 0, so
  // b is never stored.
  EXPECT_EQ(config.LoadFromString(std::string_view("a = 1\n\0b = 2\n", 13)), 0);
  EXPECT_EQ(StoredEntries(config), (Entries{{"a", "1"}}));
}

// ---- Writer ----

TEST(ConfigWrite, NestsDottedKeysWithTabs) {
  OConfig config;
  config.SetInt("gamekind", 1);
  config.SetInt("Game.Options.Sound", 1);
  config.SetInt("Game.Options.Level", 0);
  // Keys come out in byte order, so "Game" sorts before "gamekind". Each dotted component opens
  // its own block, one tab deeper than the last.
  EXPECT_EQ(config.SaveToString(),
            "Game = {\n\tOptions = {\n\t\tLevel=0\n\t\tSound=1\n\t}\n}\ngamekind=1\n");
}

TEST(ConfigWrite, ClosesOnlyWhatTheNextKeyLeaves) {
  OConfig config;
  config.SetInt("a.b.c", 1);
  config.SetInt("a.d.e", 2);
  config.SetInt("a", 3);
  config.SetInt("z", 4);
  // A plain key is written before the block of the same name. After a.b.c only b closes, because
  // a.d.e stays inside a.
  EXPECT_EQ(config.SaveToString(),
            "a=3\na = {\n\tb = {\n\t\tc=1\n\t}\n\td = {\n\t\te=2\n\t}\n}\nz=4\n");
}

TEST(ConfigWrite, EmptyTreeIsEmptyText) {
  OConfig config;
  EXPECT_EQ(config.SaveToString(), "");
}

TEST(ConfigWrite, EverythingWrittenParsesBack) {
  OConfig config;
  // The list block loaded here has to survive alongside values set later.
  config.LoadFromString("l = { [1 2] [3] }\n");
  config.SetInt("Game.Options.Level", -3);
  config.SetInt("Game.Options.Sound", 1);
  // Quotes and backslashes, including a trailing one, must be escaped so that the second parse
  // reads the same text.
  config.SetString("Game.Options.PlayerName", "Ann \"the\" \\ best\\");
  config.SetString("Game.Scores.Table", "a\tb\nc\rd");
  const int skins[] = {0, 1, 2, 0, 1, 2};
  config.SetIntArray("skins", skins, 6, ' ');
  config.SetInt("gamekind", 2);
  const std::string text = config.SaveToString();

  OConfig again;
  EXPECT_EQ(again.LoadFromString(text), 0);
  EXPECT_EQ(StoredEntries(again), StoredEntries(config));
  // Saving the reparsed config must reproduce the same bytes.
  EXPECT_EQ(again.SaveToString(), text);
}

// ---- Error flag ----

TEST(ConfigErrorFlag, TracksTheLastGetterOnly) {
  OConfig config;
  EXPECT_FALSE(config.errorFlag);
  config.SetInt("here", 5);
  EXPECT_EQ(config.GetInt("missing", 9), 9);
  // A missing key returns the default and raises the flag; the next successful lookup lowers it
  // again. Lookups are case-sensitive.
  EXPECT_TRUE(config.errorFlag);
  EXPECT_EQ(config.GetInt("here", 9), 5);
  EXPECT_FALSE(config.errorFlag);
  EXPECT_EQ(config.GetInt("Here", 9), 9) << "keys are exact";
  EXPECT_TRUE(config.errorFlag);
}

TEST(ConfigErrorFlag, SettersAndClearLeaveItSaveClearsIt) {
  OConfig config;
  config.GetInt("missing", 0);
  config.SetInt("a", 1);
  config.SetString("b", "x");
  config.SetIntArray("c", nullptr, 0, ' ');
  config.Clear();
  // Setters and Clear leave the flag from the earlier miss as it was; only SaveToString resets it.
  EXPECT_TRUE(config.errorFlag);
  config.SaveToString();
  EXPECT_FALSE(config.errorFlag);
}

TEST(ConfigErrorFlag, FailedParseSetsItUntilTheNextGetter) {
  OConfig config;
  config.LoadFromString("a = 1\n}");
  // A stray closing brace makes the load fail, which raises the flag until the next getter that
  // finds its key.
  EXPECT_TRUE(config.errorFlag);
  EXPECT_EQ(config.GetInt("a", 0), 1);
  EXPECT_FALSE(config.errorFlag);
}

TEST(ConfigClear, RemovesEveryKey) {
  OConfig config;
  config.LoadFromString("a = 1\nb = 2\n");
  config.Clear();
  EXPECT_EQ(config.GetInt("a", 7), 7);
  EXPECT_EQ(config.SaveToString(), "");
}

// ---- Getters ----

struct IntCase {
  const char* value;
  int expected;
};

TEST(ConfigGetInt, ConvertsLikeTheCLibrary) {
  const IntCase cases[] = {
      {"42", 42},           {"-7", -7},          {"+3", 3},          {"12ab", 12},
      {"abc", 0},           {"\"5\"", 0},        {"[1]", 0},         {"0x1F", 31},
      {"0x1f", 31},         {"0xffffffff", -1},  {"0x10zz", 16},     {"0x", -99},
      {"0xg", -99},         {"0X1F", 0},         {"007", 7},         {"2.9", 2},
      {"2147483647", INT_MAX}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
      {"0x123456789", -1},
  };
  for (const IntCase& c : cases) {
    OConfig config;
    config.LoadFromString(std::string("k = ") + c.value + "\n");
    EXPECT_EQ(config.GetInt("k", -99), c.expected) << c.value;
    EXPECT_FALSE(config.errorFlag) << c.value;
  }
}

TEST(ConfigGetInt, SetIntWritesDecimal) {
  OConfig config;
  config.SetInt("k", -12345);
  // SetInt stores plain decimal text, sign included.
  EXPECT_EQ(StoredText(config, "k"), "-12345");
  config.SetInt("k", 8);
  EXPECT_EQ(config.GetInt("k", 0), 8);
}

TEST(ConfigGetDouble, ReadsTheLeadingNumber) {
  const struct {
    const char* value;
    double expected;
  } cases[] = {{"2.5", 2.5}, {"-0.125", -0.125}, {"1e3", 1000.0}, {"12ab", 12.0},
               {"x", 0.0},   {"7", 7.0},         {"0x10", 16.0}, {"\"1\"", 0.0}};
  for (const auto& c : cases) {
    OConfig config;
    config.LoadFromString(std::string("k = ") + c.value + "\n");
    EXPECT_DOUBLE_EQ(config.GetDouble("k", -1.0), c.expected) << c.value;
  }
  OConfig config;
  EXPECT_DOUBLE_EQ(config.GetDouble("missing", 0.75), 0.75);
  EXPECT_TRUE(config.errorFlag);
}

std::vector<int> IntArray(OConfig& config, const std::string& key, char separator, bool& present) {
  // count is used only when an array came back, so its initial -1 never reaches the vector.
  int count = -1;
  const std::unique_ptr<int[]> numbers = config.GetIntArray(key, count, separator);
  present = numbers != nullptr;
  return std::vector<int>(numbers.get(), numbers.get() + (numbers ? count : 0));
}

TEST(ConfigGetIntArray, ReadsWhatSetIntArrayWrote) {
  OConfig config;
  const int skins[] = {0, 1, 2, 0, 1, 2};
  config.SetIntArray("skins", skins, 6, ' ');
  // SetIntArray brackets the numbers and puts the separator between them; a single element gets
  // none.
  EXPECT_EQ(StoredText(config, "skins"), "[0 1 2 0 1 2]");
  bool present = false;
  EXPECT_EQ(IntArray(config, "skins", ' ', present), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_TRUE(present);
  EXPECT_FALSE(config.errorFlag);

  const int one[] = {-5};
  config.SetIntArray("one", one, 1, ',');
  EXPECT_EQ(StoredText(config, "one"), "[-5]");
}

TEST(ConfigGetIntArray, SeparatorRunsAndOddTokens) {
  const struct {
    const char* value;
    char separator;
    std::vector<int> expected;
  } cases[] = {
      {"[ 0  1 2 ]", ' ', {0, 1, 2}},
      {"[]", ' ', {}},
      {"[   ]", ' ', {}},
      {"[1,x,,3]", ',', {1, 0, 3}},
      {"[4 5]", ',', {4}},  // "4 5" is one token, read up to the blank
      {"5", ' ', {}},
      {"\"7 8\"", ' ', {7, 8}},
  };
  for (const auto& c : cases) {
    OConfig config;
    config.LoadFromString(std::string("k = ") + c.value + "\n");
    bool present = false;
    EXPECT_EQ(IntArray(config, "k", c.separator, present), c.expected) << c.value;
    EXPECT_TRUE(present) << c.value;
  }
}

TEST(ConfigGetIntArray, MissingKeyGivesNoArray) {
  OConfig config;
  int count = 5;
  EXPECT_EQ(config.GetIntArray("skins", count, ' '), nullptr);
  // A missing key gives no array, sets count to 0 and raises the flag.
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(config.errorFlag);
}

TEST(ConfigGetString, DecodesEscapes) {
  const struct {
    const char* stored;
    std::string expected;
  } cases[] = {
      {"\"plain\"", "plain"},
      {"\"a\\nb\"", "a\nb"},
      {"\"a\\tb\"", "a\tb"},
      {"\"say \\\"hi\\\"\"", "say \"hi\""},
      {"\"back\\\\slash\"", "back\\slash"},
      {"\"odd\\x\"", "odd\\x"},
      {"[trailing\\]", "trailing\\"},  // a lone backslash at the end stays
      {"\"cut\\0here\"", "cut"},
      {"abc", "b"},  // first and last characters go even when they are no quotes
      {"x", ""},
      {"{[1][2]}", "[1][2]"},
  };
  for (const auto& c : cases) {
    OConfig config;
    config.LoadFromString(std::string("k = ") + c.stored + "\n");
    EXPECT_EQ(String(config, "k"), c.expected) << c.stored;
    EXPECT_FALSE(config.errorFlag) << c.stored;
  }
}

TEST(ConfigGetString, ListBlockGivesItsGroups) {
  OConfig config;
  config.LoadFromString("l = { [1 2] [3] }\n");
  // A stored list block "{[1 2][3]}" loses its braces and returns its groups joined.
  EXPECT_EQ(String(config, "l"), "[1 2][3]");
}

TEST(ConfigGetString, MissingKeyGivesACopyOfTheDefault) {
  OConfig config;
  // A missing key returns a copy of the default, and the flag is raised each time.
  EXPECT_EQ(String(config, "name", "Player"), "Player");
  EXPECT_TRUE(config.errorFlag);
  EXPECT_EQ(String(config, "name"), "");
  EXPECT_TRUE(config.errorFlag);
}

TEST(ConfigSetString, EscapesAsStored) {
  OConfig config;
  config.SetString("k", std::string("q\"b\\t\tl\nn\0r\r", 12));
  // Quote, backslash, tab, line feed and NUL are escaped, the NUL as backslash-0, while the
  // carriage return is written raw inside the quotes.
  EXPECT_EQ(StoredText(config, "k"), "\"q\\\"b\\\\t\\tl\\nn\\0r\r\"");
}

TEST(ConfigSetString, SurvivesWriteAndParse) {
  // These texts hold characters the parser treats as syntax; each is stored inside two blocks and
  // must come back unchanged after a write and a parse.
  const std::string texts[] = {"",        "plain",         "say \"hi\"", "back\\slash",
                               "ends in\\", "\\\\\"",         "tab\there", "two\nlines",
                               "cr\rlf\n", "} = { [ ] // ", "  padded  "};
  for (const std::string& text : texts) {
    OConfig config;
    config.SetString("Game.Options.PlayerName", text);
    config.SetInt("Game.Options.Sound", 1);
    OConfig again;
    EXPECT_EQ(again.LoadFromString(config.SaveToString()), 0) << text;
    EXPECT_EQ(String(again, "Game.Options.PlayerName"), text) << text;
    EXPECT_EQ(again.GetInt("Game.Options.Sound", 0), 1) << text;
  }
}

TEST(ConfigSetString, NulEndsTheTextReadBack) {
  OConfig config;
  // The NUL is stored as its escape, and decoding ends there, so only "before" is read back.
  config.SetString("k", std::string("before\0after", 12));
  EXPECT_EQ(String(config, "k"), "before");
}

}  // namespace
