#pragma once
// The smallest board game there is, for the board tests and the benchmarks: it
// sizes its grid as the real games do and lays boards of given colours; and the
// piece and bonus picture clips it needs, drawn in code as solid squares.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/bitmap.h"
#include "engine/clip.h"
#include "games/game_field.h"
#include "games/global.h"

inline constexpr int kPicturePixels = 40;
// The pictures' fill colour, which frames every scaled cell picture and is keyed out.
inline constexpr int kPictureFill = 0xFF00FF;

class SizedBoardGame : public CGameField {
 public:
  bool NewGame(int columns, int rows) override {
    CGameField::NewGame(columns, rows);
    RemoveAllPieces();
    if (!m_map.Resize(columns, rows)) return false;
    m_map.m_cellSize = m_map.GetCellSize(m_boardWidth, m_boardHeight);
    return true;
  }

  // A new idle board of columns x rows; colorAt(cell) gives each cell's colour
  // in cell order (-1 leaves it empty, bonus kinds get their bonus clip).
  template <typename ColorAt>
  void LayColors(int columns, int rows, const ColorAt& colorAt) {
    NewGame(columns, rows);
    if (!m_bitmapsReady) ScaleBitmaps();
    for (std::uint32_t cell = 0; cell < m_map.m_count; ++cell) {
      const int color = colorAt(cell);
      if (color >= kFirstBonusColor) {
        PlaceBonus(color, cell);
      } else if (color >= 0) {
        PlaceNewPiece(color, cell);
      }
    }
  }

  void PlaceBonus(int color, std::uint32_t cell) {
    auto piece = std::make_unique<CPiece>(color);
    piece->m_clip = new OClip(m_bonusClips[color - kFirstBonusColor]);
    PlaceClip(piece->m_clip, cell);
    m_engine->AddClip(piece->m_clip);
    m_map.m_cells[cell] = std::move(piece);
  }
};

// One solid square per piece clip and bonus clip.
struct TestPictures {
  TestPictures() {
    for (int i = 0; i < kPieceClipCount; ++i) pieces[i] = MakeClip(0x101010 * (i % 15) + 0x20);
    for (int i = 0; i < kBonusClipCount; ++i) bonus[i] = MakeClip(0xFF0000 - i * 0x100);
    for (int i = 0; i < kPieceClipCount; ++i) pieceTable[i] = pieces[i].get();
    for (int i = 0; i < kBonusClipCount; ++i) bonusTable[i] = bonus[i].get();
  }
  static std::unique_ptr<OClip> MakeClip(int color) {
    auto clip = std::make_unique<OClip>();
    auto* picture = new OBitmap();
    picture->Create(kPicturePixels, kPicturePixels, color);
    picture->fillColor = kPictureFill;
    clip->AddFrame(picture);
    return clip;
  }
  std::array<std::unique_ptr<OClip>, kPieceClipCount> pieces;
  std::array<std::unique_ptr<OClip>, kBonusClipCount> bonus;
  std::array<OClip*, kPieceClipCount> pieceTable{};
  std::array<OClip*, kBonusClipCount> bonusTable{};
};
