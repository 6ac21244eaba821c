/*
 * Runs the game screen. LoadResources loads the piece and bonus pictures, the panels, the sounds
 * and the game selection boxes, and starts the five member games on the board area. NewGame
 * compares gameKind, the game being played, with pendingKind, the game asked for: when they match
 * the game restarts in place, otherwise StartChosenGame switches games. A click on a selection box
 * sets pendingKind and either opens the restart dialog or sets g_newGameNeeded; cancelling that
 * dialog puts pendingKind back. Score, skins, difficulty, speed coefficient, the piece picture
 * table and the panels are shared with the games through g_global.
 */
#include "screens/my_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/clip.h"
#include "engine/clip_num.h"
#include "engine/controls.h"
#include "engine/fatal.h"
#include "engine/random.h"
#include "engine/window.h"
#include "screens/confirm_dialogs.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"

namespace {

// Room for "clp/%d%d.clp" and "wav/g%d.wav"; snprintf cuts a longer name short rather than writing
// past the buffer.
constexpr int kPathCapacity = 32;
constexpr char kDigitFile[] = "clp/num.clp";
constexpr int kBoxX = 630;
constexpr int kBoxDepth = -100;
constexpr int kDemoScore = 1111;

// The bonus pictures, in the order the games index them.
constexpr const char* kBonusFiles[kBonusClipCount] = {
    "clp/b0.clp",  "clp/b1.clp",  "clp/b2.clp",  "clp/b3.clp", "clp/b4.clp",
    "clp/b5.clp",  "clp/cb0.clp", "clp/cb1.clp", "clp/cb2.clp", "clp/cb3.clp",
    "clp/b6.clp",  "clp/b7.clp",  "clp/cb4.clp"};

// The game index whose box this is, the g_buttons entry the box copies, and its y; every box sits
// at kBoxX.
struct KindBoxPlace {
  int game;
  int entry;
  int y;
};
// AddKindBoxes stores each box under its `game`, so the order of this table does not decide the
// slots; the boxes stand 30 pixels apart from y 400.
constexpr KindBoxPlace kKindBoxPlaces[kGameCount] = {
    {kGameDestructor, kButtonDestructorBox, 400}, {kGameCreator, kButtonCreatorBox, 430},
    {kGameChaser, kButtonChaserBox, 460},         {kGameFighter, kButtonFighterBox, 490},
    {kGameDuel, kButtonDuelBox, 520}};

// A CGlobal member through which the panel is published, the g_backgrounds entry it copies, and
// its place.
struct PanelPlace {
  OClip* CGlobal::*panel;
  int entry;
  int x, y;
};
constexpr PanelPlace kPanelPlaces[] = {
    {&CGlobal::m_panelChaser, kBackgroundPanelChaser, 745, 254},
    {&CGlobal::m_panelDuel, kBackgroundPanelDuel, 660, 254},
    {&CGlobal::m_panelBonusRound, kBackgroundPanelBonusRound, 745, 254},
    {&CGlobal::m_panelDefault, kBackgroundPanelDefault, 680, 254}};

// The clip is returned even when its file fails to load, so every slot of the arrays holds an
// owned clip; only the flag records the failure, so all the files are tried before the single
// report.
OClip* LoadClip(const char* path, bool* allLoaded) {
  auto* clip = new OClip();
  if (!clip->LoadFromFile(path)) *allLoaded = false;
  return clip;
}

}  // namespace

AMyGame::AMyGame(OWindow* window, int x, int y, int width, int height)
    : AGameWnd(window, x, y, width, height) {
  gameKind = kGameCreator;
}

AMyGame::~AMyGame() {
  // The pictures go first, as the games' pieces hold copies that share pixels;
  // the games themselves follow as members, before the screen they live on.
  for (OClip*& clip : pieceClips) {
    delete clip;
    clip = nullptr;
  }
  for (OClip*& clip : bonusClips) {
    delete clip;
    clip = nullptr;
  }
  // The settings must not keep pointers into this screen.
  if (g_global.m_pieceClips == pieceClips.data()) g_global.m_pieceClips = nullptr;
  // Only the published pointers are cleared; the panels themselves were handed to AddClip and are
  // not deleted here.
  for (const PanelPlace& place : kPanelPlaces) g_global.*place.panel = nullptr;
}

