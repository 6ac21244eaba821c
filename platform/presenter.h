#pragma once
// What the window shows: a persistent picture (the canvas, 0x00RRGGBB a
// pixel, at least the window's size) that blits update and Present copies,
// the changed part alone, into the window's surface through a PictureFit.
// Where SDL has no window surface for the display (its pixel format is none
// SDL converts to, as at 30 bits a pixel), a frame of our own goes to the
// window through SDL's renderer instead, as a streaming texture.
// In a window the fit is the identity over the part of the canvas the window
// holds; scaled (full screen) it is the game's picture fitted to the window,
// aspect kept. Pointer positions go back through the same fit.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture_fit.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

class Presenter {
 public:
  Presenter() = default;
  ~Presenter() { Stop(); }
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows a picture of at least width x height in the window, all of it the
  // background colour (0xRRGGBB) at first; false when the window cannot be
  // drawn into, with *why saying so for the user.
  bool Start(SDL_Window* window, int width, int height, int background, std::string* why);
  void Stop();

  void Blit(const PixelView& source, int x, int y);
  // Shows what changed since the last Present, or everything when asked to.
  void Present();
  std::uint64_t FramesPresented() const { return framesPresented_; }

  // The window has a new size (and a new surface): the canvas grows to hold
  // it in a window, and everything is drawn again.
  void Resized(int width, int height);
  // Everything is drawn again (the window was shown or uncovered).
  void ShowAgain() { whole_ = true; }
  // Whether the game's kGameWidth x kGameHeight picture is scaled to the
  // window (full screen) or the canvas shown as it is.
  void SetScaled(bool scaled);

  // Window pixels to picture pixels.
  void ToPicture(int* x, int* y) const;
  // The colour (0xRRGGBB) shown for picture pixel (x, y) after a Present;
  // false outside the picture or without a window.
  bool ReadShownPixel(int x, int y, int* color);

 private:
  void GrowCanvas(int width, int height);
  void MarkChanged(const Rect& area);
  void Layout(int width, int height);
  void Draw(SDL_Surface* surface, const Rect& area);
  // Where frames are drawn: the window's surface, or our own frame for the
  // renderer, of the window's size.
  SDL_Surface* Target();
  // Shows a drawn area of the target, or all of it.
  void Show(const Rect& area, bool whole);
  void DropFrame();

  SDL_Window* window_ = nullptr;
  // Only where the window has no surface.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  int background_ = 0xFFFFFF;
  std::vector<std::uint32_t> canvas_;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  Rect changed_;         // canvas area not yet shown
  bool whole_ = false;   // the whole window is to be drawn and shown again
  bool scaled_ = false;
  // The one record of the window size drawn for and of the picture shown there.
  PictureFit fit_;
  std::vector<std::uint32_t> row_;
  std::uint64_t framesPresented_ = 0;
};
