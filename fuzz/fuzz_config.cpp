// Configuration text from outside: parse it, read it back through every getter,
// write it and parse the written text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/config.h"

namespace {
// Keys the program reads, plus short ones the fuzzer reaches easily.
constexpr const char* kKeys[] = {"a", "a.b", "k", "l", "s", "Game.Options.Sound",
                                 "Game.Scores.Table", "skins", "CollapseGame.easy.timeBuildLine"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OConfig config;
  config.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* key : kKeys) {
    config.GetInt(key, 1);
    config.GetDouble(key, 1.0);
    int count = 0;
    config.GetIntArray(key, count, ' ');
    config.GetIntArray(key, count, ',');
    config.GetString(key, "default");
  }
  const std::string text = config.SaveToString();
  OConfig again;
  again.LoadFromString(text);
  return 0;
}
