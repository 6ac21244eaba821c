// The dirty-rectangle redraw and a dialog's redraw against the whole-screen
// redraw: the same scene is played on a DrawDirty screen, on a DrawFull screen
// ticked as a dialog is (it redraws only when something changed) and on a
// DrawFull screen redrawn whole after every tick, the reference. After every
// tick all three back buffers must be equal pixel for pixel. The window's
// picture of the first two must equal their back buffers too, so every
// repainted pixel was also copied out; the dialog copies itself out whole.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/clip_text.h"
#include "engine/controls.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "tests/engine/screen_fixtures.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_text_renderer.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kFullScreenTop = 300;  // where the reference lies in the window
constexpr int kDialogLeft = 400;     // where the dialog lies in the window
// Ticks of uneven length: one, two and five frame intervals.
const int kElapsed[] = {30, 45, 61, 30, 200, 33, 90};

struct FrameShape {
  int width;
  int height;
  int color;
  int xOffset = 0;
  int yOffset = 0;
  int action = ActionNext;
  bool masked = false;  // a mask fading from opaque (left) to clear (right)
};

OBitmap* MakePicture(const FrameShape& shape) {
  OBitmap* picture = SolidPicture(shape.width, shape.height, shape.color, shape.xOffset, shape.yOffset);
  picture->frameAction = shape.action;
  if (shape.masked) {
    unsigned char* mask = picture->MakeMask();
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x) {
        mask[shape.width * (shape.height - 1 - y) + x] =
            static_cast<unsigned char>(255 * x / shape.width);
      }
    }
  }
  return picture;
}

// One of the two screens with handles to its clips; handle i is the same
// clip on both screens.
struct World {
  std::unique_ptr<OEngine> screen;
  std::vector<OClip*> clips;
  OEngine* slot = nullptr;

  OClip* Add(std::unique_ptr<OClip> clip) {
    OClip* raw = clip.release();
    EXPECT_TRUE(screen->AddClip(raw));
    clips.push_back(raw);
    return raw;
  }
  void Remove(std::size_t handle) {
    screen->RemoveClip(clips[handle]);
    clips[handle] = nullptr;
  }
};

std::unique_ptr<OClip> FramesClip(const std::vector<FrameShape>& frames, double x, double y,
                                  double z = 0) {
  auto clip = std::make_unique<OClip>();
  for (const FrameShape& frame : frames) clip->AddFrame(MakePicture(frame));
  clip->x = x;
  clip->y = y;
  clip->z = z;
  return clip;
}

std::unique_ptr<OClip> SequencesClip(const std::vector<std::vector<FrameShape>>& sequences,
                                     double x, double y, double z = 0) {
  auto clip = std::make_unique<OClip>();
  for (const auto& frames : sequences) {
    OClip* sequence = clip->AddSequence();
    for (const FrameShape& frame : frames) sequence->AddFrame(MakePicture(frame));
  }
  clip->SetFrame(0, 0);
  clip->x = x;
  clip->y = y;
  clip->z = z;
  return clip;
}

class ScreenOracleTest : public ::testing::Test {
 protected:
  ScreenOracleTest() {
    for (OWindow* each : {&window, &dialogWindow, &fullWindow}) each->SetTickInterval(30);
    dirty.screen = std::make_unique<OEngine>(&window, 0, 0, kWidth, kHeight);
    dirty.screen->drawMode = DrawDirty;
    dialog.screen = std::make_unique<OEngine>(&dialogWindow, kDialogLeft, 0, kWidth, kHeight);
    full.screen = std::make_unique<OEngine>(&fullWindow, 0, kFullScreenTop, kWidth, kHeight);
  }

  // Runs the same change on every screen.
  void Each(const std::function<void(World&)>& change) {
    change(dirty);
    change(dialog);
    change(full);
  }

  void Start(int background = 0x000000) {
    Each([background](World& world) {
      world.screen->backgroundColor = background;
      world.screen->Show(&world.slot);
    });
    ExpectSame("after Show");
  }

