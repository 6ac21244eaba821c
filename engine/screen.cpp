#include "engine/screen.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/clip.h"
#include "engine/controls.h"
#include "engine/window.h"
#include "platform/keys.h"

namespace {

// A frame key tells sequences apart: 1000 x sequence + frame.
constexpr int kFrameKeySequenceStep = 1000;
// Positions are truncated into this range so that a clip flung far away
// cannot overflow the integer conversion.
constexpr double kFarthestPosition = 1 << 30;

int Truncate(double value) {
  return static_cast<int>(std::clamp(value, -kFarthestPosition, kFarthestPosition));
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool HasPixels(const OBitmap* picture) {
  return picture != nullptr && picture->pixels->pixels != nullptr &&
         picture->pixels->width > 0 && picture->pixels->height > 0;
}

// Where a layer lands: the integer part of (offset + position), as both
// redraws place it.
Rect LayerRect(const OClip& clip, const OBitmap& layer) {
  const int left = Truncate(layer.xOffset + clip.x);
  const int top = Truncate(layer.yOffset + clip.y);
  return {left, top, left + layer.pixels->width, top + layer.pixels->height};
}

int FrameKey(const OClip& clip) {
  const OClip* shown = clip.CurrentSequence();
  if (shown == nullptr) return clip.currentFrame;
  return kFrameKeySequenceStep * clip.currentSequence + shown->currentFrame;
}

// Everything about a drawn layer that decides its pixels on the back buffer.
struct LayerState {
  const OBitmap* picture = nullptr;
  const unsigned char* storage = nullptr;
  const unsigned char* mask = nullptr;
  std::uint64_t revision = 0;
  Rect rect;
  std::int32_t transparency = 0;
  std::int32_t colorKey = 0;

  bool operator==(const LayerState& other) const {
    return picture == other.picture && storage == other.storage && mask == other.mask &&
           revision == other.revision && rect == other.rect && transparency == other.transparency &&
           colorKey == other.colorKey;
  }
};

void CaptureLayers(const OClip& clip, std::vector<LayerState>& out) {
  out.clear();
  for (const OBitmap* layer : clip.layers) {
    if (!HasPixels(layer)) continue;
    out.push_back({layer, layer->pixels->pixels, layer->pixels->mask.get(), layer->pixels->revision,
                   LayerRect(clip, *layer), layer->transparency, layer->colorKey});
  }
}

Rect AreaOf(const std::vector<LayerState>& layers) {
  Rect area;
  for (const LayerState& layer : layers) area = Union(area, layer.rect);
  return area;
}

}  // namespace

// How every clip of the screen was last drawn on the back buffer. A clip's
// own drawn fields do not survive CopyFrom or LoadFromFile, and they miss a
// layer's transparency, its other layers and the stacking order; all of them
// leave stale pixels when they change unseen.
class OEngine::DirtyTracker {
 public:
  struct Drawn {
    std::vector<LayerState> layers;
    Rect area;              // union of the layer rectangles
    std::int32_t frameKey = 0;
    bool visible = false;   // the layers are on the back buffer
    std::size_t rank = 0;   // place in the drawing list
    unsigned pass = 0;
  };

  // One clip of a tracking pass, for the stacking-order check.
  struct Placed {
    const Drawn* drawn;
    std::size_t previousRank;
    bool changed;
  };

  void BeginPass() {
    ++pass;
    placed.clear();
  }

  // What recording a clip found.
  struct Change {
    bool changed;     // differs from the last time it was drawn
    bool wasVisible;  // it showed at `previous`
    Rect previous;
    Rect area;        // where its layers lie now
  };

  // Records the clip as drawn now at place `rank` of the drawing list.
  Change Record(const OClip& clip, std::size_t rank) {
    CaptureLayers(clip, scratch);
    auto [it, fresh] = drawn.try_emplace(&clip);
    Drawn& record = it->second;
    const std::int32_t key = FrameKey(clip);
    Change change{fresh || clip.forceRedraw || record.visible != clip.visible ||
                      record.frameKey != key || record.layers != scratch,
                  !fresh && record.visible, record.area, AreaOf(scratch)};
    if (!fresh) placed.push_back({&record, record.rank, change.changed});
    record.layers.swap(scratch);
    record.area = change.area;
    record.frameKey = key;
    record.visible = clip.visible;
    record.rank = rank;
    record.pass = pass;
    return change;
  }

