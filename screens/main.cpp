// The program's entry: finds the data folder, takes the save file's lock (a
// second copy ends there), reads the resource settings, then creates the main
// window and runs the frame loop. A fatal error reported
// on the way (engine/fatal.h) has shown its message already; the process ends
// here with its exit code.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/fatal.h"
#include "engine/notice.h"
#include "engine/safe_file.h"
#include "engine/single_copy.h"
#include "engine/standard_streams.h"
#include "games/global.h"
#include "platform/ending.h"
#include "screens/data_folder.h"
#include "screens/main_window.h"

#ifndef PLK_DATA_FROM_PROGRAM
#error "PLK_DATA_FROM_PROGRAM (the data folder relative to the program) is set by the build"
#endif

namespace {

constexpr char kAlreadyRunning[] = "Plinkora is already running.";

OMainWindow g_mainWindow;

// The data's relative names ("clp/b0.clp", "plnkgame.cfg") resolve in the data
// folder, wherever the program was started from. One that cannot be entered is
// named here; the resource file is then missing and its message is the one box.
void EnterDataFolder() {
  const std::string dataFolder = FindDataFolder(PLK_DATA_FROM_PROGRAM);
  if (!dataFolder.empty() && chdir(dataFolder.c_str()) != 0) {
    std::fprintf(stderr, "plinkora: cannot open the data folder %s\n", dataFolder.c_str());
  }
}

// Without the lock a second copy could play on the same save, and the one
// closed last would write over the other's game.
void SayUnguarded(const std::string& lockPath, int error) {
  TellPlayer(NoticeKind::kSingleCopyUnguarded, lockPath, error,
             {"cannot lock", "; a second copy of the game is not kept off the save",
              "Plinkora cannot lock",
              "It goes on without the lock, so it cannot keep a\n"
              "second copy of the game off the same saved game.\n"
              "Play one copy at a time: the copy closed last\n"
              "saves over what the other saved."});
}

int RunGame() {
  if (!g_global.LoadOrReport()) return 0;
  g_mainWindow.backgroundColor = 0;
  g_mainWindow.iconFile = kIconFile;
  g_mainWindow.noCaption = true;
  g_mainWindow.noSizingBorder = true;
  g_mainWindow.reportFrames = std::getenv("PLK_REPORT_FRAMES") != nullptr;
  if (!g_mainWindow.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight,
                           kShowNormal)) {
    return 0;
  }
  g_mainWindow.SetTickInterval(kFrameMilliseconds);
  g_mainWindow.Show();
  return g_mainWindow.Run();
}

}  // namespace

int main() {
  MakeStandardStreamsSafe();
  SetProgramName(kWindowTitle);
  EnterDataFolder();
  const std::string savePath = SaveFilePath();
  // One copy at a time: a second one reads, cleans and writes nothing of the
  // first's files. The lock lasts until the process ends.
  const std::string lockPath = PrepareLockFile(savePath);
  const SingleCopyLock lock(lockPath);
  if (lock.state() == SingleCopyLock::State::kHeldElsewhere) {
    EndingBox(kEndSignalExitCode, kAlreadyRunning);
    return 0;
  }
  if (lock.state() == SingleCopyLock::State::kUnavailable && !lockPath.empty()) {
    SayUnguarded(lockPath, lock.error());
  }
  RemoveLeftoverTemporaries(savePath);
  const int exitCode = RunGame();
  const auto fatal = TakeFatalError();
  return fatal ? fatal->exitCode : exitCode;
}