  // `step` runs before tick t on both screens.
  void Play(int ticks, const std::function<void(World&, int)>& step) {
    for (int t = 0; t < ticks && !HasFailure(); ++t) {
      Each([&](World& world) { step(world, t); });
      const int elapsed = kElapsed[t % std::size(kElapsed)];
      dirty.screen->Tick(elapsed);
      dialog.screen->Tick(elapsed);
      // The reference skips only the redraw a covered screen skips.
      const bool skips = full.screen->skipNextRedraw;
      full.screen->Tick(elapsed);
      if (!skips) full.screen->RedrawAll();
      ExpectSame("tick " + std::to_string(t));
    }
  }

  void ExpectSame(const std::string& when) {
    ExpectDialogBlitsWhole(when);
    dialogBlits.push_back(DialogBlits().size());
    platform.blits.clear();  // only the window's picture is compared
    ExpectEqualToReference(*dirty.screen, "dirty redraw", when);
    ExpectEqualToReference(*dialog.screen, "dialog", when);
  }

  void ExpectEqualToReference(const OEngine& screen, const char* name, const std::string& when) {
    const OBitmap& a = *screen.backBuffer;
    const OBitmap& b = *full.screen->backBuffer;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int got = PixelAt(a, x, y);
        const int want = PixelAt(b, x, y);
        if (got != want) {
          ADD_FAILURE() << when << ": " << name << " left 0x" << std::hex << got << " at ("
                        << std::dec << x << ", " << y << "), a full redraw gives 0x" << std::hex
                        << want;
          return;
        }
        const int shown = platform.ScreenPixel(screen.originX + x, screen.originY + y);
        if (shown != got) {
          ADD_FAILURE() << when << ": the window shows 0x" << std::hex << shown << " at ("
                        << std::dec << x << ", " << y << ") of the " << name
                        << ", its back buffer holds 0x" << std::hex << got;
          return;
        }
      }
    }
  }

  // The dialog's blits since the last comparison.
  std::vector<FakePlatform::BlitRecord> DialogBlits() const {
    std::vector<FakePlatform::BlitRecord> found;
    for (const auto& blit : platform.blits) {
      if (blit.x >= kDialogLeft) found.push_back(blit);
    }
    return found;
  }

  void ExpectDialogBlitsWhole(const std::string& when) {
    for (const auto& blit : DialogBlits()) {
      EXPECT_EQ(blit.width * 1000 + blit.height, kWidth * 1000 + kHeight)
          << when << ": the dialog copied out " << blit.width << " x " << blit.height;
    }
  }

  FakePlatform platform;
  // A window object each, on one platform: a dialog redraws when another
  // screen blits to its window, as a real window has one screen ticking.
  OWindow window;
  OWindow dialogWindow;
  OWindow fullWindow;
  World dirty;
  World dialog;
  World full;
  std::vector<std::size_t> dialogBlits;  // how often the dialog copied itself out, per comparison
};

TEST_F(ScreenOracleTest, MovingClipsAcrossEveryEdgeAtFractionalSpeeds) {
  Each([](World& w) {
    w.Add(FramesClip({{30, 20, 0x203040}}, 40, 40, 5));
    w.Add(FramesClip({{12, 12, 0xFF0000}}, 0.5, 10, 1))->vx = -0.7;    // off the left edge
    w.Add(FramesClip({{12, 12, 0x00FF00, -3, 2}}, 50, 3.5, 1))->vy = -0.45;  // off the top
    OClip* diagonal = w.Add(FramesClip({{9, 14, 0x0000FF}}, -8.5, -6.25, 0));
    diagonal->vx = 1.3;
    diagonal->vy = 0.9;
    OClip* fast = w.Add(FramesClip({{16, 8, 0xFFFF00, 5, -4}}, 150, 120, 2));
    fast->vx = 2.5;
    fast->vy = 1.5;
    w.screen->SortByDepth();
  });
  Start();
  Play(60, [](World&, int) {});
}

TEST_F(ScreenOracleTest, OffsetRoundingNearZero) {
  // Truncation toward zero places a clip at x = -0.5 with offset 3 at
  // column 2, and one at x = 0.5 at column 3: tracking must use the same rule.
  Each([](World& w) {
    OClip* left = w.Add(FramesClip({{6, 6, 0xFF00FF, 3, 3}}, -0.5, -0.5));
    left->vx = 0.25;
    left->vy = 0.25;
    OClip* back = w.Add(FramesClip({{5, 5, 0x00FFFF, -2, -2}}, 1.75, 1.75));
    back->vx = -0.25;
    back->vy = -0.25;
  });
  Start(0x101010);
  Play(30, [](World&, int) {});
}

