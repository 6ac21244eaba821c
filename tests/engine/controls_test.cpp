/*
 * Exercises the three clip controls through their mouse, key, focus and update calls and checks
 * the resulting look index, pressed, ticked and focused flags, and the edit's text, caret and
 * scroll. Buttons are checked for hit testing, including the colour-keyed shape. Check boxes are
 * checked for when a release toggles and which of their two or six looks shows. The edit runs
 * through a fake text renderer with a ten-cell box. Its caret and text layers, its layer list and
 * the blink timer shared by every edit are checked as well.
 */
#include "engine/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/engine/screen_fixtures.h"
#include "tests/support/fake_text_renderer.h"

namespace {

constexpr int kCell = 8;  // the fake renderer's character width

// ---- buttons ----

TEST(ClipButtonTest, InsideIncludesBothEdgesAndNeedsVisibility) {
  OClipButton button;
  AddLooks(button, 3, 20, 10);
  // A 20 by 10 look placed at 100, 50 gives a hit box of 100..120 by 50..60 with both edges
  // counted, so 121 and 61 fall just outside.
  button.x = 100;
  button.y = 50;
  EXPECT_TRUE(button.OnMouseDown(100, 50));
  EXPECT_TRUE(button.OnMouseDown(120, 60));  // x + width and y + height count
  EXPECT_FALSE(button.OnMouseDown(121, 60));
  EXPECT_FALSE(button.OnMouseDown(120, 61));
  EXPECT_FALSE(button.OnMouseDown(99, 55));
  button.visible = false;
  // A point well inside misses once the button is hidden, so visibility is checked as well as the
  // box.
  EXPECT_FALSE(button.OnMouseDown(110, 55));
}

TEST(ClipButtonTest, ShapedHitTestSkipsColorKeyPixels) {
  OClipButton button;
  OBitmap* picture = SolidPicture(10, 10, 0x00FF00);
  picture->Fill(nullptr);
  // The 3 by 3 corner is repainted in the colour that then becomes the key, so those pixels count
  // as transparent for the shaped hit test.
  const Rect corner{0, 0, 3, 3};
  picture->fillColor = 0xFF00FF;
  picture->Fill(&corner);
  picture->SetColorKey(0xFF00FF);
  button.AddFrame(picture);
  button.shapedHitTest = true;
  // (1,1) lies in the keyed corner: the press misses and the button is not armed. (5,5) is a green
  // pixel and arms it.
  EXPECT_FALSE(button.OnMouseDown(1, 1));
  EXPECT_FALSE(button.pressed);
  EXPECT_TRUE(button.OnMouseDown(5, 5));
  EXPECT_TRUE(button.pressed);
  // Width and height are inclusive, but the picture has no pixel there.
  EXPECT_FALSE(button.OnMouseDown(10, 10));
  // A point left of the picture counts as transparent too.
  EXPECT_TRUE(button.IsTransparentAt(-1, 5));
}

TEST(ClipButtonTest, PressMoveOffMoveBackAndRelease) {
  OClipButton button;
  AddLooks(button, 3, 20, 10);
  EXPECT_TRUE(button.OnMouseDown(5, 5));
  EXPECT_EQ(button.currentSequence, kLookPressed);
  EXPECT_TRUE(button.pressed);
  // Dragging off while held answers false and drops to the normal look. Dragging back answers true
  // and shows the pressed look again.
  EXPECT_FALSE(button.OnMouseMove(50, 5, true));
  EXPECT_EQ(button.currentSequence, kLookNormal);
  EXPECT_TRUE(button.OnMouseMove(5, 5, true));
  EXPECT_EQ(button.currentSequence, kLookPressed);
  // A release inside after an armed press answers true and leaves the hover look, since the
  // pointer is still over the button.
  EXPECT_TRUE(button.OnMouseUp(5, 5));
  EXPECT_EQ(button.currentSequence, kLookHover);
}

TEST(ClipButtonTest, DragFromOutsideShowsHoverAndReleaseAnswersFalse) {
  OClipButton button;
  AddLooks(button, 3, 20, 10);
  // A press outside does not arm the button, so the later drag over it only hovers and its release
  // answers false.
  EXPECT_FALSE(button.OnMouseDown(50, 50));
  EXPECT_FALSE(button.pressed);
  EXPECT_TRUE(button.OnMouseMove(5, 5, true));
  EXPECT_EQ(button.currentSequence, kLookHover);
  EXPECT_FALSE(button.OnMouseUp(5, 5));
  EXPECT_EQ(button.currentSequence, kLookHover);
}

TEST(ClipButtonTest, SingleLookAnswersEveryMoveInside) {
  OClipButton button;
  // With one look, every look change stays at index 0, yet each move inside still answers true.
  AddLooks(button, 1, 20, 10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(button.OnMouseMove(5, 5, false));
    EXPECT_EQ(button.currentSequence, 0);
  }
  EXPECT_TRUE(button.OnMouseDown(5, 5));
  EXPECT_EQ(button.currentSequence, 0);
}

TEST(ClipButtonTest, FocusShowsHoverWithoutBecomingFocused) {
  OClipButton button;
  AddLooks(button, 3, 20, 10);
  // On a button, focus only changes the look: focused stays false and losing focus restores the
  // normal look.
  button.SetFocus(true);
  EXPECT_EQ(button.currentSequence, kLookHover);
  EXPECT_FALSE(button.focused);
  button.SetFocus(false);
  EXPECT_EQ(button.currentSequence, kLookNormal);
}

// ---- check boxes ----

TEST(ClipCheckBoxTest, SixLooks) {
  OClipCheckBox box;
  AddLooks(box, 6, 20, 20);
  // With six looks the index tells ticked from unticked and normal, hover or pressed. The pressed
  // look stays through held moves and after the release until the next move.
  EXPECT_TRUE(box.OnMouseMove(5, 5, false));
  EXPECT_EQ(box.currentSequence, kCheckHoverUnticked);
  EXPECT_TRUE(box.OnMouseDown(5, 5));
  EXPECT_EQ(box.currentSequence, kCheckPressedUnticked);
  EXPECT_TRUE(box.pressed);
  EXPECT_TRUE(box.OnMouseMove(6, 6, true));
  EXPECT_EQ(box.currentSequence, kCheckPressedUnticked);  // no change while held
  EXPECT_TRUE(box.OnMouseUp(5, 5));
  EXPECT_TRUE(box.ticked);
  EXPECT_EQ(box.currentSequence, kCheckPressedTicked);
  EXPECT_TRUE(box.OnMouseMove(5, 5, false));
  EXPECT_EQ(box.currentSequence, kCheckHoverTicked);
  // Moving off answers false and drops to the plain ticked look.
  EXPECT_FALSE(box.OnMouseMove(50, 50, false));
  EXPECT_EQ(box.currentSequence, kCheckTicked);
}

TEST(ClipCheckBoxTest, TwoLooksToggleAtEveryClick) {
  OClipCheckBox box;
  AddLooks(box, 2, 20, 20);
  // The tick expected after each of three clicks, alternating from unticked.
  const bool expected[] = {true, false, true};
  for (bool ticked : expected) {
    EXPECT_TRUE(box.OnMouseDown(5, 5));
    // On the press the look still shows the state before the click. For the first click that is
    // unticked.
    EXPECT_EQ(box.currentSequence, ticked ? kCheckUnticked : kCheckTicked);
    EXPECT_TRUE(box.OnMouseUp(5, 5));
    EXPECT_EQ(box.ticked, ticked);
    EXPECT_EQ(box.currentSequence, ticked ? kCheckTicked : kCheckUnticked);
  }
  // After the loop the box is ticked. A release at x 30, past the 20-wide box, answers false and
  // keeps the tick.
  EXPECT_TRUE(box.OnMouseDown(5, 5));
  EXPECT_FALSE(box.OnMouseUp(30, 5));
  EXPECT_TRUE(box.ticked);
}

// Two boxes side by side: only the release inside the box its press began on
// toggles; every other release shows the look of the button up.
TEST(ClipCheckBoxTest, OnlyTheReleaseOfAPressBegunOnTheBoxTogglesIt) {
  // A press x of kNoPress skips both presses, leaving only the release.
  constexpr int kNoPress = -1;
  const struct {
    const char* what;
    int pressX, releaseX;
    bool firstTicked, secondTicked;
    int firstLook, secondLook;
  } cases[] = {
      {"press and release on the first", 5, 5, true, false, kCheckPressedTicked, kCheckUnticked},
      {"press and release on the second", 35, 35, false, true, kCheckUnticked, kCheckPressedTicked},
      {"a release with no press", kNoPress, 5, false, false, kCheckHoverUnticked, kCheckUnticked},
      {"press on the first, release on the second", 5, 35, false, false, kCheckUnticked,
       kCheckHoverUnticked},
      {"press on the first, release beside both", 5, 70, false, false, kCheckUnticked,
       kCheckUnticked},
      {"press beside both, release on the first", 70, 5, false, false, kCheckHoverUnticked,
       kCheckUnticked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OClipCheckBox first;
    OClipCheckBox second;
    AddLooks(first, 6, 20, 20);
    AddLooks(second, 6, 20, 20);
    // The second box spans 30..50, so x 35 hits it and x 70 is beside both. Each box gets every
    // event and must judge it against its own rectangle.
    second.x = 30;
    if (c.pressX != kNoPress) {
      first.OnMouseDown(c.pressX, 5);
      second.OnMouseDown(c.pressX, 5);
    }
    // A release answers true only when it toggles. Example: press at 5, release at 35 leaves the
    // first box unticked and the second showing hover, both answering false.
    EXPECT_EQ(first.OnMouseUp(c.releaseX, 5), c.firstTicked);
    EXPECT_EQ(second.OnMouseUp(c.releaseX, 5), c.secondTicked);
    EXPECT_EQ(first.ticked, c.firstTicked);
    EXPECT_EQ(second.ticked, c.secondTicked);
    EXPECT_EQ(first.currentSequence, c.firstLook);
    EXPECT_EQ(second.currentSequence, c.secondLook);
  }
}

TEST(ClipCheckBoxTest, KeyAndCallsSetTheState) {
  OClipCheckBox box;
  AddLooks(box, 2, 20, 20);
  // Space toggles the tick like a click. Check and Uncheck set it outright, and the look follows
  // either way.
  box.OnKeyDown(kKeySpace, 0);
  EXPECT_TRUE(box.ticked);
  EXPECT_EQ(box.currentSequence, kCheckTicked);
  box.OnKeyDown(kKeySpace, 0);
  EXPECT_FALSE(box.ticked);
  box.Check();
  EXPECT_TRUE(box.ticked);
  box.Uncheck();
  EXPECT_FALSE(box.ticked);
  EXPECT_EQ(box.currentSequence, kCheckUnticked);
}

TEST(ClipCheckBoxTest, InvisibleBoxStillAnswersItsOwnHitTest) {
  OClipCheckBox box;
  AddLooks(box, 2, 20, 20);
  box.visible = false;  // the screen filters invisible controls, the box does not
  EXPECT_TRUE(box.OnMouseDown(5, 5));
  EXPECT_TRUE(box.OnMouseUp(5, 5));
  EXPECT_TRUE(box.ticked);
}

// ---- edit field ----

class ClipEditTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the renderer first, then the scope that takes its
  // address, then the edit.
  ClipEditTest() : renderer(kCell, 16), scope(&renderer) {
    AddLooks(edit, 3, 100, 20);
    edit.textBox = {0, 0, 10 * kCell, 20};  // room for ten characters
    edit.SetFocus(true);
    // caretTimer is static and shared by every edit, so it is zeroed so each test's blink counts
    // start from nothing.
    OClipEdit::caretTimer = 0;
  }

  // Plain characters are typed; <L> <R> <H> <E> <D> are Left, Right, Home,
  // End and Delete, <B> is a Backspace character.
  void Type(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // A marker is exactly three characters, "<X>". A '<' without a '>' two places on is typed as
      // a plain character.
      if (keys[i] == '<' && i + 2 < keys.size() && keys[i + 2] == '>') {
        const char name = keys[i + 1];
        // Together with the loop's increment, this skips the whole three-character marker.
        i += 2;
        if (name == 'B') {
          edit.OnChar(static_cast<char>(kCharBackspace), 0);
          continue;
        }
        // Any letter other than L, R, H or E becomes Delete.
        const int key = name == 'L'   ? kKeyLeft
                        : name == 'R' ? kKeyRight
                        : name == 'H' ? kKeyHome
                        : name == 'E' ? kKeyEnd
                                      : kKeyDelete;
        edit.OnKeyDown(key, 0);
        continue;
      }
      edit.OnChar(keys[i], 0);
    }
  }

