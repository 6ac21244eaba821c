/*
 * Tests OClip, an animated picture that holds either frames of its own or sequences, which are
 * child clips of frames whose shown frame is mirrored into the parent. A default frame delay of
 * 100 ms is used, and on each tick a frame action can advance, stop, kill, raise an event or jump.
 * An action in a sequence reaches the parent clip. RecordingClip records the handlers those
 * actions call. Further tests cover out-of-range arguments to SetFrame and SetFrameAction,
 * building and sizing, copies that share pixel storage with their source, the spread of colour key
 * and transparency, lifetime countdown, empty clips and FirstPicture.
 */
#include "engine/clip.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/engine/clip_fixtures.h"

namespace {

constexpr int kTick = 30;

// Records the calls of the handlers that the frame actions raise.
class RecordingClip : public OClip {
 public:
  // param1 and param2 are the frame's actionParam1 and actionParam2.
  void OnFrameEvent(int param1, int param2) override { events.push_back({param1, param2}); }
  void OnExpire() override { ++expired; }
  void OnFrameChanged() override { ++frameChanges; }

  struct Event {
    int param1, param2;
  };
  std::vector<Event> events;
  int expired = 0;
  int frameChanges = 0;
};

// A clip of `sequences` sequences of `frames` frames each, all ActionNext.
void AddSequences(OClip& clip, int sequences, int frames) {
  // AddSequence returns the new child clip, which AddFrames then fills with frames of colour 1 to
  // `frames`.
  for (int s = 0; s < sequences; ++s) AddFrames(*clip.AddSequence(), frames);
}

TEST(ClipAnimation, ThreeFramesEachShownFor120MsAt30MsTicks) {
  OClip clip;
  AddFrames(clip, 3);
  std::vector<int> shown;
  for (int tick = 0; tick < 12; ++tick) {
    clip.Update(kTick);
    shown.push_back(clip.currentFrame);
  }
  // The 100 ms delay passes on every fourth 30 ms tick; the 20 ms beyond it
  // are dropped, so each frame shows for 120 ms.
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0}));
  // layers[0] points at the bitmap of the frame being shown.
  EXPECT_EQ(clip.layers[0], clip.frames[0].get());
}

// 250 ms passes the 100 ms delay, but only one frame is advanced and the timer goes back to 0
// rather than keeping 150. After that, 99 ms is still short of the delay.
TEST(ClipAnimation, LongTickAdvancesOneFrameAndDropsTheRest) {
  OClip clip;
  AddFrames(clip, 3);
  clip.Update(250);
  EXPECT_EQ(clip.currentFrame, 1);
  EXPECT_EQ(clip.frameTimer, 0);
  clip.Update(99);
  EXPECT_EQ(clip.currentFrame, 1);
  EXPECT_EQ(clip.frameTimer, 99);
}

// ActionNext on the only frame wraps to frame 0 itself.
TEST(ClipAnimation, SingleNextFrameNeverChangesNorStops) {
  OClip clip;
  AddFrames(clip, 1);
  for (int i = 0; i < 20; ++i) clip.Update(kTick);
  EXPECT_EQ(clip.currentFrame, 0);
  EXPECT_FALSE(clip.stopped);
  EXPECT_EQ(clip.layers[0], clip.frames[0].get());
}

// The first 100 ms moves from frame 0 to frame 1, and the second runs frame 1's stop. Clearing
// stopped lets the next delay run that stop again.
TEST(ClipAnimation, StopFrameStopsAndKeepsItsFrame) {
  OClip clip;
  AddFrames(clip, 3);
  clip.SetFrameAction(ActionStop, 0, 0, 1, -1);
  clip.Update(100);
  EXPECT_EQ(clip.currentFrame, 1);
  clip.Update(100);
  EXPECT_TRUE(clip.stopped);
  EXPECT_EQ(clip.currentFrame, 1);
  clip.Update(100);
  EXPECT_EQ(clip.currentFrame, 1);
  clip.stopped = false;
  clip.Update(100);  // frame 1 runs its stop again
  EXPECT_TRUE(clip.stopped);
}

// A stopped clip does not advance, whatever time passes.
TEST(ClipAnimation, StoppedClipKeepsItsFrame) {
  OClip clip;
  AddFrames(clip, 3);
  clip.stopped = true;
  clip.Update(300);
  EXPECT_EQ(clip.currentFrame, 0);
}