// Maps a game index constant to its member game; any other value gives null, which SwitchTo,
// StartChosenGame and SelectSavedGame check before use.
CGameField* AMyGame::Game(int index) {
  switch (index) {
    case kGameCreator:
      return &creatorGame;
    case kGameFighter:
      return &fighterGame;
    case kGameDestructor:
      return &destructorGame;
    case kGameDuel:
      return &duelGame;
    case kGameChaser:
      return &chaserGame;
    default:
      return nullptr;
  }
}

// A linear search over 0 to kGameCount-1; a null game never matches and gives -1.
int AMyGame::IndexOf(const CGameField* game) {
  for (int index = 0; index < kGameCount; ++index) {
    if (game != nullptr && Game(index) == game) return index;
  }
  return -1;
}

// --- Resources ---

bool AMyGame::LoadPicturesOfPieces() {
  bool allLoaded = true;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    for (int color = 0; color < kColorCount; ++color) {
      char path[kPathCapacity];
      // The skin digit, then the colour counted from 1: skin 2, colour 0 reads "clp/21.clp" into
      // slot 2*kColorCount.
      std::snprintf(path, sizeof path, "clp/%d%d.clp", skin, color + 1);
      pieceClips[skin * kColorCount + color] = LoadClip(path, &allLoaded);
    }
  }
  for (int i = 0; i < kBonusClipCount; ++i) bonusClips[i] = LoadClip(kBonusFiles[i], &allLoaded);
  // The digit picture is only checked for presence: this local clip is destroyed on return.
  OClip digits;
  if (!digits.LoadFromFile(kDigitFile)) allLoaded = false;
  return allLoaded;
}

// Each panel is a hidden, stopped copy of a background entry on the piece layer; a refused one is
// deleted and null is published in its place.
void AMyGame::AddPanels() {
  for (const PanelPlace& place : kPanelPlaces) {
    auto* panel = new OClip(g_backgrounds[place.entry]);
    panel->visible = false;
    panel->stopped = true;
    panel->x = place.x;
    panel->y = place.y;
    panel->z = g_global.m_pieceLayer;
    if (!AddClip(panel)) {
      delete panel;
      panel = nullptr;
    }
    g_global.*place.panel = panel;
  }
}

// Sounds are numbered from 1: id 3 loads "wav/g3.wav". Sound is enabled before any load.
void AMyGame::LoadGameSounds() {
  g_global.m_sound.Enable(window, OSound::kModeVoices);
  for (int id = 1; id <= kGameSoundCount; ++id) {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "wav/g%d.wav", id);
    g_global.m_sound.Load(id, path);
  }
}

// The first pass copies and places every box, the second adds them; a refused box is deleted and
// its slot left null, which every later use checks.
void AMyGame::AddKindBoxes() {
  for (const KindBoxPlace& place : kKindBoxPlaces) {
    auto* box = new OClipCheckBox();
    box->CopyFrom(g_buttons[place.entry]);
    box->x = kBoxX;
    box->y = place.y;
    box->z = kBoxDepth;
    box->shapedHitTest = true;
    kindBoxes[place.game] = box;
  }
  for (OClipCheckBox*& box : kindBoxes) {
    if (!AddControl(box)) {
      delete box;
      box = nullptr;
    }
  }
}

void AMyGame::LoadResources() {
  // Published before the pictures load; on a failed load the fatal error is reported and
  // currentGame stays null, which Tick checks.
  g_global.m_pieceClips = pieceClips.data();
  if (!LoadPicturesOfPieces()) {
    ReportFatalError(kMissingFileExitCode, kMissingPicturesText);
    return;
  }
  AddPanels();
  for (int index : {kGameCreator, kGameFighter, kGameDestructor, kGameDuel, kGameChaser}) {
    Game(index)->Init(this, pieceClips.data(), bonusClips.data(), kBoardAreaX, kBoardAreaY,
                      kBoardAreaWidth, kBoardAreaHeight);
    if (index == kGameCreator) g_global.m_soundOn = sound;
  }
  // A stand-in until the save's load chooses the game (LoadOptions).
  currentGame = &destructorGame;
  // -1 marks that no game has been asked for yet: the first StartChosenGame adopts gameKind.
  pendingKind = -1;
  LoadGameSounds();
  SeedRand(static_cast<unsigned>(std::time(nullptr)));
  AddKindBoxes();
}