TEST_F(ScreenOracleTest, AnimatedClipsWithFramesOfDifferentSizesAndOffsets) {
  Each([](World& w) {
    w.Add(FramesClip({{40, 40, 0x808080}}, 60, 50, 10));
    OClip* pulse = w.Add(FramesClip(
        {{20, 20, 0xFF0000}, {8, 30, 0x00FF00, 6, -5}, {34, 6, 0x0000FF, -7, 7}}, 70, 60, 0));
    pulse->vx = 0.6;
    w.Add(SequencesClip({{{10, 10, 0xAA0000}, {14, 4, 0x00AA00, -2, 3}},
                         {{24, 18, 0x0000AA, -4, -4}},
                         {{6, 6, 0xAAAA00, 9, 9}, {30, 30, 0x00AAAA, -10, -10}}},
                        20, 20, 0));
    w.screen->SortByDepth();
  });
  Start();
  Play(60, [](World& w, int t) {
    if (t % 4 == 0) w.clips[2]->SetFrame(0, (t / 4) % 3);
    if (t == 20) w.clips[2]->x += 0.5;
  });
}

TEST_F(ScreenOracleTest, FadingClipsWhileTheyMoveAndChangeFrame) {
  Each([](World& w) {
    w.Add(FramesClip({{120, 80, 0x3366CC}}, 30, 30, 10));
    w.Add(SequencesClip({{{20, 20, 0xFF8800}, {26, 12, 0x88FF00, -3, 4}}, {{16, 30, 0xFFFFFF}}},
                        40, 40, 0))
        ->vx = 1.5;
    w.Add(FramesClip({{25, 25, 0xCC0000, 0, 0, ActionNext, true},
                      {35, 15, 0x00CC00, -5, 5, ActionNext, true}},
                     90, 60, 0))
        ->vy = -0.5;
    w.Add(FramesClip({{18, 18, 0xEEEEEE}}, 140, 90, 0));
    w.screen->SortByDepth();
  });
  Start();
  Play(50, [](World& w, int t) {
    w.clips[1]->SetTransparency((t * 11) % 256);
    if (t % 7 == 0) w.clips[1]->SetFrame(0, (t / 7) % 2);
    w.clips[2]->SetTransparency((t * 17) % 256);
    // A plain clip fading in place with no other change.
    w.clips[3]->SetTransparency(t % 3 == 0 ? 200 : 40);
  });
}

TEST_F(ScreenOracleTest, ClipsAppearingAndDisappearing) {
  Each([](World& w) {
    w.Add(FramesClip({{50, 50, 0x445566}}, 10, 10, 5));
    w.Add(FramesClip({{20, 20, 0xFF0000}}, 30, 30, 0))->vx = 0.8;
    OClip* mortal = w.Add(FramesClip({{15, 15, 0x00FF00}}, 100, 20, 0));
    mortal->lifetime = 400;
    // Ends itself through its last frame's action.
    w.Add(FramesClip({{10, 10, 0x0000FF}, {12, 12, 0x00FFFF, 0, 0, ActionKill}}, 120, 100, 0));
    w.screen->SortByDepth();
  });
  Start();
  Play(60, [](World& w, int t) {
    if (t % 5 == 0 && t < 40) w.clips[1]->visible = !w.clips[1]->visible;
    if (t == 8) {
      OClip* late = w.Add(FramesClip({{30, 10, 0xFFFFFF}}, 25, 40, 2));
      late->vy = 0.7;
      w.screen->SortByDepth();
    }
    if (t == 30) w.Remove(4);
    if (t == 40) {
      // Taken out of the list by hand, without RemoveClip.
      std::erase_if(w.screen->drawingList,
                    [&](const std::unique_ptr<OClip>& c) { return c.get() == w.clips[1]; });
    }
    if (t == 35) w.screen->SetClipVisible(w.clips[0], false);
    if (t == 45) w.clips[0]->visible = true;
  });
}