// 99 ms is short of the delay, so the kill has not run. The next 1 ms completes 100 ms: lifetime
// drops to 0 and OnExpire is called once.
TEST(ClipActions, KillEndsTheClipItselfWithoutParent) {
  RecordingClip clip;
  AddFrames(clip, 2, ActionKill);
  clip.Update(99);
  EXPECT_EQ(clip.lifetime, kLifetimeUnlimited);
  clip.Update(1);
  EXPECT_EQ(clip.lifetime, 0);
  EXPECT_EQ(clip.expired, 1);
}

// The kill on frame 0 of sequence 1 ends the outer clip; the sequence's own lifetime stays
// unlimited.
TEST(ClipActions, KillInASequenceEndsTheParent) {
  RecordingClip clip;
  AddSequences(clip, 2, 2);
  clip.SetFrameAction(ActionKill, 0, 0, 0, 1);
  clip.SetFrame(0, 1);
  clip.Update(100);
  EXPECT_EQ(clip.lifetime, 0);
  EXPECT_EQ(clip.expired, 1);
  EXPECT_EQ(clip.sequences[1]->lifetime, kLifetimeUnlimited);
}

// The event's parameters 7 and -4 go to the outer clip's OnFrameEvent. The sequence then moves to
// frame 1, and the outer clip's layer follows it.
TEST(ClipActions, EventGoesToTheParentThenActsAsNext) {
  RecordingClip clip;
  AddSequences(clip, 1, 3);
  clip.SetFrameAction(ActionEvent, 7, -4, 0, 0);
  clip.SetFrame(0, 0);
  clip.Update(100);
  ASSERT_EQ(clip.events.size(), 1u);
  EXPECT_EQ(clip.events[0].param1, 7);
  EXPECT_EQ(clip.events[0].param2, -4);
  EXPECT_EQ(clip.sequences[0]->currentFrame, 1);
  EXPECT_EQ(clip.layers[0], clip.sequences[0]->frames[1].get());
}

TEST(ClipActions, EventWithoutParentGoesToTheClip) {
  RecordingClip clip;
  AddFrames(clip, 2, ActionEvent);
  clip.SetFrameAction(ActionEvent, 3, 5, 0, -1);
  clip.Update(100);
  ASSERT_EQ(clip.events.size(), 1u);
  EXPECT_EQ(clip.events[0].param1, 3);
  EXPECT_EQ(clip.events[0].param2, 5);
  EXPECT_EQ(clip.currentFrame, 1);
}

struct GotoCase {
  const char* name;
  int action;
  int param2;
  int sequences;      // of the outer clip
  bool startStopped;  // the outer clip's stopped flag before the jump
  int wantSequence;
  int wantFrame;      // in the shown sequence
  bool wantStopped;
};

// gtest prints the case name instead of the struct's bytes.
void PrintTo(const GotoCase& c, std::ostream* os) { *os << c.name; }

class ClipGoto : public ::testing::TestWithParam<GotoCase> {};

// Frame 0 of sequence 1 jumps to frame 2 (param1) with the case's action.
TEST_P(ClipGoto, JumpsWhereTheParametersSay) {
  // Each sequence has four frames. Sequence 1 is shown at frame 0, and that frame jumps to frame 2
  // with param2 choosing the sequence. Update(100) passes the delay and runs the jump.
  const GotoCase& c = GetParam();
  OClip clip;
  AddSequences(clip, c.sequences, 4);
  clip.SetFrame(0, 1);
  clip.SetFrameAction(c.action, 2, c.param2, 0, 1);
  clip.stopped = c.startStopped;
  clip.Update(100);
  EXPECT_EQ(clip.currentSequence, c.wantSequence);
  OClip& shown = *clip.sequences[clip.currentSequence];
  EXPECT_EQ(shown.currentFrame, c.wantFrame);
  EXPECT_EQ(clip.layers[0], shown.frames[c.wantFrame].get());
  EXPECT_EQ(clip.stopped, c.wantStopped);
}

