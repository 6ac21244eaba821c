#pragma once
// The one way the program reads a whole file: the data files at its start and
// the save file.

#include <cstddef>
#include <cstdint>
#include <vector>

// Far above the largest file the program reads: a file past it is damaged or
// not ours, and is never taken into memory.
inline constexpr std::size_t kMaxWholeFileBytes = 64u << 20;

// Reads the regular file at path (a link to one counts) into bytes. False, with
// bytes emptied, when it cannot be opened or read, when it is anything but a
// regular file (a folder, a fifo, a device: opened without waiting for a
// writer and never read), or when it holds more than limit bytes. A regular
// file another process holds a lease on is read once the holder has let go.
bool ReadRegularFile(const char* path, std::vector<unsigned char>& bytes,
                     std::size_t limit = kMaxWholeFileBytes);
