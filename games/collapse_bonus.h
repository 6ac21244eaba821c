#pragma once
// The Fighter's rules apart from its sprites: what each bonus piece reaches on
// the board, the board turned, the colours of a recolouring, the chance of a
// bonus piece in the next row and its colour, the row time after a push and the
// points of a cluster. Plain functions on the grid, testable from a board text;
// the game animates what they decide.

#include <cstdint>
#include <vector>

#include "games/game_map.h"

// The Fighter's bonus pieces, by colour.
enum FighterBonusKind : int {
  kBonusRow = 10,     // every piece of its row
  kBonusColumn,       // every piece of its column
  kBonusLonePieces,   // every piece that is a cluster of its own
  kBonusTurnBoard,    // turns the board by 180 degrees
  kBonusArea,         // the 5 x 5 square around it
  kBonusNeighbours,   // the clusters of its four neighbours
  kBonusAllClusters,  // every cluster on the board
  kBonusRecolour,     // every piece of one colour becomes another colour
};
inline constexpr int kFighterBonusKinds = 8;
// One past the last bonus colour the Fighter knows.
inline constexpr int kFighterBonusEnd = kBonusRow + kFighterBonusKinds;
// Every piece a bonus piece takes away is worth this much.
inline constexpr int kBonusPiecePoints = 2;
// The area bonus reaches this many rows and columns to each side.
inline constexpr int kAreaReach = 2;
// The bonus chance is counted in per mille.
inline constexpr int kPerMille = 1000;

using CellList = std::vector<std::uint32_t>;

bool IsFighterBonus(int color);

// The occupied cells that a bonus piece at `cell` reaches by its kind, in cell
// order: its row, its column, the lone pieces, every piece (the turn), the
// 5 x 5 square cut at the board's edges. Empty for the kinds that work through
// clusters or colours, and for a cell without a bonus piece.
CellList BonusReach(CGameMap& grid, std::uint32_t cell);
// The left, right, upper and lower neighbour of a cell, in that order, each
// only when it lies inside the board.
CellList NeighbourCells(const CGameMap& grid, std::uint32_t cell);
// Turns the board's contents by 180 degrees: cell i swaps with count - 1 - i.
void TurnBoard(CGameMap& grid);
// The occupied cells holding the colour.
CellList CellsOfColor(const CGameMap& grid, int color);

// Two different normal colours drawn from the generator: from = a % 6, to = the
// first later draw b with b % 6 different.
struct Recolouring {
  int from;
  int to;
};
Recolouring DrawRecolouring();

// Chance of a bonus piece per next-row piece, per mille: it grows from begin
// at an empty board to end at a full one, by the board's "nearly full" count.
// A negative result (end below begin) means no bonus piece is ever made.
int BonusChance(int emptyTopRows, int rows, int begin, int end);
// The colour of next-row slot `slot`, whose left neighbour has `leftColor`
// (ignored for slot 0): a bonus kind with the chance when the neighbour is a
// normal piece, else a normal colour. Draws the chance roll first, always.
int DrawNextRowColor(int slot, int leftColor, int chance);

// Milliseconds per next-row piece for a row time: at least 1, so the pace of
// the row stays defined whatever the row time.
int PieceTime(int rowTime, int columns);
// The row time after a push: one step shorter; below a third of the start time
// it springs back to the start less one step per earlier spring-back (counted
// in springBacks), or to the start itself when that is still too short.
int RowTimeAfterPush(int rowTime, int startTime, int step, int& springBacks);
// The shortest row time RowTimeAfterPush gives from startTime, whatever the
// step: below it the row springs back.
int ShortestRowTime(int startTime);
// The longest row time RowTimeAfterPush gives from startTime: the start itself,
// as every push shortens the row or springs it back to the start or below;
// a negative step lengthens every row, with no end short of the largest int.
int LongestRowTime(int startTime, int step);
// Game time since the last push after which the row of `columns` pieces is full
// and one more piece time has passed: the push is due. Waiting longer changes
// nothing, as the push then comes at the next still frame all the same.
int PushDueTime(int pieceTime, int columns);
// True when a restored row time lies between the two bounds (in either order)
// and the piece time is the one PieceTime gives for it: the only timings the
// Fighter and the Chaser ever save.
bool RowTimingFits(int rowTime, int pieceTime, int bound, int otherBound, int columns);

// Points of a cluster of `size`: size x size, triple from bonusFragments on.
int ClusterPoints(int size, int bonusFragments);
// True when a cluster of `size` scores triple and shows a popup.
bool ClusterEarnsBonus(int size, int bonusFragments);