TEST_F(ScreenOracleTest, RecopiedClipWithANarrowerFrame) {
  OClip wide;
  wide.AddFrame(MakePicture({60, 30, 0xFF0000}));
  OClip narrow;
  narrow.AddFrame(MakePicture({10, 30, 0x00FF00, 4, 0}));
  Each([&](World& w) {
    w.Add(std::make_unique<OClip>(&wide));
    w.clips[0]->x = 20;
    w.clips[0]->y = 20;
  });
  Start();
  Play(12, [&](World& w, int t) {
    OClip* clip = w.clips[0];
    if (t % 4 == 1 || t % 4 == 3) {
      clip->CopyFrom(t % 4 == 1 ? &narrow : &wide);
      clip->x = 20 + t;  // a copy starts at (0, 0)
      clip->y = 20;
    }
  });
}

TEST_F(ScreenOracleTest, StackingOrderChanges) {
  Each([](World& w) {
    // P, A, Q, B: A and B overlap; P and Q lie elsewhere.
    w.Add(FramesClip({{10, 10, 0x111111}}, 150, 10, 4));   // P
    w.Add(FramesClip({{30, 30, 0xFF0000}}, 40, 40, 3));    // A
    w.Add(FramesClip({{10, 10, 0x222222}}, 150, 100, 2));  // Q
    w.Add(FramesClip({{30, 30, 0x00FF00}}, 55, 55, 1));    // B
    w.screen->SortByDepth();
  });
  Start();
  Play(6, [](World& w, int t) {
    if (t == 1) {
      // Q, B, P, A: A and B swap without a change of their neighbours.
      w.clips[2]->z = 9;
      w.clips[3]->z = 8;
      w.clips[0]->z = 7;
      w.clips[1]->z = 6;
      w.screen->SortByDepth();
    }
    if (t == 3) {
      w.clips[1]->z = 20;  // A to the back
      w.screen->SortByDepth();
    }
  });
}

TEST_F(ScreenOracleTest, BackgroundColourChange) {
  Each([](World& w) { w.Add(FramesClip({{20, 20, 0xFFFFFF}}, 10, 10)); });
  Start(0x000000);
  Play(4, [](World& w, int t) {
    if (t == 2) w.screen->backgroundColor = 0x224466;
  });
}

TEST_F(ScreenOracleTest, ClipsThatChangeWhileTheScreenIsCovered) {
  Each([](World& w) {
    w.Add(FramesClip({{20, 20, 0xFF0000}}, 10, 10))->vx = 1;
    w.Add(FramesClip({{20, 20, 0x00FF00}}, 60, 10));
  });
  Start();
  Play(3, [](World&, int) {});
  // A dialog over the dirty screen; meanwhile its clips change.
  OEngine cover(&window, 300, 0, 50, 50);
  cover.Show(&dirty.slot);
  Each([](World& w) {
    w.clips[0]->x = 100;
    w.clips[1]->visible = false;
  });
  cover.Close(kResultOk);
  // Close redraws the screen below whole; the others are made to match.
  dialog.screen->RedrawAll();
  full.screen->RedrawAll();
  ExpectSame("after the dialog closed");
  // The dirty screen skips its first redraw; what changes meanwhile must
  // still be repainted at the next one.
  EXPECT_TRUE(dirty.screen->skipNextRedraw);
  dialog.screen->skipNextRedraw = true;
  full.screen->skipNextRedraw = true;
  Play(5, [](World& w, int) { w.clips[0]->x -= 3; });
}

