/*
 * Checks the Duel, CTurnGame, in which player and computer take turns clearing clusters whose size
 * must lie between m_curentSeries and m_series, a range that grows as turns pass. RecordingDuel
 * wraps Click to log each scoring move by side. DuelTest lays boards with a chosen side and range
 * and resets the static timers, which would otherwise carry over between tests. Tests run frames
 * on the headless board screen to cover turn passing, the computer's timed decision, demo play,
 * n³/3 scoring capped at the int maximum, winner-takes-all endings, the turn text sprite, saving
 * and refusing damaged state, and a golden replay.
 */
#include "games/turn_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/clip_num.h"
#include "engine/clip_text.h"
#include "engine/config.h"
#include "engine/random.h"
#include "tests/games/laid_game.h"
#include "tests/games/replay.h"
#include "tests/support/fake_text_renderer.h"
#include "tests/support/game_data.h"

namespace {

// A GetInt default that no tested key holds, so an absent key reads back as 999.
constexpr int kAbsent = 999;
// Frames of 30 ms until the decision timer passes 1000 ms.
constexpr int kFramesToDecision = kDuelDecisionMilliseconds / kTestFrame + 1;
// Text colour of the turn sprite; DrawnTurnWords picks its draw calls out by this colour.
constexpr int kTurnColor = 0xFFE908;

// A Duel that records every move it scores.
class RecordingDuel : public CTurnGame {
 public:
  struct Move {
    int side;
    int points;
  };

  void Click(int cell) override {
    // Side and combined score are read before the click, because a scoring click can pass the
    // turn. Only gains above 0 are logged, so refused clicks leave no entry.
    const int side = m_whoseTurn;
    const int before = g_global.m_score + m_compScores;
    CTurnGame::Click(cell);
    const int gained = g_global.m_score + m_compScores - before;
    if (gained > 0) moves.push_back({side, gained});
  }

  std::vector<Move> moves;
};

class DuelTest : public GameTest<RecordingDuel> {
 protected:
  DuelTest() {
    // The timers are static and outlive a game object, so each test starts them at 0.
    CTurnGame::s_computerTime = 0;
    CTurnGame::s_demoTime = 0;
  }

  // A new game holding exactly the given pieces, idle, as a new level leaves
  // it but with the side on turn and the range given.
  void Lay(const BoardRows& rows, int whoseTurn = kPlayerTurn, int current = 2, int series = 2) {
    play.Lay(rows);
    // Clears the motion flags so the board counts as idle at once, as after a level starts.
    play.m_map.m_exploding = play.m_map.m_moving = false;
    g_global.m_score = 0;
    play.m_compScores = 0;
    play.m_turnMessage.clear();
    play.m_whoseTurn = whoseTurn;
    play.m_curentSeries = current;
    play.m_series = series;
    play.moves.clear();
    CTurnGame::s_computerTime = 0;
    CTurnGame::s_demoTime = 0;
  }

  // The words the turn sprite drew, joined by single blanks.
  std::string DrawnTurnWords() const {
    std::string words;
    for (const auto& call : text.calls) {
      if (!call.draw || call.textColor != kTurnColor) continue;
      if (call.text.empty()) continue;
      // Words drawn in separate calls are joined by single blanks, so the message's trailing blank
      // never appears here.
      if (!words.empty()) words += ' ';
      words += call.text;
    }
    return words;
  }

  OConfig Saved(CGameField& field) {
    OConfig state;
    field.SaveState(state);
    return state;
  }

  // One frame with the back buffer set aside: the game's own whole redraws
  // paint and record nothing, so the next dirty redraw alone must find what
  // the frame changed.
  void FrameWithTheBufferAside(CGameField& field) {
    std::unique_ptr<OBitmap> buffer = std::move(screen.backBuffer);
    Frame(field);
    screen.backBuffer = std::move(buffer);
  }

  void RunFrames(CGameField& field, int frames) {
    for (int i = 0; i < frames; ++i) Frame(field);
  }
  void RunFrames(int frames) { RunFrames(play, frames); }

