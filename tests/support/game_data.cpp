/*
 * Locates the built game data and reads its encrypted tuning file. InGameFolder changes the
 * process-wide working folder, so nested instances must end in reverse order.
 */
#include "tests/support/game_data.h"

#include <cstdlib>

#include "engine/cipher.h"
#include "engine/settings.h"

std::string GameFolder() {
  // An empty value counts as unset.
  const char* folder = std::getenv("PLK_GAME_DIR");
  // The tests run in <build>/tests; the kit writes <build>/game.
  return folder && *folder ? folder : "../game";
}

std::string GamePath(const std::string& relative) { return GameFolder() + "/" + relative; }

std::string ResourceConfigText() {
  std::string text;
  LoadEncryptedFile(GamePath("plnkgame.cfg"), text, kResourceConfigKey, kCipherKeyLength);
  return text;
}

// previous_ is captured before the change below.
InGameFolder::InGameFolder() : previous_(std::filesystem::current_path()) {
  // A relative PLK_GAME_DIR is resolved against the folder the tests started in.
  std::filesystem::current_path(std::filesystem::absolute(GameFolder()));
}

InGameFolder::~InGameFolder() { std::filesystem::current_path(previous_); }