// --- Game selection ---

void AMyGame::UncheckKindBoxes() {
  for (OClipCheckBox* box : kindBoxes) {
    if (box != nullptr) box->Uncheck();
  }
}

void AMyGame::CheckKindBox() {
  // A gameKind outside the games, such as -1 from IndexOf, leaves the boxes as they are.
  if (gameKind < 0 || gameKind >= kGameCount) return;
  UncheckKindBoxes();
  if (kindBoxes[gameKind] != nullptr) kindBoxes[gameKind]->Check();
}

// An index naming no game changes nothing and the game being played is not cleared.
void AMyGame::SwitchTo(int index) {
  CGameField* next = Game(index);
  if (next == nullptr) return;
  currentGame->Clear();
  currentGame = next;
}

void AMyGame::ApplyDifficulty() {
  // Any level other than medium and hard plays with the easy settings.
  switch (level) {
    case kDifficultyMedium:
      g_global.m_difficulty = &g_global.m_medium;
      break;
    case kDifficultyHard:
      g_global.m_difficulty = &g_global.m_hard;
      break;
    default:
      g_global.m_difficulty = &g_global.m_easy;
      break;
  }
}

// A straight line from m_kvmin at speed 0 to m_kvmax at speed 4: with 0.5 and 1.5, gameSpeed 2
// gives 0.5 + 1.0*2*0.25 = 1.0.
void AMyGame::ApplySpeed() {
  g_global.m_speedCoef =
      g_global.m_kvmin + (g_global.m_kvmax - g_global.m_kvmin) * gameSpeed * 0.25;
}

void AMyGame::NewBoard(CGameField& game) {
  // The size table is indexed by game, then level; each entry gives columns and rows.
  const int* size = g_global.m_boardSizes[IndexOf(&game)][level];
  game.NewGame(size[kBoardColumns], size[kBoardRows]);
}

void AMyGame::ReadFighterRowTimes() {
  OConfig resources;
  // The Fighter's row timings depend on the level, so they are read again from the resource
  // settings whenever it starts or the level changes.
  LoadResourceConfigOrReport(resources);
  CCollapseGame::ReadRowTimings(resources, level);
}

void AMyGame::StartChosenGame() {
  // The first call records the game already set; later calls take the one a box click asked for.
  if (pendingKind == -1) {
    pendingKind = gameKind;
  } else {
    gameKind = pendingKind;
  }
  if (Game(gameKind) == nullptr) return;
  SwitchTo(gameKind);
  if (gameKind == kGameFighter) ReadFighterRowTimes();
  NewBoard(*currentGame);
  // The Chaser is dealt by its new board alone; the other games also need NewLevel.
  if (gameKind != kGameChaser) currentGame->NewLevel();
  UncheckKindBoxes();
  if (kindBoxes[gameKind] != nullptr) kindBoxes[gameKind]->Check();
}

void AMyGame::NewGame() {
  AGameWnd::NewGame();
  levelChangePending = false;
  ClampOptions();
  ApplyDifficulty();
  // Same game as asked: the Chaser gets a fresh board, the others a new level. Otherwise the
  // asked-for game replaces it.
  if (gameKind == pendingKind) {
    if (gameKind == kGameChaser) {
      currentGame->Clear();
      NewBoard(*currentGame);
    } else {
      currentGame->NewLevel();
    }
  } else {
    StartChosenGame();
  }
  CheckKindBox();
  SortByDepth();
}

// --- Frame and input ---

bool AMyGame::IsHiddenWhilePaused() {
  // The Fighter and the Chaser are hidden while paused, the other games stay visible.
  return currentGame == &fighterGame || currentGame == &chaserGame;
}

