// The save file: its readers and writers, the game screen's two loads and two
// saves of it, and the in-memory snapshot of the player's game during demo play.
#include "screens/save_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/cipher.h"
#include "engine/config.h"
#include "engine/controls.h"
#include "engine/settings.h"
#include "games/game_field.h"
#include "screens/image_lists.h"
#include "screens/my_game.h"
#include "screens/scores_table.h"

namespace {

// What a bad file resets that a missing key would not.
constexpr bool kBadFileSound = true;
constexpr std::int32_t kBadFileGameSpeed = 2;

bool InRange(std::int32_t value, std::int32_t count) { return value >= 0 && value < count; }

// A flag written as 0 or 1 reads back as true for anything but 0.
bool ReadFlag(OConfig& tree, std::string_view key) { return tree.GetInt(key, 0) != 0; }

// An index value; one outside 0 to count - 1 takes the missing key's default.
std::int32_t ReadIndex(OConfig& tree, std::string_view key, std::int32_t missing,
                       std::int32_t count) {
  const std::int32_t value = tree.GetInt(key, missing);
  return InRange(value, count) ? value : missing;
}

std::string ReadString(OConfig& tree, std::string_view key) {
  return std::string(tree.GetString(key, "").get());
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

SaveOptionValues OptionsOf(const AGameWnd& screen) {
  SaveOptionValues values;
  values.autosave = screen.autosave;
  values.sound = screen.sound;
  values.paused = screen.paused;
  values.level = screen.level;
  values.gameSpeed = screen.gameSpeed;
  values.gameKind = screen.gameKind;
  values.playerName = screen.playerName;
  values.newGameNeeded = g_newGameNeeded;
  values.windowMode = screen.windowMode;
  values.score = screen.score;
  return values;
}

// The fields a load of the file sets (the score is not in the file).
void SetFileOptions(AGameWnd& screen, const SaveOptionValues& values) {
  screen.autosave = values.autosave;
  screen.sound = values.sound;
  screen.paused = values.paused;
  screen.level = values.level;
  screen.gameSpeed = values.gameSpeed;
  screen.gameKind = values.gameKind;
  screen.playerName = values.playerName;
  g_newGameNeeded = values.newGameNeeded;
  screen.windowMode = values.windowMode;
}

}  // namespace

void ResetToBadFileOptions(SaveOptionValues& values, TScoresTable& table) {
  const bool newGameNeeded = values.newGameNeeded;
  values = SaveOptionValues{};
  values.sound = kBadFileSound;
  values.gameSpeed = kBadFileGameSpeed;
  values.newGameNeeded = newGameNeeded;
  table.Clear();
}

bool ReadSaveText(std::string_view text, OConfig& tree, SaveOptionValues& values,
                  TScoresTable& table) {
  // Every getter resets the parse's error flag, so its result is taken first.
  const bool syntaxError = tree.LoadFromString(text) != 0;
  values.autosave = ReadFlag(tree, kKeyAutosave);
  values.sound = ReadFlag(tree, kKeySound);
  values.paused = ReadFlag(tree, kKeyPaused);
  values.level = ReadIndex(tree, kKeyLevel, 0, kLevelCount);
  values.gameSpeed = ReadIndex(tree, kKeyGameSpeed, kDefaultGameSpeed, kSpeedSteps);
  values.gameKind = ReadIndex(tree, kKeyGameKind, 0, kGameCount);
  values.newGameNeeded = ReadFlag(tree, kKeyNewGameNeeded);
  // Only 0 and 1 are window modes; anything else stays windowed.
  values.windowMode = ReadIndex(tree, kKeyWindowMode, 0, 2) == 1;
  values.playerName = WithoutControlCharacters(ReadString(tree, kKeyPlayerName));
  table.Clear();
  table.Load(ReadString(tree, kKeyScoresTable));
  return !syntaxError;
}

bool ReadSaveFile(const std::string& path, OConfig& tree, SaveOptionValues& values,
                  TScoresTable& table) {
  std::string text;
  const bool readable = LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength);
  if (readable && ReadSaveText(text, tree, values, table)) return true;
  // The reset options replace the file at the next save; the player's old file
  // stays beside it for repair, one copy, the newest.
  if (FileExists(path)) std::rename(path.c_str(), (path + kDamagedSaveFileSuffix).c_str());
  ResetToBadFileOptions(values, table);
  return false;
}

void WriteOptionKeys(OConfig& tree, const SaveOptionValues& values, TScoresTable& table) {
  tree.SetInt(kKeyAutosave, values.autosave ? 1 : 0);
  tree.SetInt(kKeySound, values.sound ? 1 : 0);
  tree.SetInt(kKeyPaused, values.paused ? 1 : 0);
  tree.SetInt(kKeyLevel, values.level);
  tree.SetInt(kKeyGameSpeed, values.gameSpeed);
  tree.SetInt(kKeyGameKind, values.gameKind);
  tree.SetString(kKeyPlayerName, values.playerName);
  tree.SetInt(kKeyNewGameNeeded, values.newGameNeeded ? 1 : 0);
  tree.SetInt(kKeyWindowMode, values.windowMode ? 1 : 0);
  std::string scores;
  table.Save(scores);
  tree.SetString(kKeyScoresTable, scores);
}

