#pragma once
// Boards written as text for the board tests: one string per row, '.' an empty
// cell, '0' to '5' the normal colours, 'A' to 'H' the bonus kinds 10 to 17.

#include <memory>
#include <string>
#include <vector>

#include "games/game_map.h"

using BoardRows = std::vector<std::string>;

inline int ColorOfChar(char c) {
  if (c >= '0' && c <= '5') return c - '0';
  if (c >= 'A' && c <= 'H') return 10 + (c - 'A');
  return -1;
}

inline char CharOfColor(int color) {
  if (color >= 0 && color <= 5) return static_cast<char>('0' + color);
  if (color >= 10 && color <= 17) return static_cast<char>('A' + color - 10);
  return '.';
}

// Resizes the grid to the rows and fills it with clip-less pieces.
inline void FillGrid(CGameMap& grid, const BoardRows& rows) {
  grid.Resize(static_cast<std::uint32_t>(rows.front().size()),
              static_cast<std::uint32_t>(rows.size()));
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell) {
    const int color = ColorOfChar(rows[cell / grid.m_width][cell % grid.m_width]);
    if (color >= 0) grid.m_cells[cell] = std::make_unique<CPiece>(color);
  }
}

inline BoardRows GridText(const CGameMap& grid) {
  BoardRows rows(grid.m_height, std::string(grid.m_width, '.'));
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (const CPiece* piece = grid.At(cell))
      rows[cell / grid.m_width][cell % grid.m_width] = CharOfColor(piece->m_color);
  return rows;
}

// The board as marks: 'x' where the test holds for the piece, '.' elsewhere.
template <typename Test>
BoardRows MarkText(const CGameMap& grid, const Test& test) {
  BoardRows rows(grid.m_height, std::string(grid.m_width, '.'));
  for (std::uint32_t cell = 0; cell < grid.m_count; ++cell)
    if (const CPiece* piece = grid.At(cell); piece && test(*piece))
      rows[cell / grid.m_width][cell % grid.m_width] = 'x';
  return rows;
}
