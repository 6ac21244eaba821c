#pragma once
// The save file "plnkgame.dat": the options, the last player name, the
// high-score table and the game being played, as one enciphered configuration
// text in the player's data folder (screens/data_folder.h). These are the
// file's readers and writers on plain values; the game screen fills and applies
// them (its LoadOptions, SaveOptions and demo snapshot).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/safe_file.h"
#include "games/global.h"
#include "screens/data_folder.h"

class CGameField;
class OConfig;
class TScoresTable;

// A damaged save file is kept under its name with this ending before it is
// replaced; where that name cannot take it, under the first free one of that
// name followed by ".1" up to this many.
inline constexpr char kDamagedSaveFileSuffix[] = ".bad";
inline constexpr int kNumberedDamagedCopies = 99;

inline constexpr char kKeyAutosave[] = "Game.Options.Autosave";
inline constexpr char kKeySound[] = "Game.Options.Sound";
inline constexpr char kKeyPaused[] = "Game.Options.Paused";
inline constexpr char kKeyLevel[] = "Game.Options.Level";
inline constexpr char kKeyGameSpeed[] = "Game.Options.GameSpeed";
inline constexpr char kKeyGameKind[] = "Game.Options.GameKind";
inline constexpr char kKeyPlayerName[] = "Game.Options.PlayerName";
inline constexpr char kKeyNewGameNeeded[] = "Game.Options.NewGameNeeded";
inline constexpr char kKeyWindowMode[] = "Game.Options.WindowMode";
inline constexpr char kKeyScoresTable[] = "Game.Scores.Table";
inline constexpr char kKeySavedGameKind[] = "gamekind";
inline constexpr char kKeySkins[] = "skins";
inline constexpr char kSkinsSeparator = ' ';
// Ranges of the option values the game screen uses as indexes.
inline constexpr int kLevelCount = 3;
inline constexpr int kSpeedSteps = 5;  // speed bar 0 to 4
inline constexpr int kDefaultGameSpeed = 3;

// The option fields of the game screen that the file and the demo snapshot keep.
// A default-made value holds what a readable file without any key gives.
struct SaveOptionValues {
  bool autosave = false;
  bool sound = false;
  bool paused = false;
  std::int32_t level = 0;
  std::int32_t gameSpeed = kDefaultGameSpeed;
  std::int32_t gameKind = 0;
  std::string playerName;
  bool newGameNeeded = false;
  bool windowMode = false;
  std::int32_t score = 0;  // in the snapshot only, never in the file
};

// Reads the enciphered file at path into tree and values (and the score table).
// True for a good file. A bad one (damaged, text with a syntax error, or not a
// regular file) is moved aside as ".bad" (or a numbered copy) when it exists, a
// failure to do so said on standard error; a damaged regular file that a link
// at path leads to is moved aside beside it, and the link stays. A link whose
// chain ends at a name with nothing there stays too: the next save writes
// through it (ReplaceFile), or fails where that name's folder is missing. A file that
// could not be read (the system refused or broke off the read) stays as it is,
// and *readError, when given, is the reason (else 0): nothing may be saved over
// it. For any but a good file, values and table take the reset options;
// newGameNeeded keeps what it holds then. The tree keeps its old keys when the
// file could not be read.
bool ReadSaveFile(const std::string& path, OConfig& tree, SaveOptionValues& values,
                  TScoresTable& table, int* readError = nullptr);
// The player is told of a save file that could not be read (error the
// reason), at the start and for each save it stops (engine/notice.h).
void SayLeftAsItIs(const std::string& path, int error);
// What a save keeps: the start's keeps the options and high scores alone (the
// player has no game yet), every later one the game as well.
enum class SavedPart { kOptionsAndScores, kGame };
// The player is told of a save that failed (error the reason), and of what
// it could not keep: the old file stays.
void SayNotSaved(const std::string& path, int error, SavedPart part);
// The parse and key reading of ReadSaveFile on a plain text: tree replaced by
// the text's keys, then every option key and the score table read, each value
// checked. False on a syntax error (the keys read before it are taken).
bool ReadSaveText(std::string_view text, OConfig& tree, SaveOptionValues& values,
                  TScoresTable& table);
// The reset options of a bad file: Sound on, speed 2, everything else off or 0,
// the table emptied; newGameNeeded is left alone.
void ResetToBadFileOptions(SaveOptionValues& values, TScoresTable& table);

// Sets every option key and the score table's text in tree, in the file's order.
void WriteOptionKeys(OConfig& tree, const SaveOptionValues& values, TScoresTable& table);
// The whole tree, enciphered, through the safe replace (engine/safe_file.h),
// which tells the name written, its folder and any failure's reason.
ReplaceOutcome WriteSaveFile(const std::string& path, OConfig& tree);

// The game part: every key of tree replaced by the game's state, "gamekind"
// (game index + 1) and "skins".
void WriteSavedGame(OConfig& tree, CGameField& game, int gameIndex,
                    const std::int32_t (&skins)[kColorCount]);
// "skins" of tree into skins: the values present (at most six), each only when it
// is a skin; a missing key leaves every skin.
void ReadSavedSkins(OConfig& tree, std::int32_t (&skins)[kColorCount]);
// The game index of "gamekind" (missing or 0 reads as the Creator), or -1 when
// the value names no game, so no saved game is restored.
int ReadSavedGameIndex(OConfig& tree);

// The snapshot text: sound, autosave, paused, level, gameSpeed, score, gameKind
// as decimals, each followed by a blank, and one more blank at the end.
std::string MakeSnapshotText(const SaveOptionValues& values);
// Reads the snapshot text back into values in the same order; stops at the first
// value that cannot be read, leaving that field and the later ones as they are.
void ReadSnapshotText(std::string_view text, SaveOptionValues& values);
