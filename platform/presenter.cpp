/*
 * Keeps a persistent canvas of 0x00RRGGBB pixels that Blit writes into, and tracks the pixels not
 * yet shown as one bounding rectangle in changed_. Present maps that rectangle through fit_ to
 * window pixels, converts it row by row into the target surface, and shows it. Start must succeed
 * first: it uses the window's surface or, where SDL has none, a renderer, and then sets up the
 * canvas and the fit. Target returns either the window's surface or frame_, whose streaming
 * texture Show uploads. whole_ makes the next Present fill with the background and redraw
 * everything.
 */
#include "platform/presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ending.h"
#include "platform/sdl_x11.h"

namespace {

// Size of one canvas or XRGB8888 pixel; it is the row step of row_ and the pixel step within
// frame_.
constexpr int kPixelBytes = static_cast<int>(sizeof(std::uint32_t));

Uint32 MapColor(const SDL_Surface* surface, int color) {
  // Splits 0xRRGGBB into bytes, so 0x336699 gives red 0x33, green 0x66 and blue 0x99, then maps
  // them into the surface's own format for SDL_FillRect.
  return SDL_MapRGB(surface->format, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// 0xRRGGBB of a surface pixel.
int ColorAt(const SDL_Surface* surface, int x, int y) {
  const int bytes = surface->format->BytesPerPixel;
  const auto* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
  Uint32 value = 0;
  // Copies only the pixel's BytesPerPixel bytes, so a 2- or 3-byte pixel reads nothing beyond
  // itself.
  std::memcpy(&value, at, static_cast<std::size_t>(bytes));
  Uint8 red = 0, green = 0, blue = 0;
  SDL_GetRGB(value, surface->format, &red, &green, &blue);
  return (red << 16) | (green << 8) | blue;
}

// Locks the surface for its pixels where it must be.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0 ? surface : nullptr) {}
  ~SurfaceLock() {
    if (surface_ != nullptr) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
};

bool HasSurface(SDL_Window* window) {
  const WindowSystemWait wait;
  return SDL_GetWindowSurface(window) != nullptr;
}

// Why the game's window cannot be drawn, for the user: the display's colour
// depth, which decides it, and SDL's reasons.
std::string WindowFailure(SDL_Window* window, const std::string& reasons) {
  std::string display = "this display";
  int depth = 0;
  bool known = false;
  {
    const WindowSystemWait wait;
    // The depth is reported only when X11WindowDepth can read it; otherwise the message names
    // "this display".
    known = X11WindowDepth(window, &depth);
  }
  if (known) {
    const char* name = SDL_getenv("DISPLAY");
    display = std::string("the X display ") + (name != nullptr ? name : "") + " at " +
              std::to_string(depth) + " bits a pixel";
  }
  // Lines of their own: the box does not wrap them.
  return "The game's window cannot be drawn on " + display +
         ".\nSDL has neither a window surface nor a renderer for it: " + reasons +
         ".\nRun the game on a display of 16, 24 or 30 bits a pixel.";
}

Rect Intersection(const Rect& a, const Rect& b) {
  const Rect area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
  // For example, {0,0,10,10} and {5,5,20,20} give {5,5,10,10}, while {0,0,10,10} and {20,0,30,10}
  // give left 20 past right 10, which is empty and becomes {}.
  return area.Empty() ? Rect{} : area;
}

}  // namespace

bool Presenter::Start(SDL_Window* window, int width, int height, int background,
                      std::string* why) {
  // Stopping first lets a repeated Start release the earlier renderer, frame and canvas.
  Stop();
  if (!HasSurface(window)) {
    // Copied before SDL_CreateRenderer, because a failure there replaces SDL's error string; the
    // message gives both reasons.
    const std::string surfaceError = SDL_GetError();
    {
      const WindowSystemWait wait;
      renderer_ = SDL_CreateRenderer(window, -1, 0);
    }
    if (renderer_ == nullptr) {
      *why = WindowFailure(window, surfaceError + "; " + SDL_GetError());
      return false;
    }
  }
  // Set only on success, so Blit, Present and SetScaled stay no-ops after a failed Start.
  window_ = window;
  background_ = background;
  GrowCanvas(width, height);
  // The fit uses the window's actual size, which may differ from the size requested for the
  // canvas.
  SDL_GetWindowSize(window_, &width, &height);
  Layout(width, height);
  return true;
}

void Presenter::Stop() {
  // The texture belongs to the renderer, so it goes before the renderer is destroyed.
  DropFrame();
  if (renderer_ != nullptr) {
    const WindowSystemWait wait;
    SDL_DestroyRenderer(renderer_);
  }
  renderer_ = nullptr;
  window_ = nullptr;
  canvas_.clear();
  canvasWidth_ = canvasHeight_ = 0;
  changed_ = {};
  whole_ = scaled_ = false;
  fit_ = PictureFit();
}

void Presenter::GrowCanvas(int width, int height) {
  // The canvas never shrinks: each side is the largest of the request, the current size and the
  // game's size, so a window made smaller and then larger keeps its pixels.
  const int canvasWidth = std::max({width, canvasWidth_, kGameWidth});
  const int canvasHeight = std::max({height, canvasHeight_, kGameHeight});
  if (canvasWidth == canvasWidth_ && canvasHeight == canvasHeight_) return;
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight,
                                    static_cast<std::uint32_t>(background_) & 0xFFFFFF);
  // Copies old rows at their old width into the wider new rows; the first time, canvasHeight_ is 0
  // and nothing is copied.
  for (int row = 0; row < canvasHeight_; ++row) {
    std::copy_n(&canvas_[static_cast<std::size_t>(row) * canvasWidth_], canvasWidth_,
                &canvas[static_cast<std::size_t>(row) * canvasWidth]);
  }
  canvas_ = std::move(canvas);
  canvasWidth_ = canvasWidth;
  canvasHeight_ = canvasHeight;
  MarkChanged({0, 0, canvasWidth_, canvasHeight_});
}

void Presenter::MarkChanged(const Rect& area) {
  if (area.Empty()) return;
  // Areas merge into one bounding box: {0,0,10,10} followed by {50,50,60,60} gives {0,0,60,60},
  // unchanged pixels between them included.
  if (changed_.Empty()) {
    changed_ = area;
    return;
  }
  changed_ = {std::min(changed_.left, area.left), std::min(changed_.top, area.top),
              std::max(changed_.right, area.right), std::max(changed_.bottom, area.bottom)};
}

void Presenter::Blit(const PixelView& source, int x, int y) {
  if (window_ == nullptr || source.top == nullptr) return;
  // 64-bit bounds: a position near INT_MAX must clip, not wrap.
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + source.width, canvasWidth_);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + source.height, canvasHeight_);
  if (right <= left || bottom <= top) return;
  for (long long row = top; row < bottom; ++row) {
    // Source pixels are 3 bytes each, and (row - y) and (left - x) skip the clipped part; with x =
    // -5, the first 5 source pixels of each row are skipped.
    const unsigned char* from = source.top + (row - y) * source.rowStep + 3 * (left - x);
    std::uint32_t* to = &canvas_[static_cast<std::size_t>(row * canvasWidth_ + left)];
    for (long long column = left; column < right; ++column, from += 3) {
      *to++ = from[0] | (from[1] << 8) | (static_cast<std::uint32_t>(from[2]) << 16);
    }
  }
  // The bounds fit in int again because they were clipped to 0 and the canvas size.
  MarkChanged({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
               static_cast<int>(bottom)});
}

