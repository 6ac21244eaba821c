#pragma once
// The start-up splash: a still picture, a second picture that fades in and
// out over it, and the version text. It ends after a little over five
// seconds, at a left-button release or at a key, and hands over to the game
// screen: the window takes the game screen's size, centred on the desktop.

#include <cstdint>

#include "engine/screen.h"

class AClipText;
class OClip;

inline constexpr char kIntroStillFile[] = "clp/i1.clp";
inline constexpr char kIntroPulseFile[] = "clp/i2.clp";
inline constexpr int kIntroMilliseconds = 5000;

class AIntroWnd : public OEngine {
 public:
  // Loads both pictures; a missing one is reported as a fatal error with its
  // message, and the splash is left unfinished (it is not to be shown).
  AIntroWnd(OWindow* window, int x, int y, int width, int height);
  ~AIntroWnd() override = default;

  bool Init() { return true; }
  // The fade, one step a tick, and the end once the time is up.
  void Tick(int elapsed) override;
  OClipControl* OnLButtonUp(int x, int y) override;
  int OnKeyDown(int key, int modifiers) override;
  void Show(OEngine** slot) override;
  // Shows the game screen in its place; a second request does nothing.
  void Close(int result) override;

  std::uint32_t elapsed = 0;
  OClip* stillPicture = nullptr;  // the clips are in the drawing list
  OClip* pulsingPicture = nullptr;
  AClipText* versionText = nullptr;
  std::int32_t level = 255;
  std::int32_t direction = -1;
  bool closed = false;

 private:
  OClip* LoadPicture(const char* path, const char* failure);
};
