/*
 * Parses configuration text into a flat map of dotted keys and writes the map back out. Parse
 * walks the text with a position passed by reference through SkipSpace, ReadKey,
 * ClassifyAssignment and then ReadValue or ReadListBlock. A nested block adds its key and a dot to
 * a prefix that a lone "}" removes, and each value is stored raw under prefix plus key.
 * SaveToString rebuilds the blocks from the dots of the sorted keys, and getters interpret the raw
 * text found through Lookup, which sets or clears errorFlag.
 */
#include "engine/config.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kKeySeparator = '.';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';
constexpr char kEscape = '\\';
constexpr char kQuote = '"';
constexpr std::string_view kHexPrefix = "0x";

std::unique_ptr<char[]> CopyText(std::string_view text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  text.copy(copy.get(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The value without its first and last characters (brackets or quotes, whether or
// not they are there); empty when there are fewer than two.
std::string_view Inside(std::string_view value) {
  // For "[1,2]" this gives "1,2" and for a quoted "hi" it gives hi; a one-character value gives an
  // empty view.
  return value.size() < 2 ? std::string_view{} : value.substr(1, value.size() - 2);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading decimal integer as the C library's atol reads it (leading white space,
// optional sign, digits; 0 when there are none), saturated to int instead of
// overflowing.
int LeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL + INT_MAX);
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Hexadecimal digits after "0x" as "%x" reads them, saturated to 32 bits; the
// default when there are none.
int HexInt(std::string_view digits, int defaultValue) {
  // "0x" alone or "0xg" gives the default.
  if (digits.empty() || HexDigit(digits[0]) < 0) return defaultValue;
  unsigned long long value = 0;
  for (std::size_t i = 0; i < digits.size() && HexDigit(digits[i]) >= 0; ++i)
    value = std::min<unsigned long long>(value * 16 + HexDigit(digits[i]), UINT_MAX);
  return static_cast<int>(static_cast<unsigned>(value));
}

char Unescaped(char c) {
  switch (c) {
    case 'n': return kLineFeed;
    case '0': return '\0';
    case 't': return kTab;
    default: return c;  // a quote or a backslash stands for itself
  }
}

bool IsEscapable(char c) {
  return c == 'n' || c == '0' || c == 't' || c == kQuote || c == kEscape;
}

// Removes the last component of a prefix ending in ".": cuts just after the "."
// before its final one.
void DropLastComponent(std::string& prefix) {
  // For "a.b." the search starts before the final dot, finds index 1 and leaves "a."; for "a." it
  // finds nothing and the prefix becomes empty.
  const std::size_t cut =
      prefix.size() < 2 ? std::string::npos : prefix.rfind(kKeySeparator, prefix.size() - 2);
  prefix.resize(cut == std::string::npos ? 0 : cut + 1);
}

// Splits at every dot and keeps empty pieces: "a.b.c" gives a, b, c; "a..b" gives a, an empty
// piece, b; a key without dots gives itself.
std::vector<std::string_view> SplitKey(std::string_view key) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t dot = key.find(kKeySeparator, start);
    pieces.push_back(key.substr(start, dot - start));
    if (dot == std::string_view::npos) return pieces;
    start = dot + 1;
  }
}

}  // namespace

bool OConfig::IsSpace(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Past the end this yields NUL, which IsSpace counts as space, so the parsers may look one
// character ahead without a range check.
char OConfig::At(std::size_t p) const { return p < textBuffer.size() ? textBuffer[p] : '\0'; }

// The text's last character is never skipped, so a parse always has something
// left to look at.
std::size_t OConfig::SkipSpace(std::size_t p) const {
  const std::size_t length = textBuffer.size();
  while (p + 1 < length) {
    if (IsSpace(At(p))) {
      ++p;
    } else if (At(p) == '/' && At(p + 1) == '/') {
      // A comment runs to its line feed, which the next round skips as space; a comment with no
      // line feed ends the text.
      p = textBuffer.find(kLineFeed, p);
      if (p == std::string::npos) return length;
    } else {
      break;
    }
  }
  return p;
}

std::string OConfig::ReadKey(std::size_t& p) const {
  p = SkipSpace(p);
  std::string key;
  while (p < textBuffer.size() && !IsSpace(At(p)) && At(p) != '=' && key != "}") key += At(p++);
  return key;
}

OConfig::Assignment OConfig::ClassifyAssignment(std::size_t& p) const {
  // On success p moves past "=" to the value for Scalar, onto "[" for ListBlock, or just past "{"
  // for NestedBlock; on SyntaxError p stays put.
  const std::size_t equals = SkipSpace(p);
  if (At(equals) != '=') return SyntaxError;
  const std::size_t start = SkipSpace(equals + 1);
  if (At(start) != '{') {
    p = start;
    return Scalar;
  }
  const std::size_t first = SkipSpace(start + 1);
  if (At(first) == '[') {
    p = first;
    return ListBlock;
  }
  p = start + 1;
  return NestedBlock;
}

std::string OConfig::ReadValue(std::size_t& p) const {
  std::size_t q = SkipSpace(p);
  const char open = At(q);
  // A value starting with "[" runs to the first "]"; one starting with a quote runs to the next
  // quote not escaped; any other value ends at white space or at "}", which is left for ReadKey.
  const char close = open == '[' ? ']' : open == kQuote ? kQuote : '\0';
  std::string value;
  if (close != '\0') value += At(q++);
  bool closed = false;
  int backslashes = 0;  // run directly before the current character
  for (; q < textBuffer.size() && !closed; ++q) {
    const char c = At(q);
    if (close == '\0' && (IsSpace(c) || c == '}')) break;
    value += c;
    // A quote after an odd run of backslashes does not close: in "a\"b" the middle quote stays
    // inside, while after two backslashes it would close.
    closed = close != '\0' && c == close && (close == ']' || backslashes % 2 == 0);
    backslashes = c == kEscape ? backslashes + 1 : 0;
  }
  // A bracket or quote left open at the end of the text is closed here, so Inside still strips one
  // character at each end.
  if (close != '\0' && !closed) value += close;
  p = q;
  return value;
}

// Keeps only the bracketed groups up to the block's "}", dropping text between them and skipping
// "//" comments outside brackets: "{ [1,2] [3] }" is stored as "{[1,2][3]}".
std::string OConfig::ReadListBlock(std::size_t& p) const {
  std::size_t a = SkipSpace(p);
  std::string value = "{";
  bool inside = false;
  while (a < textBuffer.size()) {
    const char c = At(a);
    if (inside) {
      value += c;
      inside = c != ']';
    } else if (c == '}') {
      ++a;
      break;
    } else if (c == '/' && At(a + 1) == '/') {
      const std::size_t lineEnd = textBuffer.find(kLineFeed, a);
      a = lineEnd == std::string::npos ? textBuffer.size() : lineEnd + 1;
      continue;
    } else if (c == '[') {
      value += c;
      inside = true;
    }
    ++a;
  }
  value += '}';
  p = a;
  return value;
}

// For "Game = {\n Sound = 1\n}\n" the key Game opens the prefix "Game.", Sound stores "1" under
// "Game.Sound", "}" empties the prefix, and the final line feed reads as an empty key that ends
// the parse with 0.
int OConfig::Parse() {
  const std::size_t length = textBuffer.size();
  std::string prefix;
  std::size_t p = 0;
  const auto fail = [this] {
    errorFlag = true;
    return 1;
  };
  for (;;) {
    if (p >= length) break;
    const std::string key = ReadKey(p);
    if (!key.empty() && p >= length) return fail();  // a key without "="
    if (key.empty()) break;                         // the rest is ignored
    if (key == "}") {
      if (prefix.empty()) return fail();  // no block is open
      DropLastComponent(prefix);
      continue;
    }
    const Assignment kind = ClassifyAssignment(p);
    if (kind == SyntaxError || p >= length) return fail();
    if (kind == NestedBlock) {
      prefix += key;
      prefix += kKeySeparator;
    } else if (kind == ListBlock) {
      std::string value = ReadListBlock(p);
      if (p >= length) return fail();
      Store(prefix + key, std::move(value));
    } else {
      Store(prefix + key, ReadValue(p));
    }
  }
  errorFlag = false;
  return 0;
}

int OConfig::LoadFromString(std::string_view text) {
  Clear();
  textBuffer.assign(text.substr(0, text.find('\0')));
  return Parse();
}

// With keys "A.x", "A.y" and "B.z" the output is "A = {", a tabbed x line, a tabbed y line, "}",
// then the same for B. Sorted order keeps all keys under one prefix together, so each block is
// opened once; values are written raw, as the parser stored them.
std::string OConfig::SaveToString() {
  std::string out;
  std::vector<std::string_view> previous;
  const auto closeBlocks = [&out, &previous](std::size_t keep) {
    for (std::size_t d = previous.size(); d-- > keep;) {
      out.append(d, kTab);
      out += "}\n";
    }
  };
  for (const auto& [key, value] : keyMap) {
    std::vector<std::string_view> path = SplitKey(key);
    const std::string_view leaf = path.back();
    path.pop_back();
    std::size_t shared = 0;
    while (shared < path.size() && shared < previous.size() && path[shared] == previous[shared])
      ++shared;
    closeBlocks(shared);
    for (std::size_t d = shared; d < path.size(); ++d) {
      out.append(d, kTab);
      out += path[d];
      out += " = {\n";
    }
    out.append(path.size(), kTab);
    out += leaf;
    out += '=';
    out += value;
    out += kLineFeed;
    previous = std::move(path);
  }
  closeBlocks(0);
  errorFlag = false;
  return out;
}

void OConfig::Clear() { keyMap.clear(); }

const std::string* OConfig::Lookup(std::string_view key) {
  errorFlag = false;
  const auto found = keyMap.find(key);
  if (found == keyMap.end()) {
    errorFlag = true;
    return nullptr;
  }
  return &found->second;
}

void OConfig::Store(std::string_view key, std::string value) {
  keyMap.insert_or_assign(std::string(key), std::move(value));
}

int OConfig::GetInt(std::string_view key, int defaultValue) {
  const std::string* value = Lookup(key);
  if (!value) return defaultValue;
  // Only a lower-case "0x" selects hex; "0X10" goes to LeadingInt and reads 0.
  if (value->starts_with(kHexPrefix))
    return HexInt(std::string_view(*value).substr(kHexPrefix.size()), defaultValue);
  return LeadingInt(*value);
}

double OConfig::GetDouble(std::string_view key, double defaultValue) {
  const std::string* value = Lookup(key);
  return value ? std::strtod(value->c_str(), nullptr) : defaultValue;
}

std::unique_ptr<int[]> OConfig::GetIntArray(std::string_view key, int& count, char separator) {
  count = 0;
  const std::string* value = Lookup(key);
  if (!value) return nullptr;
  std::string text(Inside(*value));
  // The added separator ends the last number, and runs of separators are skipped, so "[1,,2]"
  // gives 1 and 2; "[]" gives count 0 and a zero-length array rather than null.
  text += separator;
  std::vector<int> numbers;
  std::size_t i = text.find_first_not_of(separator);
  while (i < text.size()) {
    const std::size_t end = text.find(separator, i);
    numbers.push_back(LeadingInt(std::string_view(text).substr(i, end - i)));
    i = text.find_first_not_of(separator, end);
  }
  count = static_cast<int>(numbers.size());
  auto array = std::make_unique<int[]>(numbers.size());
  std::copy(numbers.begin(), numbers.end(), array.get());
  return array;
}

std::unique_ptr<char[]> OConfig::GetString(std::string_view key, const char* defaultText) {
  const std::string* value = Lookup(key);
  if (!value) return CopyText(defaultText ? defaultText : "");
  const std::string_view inside = Inside(*value);
  std::string text;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    // A backslash before any other character, or at the end, is kept: a\qb stays a\qb.
    if (inside[i] == kEscape && i + 1 < inside.size() && IsEscapable(inside[i + 1]))
      text += Unescaped(inside[++i]);
    else
      text += inside[i];
  }
  // The result is a C string, so an escaped "\0" cuts the text there.
  return CopyText(std::string_view(text).substr(0, text.find('\0')));
}

void OConfig::SetInt(std::string_view key, int value) { Store(key, std::to_string(value)); }

void OConfig::SetIntArray(std::string_view key, const int* values, int count, char separator) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += std::to_string(values[i]);
  }
  text += ']';
  Store(key, std::move(text));
}

void OConfig::SetString(std::string_view key, std::string_view text) {
  std::string quoted(1, kQuote);
  for (const char c : text) {
    switch (c) {
      case kQuote: quoted += "\\\""; break;
      case kTab: quoted += "\\t"; break;
      case kLineFeed: quoted += "\\n"; break;
      case '\0': quoted += "\\0"; break;
      case kEscape: quoted += "\\\\"; break;
      default: quoted += c;
    }
  }
  quoted += kQuote;
  Store(key, std::move(quoted));
}
