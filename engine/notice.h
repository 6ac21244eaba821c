#pragma once
// A failure the player must know of that the game goes on from: a save that
// cannot be read or written, no lock to keep a second copy off the save. Its
// line goes to standard error every time; the message box shows it too the
// first time its cause comes in a run, so a player started from the desktop,
// with no terminal, learns of it. Not while the program ends (ProgramEnding,
// platform/ending.h): nobody would read the box then, and it would hold the
// end up.

#include <string>

enum class NoticeKind { kSaveUnread, kSaveUnwritten, kSingleCopyUnguarded };

// The words around the file's path and the reason (strerror of the errno).
struct NoticeWords {
  // "plinkora: <lineHead> <path>: <reason><lineTail>" on standard error.
  const char* lineHead;
  const char* lineTail;
  // "<boxHead>\n<path>\n<reason>.\n\n<boxFollows>" in the box: what happened,
  // and what follows from it.
  const char* boxHead;
  const char* boxFollows;
};

// One kind of failure with one errno is one cause. While the box waits, the
// end signals end the program at once, as at the fatal box. No box once a
// quit is asked for.
void TellPlayer(NoticeKind kind, const std::string& path, int error, const NoticeWords& words);

// Every cause counts as not told yet: a new run, as a test starts one.
void ForgetToldNotices();