// A param2 of -1 keeps sequence 1. A sequence past the end, such as 3 with only two sequences,
// falls back to 0. Goto is skipped on a stopped clip, while GotoStop jumps even then and leaves
// the clip stopped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipGoto,
    ::testing::Values(
        GotoCase{"GotoMinusOneStaysInTheSequence", ActionGoto, -1, 2, false, 1, 2, false},
        GotoCase{"GotoThreeSwitchesTheParent", ActionGoto, 3, 4, false, 3, 2, false},
        GotoCase{"GotoMissingSequenceShowsSequenceZero", ActionGoto, 3, 2, false, 0, 2, false},
        GotoCase{"GotoDoesNothingWhenStopped", ActionGoto, 3, 4, true, 1, 0, true},
        GotoCase{"GotoStopSelfJumpsInTheClipAndStops", ActionGotoStop, kGotoSelf, 4, false, 1, 2,
                 true},
        GotoCase{"GotoStopMinusOneKeepsTheParentsSequence", ActionGotoStop, -1, 4, false, 1, 2,
                 true},
        GotoCase{"GotoStopJumpsEvenWhenStopped", ActionGotoStop, 3, 4, true, 3, 2, true}),
    [](const ::testing::TestParamInfo<GotoCase>& info) { return info.param.name; });

// With no sequences, param2 (7) has nothing to choose and only the frame jump happens.
TEST(ClipGotoNoParent, GotoJumpsWithinTheClip) {
  OClip clip;
  AddFrames(clip, 5);
  clip.SetFrameAction(ActionGoto, 3, 7, 0, -1);
  clip.Update(100);
  EXPECT_EQ(clip.currentFrame, 3);
}

// 60 ms does not pass the delay, so the new flag has not reached the sequence. The next 60 ms
// makes 120, and at that change the sequence copies the flag and keeps frame 0. Clearing the flag
// lets the next 100 ms advance it.
TEST(ClipSequences, StoppingTheOuterClipTakesEffectAtTheSequencesNextFrameChange) {
  OClip clip;
  AddSequences(clip, 1, 3);
  clip.SetFrame(0, 0);
  clip.Update(60);
  clip.stopped = true;
  EXPECT_FALSE(clip.sequences[0]->stopped);
  clip.Update(60);  // the delay has passed: the sequence takes the flag and stays
  EXPECT_TRUE(clip.sequences[0]->stopped);
  EXPECT_EQ(clip.sequences[0]->currentFrame, 0);
  clip.stopped = false;
  clip.Update(100);
  EXPECT_EQ(clip.sequences[0]->currentFrame, 1);
  EXPECT_FALSE(clip.sequences[0]->stopped);
}

// A stop in a sequence is raised on the parent clip.
TEST(ClipSequences, StopInASequenceStopsTheParent) {
  OClip clip;
  AddSequences(clip, 1, 3);
  clip.SetFrameAction(ActionStop, 0, 0, 0, 0);
  clip.SetFrame(0, 0);
  clip.Update(100);
  EXPECT_TRUE(clip.stopped);
}

// With five frames, 7 and 5 are too high and -1 too low, and each falls back to frame 0. A valid
// SetFrame also clears frameTimer.
TEST(ClipSetFrame, OutOfRangeFramesShowFrameZero) {
  RecordingClip clip;
  AddFrames(clip, 5);
  for (int frame : {7, 5, -1}) {
    clip.SetFrame(2, -1);
    clip.SetFrame(frame, -1);
    EXPECT_EQ(clip.currentFrame, 0) << frame;
    EXPECT_EQ(clip.layers[0], clip.frames[0].get()) << frame;
  }
  clip.frameTimer = 50;
  clip.SetFrame(4, 9);  // the sequence argument means nothing to a clip of frames
  EXPECT_EQ(clip.currentFrame, 4);
  EXPECT_EQ(clip.frameTimer, 0);
}

// SetFrame copies the chosen sequence's frame count (3) and frame into the outer clip. A sequence
// of -1 keeps the current one, and 8 is out of range, so it falls back to sequence 0 with two
// frames.
TEST(ClipSetFrame, SequenceMirrorsIntoTheOuterClip) {
  RecordingClip clip;
  AddSequences(clip, 3, 2);
  clip.sequences[2]->AddFrame(SolidPicture(4, 4, 9));  // three frames
  clip.frameChanges = 0;
  clip.SetFrame(1, 2);
  EXPECT_EQ(clip.currentSequence, 2);
  EXPECT_EQ(clip.frameCount, 3);
  EXPECT_EQ(clip.currentFrame, 1);
  EXPECT_EQ(clip.layers[0], clip.sequences[2]->frames[1].get());
  EXPECT_EQ(clip.frameChanges, 2);  // once as the sequence's parent, once itself
  clip.SetFrame(0, -1);
  EXPECT_EQ(clip.currentSequence, 2);
  clip.SetFrame(0, 8);
  EXPECT_EQ(clip.currentSequence, 0);
  EXPECT_EQ(clip.frameCount, 2);
}

