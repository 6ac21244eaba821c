#pragma once
// The configuration tree: a flat map from dotted keys ("Game.Options.Sound") to
// the raw text of each value, parsed from and written back to configuration text
// in which keys may be nested as blocks. Getters interpret the text with a
// caller's default and report a missing key through errorFlag.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class OConfig {
 public:
  // Set by a getter that misses its key and by a parse stopped at a syntax error;
  // cleared at the start of every getter, by a parse that reaches its end and by
  // SaveToString. Setters and Clear leave it alone.
  bool errorFlag = false;

  // Replaces the tree with the entries of text (up to its first NUL byte).
  // Returns 0 when the parse reached the end, 1 on a syntax error; entries stored
  // before the error stay.
  int LoadFromString(std::string_view text);
  // The whole tree as configuration text, blocks nested by dotted keys.
  std::string SaveToString();
  void Clear();

  int GetInt(std::string_view key, int defaultValue);
  double GetDouble(std::string_view key, double defaultValue);
  // The numbers of a bracketed list; count receives how many. Missing key:
  // count 0 and no array.
  std::unique_ptr<int[]> GetIntArray(std::string_view key, int& count, char separator);
  // The unquoted, unescaped text, zero-terminated (so it ends at a first NUL).
  // Never null: a missing key gives a copy of defaultText (empty when null).
  std::unique_ptr<char[]> GetString(std::string_view key, const char* defaultText = nullptr);

  void SetInt(std::string_view key, int value);
  void SetIntArray(std::string_view key, const int* values, int count, char separator);
  // Stores text quoted with escapes; it may hold NUL bytes.
  void SetString(std::string_view key, std::string_view text);

 private:
  enum Assignment { NestedBlock = 0, ListBlock = 1, Scalar = 2, SyntaxError = 3 };

  int Parse();
  std::size_t SkipSpace(std::size_t p) const;
  std::string ReadKey(std::size_t& p) const;
  Assignment ClassifyAssignment(std::size_t& p) const;
  std::string ReadValue(std::size_t& p) const;
  std::string ReadListBlock(std::size_t& p) const;
  static bool IsSpace(char c);
  char At(std::size_t p) const;
  // The stored text of key, or null (with errorFlag set) when it is missing.
  const std::string* Lookup(std::string_view key);
  void Store(std::string_view key, std::string value);

  std::map<std::string, std::string, std::less<>> keyMap;
  std::string textBuffer;
};
