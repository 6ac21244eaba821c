// The save file: the options, the high-score table and the game being played,
// as one enciphered configuration text; and the in-memory snapshot of the
// player's game kept while demo play runs.
#include <algorithm>
#include <sstream>

#include "engine/cipher.h"
#include "engine/clip_num.h"
#include "engine/controls.h"
#include "engine/settings.h"
#include "games/global.h"
#include "screens/data_folder.h"
#include "screens/image_lists.h"
#include "screens/my_game.h"

namespace {

constexpr char kAutosaveKey[] = "Game.Options.Autosave";
constexpr char kSoundKey[] = "Game.Options.Sound";
constexpr char kPausedKey[] = "Game.Options.Paused";
constexpr char kLevelKey[] = "Game.Options.Level";
constexpr char kGameSpeedKey[] = "Game.Options.GameSpeed";
constexpr char kGameKindKey[] = "Game.Options.GameKind";
constexpr char kPlayerNameKey[] = "Game.Options.PlayerName";
constexpr char kNewGameNeededKey[] = "Game.Options.NewGameNeeded";
constexpr char kWindowModeKey[] = "Game.Options.WindowMode";
constexpr char kScoresKey[] = "Game.Scores.Table";
constexpr char kGameIndexKey[] = "gamekind";
constexpr char kSkinsKey[] = "skins";
constexpr char kListSeparator = ' ';
constexpr int kBadFileGameSpeed = 2;
constexpr int kMissingGameSpeed = 3;

bool ReadFlag(OConfig& tree, const char* key) { return tree.GetInt(key, 0) != 0; }

}  // namespace

// --- The option part ---

void AGameWnd::LoadOptions(bool startupLoad) {
  std::string text;
  bool bad = !LoadEncryptedFile(saveFileName, text, kSaveFileKey, kCipherKeyLength);
  if (!bad) {
    bad = saveTree.LoadFromString(text) != 0;
    autosave = ReadFlag(saveTree, kAutosaveKey);
    sound = ReadFlag(saveTree, kSoundKey);
    paused = ReadFlag(saveTree, kPausedKey);
    level = saveTree.GetInt(kLevelKey, 0);
    gameSpeed = saveTree.GetInt(kGameSpeedKey, kMissingGameSpeed);
    gameKind = saveTree.GetInt(kGameKindKey, 0);
    g_newGameNeeded = ReadFlag(saveTree, kNewGameNeededKey);
    windowMode = ReadFlag(saveTree, kWindowModeKey);
    playerName = saveTree.GetString(kPlayerNameKey, "").get();
    const std::string scores = saveTree.GetString(kScoresKey, "").get();
    scoresTable.Clear();
    scoresTable.Load(scores);
    ClampOptions();
  }
  if (bad) {
    sound = true;
    autosave = false;
    level = 0;
    gameSpeed = kBadFileGameSpeed;
    score = 0;
    gameKind = 0;
    paused = false;
    demo = false;
    snapshotValid = false;
    snapshotText.clear();
    playerName.clear();
    scoresTable.Clear();
    windowMode = false;
  }
  if (!startupLoad) {
    if (!autosave) NewGame();
    startup = false;
    ShowScore(score);
  }
  g_interfaceSound.enabled = sound;
}

void AGameWnd::SaveOptions() {
  saveTree.SetInt(kAutosaveKey, autosave ? 1 : 0);
  saveTree.SetInt(kSoundKey, sound ? 1 : 0);
  saveTree.SetInt(kPausedKey, paused ? 1 : 0);
  saveTree.SetInt(kLevelKey, level);
  saveTree.SetInt(kGameSpeedKey, gameSpeed);
  saveTree.SetInt(kGameKindKey, gameKind);
  saveTree.SetString(kPlayerNameKey, playerName);
  saveTree.SetInt(kNewGameNeededKey, g_newGameNeeded ? 1 : 0);
  saveTree.SetInt(kWindowModeKey, windowMode ? 1 : 0);
  std::string scores;
  scoresTable.Save(scores);
  saveTree.SetString(kScoresKey, scores);
  if (saveFileName.empty() || !MakeFolders(SaveFolder())) return;
  SaveEncryptedFile(saveFileName, saveTree.SaveToString(), kSaveFileKey, kCipherKeyLength);
}

