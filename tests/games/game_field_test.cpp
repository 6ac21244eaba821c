/*
 * Drives CGameField through the BoardTest fixture's game, on boards laid out as text rows and on
 * the test screen, reading its settles and clicks counters. The tests follow a board from the deal
 * and the scaled piece pictures through hover highlights and clicks, then the shared fade that
 * removes a cluster on its 17th frame, then the falls and column shifts that end in one settle.
 * They end with the demo's choice of move and the release of pieces, pictures and flags. Frame and
 * RunUntilIdle advance the game by test frames, and clip counts on the screen are checked against
 * piece counts throughout.
 */
#include "games/game_field.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/config.h"
#include "engine/random.h"
#include "tests/games/board_fixture.h"

namespace {

// Predicates for MarkText, which prints x on each piece where the predicate holds.
bool Exploding(const CPiece& p) { return p.m_exploding; }
bool Selected(const CPiece& p) { return p.m_selected; }

// The fade level is read from the first frame of the piece's clip.
int Transparency(const CPiece& piece) { return piece.m_clip->frames.front()->transparency; }

// ---- Deal and piece sprites ----

TEST_F(BoardTest, DealDrawsColoursColumnByColumnFromTheSeededGenerator) {
  // NewLevel must both deal the sized 4 x 3 board and reset the score and game-over flag set just
  // before it.
  ASSERT_TRUE(game.NewGame(4, 3));
  g_global.m_score = 77;
  game.m_gameOver = true;
  SeedRand(2024);
  game.NewLevel();

  // Reseeding replays the deal's draws, which fill column by column: draw 1 lands on cell 0, draw
  // 2 on cell 4, draw 3 on cell 8 and draw 4 on cell 1.
  SeedRand(2024);
  std::vector<int> expected(12);
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 3; ++row) expected[column + row * 4] = Rand() % kColorCount;
  for (std::uint32_t cell = 0; cell < 12; ++cell) {
    ASSERT_NE(game.m_map.At(cell), nullptr);
    EXPECT_EQ(game.m_map.At(cell)->m_color, expected[cell]) << "cell " << cell;
  }
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_FALSE(game.m_gameOver);
  EXPECT_EQ(ClipsOnScreen(), 12u);
  ExpectPiecesAtRest(game);
  for (std::uint32_t cell = 0; cell < 12; ++cell) {
    const OClip* clip = game.m_map.At(cell)->m_clip;
    EXPECT_TRUE(clip->visible);
    EXPECT_TRUE(clip->stopped);
    EXPECT_EQ(clip->z, g_global.m_pieceLayer);
  }

  // A second deal replaces the pieces and their clips.
  game.NewLevel();
  EXPECT_EQ(ClipsOnScreen(), 12u);
  EXPECT_EQ(game.GetPieceCount(), 12);
}

TEST_F(BoardTest, DealWithoutCellsOnlyResetsTheScore) {
  g_global.m_score = 5;
  // With no board sized, the deal places nothing.
  game.NewLevel();
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(ClipsOnScreen(), 0u);
}

