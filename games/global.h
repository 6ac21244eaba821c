#pragma once
// The settings and shared resources of the board games: the tuning values of the
// resource configuration file, the difficulties, every board size, the running
// score, the sound switch and game-effect sounds, the piece skins, the speed
// coefficient and the side-panel pictures. One object, g_global, read by every game.

#include <cstdint>
#include <string>

#include "engine/sound.h"

class OClip;
class OConfig;

// The resource configuration file, beside the program, and the message shown when
// it cannot be used.
inline constexpr char kResourceFileName[] = "plnkgame.cfg";
inline constexpr char kResourceErrorText[] =
    "Unable loading game resources! (\"plnkgame.cfg\")\n Please reinstall.";
// A resource file that cannot be used is a failed start, not a normal end.
inline constexpr int kResourceFailureExitCode = 1;

// Game indices, as the save file and the board-size table count them.
enum GameIndex : int {
  kGameCreator = 0,
  kGameFighter = 1,
  kGameDestructor = 2,
  kGameDuel = 3,
  kGameChaser = 4,
  kGameCount = 5,
};

// Skill levels.
enum DifficultyIndex : int {
  kDifficultyEasy = 0,
  kDifficultyMedium = 1,
  kDifficultyHard = 2,
  kDifficultyCount = 3,
};

// Board size pairs: columns then rows.
inline constexpr int kBoardColumns = 0;
inline constexpr int kBoardRows = 1;

// Piece colours: -1 none, 0 to 5 the normal colours, bonus kinds from 10 up.
inline constexpr int kNoColor = -1;
inline constexpr int kColorCount = 6;
inline constexpr int kFirstBonusColor = 10;
// Three looks (skins) of every normal colour.
inline constexpr int kSkinCount = 3;

// The rectangle of the game screen every game is laid out in.
inline constexpr int kBoardAreaX = 10;
inline constexpr int kBoardAreaY = 10;
inline constexpr int kBoardAreaWidth = 580;
inline constexpr int kBoardAreaHeight = 580;
// Smallest cell edge in pixels: the highlighted look is 4 pixels smaller and
// the bonus zoom pictures start at 8.
inline constexpr int kMinCellPixels = 8;

// True when a board of columns x rows, with square cells decided by the width,
// fits an area of the given pixel size with cells of at least kMinCellPixels.
bool BoardFitsArea(long long columns, long long rows, int areaWidth, int areaHeight);

// Game-effect sound ids.
enum GameSound : int {
  kSoundExplode = 1,        // a cluster explodes
  kSoundHighlight = 2,      // a cluster under the pointer is highlighted
  kSoundLand = 3,           // a falling piece lands
  kSoundNextRowPiece = 4,   // a piece is added to the next row
  kSoundRowPushed = 5,      // a new row is pushed onto the board
  kSoundThreeRowsLeft = 6,  // three rows are left in a Chaser level
  kSoundPopup = 7,          // a score popup is shown
  kSoundNearlyFull = 8,     // fewer than 3 empty top rows after a push
  kSoundAreaBonus = 9,      // an area or neighbour bonus piece explodes
  kGameSoundCount = 9,
};

// A skill level's tuning when the resource file does not give it.
inline constexpr int kDefaultAlphaStep = 15;
inline constexpr int kDefaultSpeed = 8;
inline constexpr int kDefaultTimeEndLevel = 209;

// One skill level's tuning.
struct DifficultySettings {
  std::int32_t alphaStep = kDefaultAlphaStep;        // step of the explosion and popup fades
  std::int32_t timeEndLevel = kDefaultTimeEndLevel;  // ms per step of the Chaser's end fill
  double speed = kDefaultSpeed;                      // piece speed, pixels per frame interval
};

class CGlobal {
 public:
  // The object before the resource file is read: no sounds, score 0, piece
  // depth 5, easy difficulty, default speed bounds, no panels, skins 0, sound on.
  CGlobal();
  virtual ~CGlobal() = default;
  CGlobal(const CGlobal&) = delete;
  CGlobal& operator=(const CGlobal&) = delete;

  // Reads the resource file at path and takes its settings. False, with nothing
  // changed, when the file cannot be read or deciphered, a board size is
  // missing, below 1 or larger than the board area holds, or a Fighter row
  // time step is negative.
  bool Load(const std::string& path = kResourceFileName);
  // Load, and on failure the resource message reported as a fatal error.
  bool LoadOrReport(const std::string& path = kResourceFileName);
  // Takes the settings from a parsed resource tree; false (nothing changed)
  // when a board size or a Fighter row time step is unusable.
  bool Apply(OConfig& resources);

  void ShowChaserPanel();
  void ShowBonusRoundPanel();
  void ShowDuelPanel();
  void ShowDefaultPanel();
  void HidePanels();
  // Plays a game effect (1 to 9) while the sound switch is on.
  void PlayGameSound(int id, bool restart);

  OSound m_sound;                   // game effects, ids 1 to 9
  std::int32_t m_timeBuildLine;     // Fighter row build time, ms
  std::int32_t m_timeBuildLineStep; // Fighter row time decrease, ms
  std::int32_t m_pieceLayer;        // depth of every board piece clip
  std::int32_t m_boardSizes[kGameCount][kDifficultyCount][2];
  DifficultySettings m_easy;
  DifficultySettings m_medium;
  DifficultySettings m_hard;
  DifficultySettings* m_difficulty;  // the current one
  std::int32_t m_score;              // running score of the current game
  std::int32_t m_probabilityBegin;   // bonus chance at an empty board, per mille
  std::int32_t m_probabilityEnd;     // bonus chance at a full board, per mille
  bool m_soundOn;
  std::int32_t m_skins[kColorCount];  // skin 0 to 2 of each normal colour
  OClip** m_pieceClips;               // the game screen's 18 piece picture clips
  double m_speedCoef;
  double m_kvmin;
  double m_kvmax;
  OClip* m_panelChaser;
  OClip* m_panelBonusRound;
  OClip* m_panelDuel;
  OClip* m_panelDefault;

 private:
  void ShowOnlyPanel(const OClip* shown);
};

extern CGlobal g_global;

// Reads and parses the resource file into tree; false when it cannot be read or
// deciphered. Keys before a syntax error stand.
bool LoadResourceConfig(OConfig& tree, const std::string& path = kResourceFileName);
// The same, and on failure the resource message reported as a fatal error (the
// tree then gives every key's default). Every reader of the resource file during
// play goes through here.
bool LoadResourceConfigOrReport(OConfig& tree, const std::string& path = kResourceFileName);
// Reports the resource message as a fatal error with kResourceFailureExitCode.
void ReportResourceFailure();

