/*
 * Keeps the live score popups in two parallel vectors, the clips and their transparency levels,
 * indexed alike. Show creates one popup, places it and sets it moving upwards. Update fades all of
 * them one step each time the gathered time passes delay, and deletes those that reach the gone
 * level.
 */
#include "games/score_popups.h"

#include "engine/clip_num.h"
#include "engine/screen.h"
#include "games/game_field.h"
#include "games/global.h"

namespace {

// Where a popup is made before it is placed.
constexpr double kPopupStartX = 116.0;
constexpr double kPopupStartY = 197.0;

}  // namespace

CScorePopups::~CScorePopups() { Clear(); }

void CScorePopups::Show(const CGameField& field, int cell, int value, double speed,
                        bool playSound) {
  const CGameMap& map = field.m_map;
  if (!field.m_engine || map.m_width == 0) return;
  const auto index = static_cast<std::uint32_t>(cell);
  // The left edge of the cell's column, later shifted left by half the popup width: board x 10,
  // column 3 and cell size 58 give 184, and a 40-pixel popup then starts at 164.
  int x = static_cast<int>(field.m_boardX + (index % map.m_width) * map.m_cellSize);
  auto popup = std::make_unique<AClipNum>(field.m_engine, kPopupDigitFile, 0, kPopupDigits,
                                          kPopupStartX, kPopupStartY, kPopupSpacing,
                                          kPopupDepth);
  x = static_cast<int>(x - popup->width * 0.5);
  // Kept: the clamp is to the board's width, not to its right edge.
  if (x + popup->width > field.m_boardWidth)
    x = static_cast<int>(field.m_boardWidth - popup->width);
  if (x < 0) x = kPopupLeftMargin;
  popup->SetValue(value, false);
  AClipNum* shown = popup.get();
  m_popups.push_back(std::move(popup));
  m_popupAlphas.push_back(0);
  // Re-sorted after adding, so the new clip takes its place in the screen's depth order.
  field.m_engine->SortByDepth();
  m_popupsShown = true;

  shown->Show(true);
  const double rowTop = field.m_boardY + (index / map.m_width) * map.m_cellSize;
  shown->MoveTo(x, rowTop - shown->height, g_global.m_pieceLayer - 1);
  shown->vx = 0;
  shown->vy = -speed * (m_scaledBySpeedCoef ? g_global.m_speedCoef : 1.0);
  shown->vz = 0;
  shown->ApplyVelocity();
  if (playSound) g_global.PlayGameSound(kSoundPopup, false);
}

void CScorePopups::Update(int ms, int delay, int& popupTime) {
  if (m_popups.empty()) return;
  popupTime += ms;
  if (popupTime <= delay) return;
  // Time past the delay is dropped, not carried over.
  popupTime = 0;
  const double coef = m_scaledBySpeedCoef ? g_global.m_speedCoef : 1.0;
  // With alphaStep 15 and coefficient 1.0 the alphas run 15, 30, up to 240, and the next step
  // reaches 255 and deletes the popup.
  const double step = g_global.m_difficulty->alphaStep * coef;
  // Walks backwards so that erasing index i shifts no entry still to be visited; both vectors are
  // erased together to stay aligned.
  for (std::size_t i = m_popups.size(); i-- > 0;) {
    const int alpha = static_cast<int>(m_popupAlphas[i] + step);
    if (alpha < kPopupGoneLevel) {
      m_popupAlphas[i] = alpha;
      m_popups[i]->SetTransparency(alpha);
      continue;
    }
    m_popups.erase(m_popups.begin() + static_cast<std::ptrdiff_t>(i));
    m_popupAlphas.erase(m_popupAlphas.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (m_popups.empty()) m_popupsShown = false;
}

void CScorePopups::Clear() {
  m_popups.clear();
  m_popupAlphas.clear();
  m_popupsShown = false;
}