TEST_F(BoardTest, PieceClipSharesTheCellPicturesOfEverySkin) {
  ASSERT_TRUE(game.NewGame(10, 10));
  game.ScaleBitmaps();
  EXPECT_TRUE(game.m_bitmapsReady);
  // 58-pixel cells: the pictures are framed by one pixel of their fill colour.
  EXPECT_EQ(game.m_cellBitmaps[0]->pixels->width, 60);
  // The highlighted picture is 56 pixels wide, 4 less than the normal 60.
  EXPECT_EQ(game.m_cellBitmaps[kPieceClipCount]->pixels->width, 56);

  g_global.m_skins[3] = 1;
  // With skin 1 set for colour 3, the clip starts on frame 2, the normal look of skin 1.
  std::unique_ptr<CPiece> piece = game.CreatePiece(3);
  ASSERT_NE(piece, nullptr);
  // The piece is on no board, so the test holds its clip in a unique_ptr to release it.
  std::unique_ptr<OClip> clip(piece->m_clip);
  ASSERT_EQ(clip->frames.size(), 6u);
  for (int skin = 0; skin < kSkinCount; ++skin) {
    // Normal pictures sit at skin * kColorCount + colour, and highlighted ones kPieceClipCount
    // further on.
    const OBitmap& normal = *game.m_cellBitmaps[skin * kColorCount + 3];
    const OBitmap& highlighted = *game.m_cellBitmaps[kPieceClipCount + skin * kColorCount + 3];
    EXPECT_EQ(clip->frames[2 * skin]->pixels, normal.pixels);
    EXPECT_EQ(clip->frames[2 * skin + 1]->pixels, highlighted.pixels);
    // The extra 2 each way is half the 4-pixel difference, which centres the 56-pixel highlight
    // over the 60-pixel normal picture.
    EXPECT_EQ(clip->frames[2 * skin + 1]->xOffset, highlighted.xOffset + 2);
    EXPECT_EQ(clip->frames[2 * skin + 1]->yOffset, highlighted.yOffset + 2);
  }
  EXPECT_EQ(clip->currentFrame, 2);

  // Colours past the piece range, bonus colours and kNoColor make no piece.
  EXPECT_EQ(game.CreatePiece(kColorCount), nullptr);
  EXPECT_EQ(game.CreatePiece(kFirstBonusColor), nullptr);
  EXPECT_EQ(game.CreatePiece(kNoColor), nullptr);
}

// A piece clip may carry its highlighted look as a second frame; a clip of one
// frame gives both looks.
TEST_F(BoardTest, HighlightedLookIsThePieceClipsSecondFrameWhenItHasOne) {
  constexpr int kLit = 0x30E060;
  auto* lit = new OBitmap();
  lit->Create(kPicturePixels, kPicturePixels, kLit);
  lit->fillColor = kPictureFill;
  // A picture filled with kLit becomes the second frame of colour 4's clip before the pictures are
  // scaled.
  pictures.pieces[4]->AddFrame(lit);
  ASSERT_TRUE(game.NewGame(10, 10));
  game.ScaleBitmaps();
  // Reads the centre pixel of a row of 3 bytes per pixel, stored blue, green, red, and returns it
  // as 0xRRGGBB.
  const auto middle = [](const OBitmap& picture) {
    const unsigned char* p =
        picture.Row(picture.pixels->height / 2) + 3 * (picture.pixels->width / 2);
    return p[2] << 16 | p[1] << 8 | p[0];
  };
  EXPECT_EQ(middle(*game.m_cellBitmaps[kPieceClipCount + 4]), kLit);
  EXPECT_EQ(middle(*game.m_cellBitmaps[4]), middle(*pictures.pieces[4]->frames[0]));
  // Colour 5's clip has one frame, so its highlighted picture is taken from that frame too.
  EXPECT_EQ(middle(*game.m_cellBitmaps[kPieceClipCount + 5]),
            middle(*pictures.pieces[5]->frames[0]));
}

// ---- Hover and click ----

TEST_F(BoardTest, HoverHighlightsTheClusterUnderThePointer) {
  game.Lay({"001", "231"});
  // A newly highlighted cluster returns its size, and cell 0 switches to frame 1, its highlighted
  // look.
  EXPECT_EQ(game.Hover(0), 2);
  EXPECT_EQ(MarkText(game.m_map, Selected), (BoardRows{"xx.", "..."}));
  EXPECT_EQ(game.m_map.At(0)->m_clip->currentFrame, 1);
  // Still on the same cluster: nothing new.
  EXPECT_EQ(game.Hover(1), 0);
  // Onto another cluster: the old highlight goes first.
  EXPECT_EQ(game.Hover(5), 2);
  EXPECT_EQ(MarkText(game.m_map, Selected), (BoardRows{"..x", "..x"}));
  // The old cluster is back on its normal frame 0.
  EXPECT_EQ(game.m_map.At(0)->m_clip->currentFrame, 0);
  // A single piece answers 1 and is not highlighted.
  EXPECT_EQ(game.Hover(3), 1);
  EXPECT_EQ(MarkText(game.m_map, Selected), (BoardRows{"...", "..."}));
  EXPECT_FALSE(game.m_map.m_selectionShown);
}