  // Clips whose relative order changed repaint where they overlap.
  void MarkReordered(std::vector<Rect>& dirty) const {
    if (std::is_sorted(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
          return a.previousRank < b.previousRank;
        })) {
      return;
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const Placed& a = placed[i];
        const Placed& b = placed[j];
        if (a.previousRank < b.previousRank || a.changed || b.changed) continue;
        if (!a.drawn->visible || !b.drawn->visible) continue;
        if (Overlaps(a.drawn->area, b.drawn->area)) {
          MergeRect(dirty, Intersection(a.drawn->area, b.drawn->area));
        }
      }
    }
  }

  // Forgets clips that left the drawing list by other means than RemoveClip;
  // where they were drawn is repainted when `dirty` is given.
  void DropUnseen(std::vector<Rect>* dirty) {
    for (auto it = drawn.begin(); it != drawn.end();) {
      if (it->second.pass == pass) {
        ++it;
        continue;
      }
      if (dirty != nullptr && it->second.visible) MergeRect(*dirty, it->second.area);
      it = drawn.erase(it);
    }
  }

  // Forgets one clip; its drawn area is appended to `dirty` when it showed.
  void Forget(const OClip* clip, std::vector<Rect>& dirty) {
    auto it = drawn.find(clip);
    if (it == drawn.end()) return;
    if (it->second.visible && !it->second.area.Empty()) dirty.push_back(it->second.area);
    drawn.erase(it);
  }

  void ForgetAll(std::vector<Rect>& dirty) {
    for (const auto& entry : drawn) {
      if (entry.second.visible && !entry.second.area.Empty()) dirty.push_back(entry.second.area);
    }
    drawn.clear();
  }

  // A new back buffer holds nothing drawn yet.
  void BufferReplaced() { hasBackground = false; }

  // True when the background differs from the one last drawn.
  bool BackgroundChanged(std::int32_t color) {
    const bool changed = !hasBackground || background != color;
    background = color;
    hasBackground = true;
    return changed;
  }

 private:
  std::unordered_map<const OClip*, Drawn> drawn;
  std::vector<Placed> placed;
  std::vector<LayerState> scratch;
  unsigned pass = 0;
  std::int32_t background = 0;
  bool hasBackground = false;
};

OEngine::OEngine(OWindow* window, int x, int y, int width, int height)
    : tracker(std::make_unique<DirtyTracker>()) {
  Reset();
  this->window = window;
  SetRect(x, y, width, height);
}

OEngine::~OEngine() {
  backBuffer.reset();
  DeleteAll();
}

void OEngine::Reset() {
  window = nullptr;
  drawMode = DrawFull;
  backgroundColor = 0;
  width = height = 0;
  originX = originY = 0;
  present = true;
  leftButtonDown = false;
  backBuffer.reset();
  underlying = nullptr;
  skipNextRedraw = false;
  currentSlot = nullptr;
}

void OEngine::SetRect(int x, int y, int width, int height) {
  originX = x;
  originY = y;
  this->width = width;
  this->height = height;
}

bool OEngine::IsListed(const OClip* clip) const {
  return std::any_of(drawingList.begin(), drawingList.end(),
                     [clip](const std::unique_ptr<OClip>& listed) { return listed.get() == clip; });
}

bool OEngine::AddClip(OClip* clip) {
  if (clip == nullptr || (clip->frames.empty() && clip->sequences.empty())) return false;
  // A clip listed twice would be deleted twice.
  if (!IsListed(clip)) drawingList.emplace_back(clip);
  return true;
}