  FakeTextRenderer text;
  ScopedTextRenderer scopedText{&text};
  RecordingDuel& duel = play;
};

TEST_F(DuelTest, NewGameShowsThePlayersTurnWithTheRangeTwoToTwo) {
  SeedRand(4);
  ASSERT_TRUE(duel.NewGame(10, 10));
  ShowEveryPanel();
  duel.NewLevel();
  // After NewLevel only the third panel, the Duel's, stays visible.
  EXPECT_EQ(VisiblePanels(), (std::array<bool, 4>{false, false, true, false}));
  EXPECT_EQ(duel.m_whoseTurn, kPlayerTurn);
  EXPECT_EQ(duel.m_curentSeries, 2);
  EXPECT_EQ(duel.m_series, 2);
  EXPECT_EQ(g_global.m_score, 0);
  ASSERT_NE(duel.m_compScoreDisplay, nullptr);
  EXPECT_EQ(ShownValue(*duel.m_compScoreDisplay), 0);
  EXPECT_EQ(duel.m_compScoreDisplay->digits.size(), 7u);
  EXPECT_DOUBLE_EQ(duel.m_compScoreDisplay->x, 633.0);
  EXPECT_DOUBLE_EQ(duel.m_compScoreDisplay->y, 276.0);
  EXPECT_DOUBLE_EQ(duel.m_compScoreDisplay->z, -100.0);
  // Made with the new game's look, before any text was shown.
  ASSERT_NE(duel.m_turnText, nullptr);
  EXPECT_EQ(duel.m_turnText->font.size, 8);
  EXPECT_EQ(duel.m_turnText->font.style, 0);
  EXPECT_EQ(duel.m_turnText->font.textColor, kTurnColor);
  EXPECT_EQ(duel.m_turnText->font.backgroundColor, 0xA4A4FC);
  EXPECT_STREQ(duel.m_turnText->font.faceName, "Arial");
  EXPECT_TRUE(duel.m_turnText->shadow);

  text.calls.clear();
  Frame(duel);
  // The message keeps a trailing blank; the drawn words do not.
  EXPECT_EQ(duel.m_turnMessage, "Your turn, 2 - 2 squares ");
  EXPECT_EQ(DrawnTurnWords(), "Your turn, 2 - 2 squares");
  EXPECT_DOUBLE_EQ(duel.m_turnText->x, 630.0);
  EXPECT_DOUBLE_EQ(duel.m_turnText->y, 316.0);
  EXPECT_DOUBLE_EQ(duel.m_turnText->z, -500.0);
  EXPECT_FALSE(duel.m_turnText->moves);
  EXPECT_TRUE(duel.m_turnText->visible);
  EXPECT_TRUE(OnScreen(duel.m_turnText));
}

struct TurnCase {
  const char* name;
  BoardRows board;
  int side, current, series;
  int cell;
  int sideAfter, currentAfter, seriesAfter;
  int playerPoints, computerPoints;
};

// 00 12 3 over singles: four pairs.
const BoardRows kPairs = {"00123", "45123"};
// A pair of 0s beside a cluster of three 1s, over singles.
const BoardRows kPairAndThree = {"00111", "23452"};

TEST_F(DuelTest, TurnsPassAndTheRangeGrowsAsTheRulesSay) {
  // Fields: name, board, side, current, series, clicked cell, then side, current and series after,
  // then player and computer points. A pair scores 2 and a three 9 (n³/3, truncated). The turn
  // passes when the next size up has no cluster or lies above the range, and the range's top grows
  // by one when the computer's turn ends.
  const std::vector<TurnCase> cases = {
      {"player's pair at [2,2] passes the turn", kPairs, kPlayerTurn, 2, 2, 0, kComputerTurn, 2,
       2, 2, 0},
      {"computer's pair at [2,2] gives the player [2,3]", kPairs, kComputerTurn, 2, 2, 0,
       kPlayerTurn, 2, 3, 0, 2},
      {"a three at [2,2] is refused", {"00012", "34512"}, kPlayerTurn, 2, 2, 0, kPlayerTurn, 2, 2,
       0, 0},
      {"a pair at [2,3] with a three left keeps the turn", kPairAndThree, kPlayerTurn, 2, 3, 0,
       kPlayerTurn, 3, 3, 2, 0},
      {"a pair at [2,3] with no three left passes", kPairs, kPlayerTurn, 2, 3, 0, kComputerTurn, 2,
       3, 2, 0},
      {"a three at [3,3] passes: the next would be four", kPairAndThree, kPlayerTurn, 3, 3, 2,
       kComputerTurn, 2, 3, 9, 0},
      {"a pair at [3,3] is refused: moves grow within a turn", kPairAndThree, kPlayerTurn, 3, 3, 0,
       kPlayerTurn, 3, 3, 0, 0},
      {"the computer keeps its turn with a three left", kPairAndThree, kComputerTurn, 2, 3, 0,
       kComputerTurn, 3, 3, 0, 2},
      {"the computer's turn ends: the player gets [2,4]", kPairAndThree, kComputerTurn, 3, 3, 2,
       kPlayerTurn, 2, 4, 0, 9},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lay(c.board, c.side, c.current, c.series);
    duel.Click(c.cell);
    // The side changes only once the board has settled, so each case waits for rest before
    // checking.
    ASSERT_GT(RunUntilIdle(duel), 0);
    EXPECT_EQ(duel.m_whoseTurn, c.sideAfter);
    EXPECT_EQ(duel.m_curentSeries, c.currentAfter);
    EXPECT_EQ(duel.m_series, c.seriesAfter);
    EXPECT_EQ(g_global.m_score, c.playerPoints);
    EXPECT_EQ(duel.m_compScores, c.computerPoints);
    EXPECT_EQ(ShownValue(*duel.m_compScoreDisplay), c.computerPoints);
  }
}

TEST_F(DuelTest, RefusedClusterStaysHighlightedAndTheBoardStill) {
  Lay({"00012", "34512"});
  duel.Click(0);
  EXPECT_FALSE(duel.m_map.m_exploding);
  // A refused cluster is left selected, and nothing explodes or scores.
  EXPECT_EQ(MarkText(duel.m_map, [](const CPiece& p) { return p.m_selected; }),
            (BoardRows{"xxx..", "....."}));
  EXPECT_EQ(GridText(duel.m_map), (BoardRows{"00012", "34512"}));
  EXPECT_EQ(g_global.m_score, 0);
}

TEST_F(DuelTest, ComputerMoveOfFourScoresTwentyOneOnItsDisplay) {
  Lay({"00001", "23452"}, kComputerTurn, 4, 4);
  duel.Click(0);
  // 4³ = 64, and 64 / 3 truncates to 21; the lower bound then moves to 5.
  EXPECT_EQ(duel.m_compScores, 21);
  EXPECT_EQ(ShownValue(*duel.m_compScoreDisplay), 21);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(duel.m_curentSeries, 5);
}

TEST_F(DuelTest, HoverHighlightsOnlyWhatTheSideOnTurnMayTake) {
  Lay(kPairAndThree, kPlayerTurn, 2, 2);
  // Hover returns the cluster size either way, but keeps the highlight only for a size the range
  // allows; on the computer's turn it returns 0.
  EXPECT_EQ(duel.Hover(2), 3);  // too large at [2,2]: not left highlighted
  EXPECT_FALSE(duel.m_map.m_selectionShown);
  EXPECT_EQ(duel.Hover(0), 2);
  EXPECT_TRUE(duel.m_map.m_selectionShown);
  duel.m_map.ClearSelection();
  duel.m_whoseTurn = kComputerTurn;
  EXPECT_EQ(duel.Hover(0), 0);
  EXPECT_FALSE(duel.m_map.m_selectionShown);
}

TEST_F(DuelTest, NewGameSeriesRunsFromPairsToTheNextRangeWithItsTexts) {
  // Three pairs on the top row over singles: the player takes one, the
  // computer one of the two left, and the player's next range is [2, 3].
  Lay({"0011223", "4545454"});
  Frame(duel);
  EXPECT_EQ(duel.m_turnMessage, "Your turn, 2 - 2 squares ");
  duel.Click(0);
  EXPECT_EQ(duel.m_curentSeries, 3);  // [3, 2]: nothing more to take
  ASSERT_GT(RunUntilIdle(duel), 0);
  EXPECT_EQ(duel.m_whoseTurn, kComputerTurn);
  text.calls.clear();
  FrameWithTheBufferAside(duel);
  EXPECT_EQ(duel.m_turnMessage, "Computer's turn, 2 - 2 squares ");
  EXPECT_EQ(DrawnTurnWords(), "Computer's turn, 2 - 2 squares");
  // The dirty redraw after the turn change must show everything the frame changed on its own.
  ExpectDirtyRedrawComplete("the computer's turn");

  // After one decision period the computer takes one of the two pairs left.
  RunFrames(kFramesToDecision);
  ASSERT_EQ(duel.moves.size(), 2u);
  EXPECT_EQ(duel.moves[1].side, kComputerTurn);
  EXPECT_EQ(duel.moves[1].points, 2);
  ASSERT_GT(RunUntilIdle(duel), 0);
  EXPECT_EQ(duel.m_whoseTurn, kPlayerTurn);
  text.calls.clear();
  FrameWithTheBufferAside(duel);
  EXPECT_EQ(duel.m_turnMessage, "Your turn, 2 - 3 squares ");
  EXPECT_EQ(DrawnTurnWords(), "Your turn, 2 - 3 squares");
  ExpectDirtyRedrawComplete("the player's turn again");
}

TEST_F(DuelTest, ComputerDecidesOnceMoreThanASecondOfGameTimeHasGathered) {
  Lay(kPairs, kComputerTurn, 2, 2);
  // 33 frames (990 ms) are not enough; the 34th passes the limit, the computer moves, and its
  // timer goes back to 0.
  RunFrames(kFramesToDecision - 1);
  EXPECT_TRUE(duel.moves.empty());
  Frame(duel);
  ASSERT_EQ(duel.moves.size(), 1u);
  EXPECT_EQ(duel.m_compScores, 2);
  EXPECT_EQ(CTurnGame::s_computerTime, 0);
}

TEST_F(DuelTest, WithoutAClusterOfTheLowerBoundItRisesEachSecond) {
  Lay({"00012", "34534"}, kComputerTurn, 2, 3);
  // There is no pair, so the first period only lifts the lower bound to 3; the next period takes
  // the three, for 27 / 3 = 9.
  RunFrames(kFramesToDecision);
  EXPECT_TRUE(duel.moves.empty());
  EXPECT_EQ(duel.m_curentSeries, 3);
  Frame(duel);
  EXPECT_EQ(duel.m_turnMessage, "Computer's turn, 3 - 3 squares ");
  RunFrames(kFramesToDecision - 1);
  ASSERT_EQ(duel.moves.size(), 1u);
  EXPECT_EQ(duel.m_compScores, 9);
}

TEST_F(DuelTest, PlayersSideMovesByItselfOnlyInDemoPlay) {
  Lay(kPairs);
  // Outside demo play the player's side never moves, even after three periods.
  RunFrames(3 * kFramesToDecision);
  EXPECT_TRUE(duel.moves.empty());
  duel.StartDemo();
  RunFrames(kFramesToDecision);
  ASSERT_EQ(duel.moves.size(), 1u);
  EXPECT_EQ(duel.moves[0].side, kPlayerTurn);
  EXPECT_EQ(g_global.m_score, 2);
  EXPECT_EQ(duel.m_compScores, 0);
}

TEST_F(DuelTest, WinnerTakesAllAndATieGoesToThePlayer) {
  struct EndCase {
    int player, computer;
    int playerAfter, computerAfter, result;
  };
  // Player and computer before, then both after, then the result. The winner gets the sum and the
  // loser 0, and equal scores count as a player win.
  const std::vector<EndCase> cases = {
      {30, 30, 60, 0, kDuelWon},
      {10, 25, 0, 35, kDuelLost},
      {25, 10, 35, 0, kDuelWon},
      {0, 0, 0, 0, kDuelWon},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " : " << c.computer);
    // No cluster of two is on this board, so the next frame ends the game.
    Lay({"0101", "1010"}, kComputerTurn, 2, 3);
    g_global.m_score = c.player;
    duel.m_compScores = c.computer;
    duel.m_compScoreDisplay->SetValue(c.computer, false);
    Frame(duel);
    EXPECT_TRUE(duel.m_gameOver);
    EXPECT_EQ(g_global.m_score, c.playerAfter);
    EXPECT_EQ(duel.m_compScores, c.computerAfter);
    EXPECT_EQ(ShownValue(*duel.m_compScoreDisplay), c.computerAfter);
    EXPECT_EQ(duel.GetResult(), c.result);
    EXPECT_EQ(duel.m_turnMessage, "");
    // The game screen has seen the end; the next update clears the flag and
    // the scores stay.
    Frame(duel);
    EXPECT_FALSE(duel.m_gameOver);
    EXPECT_EQ(g_global.m_score, c.playerAfter);
  }
}

