/*
 * Runs the start-up intro: a still picture with the version text over it, and a second picture
 * whose transparency swings back and forth each tick. The screen ends after kIntroMilliseconds, on
 * a mouse release or on any key. Close then hands the window to the game screen, centred for its
 * size. Show resets the timer and the closed flag, so each showing closes once.
 */
#include "screens/intro_wnd.h"

#include "engine/clip.h"
#include "engine/clip_text.h"
#include "engine/fatal.h"
#include "engine/window.h"
#include "screens/image_lists.h"
#include "screens/main_window.h"
#include "screens/my_game.h"

namespace {

constexpr int kStillKey = 0x004129;
constexpr int kPulseX = 3;
constexpr int kPulseY = 62;
constexpr int kVersionX = 18;
constexpr int kVersionY = 337;
constexpr int kVersionWidth = 130;
constexpr int kVersionHeight = 100;
constexpr double kVersionDepth = -1000;
constexpr int kFadeStep = 10;
constexpr int kOpaqueEnd = 0;
constexpr int kClearEnd = 255;
const FontRecord kVersionFont = {0xFFE908, 0xE5C60F, 0, 8, "Arial"};
constexpr char kVersionText[] = "Version 1.3 \nFive games, one board \n";

}  // namespace

// After the failure is reported with the caller's message, the clip is freed and null is returned;
// the constructor stops building at that point.
OClip* AIntroWnd::LoadPicture(const char* path, const char* failure) {
  auto* clip = new OClip();
  if (!clip->LoadFromFile(path)) {
    delete clip;
    ReportFatalError(kMissingFileExitCode, failure);
    return nullptr;
  }
  return clip;
}

AIntroWnd::AIntroWnd(OWindow* window, int x, int y, int width, int height)
    : OEngine(window, x, y, width, height) {
  stillPicture = LoadPicture(kIntroStillFile, "File i1.clp not found!!!");
  // Without the still picture, neither the version text nor the pulsing picture is created.
  if (stillPicture == nullptr) return;
  stillPicture->SetColorKey(kStillKey);
  versionText = new AClipText(nullptr, 0, 0, 0, 0, "");
  versionText->width = kVersionWidth;
  versionText->height = kVersionHeight;
  versionText->shadow = true;
  versionText->Clear();
  versionText->font = kVersionFont;
  versionText->SetText(kVersionText, kAlignLeft, 0);
  versionText->x = kVersionX;
  versionText->y = kVersionY;
  versionText->z = kVersionDepth;
  AddClip(stillPicture);
  AddClip(versionText);
  SetClipVisible(versionText, true);
  pulsingPicture = LoadPicture(kIntroPulseFile, "File i2.clp not found!!!");
  if (pulsingPicture == nullptr) return;
  AddClip(pulsingPicture);
  pulsingPicture->SetTransparency(kClearEnd);
  pulsingPicture->x = kPulseX;
  pulsingPicture->y = kPulseY;
}

void AIntroWnd::Show(OEngine** slot) {
  elapsed = 0;
  closed = false;
  OEngine::Show(slot);
}

void AIntroWnd::Tick(int elapsedNow) {
  // Elapsed time is summed unsigned. Once it passes kIntroMilliseconds the screen closes, the
  // counter restarts, and that tick does nothing more.
  elapsed += static_cast<std::uint32_t>(elapsedNow);
  if (elapsed > static_cast<std::uint32_t>(kIntroMilliseconds)) {
    Close(kResultOk);
    elapsed = 0;
    return;
  }
  // The level moves 10 per tick, and the direction flips instead of stepping onto or past 0 or
  // 255. From 250 going up, 260 is out of range, so the level stays at 250 and the next tick gives
  // 240.
  const int next = level + kFadeStep * direction;
  if (next <= kOpaqueEnd || next >= kClearEnd) {
    direction = -direction;
  } else {
    level = next;
  }
  pulsingPicture->SetTransparency(level);
  OEngine::Tick(elapsedNow);
}

OClipControl* AIntroWnd::OnLButtonUp(int, int) {
  Close(kResultOk);
  return nullptr;
}

int AIntroWnd::OnKeyDown(int key, int modifiers) {
  // Any key closes the intro; the key still reaches the base handler, and 0 is returned.
  Close(kResultOk);
  OEngine::OnKeyDown(key, modifiers);
  return 0;
}

void AIntroWnd::Close(int result) {
  // The hand-over shows the game screen; a second one would stack it on itself.
  if (closed) return;
  closed = true;
  // The current-screen slot is emptied first; g_gameScreen->Show then puts the game screen into
  // it.
  g_currentScreen = nullptr;
  OEngine::Close(result);
  // With no window or no game screen the intro only closes. Otherwise the window is centred for
  // the game screen's size before that screen is shown.
  if (window == nullptr || g_gameScreen == nullptr) return;
  window->CentreOnScreen(g_gameScreen->width, g_gameScreen->height);
  g_gameScreen->Show(&g_currentScreen);
}