void AMyGame::Tick(int elapsed) {
  AGameWnd::Tick(elapsed);
  if (currentGame == nullptr) return;
  // A paused game still advances while it is moving, so a running animation finishes.
  if (currentGame->IsMoving() || !paused) {
    if (!levelChangePending) {
      // Playable milliseconds times the speed coefficient, truncated: 30 ms at 1.5 gives 45.
      currentGame->Update(
          static_cast<int>(std::trunc(PlayableMilliseconds(elapsed) * g_global.m_speedCoef)));
    }
    score = g_global.m_score;
    // In a demo the end of a game starts another demo instead of the game-over dialog.
    if (currentGame->m_gameOver && !demo) {
      GameOver();
    } else if (currentGame->m_gameOver && demo) {
      currentGame->m_gameOver = false;
      StartDemo();
    }
  }
  if (paused && IsHiddenWhilePaused()) currentGame->Show(false);
  SortByDepth();
}

OClipControl* AMyGame::OnLButtonDown(int x, int y) {
  OClipControl* control = AGameWnd::OnLButtonDown(x, y);
  // A press on the top strip drags the window instead.
  boardPressed = !dragging && currentGame != nullptr && currentGame->GetCellAt(x, y) >= 0;
  return control;
}

OClipControl* AMyGame::OnLButtonUp(int x, int y) {
  // ApplyOptions compares this with the level afterwards to tell whether the options changed it.
  levelAtLastClick = level;
  if (!demo && currentGame != nullptr) {
    // The one release after StopDemo is consumed without a move.
    if (swallowNextClick) {
      swallowNextClick = false;
    } else if (boardPressed &&
               (currentGame != &duelGame || duelGame.GetWhoseTurn() == kPlayerTurn)) {
      // The cell under the release is clicked, which may differ from the one pressed; in the Duel
      // only on the player's turn.
      currentGame->Click(currentGame->GetCellAt(x, y));
    }
  }
  OClipControl* result = AGameWnd::OnLButtonUp(x, y);
  if (paused || demo) return result;
  for (int kind = 0; kind < kGameCount; ++kind) {
    if (result == nullptr || result != kindBoxes[kind]) continue;
    // With points scored the restart dialog asks first; with none the new game is simply flagged.
    // pendingKind is set in both cases.
    if (score > 0) {
      ShowRestart();
    } else {
      g_newGameNeeded = true;
    }
    pendingKind = kind;
  }
  // The boxes go back to showing gameKind, not the clicked box, until the new game starts.
  CheckKindBox();
  return result;
}

void AMyGame::OnChildClosed(OEngine* child, int result) {
  // Any answer but OK leaves the game unchanged, so NewGame does not switch.
  if (child == g_restartWnd && result != kResultOk) pendingKind = gameKind;
  AGameWnd::OnChildClosed(child, result);
}

OClipControl* AMyGame::OnMouseMove(int x, int y) {
  if (!paused && currentGame != nullptr) currentGame->Hover(currentGame->GetCellAt(x, y));
  return AGameWnd::OnMouseMove(x, y);
}

void AMyGame::Pause() {
  AGameWnd::Pause();
  if (IsHiddenWhilePaused()) {
    currentGame->Show(false);
    RedrawAll();
  }
}

void AMyGame::Resume() {
  AGameWnd::Resume();
  if (IsHiddenWhilePaused()) {
    currentGame->Show(true);
    RedrawAll();
  }
  // paused is cleared here after the base Resume, then the screen is redrawn.
  paused = false;
  RedrawAll();
}

// --- Demo ---

void AMyGame::StartDemo() {
  AGameWnd::StartDemo();
  g_global.m_score = 0;
  // The Chaser gets a fresh board in place; the other games go through this class's NewGame,
  // called without virtual dispatch.
  if (currentGame == &chaserGame) {
    currentGame->Clear();
    NewBoard(*currentGame);
  } else {
    AMyGame::NewGame();
  }
  currentGame->StartDemo();
  SortByDepth();
  score = kDemoScore;
}

void AMyGame::StopDemo() {
  currentGame->StopDemo();
  // The next left release is not passed to the game as a move.
  swallowNextClick = true;
  AGameWnd::StopDemo();
}

// --- Options and result ---

void AMyGame::ShowPiecesWithSkins() {
  if (currentGame == nullptr) return;
  currentGame->m_map.m_selectionShown = true;
  currentGame->m_map.ClearSelection();
}

