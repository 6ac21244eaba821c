#pragma once
// A failure that a test program's own open or read gives for one file, as
// often as asked, as a failing disk, a full descriptor table or a refused
// permission would. The program's open and read call these first and hand
// every other call on to the kernel.

#include <cerrno>
#include <string>

struct ReadRefusal {
  enum Call { kOpen, kRead } call = kOpen;
  int error = 0;
  int times = 0;
  std::string path;
  int fd = -1;  // the file's descriptor once opened, for kRead
};

inline ReadRefusal g_readRefusal;

inline bool TakeRefusal(ReadRefusal::Call call) {
  if (g_readRefusal.call != call || g_readRefusal.times <= 0) return false;
  --g_readRefusal.times;
  errno = g_readRefusal.error;
  return true;
}

inline bool RefusesOpen(const char* path) {
  return !g_readRefusal.path.empty() && g_readRefusal.path == path &&
         TakeRefusal(ReadRefusal::kOpen);
}

// After an open that was not refused: a read of the file may be.
inline void NoteOpen(const char* path, int fd) {
  if (!g_readRefusal.path.empty() && g_readRefusal.path == path) g_readRefusal.fd = fd;
}

inline bool RefusesRead(int fd) {
  return fd >= 0 && fd == g_readRefusal.fd && TakeRefusal(ReadRefusal::kRead);
}
