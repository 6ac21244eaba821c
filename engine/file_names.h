#pragma once
// The names a path leads to: its folder, and for a symbolic link the last name
// of its chain, which a save replaces (engine/safe_file.h) and beside which
// the one-copy guard locks (engine/single_copy.h).

#include <string>

// The name a save of path replaces: path itself, or for a symbolic link the last
// name its chain of links leads to (which need not exist yet). A loop of links
// or a chain longer than the system follows gives path.
std::string ReplacedName(const std::string& path);
// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);
