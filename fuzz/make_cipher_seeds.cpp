// Writes the enciphered seed files of fuzz_cipher with the engine's own cipher.
// Not a fuzz target; run by hand from the repository root when the seeds change:
//   c++ -std=c++20 -I. fuzz/make_cipher_seeds.cpp engine/cipher.cpp engine/random.cpp -o /tmp/seeds
//   /tmp/seeds fuzz/corpus/fuzz_cipher
#include <cstdio>
#include <string>

#include "engine/cipher.h"
#include "engine/random.h"
#include "engine/settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    const char* name;
    std::string text;
  } seeds[] = {
      {"empty.dat", ""},
      {"seven.dat", "a = 1\n\n"},
      {"whole_blocks.dat", "Game = {\n\tSound=1\n}\n"},
      {"options.dat", "Game = {\n\tOptions = {\n\t\tLevel=0\n\t\tPlayerName=\"Ann\"\n\t}\n}\n"
                      "gamekind=1\nskins=[0 1 2 0 1 2]\n"},
  };
  SeedRand(1);  // the same seed files on every run
  for (const auto& seed : seeds) {
    const std::string path = folder + "/" + seed.name;
    if (!SaveEncryptedFile(path, seed.text, kResourceConfigKey, kCipherKeyLength)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
