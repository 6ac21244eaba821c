#pragma once
// The one way the program reads a whole file: the data files at its start and
// the save file.

#include <cstddef>
#include <cstdint>
#include <vector>

// Far above the largest file the program reads: a file past it is damaged or
// not ours, and is never taken into memory.
inline constexpr std::size_t kMaxWholeFileBytes = 64u << 20;

// How a whole-file read ended. Only kFailed says nothing of the file: its
// content may be good and must be left as it is.
enum class ReadState {
  kRead,
  kMissing,     // nothing at the name, or a link that leads nowhere
  kNotRegular,  // a folder, a fifo, a device, a socket
  kDamaged,     // a regular file past the limit (for its readers: content that fails their check)
  kFailed,      // the system refused or broke off the read: error says why
};

struct ReadResult {
  ReadState state = ReadState::kFailed;
  int error = 0;  // the errno of a failed read, else 0
  explicit operator bool() const { return state == ReadState::kRead; }
};

// Reads the regular file at path (a link to one counts) into bytes; anything
// but kRead leaves bytes empty. Anything but a regular file is opened without
// waiting for a writer and never read; a file over limit bytes is kDamaged. A
// regular file another process holds a lease on is read once the holder has
// let go. An interrupted call is made again, except a lease wait that the
// hook below ends.
ReadResult ReadRegularFile(const char* path, std::vector<unsigned char>& bytes,
                           std::size_t limit = kMaxWholeFileBytes);

// Asked when a signal breaks off the wait for a lease holder: true ends the
// read as failed (EINTR), as when the signal asked the program to end. Without
// one, or when it answers false, the wait goes on. Null: none. Returns the
// hook it replaces.
using LeaseWaitEnds = bool (*)();
LeaseWaitEnds SetLeaseWaitEnds(LeaseWaitEnds ends);
