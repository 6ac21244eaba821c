/*
 * Keeps an OClip in one of two shapes, a flat list of owned frames or a list of owned child
 * sequences, and empties the clip whenever the other kind is added. SetFrame puts the shown
 * picture into layers[0] and copies it up to the parent, so the owner of a sequence draws that
 * child's current frame. Update counts the lifetime down and, once frameTimer reaches frameDelay,
 * runs the shown frame's action; a sequence's actions reach its parent through Jump and the shared
 * stopped flag. CopyFrom rebuilds the whole tree and points each copied sequence at the new clip.
 */
#include "engine/clip.h"

#include <algorithm>

namespace {
// -1 as a sequence argument keeps the current sequence.
constexpr int kKeepSequence = -1;

// Negative indices are rejected before the cast, so -1 cannot wrap to a huge size_t and pass.
bool InRange(int index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count;
}
}  // namespace

OClip::OClip() { Reset(); }

OClip::OClip(const OClip* source) : OClip() { CopyFrom(source); }

OClip::~OClip() { Clear(); }

void OClip::Reset() {
  width = height = 0;
  x = y = z = 0;
  vx = vy = vz = 0;
  currentFrame = frameCount = 0;
  currentSequence = sequenceCount = 0;
  visible = true;
  stopped = false;
  moves = true;
  subPixel = false;
  parent = nullptr;
  // One null entry, so layers[0] exists for SetLayer0 and for the parent's copy of it.
  layers.assign(1, nullptr);
  forceRedraw = false;
  lifetime = kLifetimeUnlimited;
  frameDelay = kDefaultFrameDelay;
  frameTimer = 0;
}

void OClip::Clear() {
  while (!sequences.empty()) sequences.pop_back();
  while (!frames.empty()) frames.pop_back();
  // layers holds pointers into frames, so it is emptied along with them; Reset restores its single
  // entry.
  layers.clear();
}

void OClip::EmptyAndReset() {
  Clear();
  Reset();
}

void OClip::SetLayer0(OBitmap* picture) {
  // Clear leaves layers empty, so the slot is recreated before the write.
  if (layers.empty()) layers.push_back(nullptr);
  layers[0] = picture;
}

const OBitmap* OClip::FirstPicture() const {
  if (!frames.empty()) return frames.front().get();
  if (!sequences.empty()) return sequences.front()->FirstPicture();
  return nullptr;
}

OClip* OClip::CurrentSequence() const {
  return InRange(currentSequence, sequences.size()) ? sequences[currentSequence].get()
                                                    : nullptr;
}

OClip* OClip::AddFrame(OBitmap* picture) {
  // A clip holds only one kind, so adding a frame to a clip with sequences discards them and
  // resets position and timing.
  if (!sequences.empty()) EmptyAndReset();
  if (picture == nullptr) return this;
  // Size only grows: frames of 32x16 then 16x40 leave 32x40.
  width = std::max(width, picture->pixels->width);
  height = std::max(height, picture->pixels->height);
  frames.emplace_back(picture);
  frameCount = static_cast<std::int32_t>(frames.size());
  // layers[0] keeps showing the first frame, not the new one, until SetFrame picks another.
  SetLayer0(frames.front().get());
  // A sequence built frame by frame also sizes its owner and gives it a picture to draw.
  if (parent != nullptr) {
    parent->width = std::max(parent->width, width);
    parent->height = std::max(parent->height, height);
    parent->SetLayer0(layers[0]);
  }
  return this;
}

OClip* OClip::AddSequence() {
  if (!frames.empty()) EmptyAndReset();
  sequences.push_back(std::make_unique<OClip>());
  OClip* sequence = sequences.back().get();
  sequence->parent = this;
  sequenceCount = static_cast<std::int32_t>(sequences.size());
  return sequence;
}

void OClip::SetFrame(int frame, int sequence) {
  if (!frames.empty()) {
    frameTimer = 0;
    // An out-of-range frame shows frame 0: with 5 frames, frame 5 becomes 0, which is how
    // ActionNext loops.
    currentFrame = InRange(frame, frames.size()) ? frame : 0;
    OnFrameChanged();
    SetLayer0(frames[currentFrame].get());
    if (parent != nullptr) {
      parent->SetLayer0(layers[0]);
      parent->OnFrameChanged();
    }
    return;
  }
  if (sequences.empty()) return;
  sequenceCount = static_cast<std::int32_t>(sequences.size());
  // kKeepSequence keeps the current sequence unless it is out of range; any other value selects
  // that sequence, falling back to 0.
  if (sequence != kKeepSequence || !InRange(currentSequence, sequences.size())) {
    currentSequence = InRange(sequence, sequences.size()) ? sequence : 0;
  }
  // The child's SetFrame also pushes its picture into this clip's layers[0]; this clip then
  // mirrors the child's frame count and current frame.
  OClip* shown = sequences[currentSequence].get();
  frameCount = shown->frameCount;
  shown->SetFrame(frame, kKeepSequence);
  currentFrame = shown->currentFrame;
  OnFrameChanged();
}

