#pragma once
// Files of the data kit: whole files read and written at once, every write checked.

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to path, replacing the file; false when any write or the close fails.
bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The whole file into text; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

// Creates the folder and its parents when they are missing; false on failure.
bool MakeKitFolders(const std::string& path);
