// The program's entry: finds the data folder, reads the resource settings,
// then creates the main window and runs the frame loop.
#include <unistd.h>

#include <string>

#include "games/global.h"
#include "screens/data_folder.h"
#include "screens/main_window.h"

#ifndef PLK_DATA_FROM_PROGRAM
#error "PLK_DATA_FROM_PROGRAM (the data folder relative to the program) is set by the build"
#endif

namespace {

OMainWindow g_mainWindow;

}  // namespace

int main() {
  // The data's relative names ("clp/b0.clp", "plnkgame.cfg") resolve in the
  // data folder, wherever the program was started from. When it cannot be
  // entered, the resource file is missing and says so below.
  const std::string dataFolder = FindDataFolder(PLK_DATA_FROM_PROGRAM);
  if (!dataFolder.empty() && chdir(dataFolder.c_str()) != 0) {
    ErrorBox("Cannot open the data folder %s", dataFolder.c_str());
  }
  g_global.LoadOrExit();

  g_mainWindow.backgroundColor = 0;
  g_mainWindow.noCaption = true;
  g_mainWindow.noSizingBorder = true;
  if (!g_mainWindow.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight,
                           kShowNormal)) {
    return 0;
  }
  g_mainWindow.SetTickInterval(kFrameMilliseconds);
  g_mainWindow.Show();
  return g_mainWindow.Run();
}
