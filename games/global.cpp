/*
 * Fills the one shared settings object from the enciphered resource configuration, and provides
 * the panel switch and the sound gate the games use. Load deciphers and parses the file. Apply
 * then checks every board size and Fighter step before writing anything, so a rejected file leaves
 * the earlier settings in place.
 */
#include "games/global.h"

#include "engine/cipher.h"
#include "engine/clip.h"
#include "engine/config.h"
#include "engine/fatal.h"
#include "engine/settings.h"

CGlobal g_global;

namespace {

constexpr int kDefaultPieceLayer = 5;
constexpr double kDefaultKvMin = 0.5;
constexpr double kDefaultKvMax = 1.5;
// No working board size stands behind a missing key.
constexpr int kNoBoardSize = -1;

constexpr const char* kDifficultyWords[kDifficultyCount] = {"easy", "medium", "hard"};
constexpr const char* kGameWords[kGameCount] = {"CollectorGame", "CollapseGame", "RemoverGame",
                                                "TurnGame", "CClassicCollapseGame"};

// Joins with a dot: Key("easy", "alphaStep") gives "easy.alphaStep".
std::string Key(const char* prefix, const char* word) {
  return std::string(prefix) + "." + word;
}

// A missing key gives the default; speed is read as an integer and stored as a double.
DifficultySettings ReadDifficulty(OConfig& resources, const char* word) {
  DifficultySettings settings;
  settings.alphaStep = resources.GetInt(Key(word, "alphaStep"), kDefaultAlphaStep);
  settings.speed = resources.GetInt(Key(word, "speed"), kDefaultSpeed);
  settings.timeEndLevel = resources.GetInt(Key(word, "timeEndLevel"), kDefaultTimeEndLevel);
  return settings;
}

}  // namespace

// The cell edge is areaWidth / columns. A board fits when columns x 8 fits the width and rows x
// edge fits the height, cross-multiplied in 64 bits. On 580 x 580, 10 columns by 12 rows fail
// (6960 > 5800), and 73 columns fail the width test (584 > 580).
bool BoardFitsArea(long long columns, long long rows, int areaWidth, int areaHeight) {
  if (columns < 1 || rows < 1) return false;
  if (columns * kMinCellPixels > areaWidth) return false;
  // rows x (areaWidth / columns) <= areaHeight, without rounding.
  return rows * areaWidth <= static_cast<long long>(areaHeight) * columns;
}

CGlobal::CGlobal()
    : m_timeBuildLine(0),
      m_timeBuildLineStep(0),
      m_pieceLayer(kDefaultPieceLayer),
      m_boardSizes{},
      m_difficulty(&m_easy),
      m_score(0),
      m_probabilityBegin(0),
      m_probabilityEnd(0),
      m_soundOn(true),
      m_skins{},
      m_pieceClips(nullptr),
      m_speedCoef(kDefaultKvMax - kDefaultKvMin),
      m_kvmin(kDefaultKvMin),
      m_kvmax(kDefaultKvMax),
      m_panelChaser(nullptr),
      m_panelBonusRound(nullptr),
      m_panelDuel(nullptr),
      m_panelDefault(nullptr) {
  // Every size starts at -1, which BoardFitsArea rejects.
  for (auto& game : m_boardSizes)
    for (auto& size : game) size[kBoardColumns] = size[kBoardRows] = kNoBoardSize;
}

// A fresh tree is used on each call, and Apply runs only when reading and deciphering succeeded.
bool CGlobal::Load(const std::string& path) {
  OConfig resources;
  return LoadResourceConfig(resources, path) && Apply(resources);
}

bool CGlobal::LoadOrReport(const std::string& path) {
  if (Load(path)) return true;
  ReportResourceFailure();
  return false;
}

// The Fighter check reads CollapseGame.<level>.timeBuildLineStep, where a missing key reads 0 and
// passes; the values are checked here but not stored.
bool CGlobal::Apply(OConfig& resources) {
  // A negative step would make every Fighter row slower than the one before.
  for (const char* level : kDifficultyWords)
    if (resources.GetInt(Key(kGameWords[kGameFighter], level) + ".timeBuildLineStep", 0) < 0)
      return false;
  // Sizes gather here first so that a later bad entry cannot leave m_boardSizes half written. Keys
  // look like TurnGame.hard.w, and a missing one reads -1 and fails.
  std::int32_t sizes[kGameCount][kDifficultyCount][2];
  for (int game = 0; game < kGameCount; ++game) {
    for (int level = 0; level < kDifficultyCount; ++level) {
      const std::string prefix = Key(kGameWords[game], kDifficultyWords[level]);
      const int columns = resources.GetInt(prefix + ".w", kNoBoardSize);
      const int rows = resources.GetInt(prefix + ".h", kNoBoardSize);
      if (!BoardFitsArea(columns, rows, kBoardAreaWidth, kBoardAreaHeight)) return false;
      sizes[game][level][kBoardColumns] = columns;
      sizes[game][level][kBoardRows] = rows;
    }
  }

  // Nothing can fail from here on. The difficulty goes back to easy, and the speed coefficient is
  // the spread of the bounds: the defaults 1.5 and 0.5 give 1.0.
  m_difficulty = &m_easy;
  m_kvmin = resources.GetDouble("kvmin", kDefaultKvMin);
  m_kvmax = resources.GetDouble("kvmax", kDefaultKvMax);
  m_speedCoef = m_kvmax - m_kvmin;
  m_easy = ReadDifficulty(resources, kDifficultyWords[kDifficultyEasy]);
  m_medium = ReadDifficulty(resources, kDifficultyWords[kDifficultyMedium]);
  m_hard = ReadDifficulty(resources, kDifficultyWords[kDifficultyHard]);
  for (int game = 0; game < kGameCount; ++game)
    for (int level = 0; level < kDifficultyCount; ++level)
      for (int axis = 0; axis < 2; ++axis)
        m_boardSizes[game][level][axis] = sizes[game][level][axis];
  return true;
}

// Null hides every panel, and unset panel pointers are skipped.
void CGlobal::ShowOnlyPanel(const OClip* shown) {
  for (OClip* panel : {m_panelChaser, m_panelBonusRound, m_panelDuel, m_panelDefault})
    if (panel) panel->visible = (panel == shown);
}

void CGlobal::ShowChaserPanel() { ShowOnlyPanel(m_panelChaser); }
void CGlobal::ShowBonusRoundPanel() { ShowOnlyPanel(m_panelBonusRound); }
void CGlobal::ShowDuelPanel() { ShowOnlyPanel(m_panelDuel); }
void CGlobal::ShowDefaultPanel() { ShowOnlyPanel(m_panelDefault); }
void CGlobal::HidePanels() { ShowOnlyPanel(nullptr); }

void CGlobal::PlayGameSound(int id, bool restart) {
  if (m_soundOn) m_sound.Play(id, restart);
}

bool LoadResourceConfig(OConfig& tree, const std::string& path) {
  std::string text;
  // False only when the file cannot be read or deciphered with the built-in key.
  if (!LoadEncryptedFile(path, text, kResourceConfigKey, kCipherKeyLength)) return false;
  // A syntax error is not a failure: the keys before it stand.
  tree.LoadFromString(text);
  return true;
}

bool LoadResourceConfigOrReport(OConfig& tree, const std::string& path) {
  if (LoadResourceConfig(tree, path)) return true;
  ReportResourceFailure();
  return false;
}

void ReportResourceFailure() { ReportFatalError(kResourceFailureExitCode, kResourceErrorText); }