TEST_F(BoardTest, HoverOffTheBoardOrWhileBusyHighlightsNothing) {
  game.Lay({"001", "2.1"});
  game.Hover(0);
  // -1 and 6 lie off the 6-cell board and cell 4 is empty; each returns 0 and drops the highlight
  // made just before.
  EXPECT_EQ(game.Hover(-1), 0);
  EXPECT_FALSE(game.m_map.m_selectionShown);
  game.Hover(0);
  EXPECT_EQ(game.Hover(6), 0);
  EXPECT_FALSE(game.m_map.m_selectionShown);
  game.Hover(0);
  EXPECT_EQ(game.Hover(4), 0);  // empty cell
  EXPECT_FALSE(game.m_map.m_selectionShown);
  // While pieces move or explode, hover returns 0 even over a cluster.
  game.m_map.m_moving = true;
  EXPECT_EQ(game.Hover(2), 0);
  game.m_map.m_moving = false;
  game.m_map.m_exploding = true;
  EXPECT_EQ(game.Hover(2), 0);
  EXPECT_EQ(MarkText(game.m_map, Selected), (BoardRows{"...", "..."}));
}

TEST_F(BoardTest, ClickOnASinglePieceLeavesItInPlace) {
  game.Lay({"0123", "2301"});
  game.Click(1);
  EXPECT_FALSE(game.m_map.m_exploding);
  EXPECT_EQ(MarkText(game.m_map, Exploding), (BoardRows{"....", "...."}));
}

TEST_F(BoardTest, ClickIsIgnoredOffTheBoardAndWhileBusy) {
  game.Lay({"001", "2.1"});
  // Off-board cells, the empty cell 4 and clicks made while moving or exploding all start no fade.
  game.Click(-1);
  game.Click(6);
  game.Click(4);
  game.m_map.m_moving = true;
  game.Click(0);
  game.m_map.m_moving = false;
  game.m_map.m_exploding = true;
  game.Click(0);
  EXPECT_EQ(MarkText(game.m_map, Exploding), (BoardRows{"...", "..."}));
}

TEST_F(BoardTest, ClickOnAHighlightedClusterKeepsASnapshotThatUndoPutsBack) {
  game.Lay({"001", "231"});
  game.Click(2);  // no highlight shown: no snapshot
  EXPECT_TRUE(game.m_undo.m_snapshots.empty());
  // The 17 frames are the whole fade. Column 2 is the last column, so emptying it causes no fall
  // and no shift.
  ASSERT_EQ(RunUntilIdle(), 17);

  game.Hover(0);
  // With the highlight shown, the click keeps one snapshot before the cluster goes.
  game.Click(0);
  EXPECT_EQ(game.m_undo.m_snapshots.size(), 1u);
  ASSERT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"...", "23."}));

  // Undo rebuilds the 0s with new clips placed at their column's x, and uses up the snapshot.
  game.Undo();
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"00.", "23."}));
  EXPECT_TRUE(game.m_undo.m_snapshots.empty());
  for (std::uint32_t cell : {0u, 1u}) {
    const OClip* clip = game.m_map.At(cell)->m_clip;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames.size(), 2u);
    EXPECT_TRUE(OnScreen(clip));
    EXPECT_DOUBLE_EQ(clip->x, kBoardAreaX + cell * game.m_map.m_cellSize);
  }
  // Four clips: the two restored 0s, plus the 2 and 3 that stayed.
  EXPECT_EQ(ClipsOnScreen(), 4u);
}

