// The game screen on the fake platform: start-up, buttons, pause, dragging,
// demo play, full screen, the web buttons and the game-over path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/clip_num.h"
#include "engine/random.h"
#include "platform/keys.h"
#include "screens/confirm_dialogs.h"
#include "screens/game_over_dialog.h"
#include "screens/help_dialog.h"
#include "screens/image_lists.h"
#include "screens/options_dialog.h"
#include "tests/screens/game_screen_fixture.h"

namespace {

// After the first Start the save file exists and the defaults hold: sound on, autosave off, level
// 0, speed 2, and the Creator game with a dealt board.
TEST_F(GameScreenTest, FirstStartWritesTheSaveFileAndDealsACreatorBoard) {
  Start();
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_TRUE(Game().sound);
  EXPECT_FALSE(Game().autosave);
  EXPECT_EQ(Game().level, 0);
  EXPECT_EQ(Game().gameSpeed, 2);
  EXPECT_EQ(Game().gameKind, kGameCreator);
  EXPECT_EQ(Game().currentGame, &Game().creatorGame);
  EXPECT_GT(Game().currentGame->GetPieceCount(), 0);
  // Exactly one game box is ticked, the one for the active game.
  for (int kind = 0; kind < kGameCount; ++kind) {
    EXPECT_EQ(Game().kindBoxes[kind]->ticked, kind == kGameCreator) << kind;
  }
  EXPECT_FALSE(Game().startup);
}

TEST_F(GameScreenTest, TheButtonsStandWhereTheLayoutPutsThem) {
  Start();
  AGameWnd& screen = Game();
  const struct {
    OClipButton* button;
    int x, y, z;
  } places[] = {{screen.webPanelButton, 595, 33, -1}, {screen.newGameButton, 630, 45, -15},
                {screen.optionsButton, 630, 77, -15},  {screen.top10Button, 630, 110, -15},
                {screen.webButton, 630, 142, -15},     {screen.demoButton, 630, 175, -15},
                {screen.exitButton, 765, 10, -10},     {screen.minimizeButton, 735, 10, -10},
                {screen.helpButton, 710, 10, -10},     {screen.fullScreenButton, 680, 10, -10}};
  for (const auto& place : places) {
    ASSERT_NE(place.button, nullptr);
    EXPECT_EQ(place.button->x, place.x);
    EXPECT_EQ(place.button->y, place.y);
    EXPECT_EQ(place.button->z, place.z);
  }
  // The background stands at z 10001, while every button in the table has a negative z.
  EXPECT_EQ(screen.background->z, 10001);
  EXPECT_EQ(screen.levelIndicator->x, 603);
  EXPECT_EQ(screen.scoreNumber->digitCount, 7);
}

TEST_F(GameScreenTest, AClusterClickedScoresAndTheDigitsFollow) {
  Start();
  Settle();
  // ClusterCell gives -1 when no two touching pieces exist, and the ASSERT stops the test there.
  const int cell = ClusterCell();
  ASSERT_GE(cell, 0);
  int x = 0, y = 0;
  CellCentre(cell, &x, &y);
  const int before = Game().currentGame->GetPieceCount();
  Click(x, y);
  Settle();
  // Two more frames let the display catch up. The shown score then matches the screen's score,
  // which in turn matches g_global.m_score.
  Ticks(2);
  EXPECT_LT(Game().currentGame->GetPieceCount(), before);
  EXPECT_EQ(Game().score, g_global.m_score);
  EXPECT_EQ(Game().lastShownScore, Game().score);
}

TEST_F(GameScreenTest, APressOnTheTopStripDragsTheWindowAndItsReleaseIsNoBoardClick) {
  Start();
  Settle();
  const int startX = window.windowX, startY = window.windowY;
  // Left of the small buttons and at most 10 pixels down: a drag.
  Press(20, 10);
  EXPECT_TRUE(Game().dragging);
  platform.cursorX = 120;
  platform.cursorY = 60;
  Tick();
  // The cursor moved from (20, 10) to (120, 60), so on the next Tick the window follows by +100
  // and +50.
  EXPECT_EQ(window.windowX, startX + 100);
  EXPECT_EQ(window.windowY, startY + 50);
  // The cursor is now over the top-row cell at the pressed point: no click.
  const int pieces = Game().currentGame->GetPieceCount();
  Release(20, 10);
  EXPECT_FALSE(Game().dragging);
  Settle();
  EXPECT_EQ(Game().currentGame->GetPieceCount(), pieces);
  EXPECT_FALSE(Game().currentGame->m_map.m_exploding);
}

TEST_F(GameScreenTest, ADragThatADialogInterruptsEndsAndTheWindowStaysPut) {
  Start();
  // Released over the dialog, or the dialog closed before the release.
  for (const bool closedFirst : {false, true}) {
    SCOPED_TRACE(closedFirst ? "closed before the release" : "released over the dialog");
    Press(20, 5);
    ASSERT_TRUE(Game().dragging);
    // F1 opens the game-over dialog in the middle of the drag, and the drag ends at once.
    Key(kKeyF1);
    ASSERT_EQ(g_currentScreen, static_cast<OEngine*>(g_gameOverWnd));
    EXPECT_FALSE(Game().dragging) << "the dialog has taken the input";
    if (closedFirst) Key(kKeyEscape);
    Release(200, 200);
    if (!closedFirst) Key(kKeyEscape);
    // Esc on the game-over dialog leaves g_newGameNeeded set, so it is cleared here before the
    // next case.
    g_newGameNeeded = false;
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    const int x = window.windowX, y = window.windowY;
    platform.cursorX = 400;
    platform.cursorY = 300;
    // Moving the cursor and running frames after the dialog leave the window where it was, so the
    // drag does not come back.
    Ticks(3);
    EXPECT_FALSE(Game().dragging);
    EXPECT_EQ(window.windowX, x);
    EXPECT_EQ(window.windowY, y);
  }
}

TEST_F(GameScreenTest, APressThatADialogInterruptsEndsThereAndClicksNothingLater) {
  Start();
  const OClipButton& options = *Game().optionsButton;
  const int x = static_cast<int>(options.x) + options.width / 2;
  const int y = static_cast<int>(options.y) + options.height / 2;
  const struct {
    const char* what;
    std::function<void()> openDialog;
  } cases[] = {
      {"F1 while the button is held", [&] { Key(kKeyF1); }},
      {"the game ends while the button is held",
       [&] {
         Settle();
         Game().currentGame->RemoveAllPieces();  // nothing left to clear: the end
         Tick();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Press(x, y);
    // The options button is held down when the dialog appears. Either way of opening the dialog
    // must clear both leftButtonDown and the button's pressed state.
    ASSERT_TRUE(Game().optionsButton->pressed);
    c.openDialog();
    ASSERT_EQ(g_currentScreen, static_cast<OEngine*>(g_gameOverWnd));
    EXPECT_FALSE(Game().leftButtonDown);
    EXPECT_FALSE(Game().optionsButton->pressed);
    // The release reaches the still-open dialog. Esc then closes it without the options dialog
    // ever opening.
    Release(x, y);
    Key(kKeyEscape);
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    Tick();
    // Each game box shows its hover look under the mouse again.
    for (OClipCheckBox* box : Game().kindBoxes) {
      platform.cursorX = static_cast<int>(box->x) + box->width / 2;
      platform.cursorY = static_cast<int>(box->y) + box->height / 2;
      window.HandleMessage(FakePlatform::Mouse(EventType::MouseMove, platform.cursorX,
                                               platform.cursorY));
      EXPECT_EQ(box->currentSequence, box->ticked ? kCheckHoverTicked : kCheckHoverUnticked);
    }
    // A press begun away from the button and released on it opens nothing.
    Press(700, 560);
    Release(x, y);
    EXPECT_EQ(g_currentScreen, g_gameScreen);
  }
}

// A release makes a move only when its press began on the board of the game
// screen: not after a press on a dialog that Esc closed, on a button, beside
// the board or with the right button, nor when a dialog took the press.
TEST_F(GameScreenTest, AReleaseMovesOnlyWhenItsPressBeganOnTheBoard) {
  Start();
  const struct {
    const char* what;
    std::function<void(int x, int y)> before;  // the release follows at (x, y)
    bool moves;
    bool pausedAfter;
  } cases[] = {
      {"a press on the group", [this](int x, int y) { Press(x, y); }, true, false},
      {"no press", [](int, int) {}, false, false},
      {"a press on the help", [this](int, int) { PressOnDialogThenEscape(Game().helpButton); },
       false, false},
      {"a press on the high scores",
       [this](int, int) { PressOnDialogThenEscape(Game().top10Button); }, false, false},
      {"a press on the exit question",
       [this](int, int) { PressOnDialogThenEscape(Game().exitButton); }, false, false},
      {"a press on the group that a dialog takes",
       [this](int x, int y) {
         Press(x, y);
         ShowExit();
         Key(kKeyEscape);
       },
       false, false},
      {"a press on a button",
       [this](int, int) {
         const OClipButton& options = *Game().optionsButton;
         Press(static_cast<int>(options.x) + 5, static_cast<int>(options.y) + 5);
       },
       false, false},
      {"a press beside the board", [this](int, int) { Press(700, 560); }, false, false},
      // It pauses; a left release alone does not go on.
      {"the right button on the group",
       [this](int x, int y) {
         window.HandleMessage(FakePlatform::Mouse(EventType::RButtonDown, x, y));
       },
       false, true},
      // The game screen kept the input: the release still ends its press.
      {"a press on the group, then the focus lost",
       [this](int x, int y) {
         Press(x, y);
         platform.focus = false;
         Tick();
         ASSERT_TRUE(Game().paused);
         platform.focus = true;
       },
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settle();
    const int cell = ClusterCell();
    ASSERT_GE(cell, 0);
    int x = 0, y = 0;
    CellCentre(cell, &x, &y);
    const int pieces = Game().currentGame->GetPieceCount();
    // Each case sets up a press, or none, at the cell's centre; the Release that follows there
    // decides whether a move happens.
    c.before(x, y);
    Release(x, y);
    // m_exploding straight after the release shows whether a move began.
    EXPECT_EQ(Game().currentGame->m_map.m_exploding, c.moves);
    EXPECT_EQ(Game().paused, c.pausedAfter);
    // Only the right-button case is still paused here, and Space resumes it before the pieces are
    // counted.
    if (Game().paused) Key(kKeySpace);
    Settle();
    EXPECT_EQ(Game().currentGame->GetPieceCount() < pieces, c.moves);
    // A release off the board after a press on it is no move either.
    const int left = Game().currentGame->GetPieceCount();
    // A press on the cell released at (700, 560), off the board, must not clear anything.
    Press(x, y);
    Release(700, 560);
    Settle();
    EXPECT_EQ(Game().currentGame->GetPieceCount(), left);
  }
}

// The press began on the intro, held until the game screen took over.
TEST_F(GameScreenTest, APressHeldOnTheIntroIsNoMoveOnTheGameScreen) {
  // ProgramTest::Start is used rather than the fixture's Start, so no key ends the intro. The
  // press is held through as many as 200 frames until the game screen takes over.
  ProgramTest::Start();
  Press(200, 200);
  for (int i = 0; i < 200 && g_currentScreen != g_gameScreen; ++i) Tick();
  ASSERT_EQ(g_currentScreen, g_gameScreen);
  Settle();
  const int cell = ClusterCell();
  ASSERT_GE(cell, 0);
  int x = 0, y = 0;
  CellCentre(cell, &x, &y);
  const int pieces = Game().currentGame->GetPieceCount();
  Release(x, y);
  EXPECT_FALSE(Game().currentGame->m_map.m_exploding);
  Settle();
  EXPECT_EQ(Game().currentGame->GetPieceCount(), pieces);
}

// The press that drags, and the points that the platform's drag test calls
// draggable (where the window system moves the window), are the same: the
// strip, none of the buttons on its row.
TEST_F(GameScreenTest, TheDragStripEndsAtRow10AndColumn600) {
  Start();
  // dragTest is the callback the platform uses to ask whether a point drags the window. It must be
  // set for the checks below.
  ASSERT_TRUE(platform.dragTest);
  const struct {
    int x, y;
    bool drags;
  } cases[] = {{600, 10, true}, {0, 0, true},  {601, 10, false}, {600, 11, false},
               {690, 20, false}, {720, 20, false}, {745, 20, false}, {777, 20, false}};
  for (const auto& press : cases) {
    EXPECT_EQ(platform.dragTest(press.x, press.y), press.drags) << press.x << "," << press.y;
    Press(press.x, press.y);
    EXPECT_EQ(Game().dragging, press.drags) << press.x << "," << press.y;
    // No release is sent, so the flags are cleared by hand before the next press.
    Game().dragging = false;
    Game().leftButtonDown = false;
  }
}

TEST_F(GameScreenTest, OverADialogTheStripDragsNothingAndAfterItAgain) {
  Start();
  ASSERT_TRUE(platform.dragTest);
  Key(kKeyF1);
  ASSERT_EQ(g_currentScreen, static_cast<OEngine*>(g_gameOverWnd));
  // With a dialog up, the strip is not draggable; once the dialog is closed it is again.
  EXPECT_FALSE(platform.dragTest(20, 5));
  Key(kKeyEscape);
  g_newGameNeeded = false;
  ASSERT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_TRUE(platform.dragTest(20, 5));
}

TEST_F(GameScreenTest, InFullScreenADragMovesNothing) {
  Start();
  ClickClip(Game().fullScreenButton);
  ASSERT_TRUE(window.fullScreen);
  // The number of window placement calls is noted before the drag; the drag must add none.
  const auto calls = platform.windowRectCalls.size();
  Press(20, 5);
  platform.cursorX = 300;
  Tick();
  Release(300, 5);
  EXPECT_EQ(platform.windowRectCalls.size(), calls);
}

TEST_F(GameScreenTest, TheRightButtonPausesWithBlinkingOverlaysAndALeftClickResumes) {
  Start();
  RightClick(300, 300);
  ASSERT_TRUE(Game().paused);
  ASSERT_NE(Game().pauseOverlay, nullptr);
  ASSERT_NE(Game().hintOverlay, nullptr);
  // The overlay is centred in a width of 584. For example, a 200-wide overlay stands at (584 -
  // 200) / 2 = 192.
  EXPECT_EQ(Game().pauseOverlay->x, (584 - Game().pauseOverlay->width) / 2);
  EXPECT_EQ(Game().pauseOverlay->y, 250);
  EXPECT_EQ(Game().hintOverlay->y, 300);
  const bool shown = Game().pauseOverlay->visible;
  // With blinkTimer at zero, visibility stays the same for every frame up to 600 elapsed and has
  // flipped after the last Tick. The hint overlay blinks along with it.
  Game().blinkTimer = 0;
  for (int elapsed = 0; elapsed <= 600; elapsed += kTestFrame) {
    EXPECT_EQ(Game().pauseOverlay->visible, shown) << elapsed;
    Tick();
  }
  EXPECT_NE(Game().pauseOverlay->visible, shown);
  EXPECT_EQ(Game().hintOverlay->visible, Game().pauseOverlay->visible);
  // A left click at (700, 400), off the board, resumes the game and removes both overlays.
  Click(700, 400);
  EXPECT_FALSE(Game().paused);
  EXPECT_EQ(Game().pauseOverlay, nullptr);
  EXPECT_EQ(Game().hintOverlay, nullptr);
}

TEST_F(GameScreenTest, EscAndPausePauseAndKeepPausedOtherKeysResume) {
  Start();
  const struct {
    int key;
    bool pausedAfter;
  } keys[] = {{kKeyEscape, true}, {kKeyEscape, true}, {kKeySpace, false},
              {kKeyPause, true},  {kKeyPause, true},  {kKeyA, false}};
  for (const auto& press : keys) {
    Key(press.key);
    EXPECT_EQ(Game().paused, press.pausedAfter) << press.key;
    EXPECT_EQ(Game().pauseOverlay != nullptr, press.pausedAfter) << press.key;
  }
}

TEST_F(GameScreenTest, LosingTheFocusPausesAtTheNextFrameButNotInDemoPlay) {
  Start();
  // Losing focus pauses at the next Tick. Getting focus back does not resume; Space does. During
  // demo play, losing focus does not pause at all.
  platform.focus = false;
  Tick();
  EXPECT_TRUE(Game().paused);
  platform.focus = true;
  Ticks(3);
  EXPECT_TRUE(Game().paused);
  Key(kKeySpace);
  ClickClip(Game().demoButton);
  ASSERT_TRUE(Game().demo);
  platform.focus = false;
  Tick();
  EXPECT_FALSE(Game().paused);
}

TEST_F(GameScreenTest, F3MinimisesAndStillReachesTheScreenAsAKey) {
  Start();
  Key(kKeyEscape);
  ASSERT_TRUE(Game().paused);
  // F3 minimises the window and, being a key that reaches the screen, also ends the pause.
  Key(kKeyF3);
  EXPECT_TRUE(platform.minimized);
  EXPECT_FALSE(Game().paused);
}

TEST_F(GameScreenTest, F1GivesUpTheGameWithScoreZeroAndOpensTheGameOverDialog) {
  Start();
  Game().score = 250;
  Key(kKeyF1);
  // F1 sets the score to 0 before the dialog opens, so the game result is also 0.
  EXPECT_EQ(Game().score, 0);
  EXPECT_EQ(g_currentScreen, static_cast<OEngine*>(g_gameOverWnd));
  EXPECT_FALSE(Game().gameOverShown);
  EXPECT_EQ(Game().GetGameResult(), 0);
}

TEST_F(GameScreenTest, WithADialogOpenOnlyTheDialogGetsInputAndTicks) {
  Start();
  ClickClip(Game().helpButton);
  ASSERT_EQ(g_currentScreen, static_cast<OEngine*>(g_helpWnd));
  Game().score = 5;
  g_newGameNeeded = true;
  // With the help dialog open, neither F1 nor the frames reach the game: the score and the flag
  // keep the values set here.
  Key(kKeyF1);
  Ticks(3);
  EXPECT_EQ(Game().score, 5);
  EXPECT_TRUE(g_newGameNeeded);
  EXPECT_EQ(g_currentScreen, static_cast<OEngine*>(g_helpWnd));
  Key(kKeyEscape);  // closes the dialog, never reaches the game
  EXPECT_EQ(g_currentScreen, g_gameScreen);
  EXPECT_FALSE(Game().paused);
}

TEST_F(GameScreenTest, APaintWithADialogOpenDrawsTheGameScreenThenTheDialog) {
  Start();
  ClickClip(Game().exitButton);
  ASSERT_EQ(g_currentScreen, static_cast<OEngine*>(g_exitWnd));
  platform.ClearRecords();
  window.HandleMessage(FakePlatform::Of(EventType::Paint));
  // The first blit is the full-width game screen and the last is the 360-wide exit dialog at x
  // 120.
  ASSERT_GE(platform.blits.size(), 3u);
  EXPECT_EQ(platform.blits.front().width, kGameWidth);
  EXPECT_EQ(platform.blits.back().width, 360);
  EXPECT_EQ(platform.blits.back().x, 120);
}

TEST_F(GameScreenTest, ExitConfirmedRequestsTheEndOfTheLoop) {
  Start();
  ClickClip(Game().exitButton);
  Key(kKeyEnter);
  // Confirming exit removes the window and queues a Quit event, while the screens remain.
  EXPECT_FALSE(platform.windowExists);
  PlatformEvent event;
  ASSERT_TRUE(platform.PollEvent(&event));
  EXPECT_EQ(event.type, EventType::Quit);
  // The screens still exist: they go after the loop.
  EXPECT_NE(g_gameScreen, nullptr);
}

TEST_F(GameScreenTest, NewGameButtonStartsAtOnceWithoutScoreAndAsksWithOne) {
  Start();
  Settle();
  ClickClip(Game().newGameButton);
  // With score 0 the new game is only requested and then dealt at the next Tick. With score 40 the
  // restart dialog asks: Esc requests nothing and Enter requests the new game.
  EXPECT_TRUE(g_newGameNeeded);
  Tick();
  EXPECT_FALSE(g_newGameNeeded);
  Game().score = 40;
  ClickClip(Game().newGameButton);
  EXPECT_EQ(g_currentScreen, static_cast<OEngine*>(g_restartWnd));
  Key(kKeyEscape);  // no
  EXPECT_FALSE(g_newGameNeeded);
  ClickClip(Game().newGameButton);
  Key(kKeyEnter);  // yes
  EXPECT_TRUE(g_newGameNeeded);
  Tick();
  EXPECT_EQ(Game().score, 0);
}

TEST_F(GameScreenTest, AButtonClickedWhilePausedActsAndResumes) {
  Start();
  Key(kKeyEscape);
  ClickClip(Game().optionsButton);
  EXPECT_FALSE(Game().paused);
  EXPECT_EQ(g_currentScreen, static_cast<OEngine*>(g_optionsWnd));
}

TEST_F(GameScreenTest, TheWebButtonsOpenTheConfiguredPage) {
  Start();
  ClickClip(Game().webButton);
  ClickClip(Game().webPanelButton);
  ASSERT_EQ(platform.openUrlCalls.size(), 2u);
  for (const std::string& url : platform.openUrlCalls) {
    EXPECT_EQ(url, WebPageAddress());
    EXPECT_TRUE(url.ends_with("?r=pnk")) << url;
    EXPECT_TRUE(url.starts_with("http://") || url.starts_with("https://")) << url;
  }
}

TEST_F(GameScreenTest, TheFullScreenButtonSwitchesAndARefusalLeavesWindowModeOff) {
  Start();
  ClickClip(Game().fullScreenButton);
  EXPECT_TRUE(window.fullScreen);
  EXPECT_TRUE(Game().windowMode);
  ClickClip(Game().fullScreenButton);
  EXPECT_FALSE(window.fullScreen);
  EXPECT_FALSE(Game().windowMode);
  // When the platform refuses full screen, the click leaves the window windowed and windowMode
  // false.
  platform.refuseFullScreen = true;
  ClickClip(Game().fullScreenButton);
  EXPECT_FALSE(window.fullScreen);
  EXPECT_FALSE(Game().windowMode);
}

// Saved full screen where it cannot be had: the game starts windowed and
// whole, and the next save says windowed, so a later start stays so.
TEST_F(GameScreenTest, ASavedFullScreenThatIsRefusedStartsWindowedAndIsSavedSo) {
  Start();
  ClickClip(Game().fullScreenButton);
  ASSERT_TRUE(Game().windowMode);
  Stop();
  window.SetWindowed();  // as the next start's new window is
  platform.refuseFullScreen = true;
  Start();
  EXPECT_FALSE(window.fullScreen);
  EXPECT_FALSE(Game().windowMode);
  // The second start was refused full screen, so its save says windowed, and the third start asks
  // for full screen not even once.
  EXPECT_EQ(platform.windowRectCalls.back(), (FakePlatform::WindowRect{240, 212, 800, 600}));
  Stop();
  platform.refuseFullScreen = false;
  platform.fullScreenCalls.clear();
  Start();
  EXPECT_FALSE(window.fullScreen);
  EXPECT_EQ(std::count(platform.fullScreenCalls.begin(), platform.fullScreenCalls.end(), true), 0);
}

// A screen smaller than the window: the window's top-left corner stays on it,
// also when full screen ends.
TEST_F(GameScreenTest, OnAScreenSmallerThanTheWindowItsCornerStaysOnTheScreen) {
  platform.desktopWidth = 640;
  platform.desktopHeight = 480;
  Start();
  // On a 640×480 desktop the 800×600 window is placed at (0, 0), both at start and when full
  // screen ends.
  EXPECT_EQ(platform.windowRectCalls.back(), (FakePlatform::WindowRect{0, 0, 800, 600}));
  ClickClip(Game().fullScreenButton);
  ASSERT_TRUE(window.fullScreen);
  ClickClip(Game().fullScreenButton);
  ASSERT_FALSE(window.fullScreen);
  EXPECT_EQ(platform.windowRectCalls.back(), (FakePlatform::WindowRect{0, 0, 800, 600}));
}

TEST_F(GameScreenTest, TheMinimiseButtonMinimises) {
  Start();
  ClickClip(Game().minimizeButton);
  EXPECT_TRUE(platform.minimized);
}

TEST_F(GameScreenTest, DemoPlayRunsBehindItsOverlaysAndAKeyBringsTheGameBack) {
  Start();
  Settle();
  const int pieces = Game().currentGame->GetPieceCount();
  Game().score = 0;
  ClickClip(Game().demoButton);
  ASSERT_TRUE(Game().demo);
  ASSERT_NE(Game().demoOverlay, nullptr);
  ASSERT_NE(Game().hintOverlay, nullptr);
  EXPECT_EQ(Game().demoOverlay->x, 15);
  EXPECT_EQ(Game().demoOverlay->y, 600 - Game().demoOverlay->height - 40);
  // Starting demo play shows a score of 1111. After 200 demo frames, Space ends it and the board
  // has the piece count from before the demo.
  EXPECT_EQ(Game().score, 1111);
  EXPECT_TRUE(Game().currentGame->m_demo);
  Ticks(200);
  Key(kKeySpace);
  EXPECT_FALSE(Game().demo);
  EXPECT_EQ(Game().demoOverlay, nullptr);
  EXPECT_EQ(Game().hintOverlay, nullptr);
  EXPECT_FALSE(Game().currentGame->m_demo);
  EXPECT_EQ(Game().currentGame->GetPieceCount(), pieces);
}

TEST_F(GameScreenTest, TheFirstBoardClickAfterDemoPlayIsIgnored) {
  Start();
  Settle();
  ClickClip(Game().demoButton);
  Ticks(5);
  Key(kKeySpace);
  Settle();
  const int cell = ClusterCell();
  ASSERT_GE(cell, 0);
  int x = 0, y = 0;
  CellCentre(cell, &x, &y);
  const int pieces = Game().currentGame->GetPieceCount();
  // The first click on a cluster after demo play clears nothing; the second click on the same cell
  // does.
  Click(x, y);
  Settle();
  EXPECT_EQ(Game().currentGame->GetPieceCount(), pieces);
  Click(x, y);
  Settle();
  EXPECT_LT(Game().currentGame->GetPieceCount(), pieces);
}

TEST_F(GameScreenTest, APressOnTheBoardStopsTheDemoAndItsReleaseIsNoClick) {
  Start();
  Settle();
  ClickClip(Game().demoButton);
  Settle();
  int x = 0, y = 0;
  CellCentre(0, &x, &y);
  // A press on cell 0 stops the demo at once, and its release makes no move.
  Press(x, y);
  EXPECT_FALSE(Game().demo);
  const int pieces = Game().currentGame->GetPieceCount();
  Release(x, y);
  Settle();
  EXPECT_EQ(Game().currentGame->GetPieceCount(), pieces);
}

TEST_F(GameScreenTest, TheDemoButtonWhilePausedResumesAndStartsDemoPlay) {
  Start();
  Key(kKeyEscape);
  ClickClip(Game().demoButton);
  // The demo button clicked while paused resumes the game, starts the demo and removes the pause
  // overlay.
  EXPECT_FALSE(Game().paused);
  EXPECT_TRUE(Game().demo);
  EXPECT_EQ(Game().pauseOverlay, nullptr);
}

TEST_F(GameScreenTest, TheGameEndOpensTheGameOverDialogAndTheNextGameWaitsForIt) {
  Start();
  Settle();
  Game().currentGame->RemoveAllPieces();  // nothing left to clear: the end
  Tick();
  EXPECT_TRUE(Game().gameOverShown);
  EXPECT_EQ(g_currentScreen, static_cast<OEngine*>(g_gameOverWnd));
  EXPECT_TRUE(g_newGameNeeded);
  Ticks(3);  // the dialog holds the new game back
  EXPECT_EQ(Game().currentGame->GetPieceCount(), 0);
  // Enter closes the dialog, and the next Tick deals a fresh board that is not over.
  Key(kKeyEnter);
  EXPECT_FALSE(Game().gameOverShown);
  Tick();
  EXPECT_FALSE(g_newGameNeeded);
  EXPECT_FALSE(Game().currentGame->m_gameOver);
  EXPECT_GT(Game().currentGame->GetPieceCount(), 0);
}

TEST_F(GameScreenTest, AtTheEndOfADemoGameTheNextDemoBoardIsDealt) {
  Start();
  ClickClip(Game().demoButton);
  Settle();
  Game().currentGame->RemoveAllPieces();
  // In demo play an empty board opens no dialog, and within two frames a new demo board is dealt.
  Ticks(2);
  EXPECT_TRUE(Game().demo);
  EXPECT_FALSE(Game().gameOverShown);
  EXPECT_GT(Game().currentGame->GetPieceCount(), 0);
  EXPECT_EQ(g_currentScreen, g_gameScreen);
}

TEST_F(GameScreenTest, TheScoreDigitsAnimateOnlyWhenTheScoreChanges) {
  Start();
  Settle();
  Ticks(40);  // every digit has rolled into place
  const OClip* units = Game().scoreNumber->digits.back();
  // A digit stops on the last frame of its roll.
  const auto atRest = [units] { return units->stopped; };
  const auto shownFrame = [units] { return units->CurrentSequence()->currentFrame; };
  ASSERT_TRUE(atRest());
  Ticks(5);
  EXPECT_TRUE(atRest());
  SeedRand(1);
  // The global score is changed directly. Within two frames the screen shows 37 and the units
  // digit starts rolling, and 40 frames later it is at rest.
  g_global.m_score = 37;
  Ticks(2);
  EXPECT_EQ(Game().lastShownScore, 37);
  EXPECT_FALSE(atRest());
  Ticks(40);
  EXPECT_TRUE(atRest());
  // A new game shows 0 without animation: every digit drops in from its
  // first frame, and the next frames leave it at that.
  ClickClip(Game().newGameButton);  // score 37: the restart confirmation
  Key(kKeyEnter);
  Ticks(2);
  EXPECT_EQ(Game().score, 0);
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_FALSE(atRest());
}

TEST_F(GameScreenTest, APaintBeforeTheGameScreenWasShownDrawsOnlyTheIntro) {
  // The window is created without ProgramTest::Start, so only the intro is current. Every blit
  // must be narrower than the game width, so the game screen is never drawn.
  window.noCaption = true;
  ASSERT_TRUE(window.Create(kWindowTitle, kWindowClassName, kGameWidth, kGameHeight,
                            kShowNormal));
  started = true;
  ASSERT_NE(g_currentScreen, g_gameScreen);
  platform.ClearRecords();
  window.HandleMessage(FakePlatform::Of(EventType::Paint));
  ASSERT_FALSE(platform.blits.empty());
  for (const auto& blit : platform.blits) EXPECT_LT(blit.width, kGameWidth);
}

TEST_F(GameScreenTest, AGameBoxWithoutAScoreSwitchesGamesAtTheNextFrame) {
  Start();
  Game().score = 0;
  // With score 0 the Duel box requests a new game and records the pending kind, but the ticks and
  // the current game change only at the next Tick.
  ClickClip(Game().kindBoxes[kGameDuel]);
  EXPECT_TRUE(g_newGameNeeded);
  EXPECT_EQ(Game().pendingKind, kGameDuel);
  // Until then the active game keeps the only tick.
  EXPECT_TRUE(Game().kindBoxes[kGameCreator]->ticked);
  EXPECT_FALSE(Game().kindBoxes[kGameDuel]->ticked);
  EXPECT_EQ(Game().currentGame, &Game().creatorGame);
  Tick();
  EXPECT_EQ(Game().currentGame, &Game().duelGame);
  EXPECT_EQ(Game().gameKind, kGameDuel);
  for (int kind = 0; kind < kGameCount; ++kind) {
    EXPECT_EQ(Game().kindBoxes[kind]->ticked, kind == kGameDuel) << kind;
  }
}

// A game box acts only at the release of a press begun on it, on this screen.
TEST_F(GameScreenTest, AGameBoxActsOnlyAtTheReleaseOfAPressBegunOnIt) {
  Start();
  Game().score = 0;
  const OClipCheckBox& duel = *Game().kindBoxes[kGameDuel];
  const OClipCheckBox& fighter = *Game().kindBoxes[kGameFighter];
  const auto middle = [](const OClip& clip, int* x, int* y) {
    *x = static_cast<int>(clip.x) + clip.width / 2;
    *y = static_cast<int>(clip.y) + clip.height / 2;
  };
  const auto pressOn = [&](const OClip& clip) {
    int x = 0, y = 0;
    middle(clip, &x, &y);
    Press(x, y);
  };
  const struct {
    const char* what;
    std::function<void()> before;
    bool acts;
  } cases[] = {
      {"no press", [] {}, false},
      {"a press on the Fighter's box", [&] { pressOn(fighter); }, false},
      {"a press on the board", [this] { Press(300, 300); }, false},
      {"a press on the help", [this] { PressOnDialogThenEscape(Game().helpButton); }, false},
      {"a press on the Duel's box", [&] { pressOn(duel); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case either sets up a press or none, then releases on the Duel box's middle. Only a
    // press begun on that box makes it act. No Tick follows, so the Creator box keeps the only
    // tick.
    c.before();
    ASSERT_EQ(g_currentScreen, g_gameScreen);
    int x = 0, y = 0;
    middle(duel, &x, &y);
    Release(x, y);
    EXPECT_EQ(g_newGameNeeded, c.acts);
    EXPECT_EQ(Game().pendingKind, c.acts ? kGameDuel : kGameCreator);
    for (int kind = 0; kind < kGameCount; ++kind) {
      EXPECT_EQ(Game().kindBoxes[kind]->ticked, kind == kGameCreator) << kind;
    }
  }
}

TEST_F(GameScreenTest, AGameBoxWithAScoreAsksAndNoKeepsTheGame) {
  Start();
  Game().score = 12;
  // With score 12 the box asks through the restart dialog. Esc puts pendingKind back to the
  // current game, and Enter then switches to Fighter at the next Tick.
  ClickClip(Game().kindBoxes[kGameFighter]);
  ASSERT_EQ(g_currentScreen, static_cast<OEngine*>(g_restartWnd));
  Key(kKeyEscape);
  EXPECT_EQ(Game().pendingKind, Game().gameKind);
  Ticks(2);
  EXPECT_EQ(Game().currentGame, &Game().creatorGame);
  EXPECT_TRUE(Game().kindBoxes[kGameCreator]->ticked);
  Game().score = 12;
  ClickClip(Game().kindBoxes[kGameFighter]);
  Key(kKeyEnter);
  Tick();
  EXPECT_EQ(Game().currentGame, &Game().fighterGame);
  EXPECT_TRUE(Game().kindBoxes[kGameFighter]->ticked);
}

TEST_F(GameScreenTest, TheActiveGamesBoxDealsANewBoardOfThatGame) {
  Start();
  Settle();
  Game().score = 0;
  OConfig before;
  Game().currentGame->SaveState(before);
  ClickClip(Game().kindBoxes[kGameCreator]);
  Tick();
  OConfig after;
  Game().currentGame->SaveState(after);
  EXPECT_EQ(Game().currentGame, &Game().creatorGame);
  // The saved states differ, so clicking the active game's box dealt a new board of the same game.
  EXPECT_NE(before.SaveToString(), after.SaveToString());
}

TEST_F(GameScreenTest, GameTimeIsTheElapsedTimeUpToFiveFramesTimesTheSpeedCoefficientTruncated) {
  Start();
  ClickClip(Game().kindBoxes[kGameFighter]);
  Tick();
  ASSERT_EQ(Game().currentGame, &Game().fighterGame);
  const auto passed = [this] {
    OConfig state;
    Game().currentGame->SaveState(state);
    return state.GetInt("timePassed", -1);
  };
  const struct {
    double coefficient;
    int elapsed, gameTime;
  } cases[] = {{1.5, 30, 45},  {0.5, 31, 15},     {1.25, 33, 41},   {1.0, 30, 30},
               // A stop of the process (Ctrl+Z, a debugger, a stalled machine) plays
               // no more than five frames.
               {1.0, 150, 150}, {1.0, 151, 150}, {1.0, 45000, 150}, {1.5, 30000, 225}};
  for (const auto& one : cases) {
    g_global.m_speedCoef = one.coefficient;
    const int start = passed();
    Tick(one.elapsed);
    EXPECT_EQ(passed() - start, one.gameTime) << one.coefficient << " x " << one.elapsed;
  }
  // A paused game gets no time while nothing moves.
  Key(kKeyEscape);
  Settle();
  const int paused = passed();
  Ticks(3);
  EXPECT_EQ(passed(), paused);
}

TEST_F(GameScreenTest, ABoardClickWhilePausedResumesAndReachesTheGame) {
  Start();
  Settle();
  const int cell = ClusterCell();
  ASSERT_GE(cell, 0);
  int x = 0, y = 0;
  CellCentre(cell, &x, &y);
  // A board click while paused both resumes the game and makes the move.
  Key(kKeyEscape);
  ASSERT_TRUE(Game().paused);
  const int pieces = Game().currentGame->GetPieceCount();
  Click(x, y);
  EXPECT_FALSE(Game().paused);
  Settle();
  EXPECT_LT(Game().currentGame->GetPieceCount(), pieces);
}

TEST_F(GameScreenTest, ClosingDuringDemoPlaySavesTheGameTheDemoInterrupted) {
  Start();
  // With autosave on, closing the window during demo play and starting again brings back the state
  // saved before the demo, with demo play off.
  Game().autosave = true;
  Settle();
  OConfig before;
  Game().currentGame->SaveState(before);
  ClickClip(Game().demoButton);
  Ticks(60);
  window.HandleMessage(FakePlatform::Of(EventType::Close));
  Stop();
  Start();
  ASSERT_TRUE(Game().autosave);
  OConfig after;
  Game().currentGame->SaveState(after);
  EXPECT_EQ(after.SaveToString(), before.SaveToString());
  EXPECT_FALSE(Game().demo);
}

}  // namespace