void Presenter::Resized(int width, int height) {
  // Scaled, the fit shows only the game's picture, so the canvas stays as it is. The new layout
  // happens in Present, which compares the target's size with the fit's.
  if (!scaled_) GrowCanvas(width, height);
  whole_ = true;
}

void Presenter::SetScaled(bool scaled) {
  if (window_ == nullptr) return;
  scaled_ = scaled;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  Layout(width, height);
}

// The fit for a window of this size; everything is drawn again.
void Presenter::Layout(int width, int height) {
  // Scaled, the kGameWidth x kGameHeight picture is fitted to the window; otherwise the fit covers
  // the canvas as it is.
  fit_ = scaled_ ? PictureFit(width, height, kGameWidth, kGameHeight)
                 : PictureFit::AsItIs(width, height, canvasWidth_, canvasHeight_);
  whole_ = true;
}

void Presenter::ToPicture(int* x, int* y) const {
  // No fit before the window has a size.
  if (fit_.Placed().Empty()) return;
  *x = fit_.PictureColumn(*x);
  *y = fit_.PictureRow(*y);
}

// Copies what the canvas shows in a window area, which the picture covers,
// into the surface, converted to its pixel format.
void Presenter::Draw(SDL_Surface* surface, const Rect& area) {
  const SurfaceLock lock(surface);
  // area is in window pixels and lies inside the placed picture, so the column and row tables
  // below are indexed from placed.left and placed.top.
  const int width = area.right - area.left;
  auto* target = static_cast<Uint8*>(surface->pixels) + area.top * surface->pitch +
                 area.left * surface->format->BytesPerPixel;
  row_.resize(static_cast<std::size_t>(width));
  const Rect& placed = fit_.Placed();
  const int* columns = &fit_.Columns()[area.left - placed.left];
  for (int y = area.top; y < area.bottom; ++y, target += surface->pitch) {
    const std::uint32_t* from =
        &canvas_[static_cast<std::size_t>(fit_.Rows()[y - placed.top]) * canvasWidth_];
    // row_ gathers the canvas pixel chosen for each window column, which repeats or skips canvas
    // columns when scaled. It is a member, so its storage is reused from call to call.
    for (int x = 0; x < width; ++x) row_[x] = from[columns[x]];
    SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_XRGB8888, row_.data(), width * kPixelBytes,
                      surface->format->format, target, surface->pitch);
  }
}