TEST_F(ScreenOracleTest, PicturesDrawnAgainInPlace) {
  FakeTextRenderer renderer(6, 10);
  ScopedTextRenderer scoped(&renderer);
  const FontRecord font{0xFFE908, 0xA4A4FC, 0, 9, "Arial"};
  Each([&](World& w) {
    w.Add(FramesClip({{120, 80, 0x3366CC}}, 10, 10, 10));
    w.Add(FramesClip({{30, 20, 0xFF0000}}, 140, 100, 0));
    auto caption = std::make_unique<AClipText>(&font, 20, 30, 100, 20, "");
    caption->Clear();
    caption->SetText("Level 1 ", kAlignLeft, 0);
    w.Add(std::move(caption));
    w.screen->SortByDepth();
  });
  Start();
  Play(8, [](World& w, int t) {
    // Re-rendered as a game's caption is: cleared, then a picture of the
    // same size made and drawn afresh.
    auto& caption = static_cast<AClipText&>(*w.clips[2]);
    if (t == 2 || t == 4) {
      caption.Clear();
      caption.SetText(t == 2 ? "Level 12 " : "Lvl 3 ", kAlignLeft, 0);
    }
    // The same picture filled anew: nothing about the clip but its pixels.
    if (t == 6) {
      OBitmap& picture = *w.clips[1]->frames[0];
      picture.fillColor = 0x00FF00;
      picture.Fill();
    }
  });
}

// ---- a dialog redraws only what changed ----

FontRecord DialogFont() { return {0x000000, 0xA4A4FC, 0, 9, "Arial"}; }

class DialogOracleTest : public ScreenOracleTest {
 protected:
  DialogOracleTest() : renderer(6, 10), scoped(&renderer) {}

  // A dialog's kinds of clips: its picture, a clip with two looks, a button,
  // a caption and a small picture of its own; none of them moves by itself.
  void BuildDialog() {
    const FontRecord font = DialogFont();
    Each([&](World& w) {
      w.Add(FramesClip({{180, 130, 0x3366CC}}, 10, 10, 10));
      w.Add(SequencesClip({{{20, 20, 0xFF8800}}, {{26, 12, 0x88FF00, -3, 4}}}, 40, 40, 0));
      auto button = std::make_unique<OClipButton>();
      AddLooks(*button, 3, 30, 14);
      button->x = 120;
      button->y = 110;
      OClip* added = w.Add(std::move(button));
      w.screen->controlList.push_back(static_cast<OClipControl*>(added));
      auto caption = std::make_unique<AClipText>(&font, 20, 80, 100, 20, "");
      caption->Clear();
      caption->SetText("Skill level ", kAlignLeft, 0);
      w.Add(std::move(caption));
      w.Add(FramesClip({{12, 12, 0xEEEEEE}}, 150, 30, 0));
      w.screen->SortByDepth();
    });
  }

  FakeTextRenderer renderer;
  ScopedTextRenderer scoped;
};

