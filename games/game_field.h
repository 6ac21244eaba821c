#pragma once
// The base of every board game: it places the board on the game screen, makes the
// piece sprites, deals a random board, highlights and removes clusters, fades
// exploding pieces out, lets pieces fall and closes empty columns, tells the game
// when the board has settled, and saves and restores the board. Its virtual
// operations are the one road by which the game screen drives every game.

#include <array>
#include <cstdint>
#include <memory>

#include "games/game_map.h"

class OBitmap;
class OClip;
class OConfig;
class OEngine;

inline constexpr int kPieceClipCount = 18;  // skin x 6 + colour
inline constexpr int kBonusClipCount = 13;
// [i] the normal look of piece clip i at the cell size, [18 + i] its highlighted look.
inline constexpr int kCellBitmapCount = 2 * kPieceClipCount;
// The highlighted look is this much smaller than the cell, centred in it.
inline constexpr int kHighlightShrink = 4;

// The picture a piece clip's highlighted look is scaled from: its second frame,
// drawn to stand out from the first, or the first when the clip has no other.
const OBitmap* HighlightPicture(const OClip* pieceClip);

// Vertical phase (pieces fall) and horizontal phase (columns shift).
inline constexpr std::uint8_t kNormalizeFall = 2;
inline constexpr std::uint8_t kNormalizeShift = 1;
// The explosion fade is tuned to steps per frame of this many milliseconds.
inline constexpr int kFadeFrameMilliseconds = 30;
// A fading piece goes once its transparency passes this level.
inline constexpr int kFadeLastVisibleLevel = 252;

class CGameField {
 public:
  CGameField();
  CGameField(const CGameField&) = delete;
  CGameField& operator=(const CGameField&) = delete;
  // Takes every piece off the screen before it is deleted.
  virtual ~CGameField();

  // --- Every game overrides these: they are its rules. ---
  // Sizes the grid for a new game; the board itself is dealt by NewLevel.
  virtual bool NewGame(int columns, int rows);
  // The game's own scoring first, then the base flood of the cluster at the cell.
  virtual void Click(int cell);
  // One frame of game time: the game's own steps (end of game, demo moves),
  // then the base fade, falls and shifts.
  virtual void Update(int milliseconds);

  // --- A game may override these; the base bodies are complete on their own. ---
  virtual bool Init(OEngine* engine, OClip** pieceClips, OClip** bonusClips, int x, int y,
                    int width, int height);
  // Deals a new random board at the grid's size.
  virtual void NewLevel();
  // Highlights the cluster under the pointer; its size, 1 for a single piece,
  // 0 when nothing new was highlighted.
  virtual int Hover(int cell);
  // Releases the board, its pictures and its snapshots.
  virtual void Clear();
  // Pause hides the game's own sprites, resume shows them again.
  virtual void Show(bool /*visible*/) {}
  // The piece skins changed: the game's own sprites follow.
  virtual void RefreshSkins() {}
  virtual void StopDemo();
  virtual void StartDemo();
  // Rebuilds the board from the state keys. False when the state holds no
  // usable board (missing, damaged, or more than the game can show): then
  // nothing is changed and the caller starts a new game instead. Games with
  // more state check their own keys first, then call this; the restore hooks
  // below make their special pieces.
  virtual bool LoadState(OConfig& state);
  virtual void SaveState(OConfig& state);
  // Called once whenever the board has come to rest after falls and shifts.
  virtual void OnSettled() {}
  // True when no cell belongs to a cluster of 2 or more.
  virtual bool IsFinished();
  virtual void Undo();
  virtual void PushUndo();
  // Every piece starts exploding.
  virtual void ExplodeAll();
  // Every piece off the screen and deleted.
  virtual void RemoveAllPieces();
  // Starts the falls.
  virtual void Normalize();
  virtual void UpdateExplosion(int milliseconds);

  // --- Never overridden: the shared mechanics every game relies on. ---
  // The cell under a screen point, or -1.
  int GetCellAt(int x, int y) const;
  int GetPieceCount() const;
  bool IsMoving() const;
  // Makes m_cellBitmaps for the current cell size.
  void ScaleBitmaps();
  // A piece of a normal colour with its six-frame clip showing its normal look;
  // not placed, not in the grid, not on the screen. Null for another colour.
  std::unique_ptr<CPiece> CreatePiece(int color);
  bool StartMove(int from, int to);
  bool FinishMove(int from, int to);
  void StartShift();
  void UpdateMoves();
  // Width of the bottom-row gap to close (centre mode: in the given half).
  int GetColumnGap(bool rightHalf) const;

