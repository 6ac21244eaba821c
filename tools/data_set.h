#pragma once
// The game's whole data set as the data kit makes it: the resource
// configuration, the wave files and the clip files, written into a game folder.

#include <string>
#include <vector>

inline constexpr char kConfigSourceFile[] = "plnkgame.cfg.txt";

// Reads the tuning text from dataFolder and writes every file into gameFolder
// (creating clp/ and wav/). False, with one line per fault in problems, when
// anything is wrong; files written before the fault stay.
bool WriteDataSet(const std::string& dataFolder, const std::string& gameFolder,
                  std::vector<std::string>& problems);