TEST_F(DialogOracleTest, EachChangeRedrawsTheDialogWholeOnceAndThenItRests) {
  struct Change {
    const char* name;
    std::function<void(World&)> make;
  };
  const std::vector<Change> changes = {
      {"a clip moved by a pixel", [](World& w) { w.clips[4]->x += 1; }},
      {"a clip's frame changed", [](World& w) { w.clips[1]->SetFrame(0, 1); }},
      {"a clip hidden", [](World& w) { w.clips[4]->visible = false; }},
      {"a picture's pixels drawn anew",
       [](World& w) {
         OBitmap& picture = *w.clips[4]->frames[0];
         picture.fillColor = 0x00FF00;
         picture.Fill();
       }},
      {"a control's look",
       [](World& w) { static_cast<OClipButton*>(w.clips[2])->OnMouseMove(130, 115, false); }},
      {"a text",
       [](World& w) {
         auto& caption = static_cast<AClipText&>(*w.clips[3]);
         caption.Clear();
         caption.SetText("Skill level 2 ", kAlignLeft, 0);
       }},
      {"the background colour", [](World& w) { w.screen->backgroundColor = 0x224466; }},
      {"a clip removed", [](World& w) { w.Remove(4); }},
      {"a clip added", [](World& w) { w.Add(FramesClip({{8, 8, 0xFF00FF}}, 60, 100, -1)); }},
      {"the stacking order",
       [](World& w) {
         w.clips[1]->z = 20;
         w.screen->SortByDepth();
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Each([](World& w) {
      w.screen->DeleteAll();
      w.clips.clear();
    });
    BuildDialog();
    Start();
    Play(3, [](World&, int) {});
    dialogBlits.clear();
    Play(4, [&](World& w, int t) {
      if (t == 1) change.make(w);
    });
    EXPECT_EQ(dialogBlits, (std::vector<std::size_t>{0, 1, 0, 0}));
  }
}

TEST_F(DialogOracleTest, ADialogCoveredByAnotherScreensBlitIsDrawnAgainAtTheNextTick) {
  BuildDialog();
  Start();
  // The screen below redrawn whole while the dialog is up (a game's own
  // redraw) covers the dialog's place in the window.
  OEngine below(&dialogWindow, kDialogLeft, 0, kWidth, kHeight);
  below.backgroundColor = 0x00FF00;
  below.Show(nullptr);
  dialogBlits.clear();
  Play(3, [&](World& w, int t) {
    if (t == 1 && &w == &dialog) below.RedrawAll();
  });
  // At tick 1 the blit of the screen below, then the dialog's own.
  EXPECT_EQ(dialogBlits, (std::vector<std::size_t>{0, 2, 0}));
}

// The caret's timer is shared by every edit field, so this dialog is alone.
TEST_F(DialogOracleTest, AFocusedEditFieldRedrawsTheDialogAtTheCaretsRateOnly) {
  OEngine& screen = *dialog.screen;
  dialog.Add(FramesClip({{180, 130, 0x3366CC}}, 10, 10, 10));
  auto* edit = new OClipEdit();
  AddLooks(*edit, 3, 100, 20);
  edit->x = 20;
  edit->y = 50;
  edit->font = DialogFont();
  edit->textBox = {4, 2, 96, 18};
  edit->text = "Player";
  edit->RenderText();
  edit->SetFocus(true);
  ASSERT_TRUE(screen.AddControl(edit));
  screen.SortByDepth();
  OClipEdit::caretTimer = 0;
  screen.Show(&dialog.slot);
  int swaps = 0;
  int redraws = 0;
  for (int t = 0; t < 100 && !HasFailure(); ++t) {
    const int caretColor = edit->caretLayer->fillColor;
    platform.blits.clear();
    screen.Tick(30);
    const bool swapped = edit->caretLayer->fillColor != caretColor;
    swaps += swapped ? 1 : 0;
    redraws += platform.blits.empty() ? 0 : 1;
    EXPECT_EQ(platform.blits.size(), swapped ? 1u : 0u) << "tick " << t;
    // Whatever the tick drew or left, a whole redraw now changes nothing.
    OBitmap before(kWidth, kHeight);
    before.Draw(screen.backBuffer.get(), 0, 0);
    screen.RedrawAll();
    for (int y = 0; y < kHeight; y += 3) {
      for (int x = 0; x < kWidth; x += 3) {
        ASSERT_EQ(PixelAt(*screen.backBuffer, x, y), PixelAt(before, x, y))
            << "tick " << t << " left a stale pixel at (" << x << ", " << y << ")";
      }
    }
  }
  // 3 s of 30 ms ticks: the caret swaps on the first tick after 300 ms.
  EXPECT_EQ(swaps, 9);
  EXPECT_EQ(redraws, swaps);
}

TEST_F(DialogOracleTest, ADialogAtRestPresentsNoFrame) {
  BuildDialog();
  dialog.screen->Show(&dialog.slot);
  window.Present();
  const int shown = platform.framesShown;
  for (int t = 0; t < 50; ++t) {
    dialog.screen->Tick(kElapsed[t % std::size(kElapsed)]);
    window.Present();
  }
  EXPECT_EQ(platform.framesShown, shown);
  EXPECT_GT(shown, 0);
}

// Random scenes: many clips, every kind of change, many seeds.
class RandomScene {
 public:
  explicit RandomScene(unsigned seed) : random(seed) {}

  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  double Real(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  }

  FrameShape Frame() {
    return {Int(1, 40), Int(1, 40), Int(0, 0xFFFFFF), Int(-6, 6), Int(-6, 6), ActionNext,
            Int(0, 4) == 0};
  }

  std::vector<FrameShape> Frames() {
    std::vector<FrameShape> frames;
    for (int i = Int(1, 3); i > 0; --i) frames.push_back(Frame());
    return frames;
  }

  // One change, drawn once and run on both worlds.
  std::function<void(World&)> Change(std::size_t clipCount) {
    const std::size_t handle = static_cast<std::size_t>(Int(0, static_cast<int>(clipCount) - 1));
    switch (Int(0, 11)) {
      case 0: {
        const double x = Real(-30, kWidth + 10);
        const double y = Real(-30, kHeight + 10);
        return [=](World& w) { Clip(w, handle, [&](OClip& c) { c.x = x; c.y = y; }); };
      }
      case 1: {
        const double vx = Real(-3, 3);
        const double vy = Real(-3, 3);
        return [=](World& w) { Clip(w, handle, [&](OClip& c) { c.vx = vx; c.vy = vy; }); };
      }
      case 2:
        return [=](World& w) { Clip(w, handle, [](OClip& c) { c.visible = !c.visible; }); };
      case 3: {
        const int frame = Int(0, 3);
        const int sequence = Int(-1, 2);
        return [=](World& w) { Clip(w, handle, [&](OClip& c) { c.SetFrame(frame, sequence); }); };
      }
      case 4: {
        const int level = Int(0, 255);
        return [=](World& w) { Clip(w, handle, [&](OClip& c) { c.SetTransparency(level); }); };
      }
      case 5: {
        const double z = Real(-10, 10);
        return [=](World& w) {
          Clip(w, handle, [&](OClip& c) { c.z = z; });
          w.screen->SortByDepth();
        };
      }
      case 6:
        return [=](World& w) {
          if (w.clips[handle] != nullptr) w.Remove(handle);
        };
      case 7: {
        const auto frames = Frames();
        const double x = Real(-20, kWidth);
        const double y = Real(-20, kHeight);
        const double z = Real(-10, 10);
        return [=](World& w) { w.Add(FramesClip(frames, x, y, z)); };
      }
      case 8: {
        std::vector<std::vector<FrameShape>> sequences;
        for (int i = Int(2, 3); i > 0; --i) sequences.push_back(Frames());
        const double x = Real(-20, kWidth);
        const double y = Real(-20, kHeight);
        return [=](World& w) {
          w.Add(SequencesClip(sequences, x, y, 0));
          w.screen->SortByDepth();
        };
      }
      case 9: {
        // Re-copied from a fresh prototype, kept near where it was.
        const auto frames = Frames();
        return [=](World& w) {
          Clip(w, handle, [&](OClip& c) {
            const double x = c.x;
            const double y = c.y;
            const auto prototype = FramesClip(frames, 0, 0);
            c.CopyFrom(prototype.get());
            c.x = x;
            c.y = y;
          });
        };
      }
      case 10: {
        const int xOffset = Int(-8, 8);
        return [=](World& w) {
          Clip(w, handle, [&](OClip& c) {
            if (c.layers[0] != nullptr) c.layers[0]->xOffset = xOffset;
          });
        };
      }
      default: {
        const int color = Int(0, 0xFFFFFF);
        return [=](World& w) { w.screen->backgroundColor = color; };
      }
    }
  }

 private:
  static void Clip(World& w, std::size_t handle, const std::function<void(OClip&)>& change) {
    if (w.clips[handle] != nullptr) change(*w.clips[handle]);
  }

  std::mt19937 random;
};

TEST_F(ScreenOracleTest, RandomScenes) {
  for (unsigned seed = 1; seed <= 12 && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Each([](World& w) {
      w.screen->DeleteAll();
      w.clips.clear();
    });
    RandomScene scene(seed);
    for (int i = 0; i < 25; ++i) {
      const auto frames = scene.Frames();
      const double x = scene.Real(-20, kWidth);
      const double y = scene.Real(-20, kHeight);
      const double z = scene.Real(-10, 10);
      const double vx = scene.Real(-2, 2);
      const double vy = scene.Real(-2, 2);
      Each([&](World& w) {
        OClip* clip = w.Add(FramesClip(frames, x, y, z));
        clip->vx = vx;
        clip->vy = vy;
      });
    }
    Each([](World& w) { w.screen->SortByDepth(); });
    Start();
    Play(80, [](World&, int) {});
    for (int t = 0; t < 80 && !HasFailure(); ++t) {
      for (int n = scene.Int(0, 4); n > 0; --n) Each(scene.Change(dirty.clips.size()));
      Play(1, [](World&, int) {});
    }
  }
}

}  // namespace
