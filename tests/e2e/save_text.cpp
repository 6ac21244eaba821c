// The plain text of a save file, for the end-to-end checks that look inside it.
//   e2e_save_text <save file>
#include <cstdio>
#include <string>

#include "engine/cipher.h"
#include "engine/settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_save_text <save file>\n");
    return 2;
  }
  std::string text;
  if (!LoadEncryptedFile(argv[1], text, kSaveFileKey, kCipherKeyLength)) {
    std::fprintf(stderr, "e2e_save_text: %s does not load\n", argv[1]);
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