void AGameWnd::SaveSnapshot() {
  std::ostringstream text;
  for (int value : {sound ? 1 : 0, autosave ? 1 : 0, paused ? 1 : 0, level, gameSpeed, score,
                    gameKind}) {
    text << value << ' ';
  }
  text << ' ';
  snapshotText = text.str();
  snapshotValid = true;
}

void AGameWnd::RestoreSnapshot() {
  if (!snapshotValid) return;
  std::istringstream text(snapshotText);
  int value = 0;
  if (text >> value) sound = value != 0;
  if (text && text >> value) autosave = value != 0;
  if (text && text >> value) paused = value != 0;
  if (text && text >> value) level = value;
  if (text && text >> value) gameSpeed = value;
  if (text && text >> value) score = value;
  if (text && text >> value) gameKind = value;
  ClampOptions();
  ShowScore(score);
  RedrawAll();
  g_newGameNeeded = false;
}

// --- The game part ---

void AMyGame::ReadSkins(OConfig& tree) {
  int count = 0;
  const std::unique_ptr<int[]> skins = tree.GetIntArray(kSkinsKey, count, kListSeparator);
  if (!skins) return;
  for (int color = 0; color < std::min(count, kColorCount); ++color) {
    g_global.m_skins[color] = std::clamp(skins[color], 0, kSkinCount - 1);
  }
}

void AMyGame::WriteGamePart(OConfig& tree) {
  tree.Clear();
  currentGame->SaveState(tree);
  tree.SetInt(kGameIndexKey, IndexOf(currentGame) + 1);
  tree.SetIntArray(kSkinsKey, g_global.m_skins, kColorCount, kListSeparator);
}

void AMyGame::SelectSavedGame(int index) {
  if (Game(index) == nullptr) return;
  SwitchTo(index);
  UncheckKindBoxes();
  if (kindBoxes[index] != nullptr) kindBoxes[index]->Check();
}

void AMyGame::LoadOptions(bool startupLoad) {
  AGameWnd::LoadOptions(startupLoad);
  ApplyDifficulty();
  ReadSkins(saveTree);
  ShowPiecesWithSkins();
  RedrawAll();
  ApplySpeed();
  g_global.m_soundOn = sound;
  int kind = saveTree.GetInt(kGameIndexKey, 0);
  if (kind == 0) kind = 1;
  gameKind = std::clamp(kind - 1, 0, kGameCount - 1);
  if (!autosave || currentGame == nullptr) return;
  SelectSavedGame(kind - 1);
  if (g_newGameNeeded) return;
  if (currentGame->LoadState(saveTree)) {
    score = g_global.m_score;
    ShowScore(score);
  } else {
    g_newGameNeeded = true;
  }
}

void AMyGame::SaveOptions() {
  if (currentGame != nullptr) WriteGamePart(saveTree);
  AGameWnd::SaveOptions();
}

void AMyGame::SaveSnapshot() {
  AGameWnd::SaveSnapshot();
  WriteGamePart(snapshotTree);
}

void AMyGame::RestoreSnapshot() {
  if (!snapshotValid) {
    g_newGameNeeded = true;
    return;
  }
  AGameWnd::RestoreSnapshot();
  const int kind = snapshotTree.GetInt(kGameIndexKey, 0);
  gameKind = std::clamp(kind - 1, 0, kGameCount - 1);
  pendingKind = gameKind;
  SelectSavedGame(kind - 1);
  ReadSkins(snapshotTree);
  if (!currentGame->LoadState(snapshotTree)) g_newGameNeeded = true;
  ShowPiecesWithSkins();
  RedrawAll();
}