void Presenter::Present() {
  if (window_ == nullptr) return;
  SDL_Surface* surface = Target();
  if (surface == nullptr) return;
  // Catches a surface whose size changed since the last layout, for example after Resized or a
  // mode change.
  if (surface->w != fit_.WindowWidth() || surface->h != fit_.WindowHeight()) {
    Layout(surface->w, surface->h);
  }
  const Rect picture = fit_.Picture();
  if (whole_) {
    // Fills the whole surface, bars outside the picture included, then marks the entire picture as
    // changed.
    SDL_FillRect(surface, nullptr, MapColor(surface, background_));
    changed_ = picture;
  }
  if (changed_.Empty()) return;
  // changed_ is in canvas pixels; it is clipped to the picture and then mapped to a window area.
  const Rect area = fit_.WindowAreaOf(Intersection(changed_, picture));
  if (!area.Empty()) Draw(surface, area);
  changed_ = {};
  // When whole_ is set, the background fill must be shown even if no picture area was drawn; Show
  // then ignores area.
  if (whole_ || !area.Empty()) Show(area, whole_);
  whole_ = false;
  // Counts only Presents that drew or showed something; those with nothing changed returned
  // earlier.
  ++framesPresented_;
}

bool Presenter::ReadShownPixel(int x, int y, int* color) {
  if (window_ == nullptr) return false;
  // Presents first, so the surface holds the canvas's current state before a pixel is read.
  Present();
  SDL_Surface* surface = Target();
  const Rect picture = fit_.Picture();
  if (surface == nullptr || x < 0 || y < 0 || x >= picture.right || y >= picture.bottom) {
    return false;
  }
  const int windowX = fit_.WindowColumnOf(x);
  const int windowY = fit_.WindowRowOf(y);
  // A picture pixel can map outside a surface that has not caught up with the fit yet.
  if (windowX >= surface->w || windowY >= surface->h) return false;
  const SurfaceLock lock(surface);
  *color = ColorAt(surface, windowX, windowY);
  return true;
}

SDL_Surface* Presenter::Target() {
  int width = 0, height = 0;
  {
    const WindowSystemWait wait;
    // The window's is valid until its size changes; SDL makes a new one then.
    if (renderer_ == nullptr) return SDL_GetWindowSurface(window_);
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return nullptr;
  }
  // frame_ is reused while the output size stays the same; otherwise the frame and texture are
  // made again at the new size.
  if (frame_ != nullptr && frame_->w == width && frame_->h == height) return frame_;
  DropFrame();
  // Same XRGB8888 format as the texture, so Show uploads frame_'s bytes without conversion.
  frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
  {
    const WindowSystemWait wait;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
  }
  // If either one fails, both are dropped, so Target returns null and Present skips the frame.
  if (frame_ == nullptr || texture_ == nullptr) DropFrame();
  return frame_;
}

void Presenter::DropFrame() {
  if (texture_ != nullptr) {
    const WindowSystemWait wait;
    SDL_DestroyTexture(texture_);
  }
  if (frame_ != nullptr) SDL_FreeSurface(frame_);
  texture_ = nullptr;
  frame_ = nullptr;
}

void Presenter::Show(const Rect& area, bool whole) {
  const SDL_Rect shown =
      whole ? SDL_Rect{0, 0, fit_.WindowWidth(), fit_.WindowHeight()}
            : SDL_Rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  // A compositor that takes no frames keeps Wayland's waiting for a buffer.
  const WindowSystemWait wait;
  if (renderer_ == nullptr) {
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
    }
    return;
  }
  // The texture keeps what it was given; the renderer shows it whole.
  const auto* pixels = static_cast<const Uint8*>(frame_->pixels) + shown.y * frame_->pitch +
                       shown.x * kPixelBytes;
  SDL_UpdateTexture(texture_, &shown, pixels, frame_->pitch);
  // The texture keeps earlier uploads, so copying all of it shows the unchanged parts as well.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}
