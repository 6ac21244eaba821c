// Where the program looks for its data and keeps the player's file.
#include "screens/data_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/single_copy.h"
#include "tests/support/scoped_variable.h"

namespace fs = std::filesystem;

namespace {

std::string ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

TEST(DataFolder, IsFoundFromTheProgramsOwnPlaceNotTheWorkingFolder) {
  ScopedVariable data(kDataFolderVariable, nullptr);
  const fs::path start = fs::current_path();
  fs::current_path("/");
  EXPECT_EQ(FindDataFolder("../game"), ProgramFolder() + "/../game");
  fs::current_path(start);
  EXPECT_EQ(FindDataFolder("/opt/plinkora/share"), "/opt/plinkora/share");
}

TEST(DataFolder, TheVariableOverridesItUnlessEmpty) {
  {
    ScopedVariable data(kDataFolderVariable, "/somewhere/data");
    EXPECT_EQ(FindDataFolder("../game"), "/somewhere/data");
  }
  ScopedVariable empty(kDataFolderVariable, "");
  EXPECT_EQ(FindDataFolder("../game"), ProgramFolder() + "/../game");
}

TEST(SaveFolder, FollowsTheDataHomeOrTheHomeFolder) {
  const struct {
    const char* dataHome;
    const char* home;
    const char* userHome;  // the user database's
    const char* folder;
  } cases[] = {
      {"/data/home", "/home/player", "/home/db", "/data/home/plinkora"},
      {nullptr, "/home/player", "/home/db", "/home/player/.local/share/plinkora"},
      {"", "/home/player", nullptr, "/home/player/.local/share/plinkora"},
      // A relative data home is to be ignored, as the base directory rules say.
      {"relative/home", "/home/player", nullptr, "/home/player/.local/share/plinkora"},
      {nullptr, nullptr, "/home/db", "/home/db/.local/share/plinkora"},
      {nullptr, "relative", "/home/db", "/home/db/.local/share/plinkora"},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, "relative", "relative", ""},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(SaveFolderFrom(one.dataHome, one.home, one.userHome), one.folder)
        << (one.dataHome ? one.dataHome : "(unset)") << " " << (one.home ? one.home : "(unset)");
  }
  ScopedVariable dataHome("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(SaveFilePath(), std::string("/data/home/plinkora/") + kSaveFileName);
}

TEST(SaveFolder, WithoutHomeComesFromTheUserDatabase) {
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  ScopedVariable dataHome("XDG_DATA_HOME", nullptr);
  ScopedVariable home("HOME", nullptr);
  EXPECT_EQ(SaveFolder(), std::string(user->pw_dir) + "/.local/share/plinkora");
}

// Said once for the whole run, so only a fresh process shows the first time.
TEST(SaveFolderDeathTest, NoPlaceAtAllIsSaidOnceOnStandardError) {
  const auto askTwice = [] {
    const bool none = SaveFilePathIn("").empty() && SaveFilePathIn("").empty();
    const bool given =
        SaveFilePathIn("/some/folder") == std::string("/some/folder/") + kSaveFileName;
    std::exit(none && given ? 0 : 1);
  };
  EXPECT_EXIT(askTwice(), testing::ExitedWithCode(0),
              "^plinkora: no folder for the save file \\(HOME and XDG_DATA_HOME are unusable\\); "
              "nothing will be saved\n$");
}

TEST(SaveFolder, IsMadeWithItsParentsAndOnlyForTheUser) {
  const fs::path root = fs::path(testing::TempDir()) / ("plk_folder_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path folder = root / "a" / "b" / "plinkora";
  ASSERT_TRUE(EnsureFolder(folder.string()));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(EnsureFolder(folder.string()));  // already there
  // A file where a folder should be.
  const fs::path file = root / "file";
  std::FILE* made = std::fopen(file.c_str(), "w");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  EXPECT_FALSE(EnsureFolder((file / "plinkora").string()));
  EXPECT_FALSE(EnsureFolder(""));
  fs::remove_all(root);
}

// The lock file is beside the save, never the save itself; its folder is made
// for it and nothing else is.
TEST(LockFile, IsBesideTheSaveInAFolderMadeForIt) {
  const fs::path root = fs::path(testing::TempDir()) / ("plk_lock_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path save = root / "home" / "plinkora" / kSaveFileName;
  EXPECT_EQ(PrepareLockFile(save.string()), save.string() + ".lock");
  EXPECT_TRUE(fs::is_directory(save.parent_path()));
  EXPECT_TRUE(fs::is_empty(save.parent_path()));
  EXPECT_EQ(PrepareLockFile(""), "");
  fs::remove_all(root);
}

// Two data homes whose saves are links to one file share its lock, beside that
// file, so a second copy is refused whichever home it starts with. A link into
// a folder not there (a share not mounted) is locked beside itself.
TEST(LockFile, TwoNamesOfOneSaveShareItsLock) {
  const fs::path root = fs::path(testing::TempDir()) / ("plk_lock_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path shared = root / "synced folder" / "game.dat";
  fs::create_directories(shared.parent_path());
  const fs::path one = root / "one" / "plinkora" / kSaveFileName;
  const fs::path two = root / "two" / "plinkora" / kSaveFileName;
  for (const fs::path& save : {one, two}) {
    fs::create_directories(save.parent_path());
    fs::create_symlink(shared, save);
  }
  const std::string lockOne = PrepareLockFile(one.string());
  EXPECT_EQ(lockOne, shared.string() + ".lock");
  EXPECT_EQ(PrepareLockFile(two.string()), lockOne);
  {
    const SingleCopyLock first(lockOne);
    const SingleCopyLock second(PrepareLockFile(two.string()));
    EXPECT_EQ(first.state(), SingleCopyLock::State::kHeld);
    EXPECT_EQ(second.state(), SingleCopyLock::State::kHeldElsewhere);
  }
  const fs::path unmounted = root / "three" / "plinkora" / kSaveFileName;
  fs::create_directories(unmounted.parent_path());
  fs::create_symlink(root / "not mounted" / "game.dat", unmounted);
  EXPECT_EQ(PrepareLockFile(unmounted.string()), unmounted.string() + ".lock");
  EXPECT_FALSE(fs::exists(root / "not mounted"));
  fs::remove_all(root);
}

}  // namespace