bool WriteSaveFile(const std::string& path, OConfig& tree) {
  return SaveEncryptedFile(path, tree.SaveToString(), kSaveFileKey, kCipherKeyLength);
}

void WriteSavedGame(OConfig& tree, CGameField& game, int gameIndex,
                    const std::int32_t (&skins)[kColorCount]) {
  tree.Clear();
  game.SaveState(tree);
  tree.SetInt(kKeySavedGameKind, gameIndex + 1);
  tree.SetIntArray(kKeySkins, skins, kColorCount, kSkinsSeparator);
}

void ReadSavedSkins(OConfig& tree, std::int32_t (&skins)[kColorCount]) {
  int count = 0;
  const auto values = tree.GetIntArray(kKeySkins, count, kSkinsSeparator);
  for (int i = 0; i < count && i < kColorCount; ++i) {
    if (InRange(values[i], kSkinCount)) skins[i] = values[i];
  }
}

int ReadSavedGameIndex(OConfig& tree) {
  const std::int32_t kind = tree.GetInt(kKeySavedGameKind, 0);
  if (kind == 0) return 0;  // no game recorded: the Creator
  return kind >= 1 && kind <= kGameCount ? kind - 1 : -1;
}

std::string MakeSnapshotText(const SaveOptionValues& values) {
  std::string text;
  for (std::int32_t value : {std::int32_t{values.sound}, std::int32_t{values.autosave},
                             std::int32_t{values.paused}, values.level, values.gameSpeed,
                             values.score, values.gameKind}) {
    text += std::to_string(value);
    text += ' ';
  }
  text += ' ';
  return text;
}

void ReadSnapshotText(std::string_view text, SaveOptionValues& values) {
  std::istringstream in{std::string(text)};
  std::int32_t value = 0;
  auto next = [&in, &value] { return static_cast<bool>(in >> value); };
  if (!next()) return;
  values.sound = value != 0;
  if (!next()) return;
  values.autosave = value != 0;
  if (!next()) return;
  values.paused = value != 0;
  if (!next()) return;
  values.level = value;
  if (!next()) return;
  values.gameSpeed = value;
  if (!next()) return;
  values.score = value;
  if (!next()) return;
  values.gameKind = value;
}

// --- The game screen's option part ---

void AGameWnd::LoadOptions(bool startupLoad) {
  SaveOptionValues values = OptionsOf(*this);
  if (!ReadSaveFile(saveFileName, saveTree, values, scoresTable)) {
    score = 0;
    demo = false;
    snapshotValid = false;
    snapshotText.clear();
  }
  SetFileOptions(*this, values);
  if (!startupLoad) {
    if (!autosave) NewGame();
    startup = false;
    ShowScore(score);
  }
  g_interfaceSound.enabled = sound;
}

void AGameWnd::SaveOptions() {
  WriteOptionKeys(saveTree, OptionsOf(*this), scoresTable);
  // Kept: a failed save is not reported; the file on disk stays as it was.
  if (saveFileName.empty()) return;
  if (!EnsureFolder(std::filesystem::path(saveFileName).parent_path().string())) return;
  WriteSaveFile(saveFileName, saveTree);
}

void AGameWnd::SaveSnapshot() {
  snapshotText = MakeSnapshotText(OptionsOf(*this));
  snapshotValid = true;
}

void AGameWnd::RestoreSnapshot() {
  if (!snapshotValid) return;
  SaveOptionValues values = OptionsOf(*this);
  ReadSnapshotText(snapshotText, values);
  sound = values.sound;
  autosave = values.autosave;
  paused = values.paused;
  level = values.level;
  gameSpeed = values.gameSpeed;
  score = values.score;
  gameKind = values.gameKind;
  ClampOptions();
  ShowScore(score);
  RedrawAll();
  g_newGameNeeded = false;
}

// --- The game part ---

void AMyGame::ReadSkins(OConfig& tree) { ReadSavedSkins(tree, g_global.m_skins); }

void AMyGame::WriteGamePart(OConfig& tree) {
  WriteSavedGame(tree, *currentGame, IndexOf(currentGame), g_global.m_skins);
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
  const int index = ReadSavedGameIndex(saveTree);
  // A "gamekind" that names no game reads as a missing one, but its state is
  // not trusted: the Creator starts afresh.
  gameKind = index < 0 ? kGameCreator : index;
  if (!autosave || currentGame == nullptr) return;
  SelectSavedGame(gameKind);
  if (index < 0) g_newGameNeeded = true;
  if (g_newGameNeeded) return;
  if (currentGame->LoadState(saveTree)) {
    score = g_global.m_score;
    ShowScore(score);
  } else {
    g_newGameNeeded = true;  // a saved board the game refuses: a new game of that kind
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
  const int kind = snapshotTree.GetInt(kKeySavedGameKind, 0);
  gameKind = std::clamp(kind - 1, 0, kGameCount - 1);
  pendingKind = gameKind;
  SelectSavedGame(kind - 1);
  ReadSkins(snapshotTree);
  if (!currentGame->LoadState(snapshotTree)) g_newGameNeeded = true;
  ShowPiecesWithSkins();
  RedrawAll();
}
