/*
 * Holds the process-wide platform choice and program name, and checks web addresses before they
 * reach a browser.
 */
#include "platform/platform.h"

#include <memory>
#include <string>

#include "platform/sdl_platform.h"

namespace {
Platform* s_installed = nullptr;
std::unique_ptr<SdlPlatform> s_sdl;
std::string s_programName;

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    // Only the text is lowered, so every prefix must be lowercase; a shorter text fails at its
    // terminator.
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
    // Bytes up to and including space, and DEL, are refused; bytes from 0x80 up pass.
    if (byte <= ' ' || byte == 0x7F) return false;
  }
  return true;
}

Platform& GetPlatform() {
  if (s_installed != nullptr) return *s_installed;
  // The SDL platform is made only while nothing is installed, and is then kept for the rest of the
  // process.
  if (!s_sdl) s_sdl = std::make_unique<SdlPlatform>();
  return *s_sdl;
}

Platform* SetPlatform(Platform* platform) {
  Platform* previous = s_installed;
  s_installed = platform;
  return previous;
}

void SetProgramName(const char* name) { s_programName = name; }

const std::string& ProgramName() { return s_programName; }