void AMyGame::ApplyOptions() {
  ClampOptions();
  // A changed level clears the game and deals a board at the new level (the Chaser excepted);
  // levelChangePending stops Tick's updates until NewGame.
  if (levelAtLastClick != level) {
    currentGame->Clear();
    gameKind = IndexOf(currentGame);
    // The Fighter's rows run at the pace of the new level.
    if (gameKind == kGameFighter) ReadFighterRowTimes();
    if (currentGame != &chaserGame) NewBoard(*currentGame);
    levelChangePending = true;
  }
  ApplySpeed();
  ShowPiecesWithSkins();
  currentGame->RefreshSkins();
  RedrawAll();
  g_global.m_soundOn = sound;
  ApplyDifficulty();
}

int AMyGame::GetGameResult() {
  // 0 while the game runs; the Destructor gives 1 with pieces left and 2 with the board cleared;
  // the Duel gives its own result; any other game 2.
  if (currentGame == nullptr || !currentGame->m_gameOver) return 0;
  if (currentGame == &destructorGame) return currentGame->GetPieceCount() > 0 ? 1 : 2;
  if (currentGame == &duelGame) return duelGame.GetResult();
  return 2;
}

// --- The save file's game part ---

void AMyGame::ReadSkins(OConfig& tree) { ReadSavedSkins(tree, g_global.m_skins); }

void AMyGame::WriteGamePart(OConfig& tree) {
  WriteSavedGame(tree, *currentGame, IndexOf(currentGame), g_global.m_skins);
}

void AMyGame::SelectSavedGame(int index) {
  // An index naming no game selects nothing and leaves the current game and boxes as they are.
  if (Game(index) == nullptr) return;
  SwitchTo(index);
  UncheckKindBoxes();
  if (kindBoxes[index] != nullptr) kindBoxes[index]->Check();
}

// With Autosave off, AGameWnd::LoadOptions has dealt a game of the options'
// kind; with it on, the saved game is selected here. Either way the game
// played is the one its box shows and its score is written for.
void AMyGame::LoadOptions(bool startupLoad) {
  AGameWnd::LoadOptions(startupLoad);
  ApplyDifficulty();
  ReadSkins(saveTree);
  ShowPiecesWithSkins();
  RedrawAll();
  ApplySpeed();
  g_global.m_soundOn = sound;
  // Only with Autosave on is the saved game brought back.
  if (autosave && currentGame != nullptr) RestoreSavedGame();
  gameKind = IndexOf(currentGame);
  CheckKindBox();
}

void AMyGame::RestoreSavedGame() {
  const int index = ReadSavedGameIndex(saveTree);
  // A "gamekind" that names no game reads as a missing one, but its state is
  // not trusted: the Creator starts afresh.
  SelectSavedGame(index < 0 ? kGameCreator : index);
  // A save naming no game, or a new game already flagged, skips reading the board.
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
  // The game part goes into saveTree before the base method runs.
  if (currentGame != nullptr) WriteGamePart(saveTree);
  AGameWnd::SaveOptions();
}

void AMyGame::SaveSnapshot() {
  AGameWnd::SaveSnapshot();
  WriteGamePart(snapshotTree);
}

void AMyGame::RestoreSnapshot() {
  // Without a valid snapshot a new game is flagged instead.
  if (!snapshotValid) {
    g_newGameNeeded = true;
    return;
  }
  AGameWnd::RestoreSnapshot();
  const int kind = snapshotTree.GetInt(kKeySavedGameKind, 0);
  // The stored kind counts from 1: kind 3 gives game 2. A missing 0 clamps gameKind to 0 while
  // SelectSavedGame(-1) keeps the current game.
  gameKind = std::clamp(kind - 1, 0, kGameCount - 1);
  // Matching gameKind, the next NewGame restarts this game rather than switching.
  pendingKind = gameKind;
  SelectSavedGame(kind - 1);
  ReadSkins(snapshotTree);
  if (!currentGame->LoadState(snapshotTree)) g_newGameNeeded = true;
  ShowPiecesWithSkins();
  RedrawAll();
}