struct CellAtCase {
  int x, y, cell;
};
// Names each case by its point in the test output.
void PrintTo(const CellAtCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

class CellAtTest : public BoardTest, public testing::WithParamInterface<CellAtCase> {};

TEST_P(CellAtTest, RoundsTowardZero) {
  ASSERT_TRUE(game.NewGame(10, 10));
  EXPECT_EQ(game.GetCellAt(GetParam().x, GetParam().y), GetParam().cell);
}

// The cases fit a board starting 10 pixels in on each axis with 58-pixel cells, the offset divided
// by 58 and truncated toward zero. x 67 gives 57 / 58 = 0, x 68 gives column 1, 589 gives 9 and so
// cell 99, and 590 gives column 10 and -1. Truncation puts x -47 (-57 / 58) in column 0, while -49
// gives -1 and lies outside.
INSTANTIATE_TEST_SUITE_P(
    TenByTen, CellAtTest,
    testing::Values(CellAtCase{5, 30, 0}, CellAtCase{10, 10, 0}, CellAtCase{67, 10, 0},
                    CellAtCase{68, 10, 1}, CellAtCase{10, 68, 10}, CellAtCase{589, 589, 99},
                    CellAtCase{590, 10, -1}, CellAtCase{10, 590, -1}, CellAtCase{-47, 10, 0},
                    CellAtCase{-49, 10, -1}, CellAtCase{10, -49, -1}));

TEST_F(BoardTest, CellAtWithoutCellsIsOutside) { EXPECT_EQ(game.GetCellAt(20, 20), -1); }

// ---- Fade ----

TEST_F(BoardTest, FadeClimbsEveryFrameAndEndsOnTheSeventeenth) {
  game.Lay({"0012", "1234"});
  game.Click(0);
  // Only the exploding pieces climb, by 15 a frame, to 240 after 16 frames. The 17th frame removes
  // them, resets s_explosionAlpha to 0 and settles once.
  for (int frame = 1; frame <= 16; ++frame) {
    Frame(game);
    ASSERT_NE(game.m_map.At(0), nullptr) << "frame " << frame;
    EXPECT_EQ(Transparency(*game.m_map.At(0)), 15 * frame);
    EXPECT_EQ(Transparency(*game.m_map.At(1)), 15 * frame);
    EXPECT_EQ(Transparency(*game.m_map.At(2)), 0);
  }
  EXPECT_EQ(game.settles, 0);
  Frame(game);
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"..12", "1234"}));
  EXPECT_EQ(ClipsOnScreen(), 6u);
  EXPECT_EQ(CGameField::s_explosionAlpha, 0);
  EXPECT_EQ(game.settles, 1);
}

TEST_F(BoardTest, FadeAppliesTheCoefficientToTheGameTimeAgainAndTruncatesEachFrame) {
  g_global.m_speedCoef = 0.5;
  game.Lay({"0012", "1234"});
  game.Click(0);
  // 15 x 0.5 x 15 ms / 30 = 3.75 a frame, of which 3 stay.
  for (int frame = 1; frame <= 4; ++frame) {
    Frame(game);
    // The values are 3, 6, 9 and 12, so the dropped 0.75 is not carried into the next frame.
    EXPECT_EQ(Transparency(*game.m_map.At(0)), 3 * frame);
  }
}

TEST_F(BoardTest, FadeCutShortLeavesItsValueForTheNextFade) {
  game.Lay({"0012", "1234"});
  game.Click(0);
  for (int frame = 0; frame < 5; ++frame) Frame(game);
  game.Clear();
  EXPECT_EQ(ClipsOnScreen(), 0u);

  TestGame other;
  InitGame(other);
  other.Lay({"3345", "4512"});
  other.Click(0);
  Frame(other);
  // Five frames left the shared fade at 75, and Clear does not reset it, so the other game's first
  // frame reads 75 + 15 = 90.
  EXPECT_EQ(Transparency(*other.m_map.At(0)), 90);
}