bool OEngine::AddControl(OClipControl* control) {
  if (!AddClip(control)) return false;
  if (std::find(controlList.begin(), controlList.end(), control) == controlList.end()) {
    controlList.push_back(control);
  }
  return true;
}

void OEngine::DeleteAll() {
  controlList.clear();
  tracker->ForgetAll(dirtyList);
  drawingList.clear();
}

bool OEngine::RemoveClip(OClip* clip) {
  auto it = std::find_if(drawingList.begin(), drawingList.end(),
                         [clip](const std::unique_ptr<OClip>& listed) { return listed.get() == clip; });
  if (it == drawingList.end()) return false;
  tracker->Forget(clip, dirtyList);
  // A control removed as a clip must not stay behind in the control list.
  std::erase_if(controlList, [clip](const OClipControl* control) {
    return static_cast<const OClip*>(control) == clip;
  });
  drawingList.erase(it);
  return true;
}

bool OEngine::RemoveControl(OClipControl* control) {
  const bool removed = RemoveClip(control);
  std::erase(controlList, control);
  return removed;
}

void OEngine::SetClipVisible(OClip* clip, bool visible) {
  if (clip != nullptr) clip->visible = visible;
}

bool OEngine::DepthGreater(const OClip* a, const OClip* b) { return a->z > b->z; }

void OEngine::SortByDepth() {
  std::stable_sort(drawingList.begin(), drawingList.end(),
                   [](const std::unique_ptr<OClip>& a, const std::unique_ptr<OClip>& b) {
                     return DepthGreater(a.get(), b.get());
                   });
}

double OEngine::MotionFactor(int elapsed) const {
  const int interval = window != nullptr ? window->GetTickInterval() : 0;
  if (interval <= 0) return kMaxMotionFactor;
  return std::clamp(static_cast<double>(elapsed / interval), 0.0, kMaxMotionFactor);
}

int OEngine::PlayableMilliseconds(int elapsed) const {
  const int interval = window != nullptr ? window->GetTickInterval() : 0;
  if (interval <= 0) return elapsed;
  return std::min(elapsed, static_cast<int>(kMaxMotionFactor) * interval);
}

void OEngine::Tick(int elapsed) {
  const double motion = MotionFactor(elapsed);
  // Handlers may change the list, so its length is read afresh at each step.
  for (std::size_t i = 0; i < drawingList.size();) {
    OClip* clip = drawingList[i].get();
    if (clip->moves) {
      clip->x += clip->vx * motion;
      clip->y += clip->vy * motion;
      clip->z += clip->vz * motion;
    }
    clip->Update(elapsed);
    if (clip->lifetime == 0) {
      EndClip(clip);  // the next clip has taken its place
    } else {
      ++i;
    }
  }
  if (skipNextRedraw) {
    skipNextRedraw = false;
    return;
  }
  if (drawMode == DrawDirty) {
    RedrawDirty();
  } else if (ChangedSinceDrawn()) {
    RedrawAll();
  }
}

bool OEngine::ChangedSinceDrawn() {
  if (backBuffer == nullptr) return false;
  TrackChanges();
  // Another screen's blit may have covered this one's place in the window.
  const bool overdrawn = window != nullptr && window->BlitCount() != blitsWhenDrawn;
  return overdrawn || !dirtyList.empty();
}

void OEngine::EndClip(OClip* clip) {
  // Either handler may remove the clip itself; it is looked up again after each.
  OnClipRemoved(clip);
  if (!IsListed(clip)) return;
  clip->OnExpire();
  RemoveClip(clip);
}

void OEngine::DrawLayers(const OClip& clip, const Rect* area) {
  for (const OBitmap* layer : clip.layers) {
    if (!HasPixels(layer)) continue;
    const Rect placed = LayerRect(clip, *layer);
    if (area == nullptr) {
      backBuffer->Draw(layer, placed.left, placed.top);
      continue;
    }
    if (!Overlaps(placed, *area)) continue;
    const Rect cut = Intersection(placed, *area);
    const Rect source{cut.left - placed.left, cut.top - placed.top, cut.right - placed.left,
                      cut.bottom - placed.top};
    backBuffer->Draw(layer, placed.left, placed.top, &source);
  }
}

