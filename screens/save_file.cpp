// The save file's readers and writers, and the text of the in-memory snapshot
// of the player's game during demo play.
#include "screens/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/cipher.h"
#include "engine/config.h"
#include "engine/controls.h"
#include "engine/file_names.h"
#include "engine/notice.h"
#include "engine/settings.h"
#include "games/game_field.h"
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

// Anything at the name, a link that leads nowhere too.
bool AnythingAt(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A name not there at all counts; one that cannot be looked at does not.
bool RegularOrMissing(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  return errno == ENOENT;
}

// Moves from to the name to only when nothing stands there. A file system that
// cannot refuse that in the rename itself (EINVAL) is looked at first.
bool MoveToFreeName(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && std::rename(from.c_str(), to.c_str()) == 0;
}

// Sets aside whatever stands at path, so that the next save can write a file
// there. A damaged regular file replaces an earlier regular copy: one copy, the
// newest. Anything else, or where that rename cannot be done, takes the first
// free name of path.bad, path.bad.1, path.bad.2 and on: nothing is deleted.
// False, with errno the reason, when it is still there.
bool SetAside(const std::string& path) {
  const std::string damaged = path + kDamagedSaveFileSuffix;
  if (RegularOrMissing(path) && RegularOrMissing(damaged) &&
      std::rename(path.c_str(), damaged.c_str()) == 0) {
    return true;
  }
  for (int number = 0; number <= kNumberedDamagedCopies; ++number) {
    const std::string name = number == 0 ? damaged : damaged + "." + std::to_string(number);
    if (MoveToFreeName(path, name)) return true;
    // Gone already: another start beside us set it aside.
    if (errno == ENOENT) return true;
    if (errno != EEXIST) return false;
  }
  return false;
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
                  TScoresTable& table, int* readError) {
  std::string text;
  const ReadResult read = LoadEncryptedFile(path, text, kSaveFileKey, kCipherKeyLength);
  if (readError != nullptr) *readError = read.state == ReadState::kFailed ? read.error : 0;
  if (read && ReadSaveText(text, tree, values, table)) return true;
  // The reset options replace a bad file at the next save; the player's old
  // file stays beside it for repair. What could not be read says nothing of
  // its content: it stays.
  // A link to a name with nothing there yet (a synced folder set up before the
  // first save, a share not mounted) stays: the save writes through it.
  const bool damaged = read || read.state == ReadState::kDamaged;
  const std::string target = ReplacedName(path);
  const bool linkToNothingYet = read.state == ReadState::kMissing && target != path;
  const std::string aside = damaged ? target : path;
  if (read.state != ReadState::kFailed && !linkToNothingYet && AnythingAt(aside) &&
      !SetAside(aside)) {
    std::fprintf(stderr, "plinkora: cannot set aside %s: %s\n", aside.c_str(),
                 std::strerror(errno));
  }
  ResetToBadFileOptions(values, table);
  return false;
}

void SayLeftAsItIs(const std::string& path, int error) {
  TellPlayer(NoticeKind::kSaveUnread, path, error,
             {"cannot read", "; it is left as it is and nothing is saved over it",
              "Your saved game cannot be read:",
              "It is left as it is. This time the game starts\n"
              "afresh, and nothing will be saved over it."});
}

void SayNotSaved(const std::string& path, int error, SavedPart part) {
  TellPlayer(NoticeKind::kSaveUnwritten, path, error,
             {"cannot save", "",
              part == SavedPart::kGame ? "Your game could not be saved:"
                                       : "Your options and high scores could not be saved:",
              "What was saved before is kept as it was. The game\n"
              "goes on and tries again at its next save."});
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

ReplaceOutcome WriteSaveFile(const std::string& path, OConfig& tree) {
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