// Frame 99 is past the end of five frames, so the action goes on frame 4.
TEST(ClipSetFrameAction, OutOfRangeFrameMeansTheLastFrame) {
  OClip clip;
  AddFrames(clip, 5);
  clip.SetFrameAction(ActionGoto, 1, 2, 99, -1);
  EXPECT_EQ(clip.frames[4]->frameAction, ActionGoto);
  EXPECT_EQ(clip.frames[4]->actionParam1, 1);
  EXPECT_EQ(clip.frames[4]->actionParam2, 2);
  EXPECT_EQ(clip.frames[0]->frameAction, ActionNext);
}

// Sequence 5 does not exist, so sequence 0 gets the stop; an in-range 1 is used as given.
TEST(ClipSetFrameAction, OutOfRangeSequenceMeansTheFirst) {
  OClip clip;
  AddSequences(clip, 2, 2);
  clip.SetFrameAction(ActionStop, 0, 0, 1, 5);
  EXPECT_EQ(clip.sequences[0]->frames[1]->frameAction, ActionStop);
  clip.SetFrameAction(ActionKill, 0, 0, 0, 1);
  EXPECT_EQ(clip.sequences[1]->frames[0]->frameAction, ActionKill);
}

// Switching to sequences clears the frames and resets position, velocity, visibility, delay,
// lifetime and size. layers keeps one null entry until a sequence has a frame.
TEST(ClipBuilding, AddSequenceOnAClipWithFramesEmptiesAndResetsIt) {
  OClip clip;
  AddFrames(clip, 3);
  clip.x = 5;
  clip.vy = 2;
  clip.visible = false;
  clip.frameDelay = 40;
  clip.lifetime = 300;
  OClip* sequence = clip.AddSequence();
  EXPECT_TRUE(clip.frames.empty());
  EXPECT_EQ(clip.sequences.size(), 1u);
  EXPECT_EQ(sequence->parent, &clip);
  EXPECT_EQ(clip.sequenceCount, 1);
  EXPECT_EQ(clip.x, 0);
  EXPECT_EQ(clip.vy, 0);
  EXPECT_TRUE(clip.visible);
  EXPECT_EQ(clip.frameDelay, kDefaultFrameDelay);
  EXPECT_EQ(clip.lifetime, kLifetimeUnlimited);
  EXPECT_EQ(clip.width, 0);
  ASSERT_EQ(clip.layers.size(), 1u);
  EXPECT_EQ(clip.layers[0], nullptr);
}

// Adding a frame drops all sequences and sizes the clip from the new picture.
TEST(ClipBuilding, AddFrameOnAClipWithSequencesEmptiesItFirst) {
  OClip clip;
  AddSequences(clip, 2, 2);
  clip.AddFrame(SolidPicture(3, 2, 0));
  EXPECT_TRUE(clip.sequences.empty());
  EXPECT_EQ(clip.frames.size(), 1u);
  EXPECT_EQ(clip.frameCount, 1);
  EXPECT_EQ(clip.width, 3);
  EXPECT_EQ(clip.height, 2);
}

// A null picture is not stored. Width and height are each the largest over all frames, 5 x 7 here,
// and the parent takes the largest over its sequences, 9 x 7. The parent's layer ends on the last
// sequence given a frame.
TEST(ClipBuilding, SizeIsTheLargestFrameAndGrowsTheParent) {
  OClip clip;
  OClip* first = clip.AddSequence();
  first->AddFrame(SolidPicture(5, 2, 0));
  first->AddFrame(nullptr);
  first->AddFrame(SolidPicture(3, 7, 0));
  clip.AddSequence()->AddFrame(SolidPicture(9, 1, 0));
  EXPECT_EQ(first->frames.size(), 2u);
  EXPECT_EQ(first->width, 5);
  EXPECT_EQ(first->height, 7);
  EXPECT_EQ(clip.width, 9);
  EXPECT_EQ(clip.height, 7);
  EXPECT_EQ(first->layers[0], first->frames[0].get());
  EXPECT_EQ(clip.layers[0], clip.sequences[1]->frames[0].get());
}

