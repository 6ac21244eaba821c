#pragma once
// The resource configuration of the data kit: checks the tuning text against
// every key the games read and the ranges they can use, and writes it
// enciphered as the game's "plnkgame.cfg".

#include <string>
#include <vector>

class OConfig;

inline constexpr char kResourceConfigFile[] = "plnkgame.cfg";

// What is wrong with the tree, one line per fault; empty when every key is
// present and usable. A missing key is a fault even where the game has a
// default: the text is meant to give them all.
std::vector<std::string> CheckResourceConfig(OConfig& config);

// Parses and checks the text, enciphers it under the resource key into path,
// then loads the file back the way the game does and checks it again. False
// (with the reasons in problems) on a syntax error, a fault, or a file that
// does not read back as the same text.
bool WriteResourceConfig(const std::string& text, const std::string& path,
                         std::vector<std::string>& problems);
