#include "engine/notice.h"

#include <cstdio>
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

void TellPlayer(NoticeKind kind, int error, const std::string& line,
                const std::string& boxText) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  if (s_ending || GetPlatform().QuitRequested() || !s_told.insert({kind, error}).second) return;
  EndingBox(kSignalledExitCode, boxText);
}

EndingNotices::EndingNotices() : before_(s_ending) { s_ending = true; }

EndingNotices::~EndingNotices() { s_ending = before_; }

void ForgetToldNotices() { s_told.clear(); }
