#pragma once
// Refusals that the test program's open gives, one a call, to opens of one
// path, and its flock, fchmod, fchown and rename to every call; the kernel
// decides once they are used up.

#include <fcntl.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

inline std::string g_refusedPath;
inline std::deque<int> g_openRefusals;
inline std::deque<int> g_flockRefusals;
inline std::deque<int> g_fchmodRefusals;
inline std::deque<int> g_fchownRefusals;
inline std::deque<int> g_renameRefusals;
// Whether flock answers as an NFS client does: an exclusive lock on a
// descriptor not open for writing is refused (EBADF).
inline bool g_nfsFlock = false;
// The access mode (O_RDWR, O_RDONLY...) of each open of g_refusedPath.
inline std::vector<int> g_openModes;

inline bool TakeLockRefusal(std::deque<int>& refusals) {
  if (refusals.empty()) return false;
  const int refusal = refusals.front();
  refusals.pop_front();
  if (refusal == 0) return false;
  errno = refusal;
  return true;
}

inline bool RefusesLockFileOpen(const char* path, int flags) {
  if (g_refusedPath.empty() || g_refusedPath != path) return false;
  g_openModes.push_back(flags & O_ACCMODE);
  return TakeLockRefusal(g_openRefusals);
}

inline bool RefusesFlock() { return TakeLockRefusal(g_flockRefusals); }

// Every queue empty again, for a test's tear-down.
inline void ClearRefusals() {
  g_refusedPath.clear();
  for (auto* refusals : {&g_openRefusals, &g_flockRefusals, &g_fchmodRefusals, &g_fchownRefusals,
                         &g_renameRefusals}) {
    refusals->clear();
  }
  g_openModes.clear();
  g_nfsFlock = false;
}
