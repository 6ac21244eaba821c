#include "screens/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kSaveSubfolder[] = "plinkora";
constexpr char kDefaultDataHome[] = "/.local/share";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string program(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  return program.substr(0, slash == 0 ? 1 : slash);
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string FindDataFolder(const std::string& relativeDefault) {
  const char* override = std::getenv(kDataFolderVariable);
  if (override != nullptr && *override != '\0') return override;
  if (IsAbsolute(relativeDefault.c_str())) return relativeDefault;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  return folder + "/" + relativeDefault;
}

std::string SaveFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(dataHome)) return std::string(dataHome) + "/" + kSaveSubfolder;
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return std::string(home) + kDefaultDataHome + "/" + kSaveSubfolder;
  return {};
}

std::string SaveFilePath() {
  const std::string folder = SaveFolder();
  if (folder.empty()) return {};
  return folder + "/" + kSaveFileName;
}

bool EnsureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (IsFolder(folder)) return true;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsFolder(folder);
}
