#pragma once
// The whole program as the benchmarks run it: in the data folder the build
// made, with its save file in a folder of its own, and a game kept busy by
// clicking a cluster whenever its board comes to rest.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/screen.h"
#include "games/global.h"
#include "platform/keys.h"
#include "screens/data_folder.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

// Headless SDL unless the caller chose drivers, the data folder entered and
// the save file kept in a temporary folder, which is returned.
inline std::filesystem::path EnterBenchProgram(const char* name) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::filesystem::path saveHome =
      std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
  const std::string folder = FindDataFolder("../game");
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "no data folder at %s\n", folder.c_str());
    std::exit(1);
  }
  return saveHome;
}

// Creates and shows the program's window as the entry point does; a key ends
// the intro, so the game screen is current.
inline void StartBenchWindow(OMainWindow& window) {
  if (!g_global.LoadOrReport()) std::exit(kResourceFailureExitCode);
  window.backgroundColor = 0;
  window.noCaption = true;
  window.noSizingBorder = true;
  if (!window.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight, kShowNormal)) {
    std::exit(1);
  }
  window.SetTickInterval(kFrameMilliseconds);
  window.Show();
  window.HandleMessage(PlatformEvent{.type = EventType::KeyDown, .key = kKeySpace});
}

// The lowest cluster the game takes explodes, so the next frames fade it and
// let the columns above it fall. In the Duel the computer's turns play on
// their own.
inline void StirBoard() {
  // A game that ended opened the game-over dialog: Esc, and the next game follows.
  for (int tries = 0; tries < 5 && g_currentScreen != g_gameScreen; ++tries) {
    g_currentScreen->OnKeyDown(kKeyEscape, 0);
  }
  CGameField& game = *g_gameScreen->currentGame;
  CGameMap& map = game.m_map;
  if (map.m_exploding || map.m_moving) return;
  if (&game == &g_gameScreen->duelGame && g_gameScreen->duelGame.GetWhoseTurn() != kPlayerTurn) {
    return;
  }
  for (std::uint32_t cell = map.m_count; cell-- > 0;) {
    if (map.At(cell) && map.GetClusterSize(cell) >= 2) {
      game.Click(static_cast<int>(cell));
      if (map.m_exploding) return;
    }
  }
  g_newGameNeeded = true;  // nothing left to click: a new board
}

// The game of `kind` at the skill level with the most cells, freshly dealt.
inline void StartBenchGame(OMainWindow& window, int kind) {
  AMyGame& screen = *g_gameScreen;
  int largest = 0;
  for (int level = 1; level < kDifficultyCount; ++level) {
    const auto cells = [kind](int l) {
      return g_global.m_boardSizes[kind][l][0] * g_global.m_boardSizes[kind][l][1];
    };
    if (cells(level) > cells(largest)) largest = level;
  }
  screen.level = largest;
  screen.score = 0;
  screen.pendingKind = kind;
  g_newGameNeeded = true;
  StirBoard();
  window.OnTick(kFrameMilliseconds);
}