  CGameMap m_map;
  bool m_gameOver = false;
  bool m_demo = false;
  OEngine* m_engine = nullptr;      // the game screen, holder of every piece clip
  OClip** m_pieceClips = nullptr;   // kPieceClipCount picture clips
  OClip** m_bonusClips = nullptr;   // kBonusClipCount picture clips
  std::int32_t m_boardX = 0;
  std::int32_t m_boardY = 0;
  std::int32_t m_boardWidth = 0;
  std::int32_t m_boardHeight = 0;  // only the width decides the cell size
  CUndo m_undo;
  std::array<std::unique_ptr<OBitmap>, kCellBitmapCount> m_cellBitmaps;
  std::uint8_t m_normalizeType = 0;
  std::int32_t m_centerCollapse = 0;  // columns close toward the centre
  bool m_bitmapsReady = false;

  // Transparency of the running explosion fade. One value for every game on
  // purpose: a fade cut short leaves it, and the next fade starts from it.
  static int s_explosionAlpha;

 protected:
  // --- Restore hooks of LoadState (may override). ---
  // Bonus colours a saved board of this game may hold: kFirstBonusColor up to,
  // not including, the value returned. None by default.
  virtual int GetStateBonusColorEnd() const;
  // Runs once the state is found good, the grid is sized and the cell pictures
  // are made, before any piece is placed: games make here what their restored
  // pieces need (templates of bonus pieces, the next row).
  virtual void OnRestoringBoard(OConfig& /*state*/) {}
  // The piece a saved cell of any accepted colour comes back as, with its clip;
  // not placed and not on the screen. Normal colours by default.
  virtual std::unique_ptr<CPiece> MakeStatePiece(int color);

  // Highlights the cluster at a cell that a hovered bonus piece or bomb reaches,
  // with the highlight sound above size 1; its size. 0 for an empty cell or
  // while pieces explode or move; outside the board the highlight is cleared.
  int HoverCell(int cell);
  // A new piece of a normal colour at the cell, on the screen, in the grid.
  CPiece* PlaceNewPiece(int color, std::uint32_t cell);
  // Puts a piece made elsewhere (a bonus piece, a bomb) at the cell, on the
  // screen, in the grid. Null when there is none.
  CPiece* PlacePiece(std::unique_ptr<CPiece> piece, std::uint32_t cell);
  // Puts a piece's clip exactly onto a cell, at rest.
  void PlaceClip(OClip* clip, std::uint32_t cell) const;
  // True when the state's width and height fit the board rectangle and its
  // cell count is width x height: the bound of every loop over saved cells.
  bool StateBoardFits(OConfig& state) const;
  // True when the board keys of a state describe a board this game can show:
  // sizes that fit the board rectangle, a cell count of width x height, and
  // colours that are -1, 0 to 5 or bonus kinds below bonusColorEnd, and a
  // score of 0 up to the largest int.
  bool CheckState(OConfig& state, int bonusColorEnd) const;
  // True when the state's board fits and a cell of it holds a piece. The
  // saved cell count is only walked once it is known to be the real board's.
  bool StateHasPieces(OConfig& state) const;
  // One demo move by the shared rule: the largest cluster (bonus pieces first
  // when asked), ties to the cluster furthest down for clusters of 2 or 3. When
  // no cluster of 2 exists the whole board explodes if asked, else nothing.
  void PlayDemoMove(bool bonusPiecesFirst, bool explodeAllWhenStuck);
  bool HasScreen() const { return m_engine && m_pieceClips; }

 private:
  void DeleteBoardPieces();
  void EndMovement();
  void UpdateFalls();
  void UpdateShifts();
  bool CommitShiftIfArrived(std::uint32_t cell, bool movesLeft);
  void ShiftColumns(int firstColumn, int lastColumn, int distance);
  int FirstEmptyBottomColumn(int fromColumn, int toColumn) const;
  int GapOnBottomRow(int fromColumn, int toColumn) const;
  int ScanForDemo(bool downward, bool bonusPiecesFirst, int* best);
};
