#include "engine/file_names.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace {

// As many links as the kernel follows in one name.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string ReplacedName(const std::string& path) {
  std::string name = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::vector<char> link(PATH_MAX);
    const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
    // Not a link (or nothing there): the chain ends at this name.
    if (length < 0) return name;
    if (static_cast<std::size_t>(length) == link.size()) return path;
    const std::string next(link.data(), static_cast<std::size_t>(length));
    name = next.starts_with('/') ? next : FolderOf(name) + "/" + next;
  }
  return path;  // a loop, or a chain longer than the system follows
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
