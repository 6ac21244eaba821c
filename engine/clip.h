#pragma once
// The engine's animated sprite: a list of frames (pictures with offsets and a
// frame action each), or a list of sequences (child clips, one of them current),
// plus the position, depth, velocity, visibility and lifetime that the screen
// engine moves and draws it by. Loaded from clip files or built in code.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bitmap.h"

// What a clip does once a frame has been shown for the frame delay. Stored in
// the frame's OBitmap::frameAction with OBitmap::actionParam1 and actionParam2.
enum FrameAction : std::int32_t {
  ActionNext = 0,      // next frame, after the last frame 0
  ActionStop = 1,      // the clip stops
  ActionKill = 2,      // the clip (or its parent) ends: lifetime 0, OnExpire
  ActionGoto = 3,      // jump to frame param1 of sequence param2 (-1: this sequence)
  ActionGotoStop = 4,  // the same jump, 1000 meaning this clip, then stop
  ActionEvent = 5,     // OnFrameEvent(param1, param2), then as ActionNext
};

// ActionGotoStop's second parameter that names the clip itself.
inline constexpr int kGotoSelf = 1000;
// Default for OClip::frameDelay, in milliseconds.
inline constexpr int kDefaultFrameDelay = 100;
// OClip::lifetime meaning "never ends".
inline constexpr int kLifetimeUnlimited = -1;

class OClip {
 public:
  // An empty clip with the defaults below.
  OClip();
  // An empty clip, then CopyFrom(source).
  explicit OClip(const OClip* source);
  OClip(const OClip&) = delete;
  OClip& operator=(const OClip&) = delete;
  virtual ~OClip();

  // Replaces the clip's contents by a clip file; true on success. What was
  // read before a failure stays in the clip.
  virtual bool LoadFromFile(const char* path);
  // Makes this clip a copy of the source whose frames share the source's
  // pixels; position, state and timing start afresh.
  virtual void CopyFrom(const OClip* source);
  // Hooks of the waypoint walk; nothing in the program starts one.
  virtual void OnWaypoint() {}
  virtual void OnPathEnd() {}
  // Raised by ActionEvent on the parent, or on the clip itself without one.
  virtual void OnFrameEvent(int /*param1*/, int /*param2*/) {}
  // Called when ActionKill ends the clip and by the screen engine right
  // before it removes an ended clip.
  virtual void OnExpire() {}
  // Advances the lifetime and the frame animation by the elapsed time.
  virtual void Update(int elapsed);
  // Called by SetFrame after the shown frame was set.
  virtual void OnFrameChanged() {}

  // Every field back to its default (layers: one null entry); frees nothing,
  // so it follows Clear.
  void Reset();
  // Deletes every sequence and frame (last first) and empties the layers.
  void Clear();
  // Appends a frame; the clip owns the picture from now on. A clip with
  // sequences is emptied and reset first; null is ignored.
  OClip* AddFrame(OBitmap* picture);
  // Appends an empty child sequence and returns it (owned by this clip). A
  // clip with frames is emptied and reset first.
  OClip* AddSequence();
  // Shows a frame (of the given sequence, -1 keeping the current one).
  // Numbers out of range show frame 0 (sequence 0).
  void SetFrame(int frame, int sequence);
  // Stores an action on a frame; frame out of range means the last frame,
  // sequence out of range the first sequence.
  void SetFrameAction(int action, int param1, int param2, int frame, int sequence);
  // OBitmap::SetColorKey on every frame, through every sequence.
  void SetColorKey(int color);
  // Blend level (0 opaque to 255) of every frame, through every sequence.
  void SetTransparency(int level);

  // The sequence that is shown, or null for a clip without sequences.
  OClip* CurrentSequence() const;
  // The picture of the first frame, through the first sequences; null for a
  // clip without frames.
  const OBitmap* FirstPicture() const;

  std::int32_t width;   // largest frame width added so far
  std::int32_t height;  // largest frame height added so far
  double x, y, z;       // position on the screen; larger z lies further back
  double vx, vy, vz;    // pixels per frame interval
  std::int32_t currentFrame;     // of the frames, or of the current sequence
  std::int32_t frameCount;       // of the frames, or of the current sequence
  std::int32_t currentSequence;
  std::int32_t sequenceCount;
  bool visible;
  bool stopped;   // the animation does not advance
  bool moves;     // the screen engine applies the velocity
  bool subPixel;  // never set by the program
  std::vector<std::unique_ptr<OBitmap>> frames;
  std::vector<std::unique_ptr<OClip>> sequences;
  OClip* parent;                 // for a sequence: the clip that owns it
  std::vector<OBitmap*> layers;  // drawn in order, not owned; 0 = shown frame
  bool forceRedraw;
  std::int32_t lifetime;    // ms; kLifetimeUnlimited, or 0 = ended
  std::int32_t frameDelay;  // ms each frame is shown

  std::int32_t frameTimer;  // ms the current frame has been shown

 private:
  void RunFrameAction(int action, int param1, int param2);
  // A jump of ActionGoto / ActionGotoStop; `self` is the sequence value that
  // means this clip rather than the parent.
  void Jump(int frame, int sequence, int self);
  // ActionNext: the next frame unless stopped or there is nothing to cycle.
  void Advance();
  void SetLayer0(OBitmap* picture);
  void EmptyAndReset();
};