TEST_F(DuelTest, ScoresFromADamagedFileStopAtTheLargestThereIs) {
  Lay(kPairs, kComputerTurn, 2, 2);
  duel.m_compScores = 2147483646;
  duel.Click(0);
  // 2147483646 + 2 is held at 2147483647.
  EXPECT_EQ(duel.m_compScores, 2147483647);
  Lay({"0101", "1010"}, kComputerTurn, 2, 3);
  g_global.m_score = 2147483000;
  duel.m_compScores = 2147483000;
  Frame(duel);
  ASSERT_TRUE(duel.m_gameOver);
  // The tie's total, 4294966000, goes to the player and is held at 2147483647.
  EXPECT_EQ(g_global.m_score, 2147483647);
  EXPECT_EQ(duel.m_compScores, 0);
}

TEST_F(DuelTest, ClusterOfOneColourTooBigForAnIntCubeScoresInSixtyFourBitsCapped) {
  const struct {
    int columns, rows;
    int points;  // n x n x n / 3
  } cases[] = {{36, 36, 725594112}, {40, 40, 1365333333}, {72, 72, 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const int cells = c.columns * c.rows;
    // The range spans the whole board, so the one cluster covering every cell is allowed.
    Lay(BoardRows(c.rows, std::string(c.columns, '0')), kPlayerTurn, cells, cells);
    duel.Click(0);
    EXPECT_EQ(g_global.m_score, c.points);
  }
}

TEST_F(DuelTest, BoardWithOnlyClustersAboveTheRangeEndsAtOnceAndKeepsThem) {
  // There are only threes, with range [2,2], so nothing can be taken: the game ends and the board
  // is kept.
  Lay({"00012", "33345"}, kPlayerTurn, 2, 2);
  Frame(duel);
  EXPECT_TRUE(duel.m_gameOver);
  EXPECT_EQ(GridText(duel.m_map), (BoardRows{"00012", "33345"}));
}

TEST_F(DuelTest, StateKeysKeepTheirSpelling) {
  Lay(kPairAndThree, kComputerTurn, 3, 4);
  duel.m_compScores = 17;
  g_global.m_score = 5;
  OConfig state = Saved(duel);
  EXPECT_EQ(state.GetInt("m_series", kAbsent), 4);
  EXPECT_EQ(state.GetInt("m_curentSeries", kAbsent), 3);
  EXPECT_EQ(state.GetInt("m_whoseTurn", kAbsent), kComputerTurn);
  EXPECT_EQ(state.GetInt("m_compScores", kAbsent), 17);
  EXPECT_EQ(state.GetInt("scores", kAbsent), 5);
  // size is the cell count, 5 × 2, and cell 2 of this board holds a '1'.
  EXPECT_EQ(state.GetInt("size", kAbsent), 10);
  EXPECT_EQ(state.GetInt("2.color", kAbsent), 1);
}

TEST_F(DuelTest, PlayerMidTurnComesBackFromItsState) {
  Lay(kPairAndThree, kPlayerTurn, 2, 3);
  duel.m_compScores = 12;
  duel.Click(0);
  ASSERT_GT(RunUntilIdle(duel), 0);
  ASSERT_EQ(duel.m_curentSeries, 3);
  OConfig state = Saved(duel);

  RecordingDuel restored;
  InitGame(restored);
  ASSERT_TRUE(restored.LoadState(state));
  EXPECT_EQ(restored.m_whoseTurn, kPlayerTurn);
  EXPECT_EQ(restored.m_curentSeries, 3);
  EXPECT_EQ(restored.m_series, 3);
  EXPECT_EQ(restored.m_compScores, 12);
  // The player's pair scored 2 before the save.
  EXPECT_EQ(g_global.m_score, 2);
  EXPECT_EQ(GridText(restored.m_map), GridText(duel.m_map));
  ASSERT_NE(restored.m_compScoreDisplay, nullptr);
  EXPECT_EQ(ShownValue(*restored.m_compScoreDisplay), 12);
  // The sprite a load makes has its own look and place until its first text.
  ASSERT_NE(restored.m_turnText, nullptr);
  // A loaded sprite keeps its load-time place and font until the first frame sets its text, which
  // moves it to x 630.
  EXPECT_DOUBLE_EQ(restored.m_turnText->x, 50.0);
  EXPECT_DOUBLE_EQ(restored.m_turnText->z, -5.0);
  EXPECT_EQ(restored.m_turnText->font.size, 9);
  EXPECT_EQ(restored.m_turnText->font.style, kFontBold);
  // The board settles once and the turn rule keeps the player's turn.
  ASSERT_GT(RunUntilIdle(restored), 0);
  EXPECT_EQ(restored.m_whoseTurn, kPlayerTurn);
  EXPECT_EQ(restored.m_curentSeries, 3);
  Frame(restored);
  EXPECT_EQ(restored.m_turnMessage, "Your turn, 3 - 3 squares ");
  EXPECT_DOUBLE_EQ(restored.m_turnText->x, 630.0);
  restored.Click(2);
  // Clicking the three of 1s adds 9 to the 2 already scored.
  EXPECT_EQ(g_global.m_score, 11);
}

TEST_F(DuelTest, ComputerMidTurnComesBackFromItsStateAndPlaysOn) {
  Lay(kPairAndThree, kComputerTurn, 2, 3);
  duel.Click(0);
  ASSERT_GT(RunUntilIdle(duel), 0);
  ASSERT_EQ(duel.m_whoseTurn, kComputerTurn);
  OConfig state = Saved(duel);

  RecordingDuel restored;
  InitGame(restored);
  ASSERT_TRUE(restored.LoadState(state));
  EXPECT_EQ(restored.m_whoseTurn, kComputerTurn);
  EXPECT_EQ(restored.m_curentSeries, 3);
  EXPECT_EQ(ShownValue(*restored.m_compScoreDisplay), 2);
  CTurnGame::s_computerTime = 0;
  RunFrames(restored, kFramesToDecision);
  ASSERT_EQ(restored.moves.size(), 1u);
  // The restored computer takes the three: 2 + 9 = 11.
  EXPECT_EQ(restored.m_compScores, 11);
  EXPECT_EQ(ShownValue(*restored.m_compScoreDisplay), 11);
}

TEST_F(DuelTest, StateWithoutTheComputersScoreLoadsItAsZero) {
  Lay(kPairs, kComputerTurn, 2, 2);
  OConfig state = Saved(duel);
  std::string textState = state.SaveToString();
  const std::size_t at = textState.find("m_compScores");
  ASSERT_NE(at, std::string::npos);
  // Removes the m_compScores line up to its newline and leaves the rest of the saved text.
  textState.erase(at, textState.find('\n', at) - at);
  OConfig trimmed;
  trimmed.LoadFromString(textState);
  ASSERT_EQ(trimmed.GetInt("m_compScores", kAbsent), kAbsent);

  RecordingDuel restored;
  InitGame(restored);
  // A leftover 40 shows that the absent key sets 0 rather than keeping the old value.
  restored.m_compScores = 40;
  ASSERT_TRUE(restored.LoadState(trimmed));
  EXPECT_EQ(restored.m_compScores, 0);
  EXPECT_EQ(ShownValue(*restored.m_compScoreDisplay), 0);
}

TEST_F(DuelTest, DamagedStateIsRefusedWholeAndTheGameLeftAsItWas) {
  Lay(kPairs, kComputerTurn, 2, 2);
  const std::string good = Saved(duel).SaveToString();
  Lay(kPairAndThree, kPlayerTurn, 3, 4);
  duel.m_compScores = 7;
  duel.m_compScoreDisplay->SetValue(7, false);
  g_global.m_score = 3;
  const AClipNum* display = duel.m_compScoreDisplay.get();
  const AClipText* sprite = duel.m_turnText;
  const std::size_t clips = ClipsOnScreen();

  // Each entry spoils one key of a good save of a 5 by 2 board at range [2,2]. The cases are: a
  // series below 2, above 10 cells or negative; a lower bound outside the range; sides 2 and -1;
  // negative scores; colour 7; size -1; and width 3.
  const std::vector<std::pair<std::string, int>> damages = {
      {"m_series", -1},     {"m_series", 1},       {"m_series", 11},
      {"m_curentSeries", 1}, {"m_curentSeries", 4}, {"m_whoseTurn", 2},
      {"m_whoseTurn", -1},  {"m_compScores", -1},  {"scores", -5},
      {"3.color", 7},       {"size", -1},          {"width", 3},
  };
  for (const auto& [key, value] : damages) {
    SCOPED_TRACE(key + " = " + std::to_string(value));
    OConfig state;
    state.LoadFromString(good);
    state.SetInt(key, value);
    // Every refusal must leave board, range, scores, display, sprite and clip count exactly as
    // laid.
    EXPECT_FALSE(duel.LoadState(state));
    EXPECT_EQ(GridText(duel.m_map), kPairAndThree);
    EXPECT_EQ(duel.m_whoseTurn, kPlayerTurn);
    EXPECT_EQ(duel.m_curentSeries, 3);
    EXPECT_EQ(duel.m_series, 4);
    EXPECT_EQ(duel.m_compScores, 7);
    EXPECT_EQ(g_global.m_score, 3);
    EXPECT_EQ(duel.m_compScoreDisplay.get(), display);
    EXPECT_EQ(ShownValue(*duel.m_compScoreDisplay), 7);
    EXPECT_EQ(duel.m_turnText, sprite);
    EXPECT_EQ(ClipsOnScreen(), clips);
  }
  // A score past the largest int, which reading it as a number would cut down.
  {
    OConfig state;
    // The appended key comes later and wins over the saved scores; 2147483648 is one past the int
    // maximum.
    state.LoadFromString(good + "scores=2147483648\n");
    EXPECT_FALSE(duel.LoadState(state));
    EXPECT_EQ(g_global.m_score, 3);
    EXPECT_EQ(GridText(duel.m_map), kPairAndThree);
  }
  // The same text undamaged loads.
  OConfig state;
  state.LoadFromString(good);
  EXPECT_TRUE(duel.LoadState(state));
  EXPECT_EQ(GridText(duel.m_map), kPairs);
}

TEST_F(DuelTest, NewGameReplacesTheComputersScoreDisplay) {
  ASSERT_TRUE(duel.NewGame(10, 10));
  duel.NewLevel();
  const std::size_t clips = ClipsOnScreen();
  ASSERT_TRUE(duel.NewGame(10, 10));
  duel.NewLevel();
  EXPECT_EQ(ClipsOnScreen(), clips);
  for (const OClip* digit : duel.m_compScoreDisplay->digits) EXPECT_TRUE(OnScreen(digit));
  // A 10 × 10 board's 100 pieces, the 7-digit computer display and the turn text; the first game's
  // display is not left on screen.
  EXPECT_EQ(ClipsOnScreen(), 100u + 7u + 1u);  // pieces, digits, turn text
}

TEST_F(DuelTest, ClearTakesDisplayAndTextOffTheScreenAndKeepsTheMessage) {
  Lay(kPairs);
  Frame(duel);
  duel.Clear();
  EXPECT_EQ(duel.m_compScoreDisplay, nullptr);
  EXPECT_EQ(duel.m_turnText, nullptr);
  EXPECT_EQ(ClipsOnScreen(), 0u);
  // Clear frees the display and the sprite but keeps the last message text.
  EXPECT_EQ(duel.m_turnMessage, "Your turn, 2 - 2 squares ");
}

TEST_F(DuelTest, LookAheadTouchesNeitherTheBoardNorTheScreen) {
  SeedRand(21);
  ASSERT_TRUE(duel.NewGame(12, 12));
  duel.NewLevel();
  // A highlight on the board, as the pointer leaves it.
  std::uint32_t inCluster = 0;
  while (duel.m_map.GetClusterSize(inCluster) < 2) ++inCluster;
  ASSERT_GE(duel.Hover(static_cast<int>(inCluster)), 2);
  duel.m_whoseTurn = kComputerTurn;
  // A highlight is on the board and the turn is the computer's, so the look-ahead runs on a board
  // in mid-play.
  screen.RedrawAll();
  using ClipLook = std::tuple<const OClip*, double, double, double, int, int, bool>;
  auto look = [&] {
    std::vector<ClipLook> clips;
    for (const auto& clip : screen.drawingList)
      clips.emplace_back(clip.get(), clip->x, clip->y, clip->z, clip->currentFrame,
                         clip->currentSequence, clip->visible);
    return clips;
  };
  auto marks = [&] {
    return MarkText(duel.m_map, [](const CPiece& p) {
      return p.m_selected || p.m_exploding || p.m_moving || p.m_visited;
    });
  };
  const BoardRows board = GridText(duel.m_map);
  const BoardRows marked = marks();
  const auto clips = look();
  const std::size_t blits = platform.blits.size();

  std::vector<int> candidates;
  FindCandidates(duel.m_map, 2, candidates);
  ASSERT_FALSE(candidates.empty());
  duel.m_ai.SetBoard(duel.m_map, &candidates);
  // The computer's search over candidate clusters of size 2. Afterwards the board, piece flags,
  // clip positions and blit count must all be unchanged.
  EXPECT_GE(duel.m_ai.GetMove(2), 0);

  EXPECT_EQ(GridText(duel.m_map), board);
  EXPECT_EQ(marks(), marked);
  EXPECT_EQ(look(), clips);
  EXPECT_EQ(platform.blits.size(), blits);
}

// The board sizes the shipped resource file gives the Duel.
std::vector<std::pair<int, int>> DuelSizes() {
  // Reads the Duel sizes from the shipped text, with -1 where a key is absent, so the demo runs on
  // each real board.
  OConfig config;
  config.LoadFromString(ResourceConfigText());
  std::vector<std::pair<int, int>> sizes;
  for (const char* level : {"easy", "medium", "hard"}) {
    const std::string key = std::string("TurnGame.") + level;
    sizes.emplace_back(config.GetInt(key + ".w", -1), config.GetInt(key + ".h", -1));
  }
  return sizes;
}

TEST_F(DuelTest, SeededDemoGameAgainstTheComputerPlaysToItsEnd) {
  constexpr int kFrameLimit = 100000;
  unsigned seed = 2;
  for (const auto& [columns, rows] : DuelSizes()) {
    SCOPED_TRACE(testing::Message() << columns << "x" << rows);
    // Seeds 2, 3 and 4 go to easy, medium and hard in turn.
    SeedRand(seed++);
    ASSERT_TRUE(duel.NewGame(columns, rows));
    duel.NewLevel();
    duel.StartDemo();
    duel.moves.clear();
    int frames = 0;
    while (!duel.m_gameOver && frames < kFrameLimit) {
      Frame(duel);
      ++frames;
    }
    ASSERT_TRUE(duel.m_gameOver) << "no end after " << frames << " frames";

    int player = 0, computer = 0;
    bool computerMoved = false;
    for (const auto& move : duel.moves) {
      (move.side == kPlayerTurn ? player : computer) += move.points;
      computerMoved |= move.side == kComputerTurn;
    }
    EXPECT_TRUE(computerMoved);
    // The range's top has grown past its starting 2.
    EXPECT_GT(duel.m_series, 2);
    const int total = player + computer;
    // Recorded points must add up to the end scores: the winner holds the total and the loser 0,
    // with ties going to the player.
    EXPECT_EQ(g_global.m_score, player < computer ? 0 : total);
    EXPECT_EQ(duel.m_compScores, player < computer ? total : 0);
    EXPECT_EQ(duel.GetResult(), player < computer ? kDuelLost : kDuelWon);
    EXPECT_EQ(ShownValue(*duel.m_compScoreDisplay), duel.m_compScores);
    EXPECT_EQ(duel.m_turnMessage, "");
    // What is left is single pieces and clusters larger than the range.
    for (std::uint32_t cell = 0; cell < duel.m_map.m_count; ++cell) {
      const int size = duel.m_map.GetClusterSize(cell);
      EXPECT_TRUE(size < 2 || size > duel.m_series) << "cell " << cell << " size " << size;
    }
    ExpectPiecesAtRest(duel);
    // The pieces left, the 7 digits and the turn text.
    EXPECT_EQ(ClipsOnScreen(), static_cast<std::size_t>(duel.GetPieceCount()) + 7 + 1);
  }
}

TEST_F(DuelTest, ReplayOfTurnsEndsInTheCheckedInState) {
  SeedRand(7);
  ASSERT_TRUE(duel.NewGame(10, 10));
  duel.NewLevel();
  const ReplayResult result =
      PlayReplay(duel,
                 // The player's pair, the computer's answer a second later, then
                 // the player at [2, 3]: a four is refused, a pair taken, and
                 // with a three left the turn stays with the player.
                 "hover 5, click 5, idle, frames 35, idle, frames 1, click 61, click 70, idle,"
                 " frames 35, idle, frames 35, idle",
                 [&] { Frame(duel); });
  ASSERT_TRUE(result.ok) << result.error;
  ExpectMatchesReplayFile("duel_turns", result.state);
}

}  // namespace
