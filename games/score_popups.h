#pragma once
// Score popups: a bonus shown as a number over the board where it was earned. It
// rises from the top edge of its cell's row, fades out step by step and is deleted
// once invisible. The Destructor, the Fighter, the Chaser and the bonus game each
// hold one set; the points themselves are added by the game.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/clip_num.h"

class CGameField;

// The digit clips of every popup.
inline constexpr char kPopupDigitFile[] = "clp/num.clp";
inline constexpr int kPopupDigits = 7;
inline constexpr int kPopupSpacing = 10;
inline constexpr int kPopupDepth = -100;
// A popup placed off the left edge starts here instead.
inline constexpr int kPopupLeftMargin = 20;
// A popup is deleted once its transparency reaches this level.
inline constexpr int kPopupGoneLevel = 253;

class CScorePopups {
 public:
  // With scaledBySpeedCoef the rise speed and the fade step are multiplied by the
  // speed coefficient (every popup-showing game except the bonus game).
  explicit CScorePopups(bool scaledBySpeedCoef) : m_scaledBySpeedCoef(scaledBySpeedCoef) {}
  CScorePopups(const CScorePopups&) = delete;
  CScorePopups& operator=(const CScorePopups&) = delete;
  ~CScorePopups();

  // Shows value over the cell of the field's board: centred on the left edge of
  // the cell's column and kept inside the board, its bottom edge on the top edge
  // of the cell's row, one depth step in front of the pieces, rising at speed
  // pixels per frame interval. Game sound 7 when playSound and sound is on.
  void Show(const CGameField& field, int cell, int value, double speed, bool playSound);
  // Gathers ms in popupTime (the game's own timer); once it exceeds delay, every
  // popup fades one step and the invisible ones are deleted.
  void Update(int ms, int delay, int& popupTime);
  // Deletes every popup.
  void Clear();
  bool IsShown() const { return m_popupsShown; }

  std::vector<std::unique_ptr<AClipNum>> m_popups;  // oldest first
  std::vector<std::int32_t> m_popupAlphas;          // same index as m_popups
  bool m_popupsShown = false;

 private:
  bool m_scaledBySpeedCoef;
};
