/*
 * Finds the program's folders on Linux. The data folder comes from an environment override or from
 * the running program's location, read through /proc/self/exe. The save folder follows
 * XDG_DATA_HOME, then the home folder. An empty path is the common "not found" answer, and callers
 * then save nothing. EnsureFolder creates a missing folder one path component at a time.
 */
#include "screens/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/file_names.h"

namespace {

constexpr char kSaveSubfolder[] = "plinkora";
constexpr char kDefaultDataHome[] = "/.local/share";
constexpr char kLockFileSuffix[] = ".lock";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  // One byte is held back and the returned length bounds the string, because readlink writes no
  // terminating null.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string program(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  // A program in the root, such as "/plinkora", has its slash at 0 and yields "/" rather than an
  // empty folder.
  return program.substr(0, slash == 0 ? 1 : slash);
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string FindDataFolder(const std::string& relativeDefault) {
  const char* override = std::getenv(kDataFolderVariable);
  // An override set to the empty string counts as unset.
  if (override != nullptr && *override != '\0') return override;
  if (IsAbsolute(relativeDefault.c_str())) return relativeDefault;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  return folder + "/" + relativeDefault;
}

std::string SaveFolderFrom(const char* dataHome, const char* home, const char* userHome) {
  if (IsAbsolute(dataHome)) return std::string(dataHome) + "/" + kSaveSubfolder;
  // $HOME is tried before the user database's home, and a relative value is passed over just as a
  // relative XDG_DATA_HOME is.
  for (const char* folder : {home, userHome}) {
    if (IsAbsolute(folder)) return std::string(folder) + kDefaultDataHome + "/" + kSaveSubfolder;
  }
  return {};
}

std::string SaveFolder() {
  const passwd* user = getpwuid(getuid());
  return SaveFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                        user != nullptr ? user->pw_dir : nullptr);
}

std::string SaveFilePath() { return SaveFilePathIn(SaveFolder()); }

std::string SaveFilePathIn(const std::string& folder) {
  // Static, so the warning is printed at most once per process, however often an empty folder is
  // passed.
  static bool told = false;
  if (!folder.empty()) return folder + "/" + kSaveFileName;
  if (!told) {
    std::fprintf(stderr,
                 "plinkora: no folder for the save file (HOME and XDG_DATA_HOME are unusable); "
                 "nothing will be saved\n");
    told = true;
  }
  return {};
}

std::string PrepareLockFile(const std::string& savePath) {
  if (savePath.empty()) return {};
  // Without its folder the lock file cannot be made: the program then goes on
  // unlocked, and its saves say why they fail.
  EnsureSaveFolder(savePath);
  // Two names of one save share its lock. Where a link leads into a folder not
  // there (a share not mounted), nothing is saved; the link's folder guards.
  const std::string target = ReplacedName(savePath);
  return (IsFolder(FolderOf(target)) ? target : savePath) + kLockFileSuffix;
}

bool EnsureSaveFolder(const std::string& savePath) { return EnsureFolder(FolderOf(savePath)); }

bool EnsureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (IsFolder(folder)) return true;
  // The search starts at 1 so the leading slash of an absolute path gives no empty component: for
  // "/a/b/c" it makes "/a" and "/a/b", and the mkdir below makes "/a/b/c".
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST alone does not prove a folder, so it is checked again after mkdir.
  if (IsFolder(folder)) return true;
  errno = ENOTDIR;  // a file of that name is in the way
  return false;
}
