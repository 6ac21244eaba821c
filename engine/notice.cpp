/*
 * Writes each notice's line to standard error and flushes it, then shows the box only the first
 * time its kind and errno pair comes, until ForgetToldNotices clears that record.
 */
#include "engine/notice.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "engine/fatal.h"
#include "platform/ending.h"
#include "platform/platform.h"

namespace {

std::set<std::pair<NoticeKind, int>> s_told;

}  // namespace

void TellPlayer(NoticeKind kind, const std::string& path, int error, const NoticeWords& words) {
  const char* reason = std::strerror(error);
  std::fprintf(stderr, "plinkora: %s %s: %s%s\n", words.lineHead, path.c_str(), reason,
               words.lineTail);
  std::fflush(stderr);
  // The insert is reached only when the program is neither ending nor asked to quit, so a cause
  // met then is not recorded and its box can still show later.
  if (ProgramEnding() || GetPlatform().QuitRequested() || !s_told.insert({kind, error}).second) {
    return;
  }
  // A signal at the box ends the program as at any other time of play.
  EndingBox(kEndSignalExitCode,
            std::string(words.boxHead) + "\n" + path + "\n" + reason + ".\n\n" + words.boxFollows);
}

void ForgetToldNotices() { s_told.clear(); }