void OClip::SetFrameAction(int action, int param1, int param2, int frame, int sequence) {
  if (!frames.empty()) {
    OBitmap& target = InRange(frame, frames.size()) ? *frames[frame] : *frames.back();
    target.frameAction = action;
    target.actionParam1 = param1;
    target.actionParam2 = param2;
    return;
  }
  if (sequences.empty()) return;
  sequenceCount = static_cast<std::int32_t>(sequences.size());
  OClip* target = sequences[InRange(sequence, sequences.size()) ? sequence : 0].get();
  target->SetFrameAction(action, param1, param2, frame, sequence);
}

void OClip::SetColorKey(int color) {
  for (auto& frame : frames) frame->SetColorKey(color);
  for (auto& sequence : sequences) sequence->SetColorKey(color);
}

void OClip::SetTransparency(int level) {
  for (auto& frame : frames) frame->transparency = level;
  for (auto& sequence : sequences) sequence->SetTransparency(level);
}

void OClip::Update(int elapsed) {
  // Counts down to 0 and stays there; kLifetimeUnlimited and 0 are left alone, and 50 with elapsed
  // 80 becomes 0.
  if (lifetime > 0) lifetime = lifetime > elapsed ? lifetime - elapsed : 0;
  if (frames.empty()) {
    // A clip with sequences advances only its current sequence; its own frameTimer does not move.
    if (OClip* shown = CurrentSequence()) shown->Update(elapsed);
    return;
  }
  frameTimer += elapsed;
  if (frameTimer < frameDelay) return;
  // A sequence takes its parent's stopped flag before the action and hands it back after, so a
  // stop holds for whichever sequence is shown next.
  if (parent != nullptr) stopped = parent->stopped;
  if (!InRange(currentFrame, frames.size())) currentFrame = 0;
  const OBitmap& frame = *frames[currentFrame];
  RunFrameAction(frame.frameAction, frame.actionParam1, frame.actionParam2);
  if (parent != nullptr) parent->stopped = stopped;
  // Whatever the timer ran past the delay is dropped, not carried over.
  frameTimer = 0;
}

void OClip::RunFrameAction(int action, int param1, int param2) {
  // For a sequence, kill and event go to the parent, so the whole clip ends or receives the event.
  OClip* owner = parent != nullptr ? parent : this;
  switch (action) {
    case ActionNext:
      Advance();
      break;
    case ActionStop:
      stopped = true;
      break;
    case ActionKill:
      owner->lifetime = 0;
      owner->OnExpire();
      break;
    // ActionGoto is skipped while stopped, whereas ActionGotoStop jumps even when stopped and then
    // stops.
    case ActionGoto:
      if (!stopped) Jump(param1, param2, kKeepSequence);
      break;
    case ActionGotoStop:
      Jump(param1, param2, kGotoSelf);
      stopped = true;
      break;
    case ActionEvent:
      owner->OnFrameEvent(param1, param2);
      Advance();
      break;
    default:
      break;
  }
}

void OClip::Jump(int frame, int sequence, int self) {
  // Goto passes kKeepSequence as self and GotoStop passes kGotoSelf, so -1 or 1000 stays in this
  // clip; any other value makes the parent show that sequence (0 when out of range). A clip
  // without a parent always jumps within itself.
  if (parent != nullptr && sequence != self) {
    parent->SetFrame(frame, sequence);
  } else {
    SetFrame(frame, kKeepSequence);
  }
}

void OClip::Advance() {
  if (!stopped && frames.size() >= 2) SetFrame(currentFrame + 1, kKeepSequence);
}

void OClip::CopyFrom(const OClip* source) {
  // A source holding both frames and sequences, or null, leaves this clip untouched.
  if (source == nullptr || (!source->frames.empty() && !source->sequences.empty())) return;
  // Copying from this clip or from one of its own sequences would delete the
  // source while it is read.
  for (const OClip* owner = source; owner != nullptr; owner = owner->parent) {
    if (owner == this) return;
  }
  EmptyAndReset();
  width = source->width;
  height = source->height;
  for (const auto& frame : source->frames) {
    auto copy = std::make_unique<OBitmap>(frame.get());
    // The action fields are set separately after the picture is copied.
    copy->frameAction = frame->frameAction;
    copy->actionParam1 = frame->actionParam1;
    copy->actionParam2 = frame->actionParam2;
    frames.push_back(std::move(copy));
  }
  frameCount = static_cast<std::int32_t>(frames.size());
  if (!frames.empty()) SetLayer0(frames.front().get());
  for (const auto& sequence : source->sequences) {
    // Copies recurse through OClip(const OClip*), whose Reset leaves parent null, so it is set to
    // this clip afterwards.
    sequences.push_back(std::make_unique<OClip>(sequence.get()));
    sequences.back()->parent = this;
  }
  sequenceCount = static_cast<std::int32_t>(sequences.size());
  // A clip of sequences takes the first sequence's frame count and first picture without calling
  // SetFrame; currentSequence stays 0.
  if (frames.empty() && !sequences.empty()) {
    const OClip& first = *sequences.front();
    frameCount = first.frameCount;
    if (frameCount != 0 && !first.frames.empty()) SetLayer0(first.frames.front().get());
  }
}