void OEngine::RedrawAll() {
  if (backBuffer == nullptr) return;
  backBuffer->fillColor = backgroundColor;
  backBuffer->Fill(nullptr);
  tracker->BeginPass();
  tracker->BackgroundChanged(backgroundColor);
  for (std::size_t i = 0; i < drawingList.size(); ++i) {
    const OClip& clip = *drawingList[i];
    tracker->Record(clip, i);
    if (clip.visible) DrawLayers(clip, nullptr);
  }
  tracker->DropUnseen(nullptr);
  // Everything was repainted; rectangles of removed clips are spent.
  dirtyList.clear();
  Present(nullptr);
  if (window != nullptr) blitsWhenDrawn = window->BlitCount();
}

bool OEngine::TrackAt(const OClip& clip, std::size_t rank, std::vector<Rect>& dirty) {
  const DirtyTracker::Change change = tracker->Record(clip, rank);
  if (!change.changed) return false;
  if (change.wasVisible) MergeRect(dirty, change.previous);
  // Merged also for a clip that is hidden now, as the old rectangle is.
  MergeRect(dirty, change.area);
  return true;
}

void OEngine::TrackChanges() {
  tracker->BeginPass();
  if (tracker->BackgroundChanged(backgroundColor)) MergeRect(dirtyList, {0, 0, width, height});
  for (std::size_t i = 0; i < drawingList.size(); ++i) TrackAt(*drawingList[i], i, dirtyList);
  tracker->MarkReordered(dirtyList);
  tracker->DropUnseen(&dirtyList);
}

void OEngine::RedrawDirty() {
  if (backBuffer == nullptr) return;
  TrackChanges();
  backBuffer->fillColor = backgroundColor;
  for (const Rect& area : dirtyList) {
    backBuffer->Fill(&area);
    for (const auto& clip : drawingList) {
      if (clip->visible) DrawLayers(*clip, &area);
    }
  }
  for (const Rect& area : dirtyList) Present(&area);
  dirtyList.clear();
}

void OEngine::MergeRect(std::vector<Rect>& dirty, Rect rect) {
  std::erase_if(dirty, [&rect](const Rect& listed) {
    if (!Overlaps(listed, rect)) return false;
    rect = Union(rect, listed);
    return true;
  });
  if (!rect.Empty()) dirty.push_back(rect);
}

void OEngine::Present(const Rect* area) {
  if (!present || window == nullptr || backBuffer == nullptr) return;
  if (area == nullptr) {
    window->Blit(backBuffer.get(), originX, originY, nullptr);
    return;
  }
  const Rect inside = Intersection(*area, {0, 0, backBuffer->pixels->width,
                                           backBuffer->pixels->height});
  if (!inside.Empty()) window->Blit(backBuffer.get(), originX, originY, &inside);
}

void OEngine::RedrawUnderlying() {
  if (underlying == nullptr) return;
  underlying->RedrawUnderlying();
  underlying->RedrawAll();
}

void OEngine::Show(OEngine** slot) {
  backBuffer = std::make_unique<OBitmap>(width, height);
  if (!HasPixels(backBuffer.get())) backBuffer.reset();
  tracker->BufferReplaced();
  if (slot == nullptr) return;
  currentSlot = slot;
  underlying = *slot;
  *slot = this;
  if (underlying != nullptr) {
    underlying->skipNextRedraw = true;
    underlying->EndPress();
  }
  SortByDepth();
  RedrawAll();
  int x = 0;
  int y = 0;
  CursorPosition(&x, &y);
  OnMouseMove(x, y);
}

void OEngine::Close(int result) {
  EndPress();
  backBuffer.reset();
  if (underlying == nullptr || currentSlot == nullptr) return;
  // Off the stack before anyone is told, so that the handler below may show
  // or close screens (this one included) without finding a half-closed one.
  OEngine* below = underlying;
  OEngine** slot = currentSlot;
  underlying = nullptr;
  currentSlot = nullptr;
  skipNextRedraw = true;
  *slot = below;
  below->RedrawAll();
  int x = 0;
  int y = 0;
  CursorPosition(&x, &y);
  below->OnMouseMove(x, y);
  below->OnChildClosed(this, result);
}

