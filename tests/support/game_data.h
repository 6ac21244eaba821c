#pragma once
// Where the tests find the data set the build made (the data kit's output):
// PLK_GAME_DIR when set, else the build's game folder beside the tests' folder.

#include <string>

std::string GameFolder();
// Path of a file in the game folder, e.g. GamePath("clp/but0.clp").
std::string GamePath(const std::string& relative);
// The plain tuning text of the generated "plnkgame.cfg"; empty when it cannot be read.
std::string ResourceConfigText();