// The copy starts at sequence 0, frame 0, and does not copy position or the stopped flag. Each
// frame shares its pixel buffer with the source, so shareCount is 1 while the copy lives and 0
// after it is freed. The source's pixels still read colour 2 after that, the colour of every frame
// 1.
TEST(ClipCopy, CopyOfTenSequencesShowsFrameZeroAndSharesPixels) {
  auto source = std::make_unique<OClip>();
  AddSequences(*source, 10, 2);
  source->SetFrame(1, 6);
  source->x = 40;
  source->stopped = true;
  source->sequences[3]->frames[1]->xOffset = 7;
  source->SetFrameAction(ActionGoto, 1, 4, 1, 3);

  auto copy = std::make_unique<OClip>(source.get());
  EXPECT_EQ(copy->sequenceCount, 10);
  EXPECT_EQ(copy->currentSequence, 0);
  EXPECT_EQ(copy->currentFrame, 0);
  EXPECT_EQ(copy->frameCount, 2);
  EXPECT_EQ(copy->x, 0);
  EXPECT_FALSE(copy->stopped);
  EXPECT_EQ(copy->width, source->width);
  EXPECT_EQ(copy->layers[0], copy->sequences[0]->frames[0].get());
  const OBitmap& copied = *copy->sequences[3]->frames[1];
  const OBitmap& original = *source->sequences[3]->frames[1];
  EXPECT_EQ(copied.pixels, original.pixels);
  EXPECT_EQ(original.pixels->shareCount, 1);
  EXPECT_EQ(copied.xOffset, 7);
  EXPECT_EQ(copied.frameAction, ActionGoto);
  EXPECT_EQ(copied.actionParam1, 1);
  EXPECT_EQ(copied.actionParam2, 4);
  for (const auto& sequence : copy->sequences) EXPECT_EQ(sequence->parent, copy.get());

  copy.reset();
  EXPECT_EQ(original.pixels->shareCount, 0);
  EXPECT_EQ(PixelAt(original, 3, 3), 2);
}

// Key, transparency and offsets are copied frame by frame, but the copy shows frame 0 rather than
// the source's frame 1.
TEST(ClipCopy, CopyOfFramesKeepsKeysTransparencyAndOffsets) {
  OClip source;
  AddFrames(source, 2);
  source.frames[1]->colorKey = 0x123456;
  source.frames[1]->transparency = 80;
  source.frames[1]->yOffset = -3;
  source.SetFrame(1, -1);
  OClip copy(&source);
  ASSERT_EQ(copy.frames.size(), 2u);
  EXPECT_EQ(copy.frameCount, 2);
  EXPECT_EQ(copy.currentFrame, 0);
  EXPECT_EQ(copy.layers[0], copy.frames[0].get());
  EXPECT_EQ(copy.frames[1]->colorKey, 0x123456);
  EXPECT_EQ(copy.frames[1]->transparency, 80);
  EXPECT_EQ(copy.frames[1]->yOffset, -3);
  EXPECT_EQ(copy.frames[1]->pixels, source.frames[1]->pixels);
}

// A null source, the clip itself and one of its own sequences are all ignored.
TEST(ClipCopy, NullOrOwnSequenceSourceChangesNothing) {
  OClip clip;
  AddSequences(clip, 2, 3);
  clip.CopyFrom(nullptr);
  clip.CopyFrom(&clip);
  clip.CopyFrom(clip.sequences[1].get());
  EXPECT_EQ(clip.sequences.size(), 2u);
  EXPECT_EQ(clip.sequences[1]->frames.size(), 3u);
}

// After the refused copy, the target still holds its own single frame.
TEST(ClipCopy, SourceHoldingFramesAndSequencesIsRefused) {
  OClip source;
  AddFrames(source, 2);
  // Only a hand-made clip can hold both; the copy refuses it.
  source.sequences.push_back(std::make_unique<OClip>());
  OClip copy;
  AddFrames(copy, 1);
  copy.CopyFrom(&source);
  EXPECT_EQ(copy.frames.size(), 1u);
}

