#pragma once
// Where the program's files live: the read-only data folder (clp/, wav/ and
// "plnkgame.cfg") found from the program's own location, and the player's save
// file in the user's data folder.

#include <string>

// Names the data folder's variable that overrides where the data is.
inline constexpr char kDataFolderVariable[] = "PLINKORA_DATA";
inline constexpr char kSaveFileName[] = "plnkgame.dat";

// The data folder: $PLINKORA_DATA when set and not empty, else `relativeDefault`
// taken from the folder that holds the running program (read from
// /proc/self/exe); an absolute `relativeDefault` is used as it is. Empty when
// the program's location cannot be read.
std::string FindDataFolder(const std::string& relativeDefault);
// The folder of the player's files: $XDG_DATA_HOME/plinkora, or
// <home>/.local/share/plinkora when XDG_DATA_HOME is unset, empty or relative,
// the home folder being $HOME or else the user database's. Empty when none of
// them is absolute.
std::string SaveFolder();
// The same choice from given values (null for an unset one).
std::string SaveFolderFrom(const char* dataHome, const char* home, const char* userHome);
// SaveFolder()/plnkgame.dat; empty when there is no save folder (nothing is
// then read or written, rather than a file put somewhere else), which is said
// once on standard error.
std::string SaveFilePath();
// folder/plnkgame.dat, or empty with the one line on standard error.
std::string SaveFilePathIn(const std::string& folder);
// The lock file that keeps a second copy off the save file at savePath
// (engine/single_copy.h): ".lock" added to the name the save is written to
// (ReplacedName, engine/file_names.h), so two links to one save share it; to
// savePath itself where that name's folder is not there. Never the save
// itself, which a save replaces by a rename. savePath's folder is made when
// missing (EnsureSaveFolder), as the first save would make it. Empty for an
// empty savePath.
std::string PrepareLockFile(const std::string& savePath);
// Makes the folder of savePath itself when missing, as every save does first:
// the one a first start needs. A folder that a link at savePath leads into is
// never made (a share not mounted): the save through it fails and says so.
bool EnsureSaveFolder(const std::string& savePath);
// Makes the folder and its missing parents (mode 0700 for new ones); true when
// it exists afterwards, else false with errno the reason.
bool EnsureFolder(const std::string& folder);
