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
#include "engine/safe_file.h"
#include "engine/single_copy.h"
#include "games/global.h"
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

int RunGame() {
  if (!g_global.LoadOrReport()) return 0;
  g_mainWindow.backgroundColor = 0;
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
  EnterDataFolder();
  const std::string savePath = SaveFilePath();
  // One copy at a time: a second one reads, cleans and writes nothing of the
  // first's files. The lock lasts until the process ends.
  const SingleCopyLock lock(PrepareLockFile(savePath));
  if (lock.state() == SingleCopyLock::State::kHeldElsewhere) {
    EndingBox(0, kAlreadyRunning);
    return 0;
  }
  RemoveLeftoverTemporaries(savePath);
  const int exitCode = RunGame();
  const auto fatal = TakeFatalError();
  return fatal ? fatal->exitCode : exitCode;
}
