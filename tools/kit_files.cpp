/*
 * Whole-file helpers for the data kit: they write a byte buffer, read a file into a string and
 * create folders, and each one reports failure through its return value instead of throwing.
 */
#include "tools/kit_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // An empty buffer still produces an empty file.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close is checked because buffered data is flushed there and can fail even after fwrite
  // succeeded.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

bool MakeKitFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // is_directory confirms that the path really is a folder once creation reported no error.
  return !error && std::filesystem::is_directory(path, error);
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return false;
  text = content.str();
  return true;
}
