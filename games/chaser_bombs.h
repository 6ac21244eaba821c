#pragma once
// The Chaser's special pieces as rules on the grid's colours: which kind a bonus
// draw gives, which template picture a bomb wears, and what a bomb highlights and
// destroys. The game class animates what these decide; the rules run on any grid,
// also one filled from a board text without clips.

#include <cstdint>
#include <vector>

#include "games/collapse_bonus.h"
#include "games/game_map.h"

// Bomb colours. 10 destroys the 5 x 5 square around it, 15 the clusters of its
// four neighbours (handled, never drawn); the others one colour each.
inline constexpr int kAreaBomb = 10;
inline constexpr int kNeighbourBomb = 15;
inline constexpr int kLastBomb = 16;
// Colours a saved Chaser board may hold beyond the normal ones: 10 to 16.
inline constexpr int kChaserBonusColorEnd = kLastBomb + 1;
// The kinds a level may draw from, and the draw value that gives a chameleon.
inline constexpr int kSpecialKindCount = 7;
inline constexpr int kChameleonDraw = 5;
// Template pictures of the bomb kinds; one further place is never filled.
inline constexpr int kBombTemplateCount = 6;
inline constexpr int kBombTemplateSlots = 7;

// What a bonus draw gives: a bomb colour, or kChameleonDraw for a chameleon.
int SpecialPieceOfDraw(int draw);
// The colour a colour bomb destroys, or -1 for any other piece.
int BombTargetColor(int bombColor);
// The template slot of a bomb colour, or -1 for colours without a picture.
int BombTemplateSlot(int bombColor);
// The bonus clip of the game screen's table that template slot shows.
int BombPictureOfSlot(int slot);

// Occupied cells of the 5 x 5 square around the cell, cut at the board's edges,
// row by row from the top left.
std::vector<std::uint32_t> AreaBombCells(const CGameMap& grid, std::uint32_t cell);

// Marks exploding what the bomb at the cell destroys and returns its points:
// the area bomb each piece of its square with its cluster (2 per piece exploding
// afterwards), a colour bomb every piece of its colour and itself (2 per piece of
// the colour), the neighbour bomb the clusters of its neighbours (2 per piece
// exploding, itself not counted: the caller removes it at once). Nothing and 0
// for other colours.
int MarkBombTargets(CGameMap& grid, std::uint32_t cell);
