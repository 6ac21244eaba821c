#pragma once
// Golden replays: a game dealt from a seed is driven by a short script of
// pointer moves, clicks and frames, and its end state (the board as text and
// the SaveState text) is compared with a checked-in file under
// tests/games/replays/. A change of behaviour then shows as a readable diff.
//
//   SeedRand(7);
//   game.NewGame(10, 10);
//   game.NewLevel();
//   ReplayResult result = PlayReplay(game, "click 45, idle, hover 3, frames 4",
//                                    [&] { Frame(game); });
//   ASSERT_TRUE(result.ok) << result.error;
//   ExpectMatchesReplayFile("creator_clicks", result.state);
//
// Script steps, separated by commas: "click <cell>", "hover <cell>",
// "frames <count>" (that many frames), "idle" (frames until nothing explodes
// or moves, at most kReplayIdleLimit). With PLK_UPDATE_REPLAYS=1 in the
// environment the files are written instead of compared; review their diff.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/config.h"
#include "games/game_field.h"
#include "tests/games/board_text.h"

inline constexpr int kReplayIdleLimit = 5000;

struct ReplayResult {
  bool ok = false;
  std::string error;  // the step that could not run, when not ok
  std::string state;  // the board rows, then the SaveState text
  int frames = 0;     // frames run in all
};

// The board rows and the SaveState text of the game as it stands.
inline std::string ReplayStateText(CGameField& game) {
  std::string text = "board:\n";
  for (const std::string& row : GridText(game.m_map)) text += row + "\n";
  OConfig state;
  game.SaveState(state);
  return text + "state:\n" + state.SaveToString();
}

// Runs the script on the game; frame() runs one frame as the game screen does.
inline ReplayResult PlayReplay(CGameField& game, const std::string& script,
                               const std::function<void()>& frame) {
  ReplayResult result;
  std::stringstream steps(script);
  std::string step;
  while (std::getline(steps, step, ',')) {
    std::istringstream words(step);
    std::string verb;
    int value = 0;
    words >> verb;
    const bool hasValue = static_cast<bool>(words >> value);
    std::string rest;
    if (words.clear(), words >> rest) verb.clear();  // trailing words: not a step
    if (verb == "click" && hasValue) {
      game.Click(value);
    } else if (verb == "hover" && hasValue) {
      game.Hover(value);
    } else if (verb == "frames" && hasValue && value >= 0) {
      for (int i = 0; i < value; ++i) frame();
      result.frames += value;
    } else if (verb == "idle" && !hasValue) {
      int waited = 0;
      while (game.m_map.m_exploding || game.m_map.m_moving) {
        if (++waited > kReplayIdleLimit) {
          result.error = "board never came to rest at step '" + step + "'";
          return result;
        }
        frame();
      }
      result.frames += waited;
    } else {
      result.error = "unknown step '" + step + "'";
      return result;
    }
  }
  result.ok = true;
  result.state = ReplayStateText(game);
  return result;
}

inline std::filesystem::path ReplayFilePath(const std::string& name) {
  return std::filesystem::path(PLK_TEST_SOURCE_DIR) / "games" / "replays" / (name + ".txt");
}

// Compares the state with tests/games/replays/<name>.txt, or writes the file
// when PLK_UPDATE_REPLAYS=1.
inline void ExpectMatchesReplayFile(const std::string& name, const std::string& state) {
  const std::filesystem::path path = ReplayFilePath(name);
  const char* update = std::getenv("PLK_UPDATE_REPLAYS");
  if (update && std::string(update) == "1") {
    std::ofstream out(path, std::ios::binary);
    out << state;
    EXPECT_TRUE(out.good()) << "could not write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no replay file " << path
                         << " (run once with PLK_UPDATE_REPLAYS=1 and review it)";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(state, expected.str()) << "replay " << name << " ended differently";
}