  FakeTextRenderer renderer;
  ScopedTextRenderer scope;
  OClipEdit edit;
};

// Joins times copies of keys. Zero or a negative count gives an empty string.
std::string Repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// limit is the most characters the edit accepts. text, caret and scroll are the values expected
// after the keys.
struct EditCase {
  const char* name;
  int limit;
  std::string keys;
  std::string text;
  int caret;
  int scroll;
};

// The box holds ten cells. Typing twelve letters leaves caret 12 and scroll 2, so c through l
// show. After Home then End, scroll is only 1. Ten Lefts bring the caret down to the scroll index,
// and the eleventh pulls the scroll back with it to 1.
TEST_F(ClipEditTest, KeyTable) {
  const std::string twelve = "abcdefghijkl";
  const std::vector<EditCase> cases = {
      {"typing", 255, "abc", "abc", 3, 0},
      {"insert in the middle", 255, "abc<L><L>X", "aXbc", 2, 0},
      {"backspace before the caret", 255, "abc<L><B>", "ac", 1, 0},
      {"backspace at the start", 255, "abc<H><B>", "abc", 0, 0},
      {"delete at the caret", 255, "abc<L><L><D>", "ac", 1, 0},
      {"delete at the end", 255, "abc<D>", "abc", 3, 0},
      {"left at the start", 255, "<L>", "", 0, 0},
      {"right at the end", 255, "ab<R>", "ab", 2, 0},
      {"right", 255, "ab<H><R>", "ab", 1, 0},
      {"home and end", 255, "abc<H>x<E>y", "xabcy", 5, 0},
      {"tab and enter are not text", 255, "a\t\rb", "ab", 2, 0},
      {"only 32 to 127", 255, "a\x1f\x80\xe9\x7f b", "a\x7f b", 4, 0},
      {"limit", 3, "abcd", "abc", 3, 0},
      {"limit 15 refuses the 16th, backspace then works", 15, "abcdefghijklmnop<B>",
       "abcdefghijklmn", 14, 3},
      {"typing scrolls past the right edge", 255, twelve, twelve, 12, 2},
      {"home shows the start again", 255, twelve + "<H>", twelve, 0, 0},
      {"end stops one step short", 255, twelve + "<H><E>", twelve, 12, 1},
      {"left reaches the scroll", 255, twelve + Repeat("<L>", 10), twelve, 2, 2},
      {"left scrolls back", 255, twelve + Repeat("<L>", 11), twelve, 1, 1},
      {"right scrolls once past the edge", 255, twelve + "<H>" + Repeat("<R>", 12), twelve, 12,
       1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's single edit is reused, so each case restarts from an empty text with the caret
    // and scroll at zero and its own limit.
    edit.text.clear();
    edit.caret = 0;
    edit.scroll = 0;
    edit.limit = c.limit;
    Type(c.keys);
    EXPECT_EQ(edit.text, c.text);
    EXPECT_EQ(edit.caret, c.caret);
    EXPECT_EQ(edit.scroll, c.scroll);
  }
}

TEST_F(ClipEditTest, CaretStandsBehindTheCharactersBeforeIt) {
  edit.textBox = {4, 2, 4 + 10 * kCell, 20};
  Type("abc<L>");
  // With caret 2 in a box starting at x 4, the caret stands two cells in: 4 + 16 = 20.
  EXPECT_EQ(edit.caretLayer->xOffset, 4 + 2 * kCell);
  EXPECT_EQ(edit.caretLayer->yOffset, 2 + 3);
  EXPECT_EQ(edit.caretLayer->pixels->width, 2);
  EXPECT_EQ(edit.caretLayer->pixels->height, edit.font.size);
  Type("<B><B>");
  EXPECT_EQ(edit.text, "c");
  // Two backspaces from caret 2 remove a and b, leaving "c" and the caret back at the box's left
  // edge.
  EXPECT_EQ(edit.caretLayer->xOffset, 4);
  Type("<D>");
  EXPECT_EQ(edit.text, "");
  // With the text gone the caret goes back to the start of the box.
  edit.caret = 1;
  Type("x<B>");
  EXPECT_EQ(edit.caretLayer->xOffset, 4);
}

TEST_F(ClipEditTest, TextLayerShowsTheTextFromTheScrollIndex) {
  Type("abcdefghijkl");
  const OBitmap& layer = *edit.textLayer;
  // The text layer takes the size of the text box, 80 by 20, not of the look.
  EXPECT_EQ(layer.pixels->width, 10 * kCell);
  EXPECT_EQ(layer.pixels->height, 20);
  ASSERT_FALSE(renderer.calls.empty());
  std::string drawn;
  for (const auto& call : renderer.calls) {
    // Only the last call that draws counts. With scroll 2 it shows the ten characters from index
    // 2.
    if (call.draw) drawn = call.text;
  }
  EXPECT_EQ(drawn, "cdefghijkl");
  // The cell background is keyed out, the letters are the font's colour.
  EXPECT_EQ(layer.colorKey, PixelAt(layer, 0, 0));
  EXPECT_EQ(PixelAt(layer, kCell / 2, kCell / 2), edit.font.textColor);
}

TEST_F(ClipEditTest, FocusPutsTheCaretAtTheStart) {
  Type("abc");
  // A press inside focuses the edit, moves the caret to 0 and shows the pressed look, but never
  // arms it.
  edit.OnMouseDown(5, 5);
  EXPECT_TRUE(edit.focused);
  EXPECT_EQ(edit.caret, 0);
  EXPECT_EQ(edit.currentSequence, kLookPressed);
  EXPECT_FALSE(edit.pressed);  // an edit is never clicked
  // x 500 is past the 100-wide look, so this press drops focus and detaches the caret.
  edit.OnMouseDown(500, 5);
  EXPECT_FALSE(edit.focused);
  EXPECT_FALSE(edit.caretAttached);
}

TEST_F(ClipEditTest, CaretLayerIsListedOnlyWhileFocused) {
  auto count = [this](const OBitmap* layer) {
    return std::count(edit.layers.begin(), edit.layers.end(), layer);
  };
  // The fixture already focused the edit. Focusing again must not list the caret layer a second
  // time, and unfocusing removes it while the text layer stays.
  EXPECT_EQ(count(edit.caretLayer.get()), 1);
  edit.SetFocus(true);
  EXPECT_EQ(count(edit.caretLayer.get()), 1);
  edit.SetFocus(false);
  EXPECT_EQ(count(edit.caretLayer.get()), 0);
  EXPECT_EQ(count(edit.textLayer.get()), 1);
}

TEST_F(ClipEditTest, CopyWhileFocusedKeepsTheTextLayerOnUnfocus) {
  OClip source;
  AddLooks(source, 3, 60, 16);
  // Copying from a 60 by 16 source makes the text box match the source's size.
  edit.CopyFrom(&source);
  edit.CopyFrom(nullptr);  // refused copies must not list the text layer twice
  EXPECT_EQ(std::count(edit.layers.begin(), edit.layers.end(), edit.textLayer.get()), 1);
  EXPECT_EQ(edit.textBox.right, 60);
  EXPECT_EQ(edit.textBox.bottom, 16);
  edit.SetFocus(false);
  EXPECT_EQ(std::count(edit.layers.begin(), edit.layers.end(), edit.textLayer.get()), 1);
}

TEST_F(ClipEditTest, HoverLook) {
  edit.SetFocus(false);
  // Unfocused, a move without the button shows hover and answers true. The same move with the
  // button held answers false with the normal look.
  EXPECT_TRUE(edit.OnMouseMove(5, 5, false));
  EXPECT_EQ(edit.currentSequence, kLookHover);
  EXPECT_FALSE(edit.OnMouseMove(5, 5, true));
  EXPECT_EQ(edit.currentSequence, kLookNormal);
}

TEST_F(ClipEditTest, CaretBlinkIsSharedByEveryEdit) {
  OClipEdit other;
  AddLooks(other, 1, 100, 20);
  other.SetFocus(true);
  const int text = edit.font.textColor;
  const int background = edit.font.backgroundColor;
  ASSERT_NE(text, background);
  EXPECT_EQ(edit.caretLayer->fillColor, text);
  // 30 ms ticks shared between both edits: the swap comes on the 11th (330 ms).
  for (int tick = 0; tick < 10; ++tick) (tick % 2 == 0 ? edit : other).Update(30);
  EXPECT_EQ(edit.caretLayer->fillColor, text);
  EXPECT_EQ(other.caretLayer->fillColor, text);
  edit.Update(30);
  // Only the edit whose Update crosses the mark swaps. Its caret is filled with the background
  // colour, the text colour is keyed, and the timer restarts from 0.
  EXPECT_EQ(edit.caretLayer->fillColor, background);
  EXPECT_EQ(edit.caretLayer->colorKey, text);
  EXPECT_EQ(PixelAt(*edit.caretLayer, 0, 0), background);
  EXPECT_EQ(other.caretLayer->fillColor, text);
  EXPECT_EQ(OClipEdit::caretTimer, 0);
  // Eleven more ticks, 330 ms, swap it back to the text colour with the background keyed.
  for (int tick = 0; tick < 11; ++tick) edit.Update(30);
  EXPECT_EQ(edit.caretLayer->fillColor, text);
  EXPECT_EQ(edit.caretLayer->colorKey, background);
}

TEST_F(ClipEditTest, NoBlinkBeforeTheCaretExists) {
  OClipEdit unfocused;
  // An edit never focused has no caret, so even a long update leaves the shared timer untouched.
  unfocused.Update(1000);
  EXPECT_EQ(OClipEdit::caretTimer, 0);
}

}  // namespace