// -1 takes each frame's own top-left colour: 2 for every frame 1 and 1 for every frame 0.
TEST(ClipLooks, ColorKeyReachesEveryFrameOfEverySequence) {
  OClip clip;
  AddSequences(clip, 2, 2);
  clip.SetColorKey(-1);
  EXPECT_EQ(clip.sequences[0]->frames[1]->colorKey, 2);  // its own top-left colour
  EXPECT_EQ(clip.sequences[1]->frames[0]->colorKey, 1);
  clip.SetColorKey(0xABCDEF);
  EXPECT_EQ(clip.sequences[1]->frames[1]->colorKey, 0xABCDEF);
}

TEST(ClipLooks, TransparencyReachesEveryFrameOfEverySequence) {
  OClip clip;
  AddSequences(clip, 2, 2);
  clip.SetTransparency(120);
  for (auto& sequence : clip.sequences) {
    for (auto& frame : sequence->frames) EXPECT_EQ(frame->transparency, 120);
  }
}

// 50 - 30 = 20, then 20 - 30 stops at 0 instead of going below it.
TEST(ClipLifetime, PositiveLifetimeCountsDownToZero) {
  OClip clip;
  AddFrames(clip, 2);
  clip.lifetime = 50;
  clip.Update(30);
  EXPECT_EQ(clip.lifetime, 20);
  clip.Update(30);
  EXPECT_EQ(clip.lifetime, 0);
  clip.Update(30);
  EXPECT_EQ(clip.lifetime, 0);
}

TEST(ClipLifetime, UnlimitedStaysUnlimited) {
  OClip clip;
  clip.Update(1000);
  EXPECT_EQ(clip.lifetime, kLifetimeUnlimited);
}

// The outer clip counts its lifetime down (40 - 30 = 10) while the sequence's frame timer gathers
// the same 30 ms.
TEST(ClipLifetime, SequencesCountDownOnTheirOwn) {
  OClip clip;
  AddSequences(clip, 1, 2);
  clip.lifetime = 40;
  clip.Update(30);
  EXPECT_EQ(clip.lifetime, 10);
  EXPECT_EQ(clip.sequences[0]->frameTimer, 30);
}

// None of these calls fails on a clip without pictures, and none of them changes its lifetime or
// layer.
TEST(ClipEmpty, OperationsOnAClipWithoutPicturesDoNothing) {
  OClip clip;
  clip.Update(500);
  clip.SetFrame(3, 2);
  clip.SetFrameAction(ActionKill, 0, 0, 0, 0);
  clip.SetColorKey(-1);
  clip.SetTransparency(10);
  EXPECT_EQ(clip.lifetime, kLifetimeUnlimited);
  EXPECT_EQ(clip.layers[0], nullptr);

  OClip withEmptySequence;
  withEmptySequence.AddSequence();
  withEmptySequence.Update(500);
  withEmptySequence.SetFrame(1, 0);
  EXPECT_EQ(withEmptySequence.frameCount, 0);
  EXPECT_EQ(withEmptySequence.layers[0], nullptr);
  OClip copy(&withEmptySequence);
  EXPECT_EQ(copy.sequences.size(), 1u);
  EXPECT_EQ(copy.layers[0], nullptr);
}

}  // namespace

// FirstPicture returns null when the clip is empty. Otherwise it returns frame 0, or follows the
// first sequence at each level down to a frame, here the inner clip's, even though a later
// sequence also holds a frame.
TEST(ClipFirstPicture, IsTheFirstFrameThroughTheFirstSequences) {
  OClip empty;
  EXPECT_EQ(empty.FirstPicture(), nullptr);
  OClip framed;
  // frames holds the added pictures through owning pointers, so the test does not delete them.
  auto* first = new OBitmap(4, 4);
  framed.AddFrame(first);
  framed.AddFrame(new OBitmap(4, 4));
  EXPECT_EQ(framed.FirstPicture(), first);
  OClip nested;
  OClip* outer = nested.AddSequence();
  OClip* inner = outer->AddSequence();
  inner->AddFrame(new OBitmap(2, 2));
  nested.AddSequence()->AddFrame(new OBitmap(3, 3));
  EXPECT_EQ(nested.FirstPicture(), inner->frames[0].get());
}