void OEngine::CursorPosition(int* x, int* y) const {
  if (window != nullptr) window->GetCursorPos(x, y);
}

OClipControl* OEngine::OnMouseMove(int x, int y) {
  OClipControl* result = nullptr;
  for (std::size_t i = 0; i < controlList.size(); ++i) {
    OClipControl* control = controlList[i];
    if (control->visible && control->OnMouseMove(x - originX, y - originY, leftButtonDown)) {
      result = control;
    }
  }
  return result;
}

OClipControl* OEngine::OnRButtonDown(int, int) { return nullptr; }

OClipControl* OEngine::OnRButtonUp(int, int) { return nullptr; }

OClipControl* OEngine::OnLButtonDown(int x, int y) {
  leftButtonDown = true;
  OClipControl* result = nullptr;
  for (std::size_t i = 0; i < controlList.size(); ++i) {
    OClipControl* control = controlList[i];
    if (control->visible && control->OnMouseDown(x - originX, y - originY)) result = control;
  }
  return result;
}

OClipControl* OEngine::OnLButtonUp(int x, int y) {
  leftButtonDown = false;
  OClipControl* result = nullptr;
  OClipControl* clicked = nullptr;
  for (std::size_t i = 0; i < controlList.size(); ++i) {
    OClipControl* control = controlList[i];
    if (!control->visible || !control->OnMouseUp(x - originX, y - originY)) continue;
    result = control;
    if (control->pressed) {
      clicked = control;
      break;
    }
  }
  if (clicked != nullptr) {
    // The handler may remove controls, the clicked one included, or close this
    // screen; the lists are walked afresh afterwards and nothing is kept.
    OnCommand(clicked);
    const bool stillListed =
        std::find(controlList.begin(), controlList.end(), clicked) != controlList.end();
    result = stillListed ? clicked : nullptr;
  }
  EndPress();
  return result;
}

void OEngine::EndPress() {
  leftButtonDown = false;
  for (OClipControl* control : controlList) control->pressed = false;
}

int OEngine::OnKeyDown(int key, int modifiers) {
  const bool paste = (modifiers & kModCtrl) != 0 &&
                     (key == kKeyV || key == kKeyInsert || key == kKeyNumpad0);
  if (key == kKeyTab) {
    MoveFocus();
  } else if (paste) {
    Paste();
  } else {
    for (std::size_t i = 0; i < controlList.size(); ++i) {
      if (controlList[i]->focused) controlList[i]->OnKeyDown(key, modifiers);
    }
  }
  return 0;
}

void OEngine::MoveFocus() {
  for (std::size_t i = 0; i < controlList.size(); ++i) {
    if (!controlList[i]->focused) continue;
    const std::size_t next = (i + 1) % controlList.size();
    controlList[i]->SetFocus(false);
    controlList[next]->SetFocus(true);
    i = next;  // the scan goes on behind the newly focused control
  }
}

void OEngine::Paste() {
  if (window == nullptr) return;
  char text[kPasteLimit + 1] = {};
  if (!window->GetClipboardText(text, kPasteLimit)) return;
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < controlList.size(); ++i) {
    for (std::size_t c = 0; c < length && i < controlList.size(); ++c) {
      if (controlList[i]->focused) controlList[i]->OnChar(text[c], 0);
    }
  }
}

int OEngine::OnKeyUp(int, int) { return 0; }

void OEngine::OnCommand(OClipControl*) {}

void OEngine::OnChar(char character, int modifiers) {
  for (std::size_t i = 0; i < controlList.size(); ++i) {
    if (controlList[i]->focused) controlList[i]->OnChar(character, modifiers);
  }
}

void OEngine::OnChildClosed(OEngine*, int) {}

void OEngine::OnClipRemoved(OClip*) {}