TEST_F(BoardTest, ExplodingTheWholeBoardClearsItAndSettlesOnce) {
  game.Lay({"0013", "2301"});
  game.m_map.SelectCluster(0);
  // Every piece is marked exploding, not just the highlighted cluster, and the highlight is
  // cleared.
  game.ExplodeAll();
  EXPECT_EQ(MarkText(game.m_map, Exploding), (BoardRows{"xxxx", "xxxx"}));
  EXPECT_EQ(MarkText(game.m_map, Selected), (BoardRows{"....", "...."}));
  ASSERT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(game.GetPieceCount(), 0);
  EXPECT_EQ(ClipsOnScreen(), 0u);
  EXPECT_EQ(game.settles, 1);
}

TEST_F(BoardTest, ExplodingAnEmptyBoardStillEndsInOneSettle) {
  ASSERT_TRUE(game.NewGame(3, 3));
  game.ExplodeAll();
  EXPECT_TRUE(game.m_map.m_exploding);
  // With no pieces, the full 17-frame fade still runs and settles once.
  EXPECT_EQ(RunUntilIdle(), 17);
  EXPECT_EQ(game.settles, 1);
}

// ---- Falls and shifts ----

struct SettleCase {
  const char* name;
  // Sets m_centerCollapse, which closes empty columns toward the middle.
  bool centre;
  BoardRows before;
  int cell;
  BoardRows after;
};
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class SettleTest : public BoardTest, public testing::WithParamInterface<SettleCase> {};

TEST_P(SettleTest, BoardComesToRestWithOneSettle) {
  const SettleCase& c = GetParam();
  game.m_centerCollapse = c.centre;
  game.Lay(c.before);
  game.Click(c.cell);
  ASSERT_TRUE(game.m_map.m_exploding);
  ASSERT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(GridText(game.m_map), c.after);
  EXPECT_EQ(game.settles, 1);
  ExpectPiecesAtRest(game);
  EXPECT_EQ(ClipsOnScreen(), static_cast<std::size_t>(game.GetPieceCount()));
  // Nothing happens afterwards.
  for (int frame = 0; frame < 10; ++frame) Frame(game);
  EXPECT_EQ(game.settles, 1);
}

// In centre mode, a gap in the left half closes by moving the columns to its left rightward, and a
// gap in the right half by moving the columns to its right leftward. With an odd width of 9,
// emptying column 4 shifts the left side, so the middle column counts as left; emptying column 5
// shifts the right side.
INSTANTIATE_TEST_SUITE_P(
    Boards, SettleTest,
    testing::Values(
        SettleCase{"TopOfAColumn", false, {"115", "234", "345"}, 0, {"..5", "234", "345"}},
        SettleCase{"ColumnsFallKeepingTheirOrder",
                   false,
                   {"1234", "2341", "3412", "5512"},
                   12,
                   {"..34", "1241", "2312", "3412"}},
        SettleCase{"MiddleColumnEmptied",
                   false,
                   {"1020", "1030", "1040"},
                   1,
                   {"120.", "130.", "140."}},
        SettleCase{"LastColumnEmptied", false, {"120", "130"}, 2, {"12.", "13."}},
        SettleCase{"TwoEmptyColumnsTwoShifts",
                   false,
                   {"10203", "10203", "10003"},
                   1,
                   {"1.3..", "123..", "123.."}},
        SettleCase{"CentreRightHalfClosesLeft",
                   true,
                   {"1234512045", "2345123041"},
                   7,
                   {"123451245.", "234512341."}},
        SettleCase{"CentreLeftHalfClosesRight",
                   true,
                   {"1204512345", "2305123451"},
                   2,
                   {".124512345", ".235123451"}},
        SettleCase{"CentreOddWidthMiddleColumnBelongsLeft",
                   true,
                   {"123405123", "234501234"},
                   4,
                   {".12345123", ".23451234"}},
        SettleCase{"CentreOddWidthFirstRightColumn",
                   true,
                   {"123450123", "234510234"},
                   5,
                   {"12345123.", "23451234."}},
        SettleCase{"CentreTwoGapsInOneHalf",
                   true,
                   {"1234510203", "2345120304", "3451230005"},
                   6,
                   {"123451.3..", "23451224..", "34512335.."}},
        SettleCase{"CentreBothHalvesAtOnce",
                   true,
                   {"1200000034", "2301234051"},
                   2,
                   {".12....34.", ".23123451."}}),
    [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

TEST_F(BoardTest, FallsCarryTheCoefficientAndShiftsThePlainSpeed) {
  g_global.m_speedCoef = 1.5;
  game.Lay({"10203", "10203", "10003"});
  game.Click(1);
  // Speeds are gathered from every moving piece on every frame, so any second speed would show up
  // in the sets.
  std::set<double> fallSpeeds, shiftSpeeds;
  for (int frame = 0; frame < 2000 && (game.m_map.m_exploding || game.m_map.m_moving); ++frame) {
    Frame(game);
    for (const auto& piece : game.m_map.m_cells) {
      if (!piece || !piece->m_moving) continue;
      if (piece->m_clip->vy != 0) fallSpeeds.insert(piece->m_clip->vy);
      if (piece->m_clip->vx != 0) shiftSpeeds.insert(piece->m_clip->vx);
    }
  }
  // Falls run at 12 under the 1.5 coefficient, while the leftward shift stays at -8.
  EXPECT_EQ(fallSpeeds, (std::set<double>{12.0}));
  EXPECT_EQ(shiftSpeeds, (std::set<double>{-8.0}));
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"1.3..", "123..", "123.."}));
  EXPECT_EQ(game.settles, 1);
}

