#pragma once
// Where the tests find the data set the build made (the data kit's output):
// PLK_GAME_DIR when set, else the build's game folder beside the tests' folder.

#include <filesystem>
#include <string>

std::string GameFolder();
// Path of a file in the game folder, e.g. GamePath("clp/but0.clp").
std::string GamePath(const std::string& relative);
// The plain tuning text of the generated "plnkgame.cfg"; empty when it cannot be read.
std::string ResourceConfigText();

// While it lives, the working folder is the game folder, where the games find
// "clp/num.clp" and the other data files by the relative names they use; the
// folder before comes back when it goes.
class InGameFolder {
 public:
  InGameFolder();
  ~InGameFolder();
  InGameFolder(const InGameFolder&) = delete;
  InGameFolder& operator=(const InGameFolder&) = delete;

 private:
  std::filesystem::path previous_;
};
