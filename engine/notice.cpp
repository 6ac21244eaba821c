#include "engine/notice.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "engine/fatal.h"
#include "platform/platform.h"

namespace {

std::set<std::pair<NoticeKind, int>> s_told;
bool s_ending = false;

// A signal at the box ends the program with the code it gives at any other
// time of play.
constexpr int kSignalledExitCode = 0;

}  // namespace

void TellPlayer(NoticeKind kind, const std::string& path, int error, const NoticeWords& words) {
  const char* reason = std::strerror(error);
  std::fprintf(stderr, "plinkora: %s %s: %s%s\n", words.lineHead, path.c_str(), reason,
               words.lineTail);
  std::fflush(stderr);
  if (s_ending || GetPlatform().QuitRequested() || !s_told.insert({kind, error}).second) return;
  EndingBox(kSignalledExitCode, std::string(words.boxHead) + "\n" + path + "\n" + reason +
                                    ".\n\n" + words.boxFollows);
}

EndingNotices::EndingNotices() : before_(s_ending) { s_ending = true; }

EndingNotices::~EndingNotices() { s_ending = before_; }

void ForgetToldNotices() { s_told.clear(); }