TEST_F(BoardTest, MovesRefuseBadCells) {
  game.Lay({"01..", "2..."});
  EXPECT_FALSE(game.StartMove(3, 1));   // empty source
  EXPECT_FALSE(game.StartMove(0, 8));   // outside
  EXPECT_FALSE(game.StartMove(0, -1));  // outside
  // Source and target are the same cell.
  EXPECT_FALSE(game.StartMove(0, 0));
  EXPECT_FALSE(game.FinishMove(0, 1));  // occupied target
  // Empty source.
  EXPECT_FALSE(game.FinishMove(3, 1));
  // Source outside the board.
  EXPECT_FALSE(game.FinishMove(-1, 3));
  // Piece 1 goes straight to cell 5 and is left at rest.
  EXPECT_TRUE(game.FinishMove(1, 5));
  EXPECT_EQ(GridText(game.m_map), (BoardRows{"0...", "21.."}));
  ExpectPiecesAtRest(game);
}

TEST_F(BoardTest, IsFinishedWhenNoClusterOfTwoRemains) {
  game.Lay({"0101", "1010"});
  EXPECT_TRUE(game.IsFinished());
  game.Lay({"0101", "1011"});
  EXPECT_FALSE(game.IsFinished());
  // A sized board with no pieces has no cluster of two, so it counts as finished.
  ASSERT_TRUE(game.NewGame(2, 2));
  EXPECT_TRUE(game.IsFinished());
}

// ---- Demo moves ----

TEST_F(BoardTest, DemoTakesTheLargestClusterAndTheEarlierOfEqualOnes) {
  game.Lay({"0011", "2011", "2233"});
  // The 1s at 2, 3, 6 and 7 form the largest cluster, and the demo clicks cell 2.
  game.PlayDemoMove(false, false);
  EXPECT_EQ(game.clicks, (std::vector<int>{2}));
  EXPECT_EQ(MarkText(game.m_map, Exploding), (BoardRows{"..xx", "..xx", "...."}));

  // Two clusters of four, the 0s at 0, 1, 5, 6 and the 1s at 2, 3, 7, 8; the earlier one is taken.
  game.Lay({"00110", "00110"});
  game.clicks.clear();
  game.PlayDemoMove(false, false);
  EXPECT_EQ(game.clicks, (std::vector<int>{0}));
}

TEST_F(BoardTest, DemoTakesTheLowestOfSmallClusters) {
  game.Lay({"00123", "12345", "23400"});
  // Only pairs exist, the 0s at 0, 1 and at 13, 14; the demo takes the bottom-row pair and clicks
  // 14.
  game.PlayDemoMove(false, false);
  EXPECT_EQ(game.clicks, (std::vector<int>{14}));
  EXPECT_EQ(MarkText(game.m_map, Exploding), (BoardRows{".....", ".....", "...xx"}));
}

