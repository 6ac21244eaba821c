#include "platform/platform.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/sdl_platform.h"

namespace {
Platform* s_installed = nullptr;
std::unique_ptr<SdlPlatform> s_sdl;
DisplayLostHandler s_displayLost = nullptr;
std::atomic_flag s_ending = ATOMIC_FLAG_INIT;

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (c != *prefix) return false;
  }
  return true;
}
}  // namespace

bool IsWebAddress(const char* url) {
  if (url == nullptr) return false;
  std::size_t schemeLength = 0;
  if (StartsWithIgnoringCase(url, "http://")) schemeLength = 7;
  if (StartsWithIgnoringCase(url, "https://")) schemeLength = 8;
  if (schemeLength == 0 || url[schemeLength] == '\0') return false;
  for (const char* c = url; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte <= ' ' || byte == 0x7F) return false;
  }
  return true;
}

Platform& GetPlatform() {
  if (s_installed != nullptr) return *s_installed;
  if (!s_sdl) s_sdl = std::make_unique<SdlPlatform>();
  return *s_sdl;
}

Platform* SetPlatform(Platform* platform) {
  Platform* previous = s_installed;
  s_installed = platform;
  return previous;
}

void SetDisplayLostHandler(DisplayLostHandler handler) { s_displayLost = handler; }

// Nothing runs the normal exit: its destructors would talk to the lost display.
void EndForLostDisplay(const char* displayName) {
  if (s_ending.test_and_set()) _exit(kDisplayLostExitCode);
  std::fprintf(stderr, "plinkora: the connection to the display %s was lost; the game ends.\n",
               displayName);
  std::fflush(stderr);
  if (s_displayLost != nullptr) s_displayLost();
  _exit(kDisplayLostExitCode);
}
