#include "platform/platform.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/sdl_platform.h"

namespace {
Platform* s_installed = nullptr;
std::unique_ptr<SdlPlatform> s_sdl;
std::atomic<EndingHandler> s_endingHandler{nullptr};
std::atomic<bool> s_ending{false};
thread_local bool t_ending = false;
std::string s_programName;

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

void SetProgramName(const char* name) { s_programName = name; }

const std::string& ProgramName() { return s_programName; }

void SetEndingHandler(EndingHandler handler) { s_endingHandler.store(handler); }

// Nothing runs the normal exit: its destructors would talk to the display.
void EndAbruptly(int exitCode, const char* line) {
  if (t_ending) _exit(exitCode);
  if (s_ending.exchange(true)) {
    for (;;) pause();
  }
  t_ending = true;
  std::fputs(line, stderr);
  std::fflush(stderr);
  if (const EndingHandler handler = s_endingHandler.load()) handler();
  _exit(exitCode);
}

void EndForLostDisplay(const char* displayName) {
  char line[256];
  std::snprintf(line, sizeof line,
                "plinkora: the connection to the display %s was lost; the game ends.\n",
                displayName);
  EndAbruptly(kDisplayLostExitCode, line);
}