TEST_F(BoardTest, DemoSeesTheClusterThePointerHighlights) {
  game.Lay({"0011", "2011", "2233"});
  // The pointer's highlight on the 1s leaves the demo's click on cell 2.
  ASSERT_EQ(game.Hover(3), 4);
  game.PlayDemoMove(false, false);
  EXPECT_EQ(game.clicks, (std::vector<int>{2}));
}

TEST_F(BoardTest, DemoWithoutAClusterExplodesTheBoardOnlyWhenAsked) {
  game.Lay({"0123", "2301"});
  // With no pair, the second argument alone decides whether the board explodes, and no cell is
  // clicked either way.
  game.PlayDemoMove(false, false);
  EXPECT_FALSE(game.m_map.m_exploding);
  EXPECT_TRUE(game.clicks.empty());
  game.PlayDemoMove(false, true);
  EXPECT_EQ(MarkText(game.m_map, Exploding), (BoardRows{"xxxx", "xxxx"}));
  EXPECT_TRUE(game.clicks.empty());
}

TEST_F(BoardTest, DemoTakesABonusPieceFirstOnlyWhenAsked) {
  game.Lay({"00A", "112"});
  // The first argument sends the demo to the bonus piece A at cell 2. Without it, the pair of 1s
  // is taken at cell 4 and no highlight is left shown.
  game.PlayDemoMove(true, false);
  EXPECT_EQ(game.clicks, (std::vector<int>{2}));

  game.Lay({"00A", "112"});
  game.clicks.clear();
  game.PlayDemoMove(false, false);
  EXPECT_EQ(game.clicks, (std::vector<int>{4}));
  EXPECT_FALSE(game.m_map.m_selectionShown);
}

// ---- Release ----

TEST_F(BoardTest, ClearReleasesPiecesPicturesAndFlags) {
  game.Lay({"0123", "2301"});
  game.m_demo = true;
  game.m_gameOver = true;
  // A snapshot is pushed so the test can see Clear empty the undo list.
  game.PushUndo();
  ASSERT_EQ(ClipsOnScreen(), 8u);
  game.Clear();
  EXPECT_EQ(ClipsOnScreen(), 0u);
  EXPECT_EQ(game.GetPieceCount(), 0);
  for (const auto& bitmap : game.m_cellBitmaps) EXPECT_EQ(bitmap, nullptr);
  EXPECT_FALSE(game.m_bitmapsReady);
  EXPECT_FALSE(game.m_demo);
  EXPECT_FALSE(game.m_gameOver);
  EXPECT_TRUE(game.m_undo.m_snapshots.empty());
}

TEST_F(BoardTest, RemovingAllPiecesAndDestroyingTheGameTakeTheClipsOffTheScreen) {
  game.Lay({"0123", "2301"});
  game.RemoveAllPieces();
  EXPECT_EQ(ClipsOnScreen(), 0u);
  EXPECT_EQ(game.GetPieceCount(), 0);
  {
    // Leaving this scope destroys the second game, which must take its six clips off the screen.
    TestGame other;
    InitGame(other);
    other.Lay({"012", "345"});
    EXPECT_EQ(ClipsOnScreen(), 6u);
  }
  EXPECT_EQ(ClipsOnScreen(), 0u);
}

TEST_F(BoardTest, DemoFlagFollowsStartAndStop) {
  game.StartDemo();
  EXPECT_TRUE(game.m_demo);
  game.StopDemo();
  EXPECT_FALSE(game.m_demo);
  game.StartDemo();
  game.m_bitmapsReady = true;
  // Calling the base NewGame directly shows the demo and picture flags are reset by CGameField
  // itself.
  EXPECT_TRUE(game.CGameField::NewGame(3, 3));
  EXPECT_FALSE(game.m_demo);
  EXPECT_FALSE(game.m_bitmapsReady);
}

}  // namespace
