/*
 * Checks the classic collapse game on the headless board screen: the level table, the deal, the
 * next row that is built piece by piece and pushed, scoring, bombs, chameleons, the end-of-level
 * fill, bonus levels, saved state, demo play, a replay and sounds. ChaserFolder makes a temporary
 * working folder that links the game's pictures and holds an encrypted resource file with the
 * test's level table. Start rewrites that file before each new game and seeds the generator, so
 * every deal can be predicted. ChaserTest lays boards straight onto the screen and runs frames
 * until a condition holds. ChaserStateTest loads saved states into a second game.
 */
#include "games/classic_collapse_game.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/cipher.h"
#include "engine/clip_num.h"
#include "engine/clip_text.h"
#include "engine/config.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "games/chaser_bombs.h"
#include "tests/games/board_fixture.h"
#include "tests/games/replay.h"
#include "tests/support/fake_text_renderer.h"
#include "tests/support/game_data.h"
#include "tests/support/game_sound_recorder.h"

namespace {

using ResourceKeys = std::vector<std::pair<std::string, int>>;

// The seven keys of level `index` of the easy table.
ResourceKeys LevelKeys(int index, const LevelInfo& level) {
  // Level keys count from 0: index 2 gives the prefix "CClassicCollapseGame.easy.level2.". Only
  // the easy table is written, which is the difficulty BoardTest selects.
  const std::string prefix = "CClassicCollapseGame.easy.level" + std::to_string(index) + ".";
  return {{prefix + "colors", level.colors},
          {prefix + "rowBegin", level.rowBegin},
          {prefix + "rowCount", level.rowCount},
          {prefix + "timeRowBegin", level.timeRowBegin},
          {prefix + "timeRowEnd", level.timeRowEnd},
          {prefix + "bonusesCount", level.bonusesCount},
          {prefix + "timeOnLevel", level.timeOnLevel}};
}

// LevelInfo field order: rowCount, rowBegin, colors, timeRowBegin, timeRowEnd,
// bonusesCount, timeOnLevel.
LevelInfo Normal(int rowBegin, int rowCount, int timeRowBegin, int timeRowEnd,
                        int bonusesCount = 0, int colors = 3) {
  // The arguments are reordered into field order, so Normal(2, 3, 1000, 400) deals 2 start rows
  // and pushes 3, with row times from 1000 down to 400 ms, no bonus kinds, 3 colours and no time
  // on level.
  return {rowCount, rowBegin, colors, timeRowBegin, timeRowEnd, bonusesCount, 0};
}
// Rows, kinds and row times are all zero, and only the time on level is set. Bonus(2000) gives the
// bonus game an m_timeLeft of 2000.
LevelInfo Bonus(int timeOnLevel, int colors = 3) {
  return {0, 0, colors, 0, 0, 0, timeOnLevel};
}

// A table of levels with the Chaser's other settings.
ResourceKeys Table(const std::vector<LevelInfo>& levels, int bonusFragments = 6,
                          int probabilityEnd = 0) {
  // The six general keys come first, and levelsCount follows the vector, so a table of two levels
  // writes level0 and level1. The probability begins at 0; tests that want bombs drawn in every
  // allowed slot pass an end of 100000.
  ResourceKeys keys{{"CClassicCollapseGame.levelsCount", static_cast<int>(levels.size())},
                    {"CClassicCollapseGame.BonusFragments", bonusFragments},
                    {"CClassicCollapseGame.delayShowBonusEffect", 50},
                    {"CClassicCollapseGame.timeDoBonus5", 3000},
                    {"CClassicCollapseGame.Probability.begin", 0},
                    {"CClassicCollapseGame.Probability.end", probabilityEnd}};
  // Each level adds its seven keys after the general ones, in table order.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const ResourceKeys level = LevelKeys(static_cast<int>(i), levels[i]);
    keys.insert(keys.end(), level.begin(), level.end());
  }
  return keys;
}

// Two normal levels around a bonus level.
ResourceKeys DefaultTable() {
  // Level 0 deals 2 rows and pushes 3 at 1000 to 400 ms; level 1 is a 3000 ms bonus level; level 2
  // deals 2 rows, pushes 2 and may draw all seven bonus kinds. NewGame's test reads levelsCount 3
  // and 3 rows left from this table.
  return Table({Normal(2, 3, 1000, 400), Bonus(3000), Normal(2, 2, 1000, 600, 7)});
}

// The Chaser runs in a folder of its own that links the game's pictures and
// holds a resource file with the test's level table, which every new game and
// every load reads.
class ChaserFolder {
 public:
  // The game folder is made absolute while the old working folder still holds. That folder is kept
  // for the destructor. The process id and the test name keep the folders of different runs and
  // tests apart, and remove_all clears whatever an earlier run left under the same name.
  ChaserFolder() {
    const std::filesystem::path game = std::filesystem::absolute(GameFolder());
    previous = std::filesystem::current_path();
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(testing::TempDir()) /
             ("chaser_" + std::to_string(getpid()) + "_" + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The pictures are linked from the game's own clp folder, not copied; only the resource file
    // belongs to the test.
    std::filesystem::create_directory_symlink(game / "clp", folder / "clp");
    Write(DefaultTable());
    // The working folder changes only once the link and the resource file are in place.
    std::filesystem::current_path(folder);
  }
  // Goes back to the previous folder first, so remove_all does not delete the current working
  // folder.
  ~ChaserFolder() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }
  // Not copyable: a copy's destructor would restore the working folder and remove this folder a
  // second time.
  ChaserFolder(const ChaserFolder&) = delete;
  ChaserFolder& operator=(const ChaserFolder&) = delete;

  // The game's own tuning with these keys set over it.
  void Write(const ResourceKeys& keys) const {
    // Starts from the game's full resource text, so keys that are not given keep the game's own
    // values. Each given key is then overwritten with SetInt, and the tree is saved encrypted
    // under the resource file name. An ASSERT here leaves only this method, not the test.
    OConfig tree;
    tree.LoadFromString(ResourceConfigText());
    for (const auto& [key, value] : keys) tree.SetInt(key, value);
    ASSERT_TRUE(SaveEncryptedFile((folder / kResourceFileName).string(), tree.SaveToString(),
                                  kResourceConfigKey, kCipherKeyLength));
  }

  // Working folder at construction, made current again by the destructor.
  std::filesystem::path previous;
  // Temporary folder the game runs in, removed with everything in it by the destructor.
  std::filesystem::path folder;
};

// The Chaser on the headless game screen of the board tests.
class ChaserTest : public BoardTest {
 protected:
  // Runs after BoardTest's constructor, so the screen, the globals and the pictures exist. The
  // static times are zeroed before InitGame(chaser), and each test starts from them, because they
  // are static and outlive any one game.
  ChaserTest() {
    // Bomb pictures are zoomed from a picture on black and the same on white.
    for (auto& clip : pictures.bonus) {
      // Each bonus clip gains a second frame of kPicturePixels square. The template tests compare
      // the frame counts of templates and bombs.
      auto* onWhite = new OBitmap();
      onWhite->Create(kPicturePixels, kPicturePixels, 0x808080);
      clip->AddFrame(onWhite);
    }
    CClassicCollapseGame::s_demoTime = 0;
    CClassicCollapseGame::s_nextRowAlpha = 0;
    CClassicCollapseGame::s_popupTime = 0;
    CClassicCollapseGame::s_chameleonTime = 0;
    CClassicCollapseGame::s_fillTime = 0;
    CBetweenLevelsGame::s_phaseTime = 0;
    CBetweenLevelsGame::s_demoTime = 0;
    CBetweenLevelsGame::s_popupTime = 0;
    // The chaser is bound to the same screen, pictures and board area as the base game.
    InitGame(chaser);
  }

  // A new 10 x 8 game on the given table, from a seeded generator.
  void Start(const ResourceKeys& table = DefaultTable(), unsigned seed = 7, int columns = 10,
             int rows = 8) {
    // The table is written before NewGame, because the game reads the resource file on every new
    // game. Seeding right before the deal lets a test repeat the draws: the deal test seeds 7
    // again to predict the dealt colours.
    folder.Write(table);
    SeedRand(seed);
    ASSERT_TRUE(chaser.NewGame(columns, rows));
  }

  // Frames until the test holds; the number of frames, or -1.
  template <typename Test>
  int RunUntil(CGameField& field, const Test& test, int limit = 5000) {
    // The test is checked after each frame, so 1 means the first frame already made it true, and
    // -1 means it was never true within the limit.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame(field);
      if (test()) return frame;
    }
    return -1;
  }
  // Same run on the chaser itself.
  template <typename Test>
  int RunUntil(const Test& test, int limit = 5000) {
    return RunUntil(chaser, test, limit);
  }

  // The colours of the next row, '.' for an empty slot.
  std::string NextRowText() const {
    // One character per slot in slot order, so an empty 10-column row reads as ten dots.
    std::string text;
    for (const auto& slot : chaser.m_nextRow) text += slot ? CharOfColor(slot->m_color) : '.';
    return text;
  }

  // Reads a number display through its digit clips, taking each digit's current sequence as its
  // digit, most significant first: digits at sequences 1 and 2 read as 12.
  static int Shown(const AClipNum& number) {
    int value = 0;
    for (const OClip* digit : number.digits) value = value * 10 + digit->currentSequence;
    return value;
  }

  // A board of exactly these pieces on an idle game of the current level;
  // bombs wear their template pictures.
  void Lay(const BoardRows& rows) {
    // The old pieces go first. The next row is then sized to the board width, since it can be
    // empty, as on a bonus level, and the row code and NextRowText expect one slot per column.
    chaser.RemoveAllPieces();
    chaser.m_nextRow.resize(chaser.m_map.m_width);
    for (std::uint32_t cell = 0; cell < chaser.m_map.m_count; ++cell) {
      const int color = ColorOfChar(rows[cell / chaser.m_map.m_width][cell % chaser.m_map.m_width]);
      if (color < 0) continue;
      // Colours from kFirstBonusColor up are made from the game's bomb templates, the rest as
      // normal pieces; both come with a clip that is placed below.
      std::unique_ptr<CPiece> piece =
          color >= kFirstBonusColor ? chaser.CreateBomb(color) : chaser.CreatePiece(color);
      if (!piece && color >= kFirstBonusColor) {
        // Kinds the game never draws have no picture of their own.
        piece = std::make_unique<CPiece>(color);
        // CreateBomb returns null for 15 and 17, as the template test shows, so 'F' and 'H' take
        // this path with the first bonus picture.
        piece->m_clip = new OClip(pictures.bonus[0].get());
      }
      ASSERT_NE(piece, nullptr) << "colour " << color;
      OClip* clip = piece->m_clip;
      // Set exactly on its cell: cell 61 of a 10-wide board is column 1, row 6, so x is one cell
      // size and y six cell sizes from the board's corner. This is the same formula
      // ExpectPiecesAtRest checks.
      clip->x = kBoardAreaX + (cell % chaser.m_map.m_width) * chaser.m_map.m_cellSize;
      clip->y = kBoardAreaY + (cell / chaser.m_map.m_width) * chaser.m_map.m_cellSize;
      clip->z = g_global.m_pieceLayer;
      clip->visible = true;
      // Stopped and visible on the piece layer, as a resting piece would be.
      clip->stopped = true;
      screen.AddClip(clip);
      chaser.m_map.m_cells[cell] = std::move(piece);
    }
    // Both flags are cleared last, so the board counts as idle: tests call Click and Hover right
    // after Lay, with no frame in between.
    chaser.m_map.m_exploding = chaser.m_map.m_moving = false;
  }

  // scopedRenderer is given this renderer's address, so the renderer is declared first and
  // destroyed after it.
  FakeTextRenderer renderer;
  ScopedTextRenderer scopedRenderer{&renderer};
  // Declared before the game, so the working folder is current before the game is built and is
  // removed only after the game is destroyed.
  ChaserFolder folder;
  CClassicCollapseGame chaser;
};

// Next-row slots are saved under "n" and the slot number: slot 6 becomes "n6.color", while board
// cells use the bare index, as in "75.color".
std::string SlotKey(int slot) {
  std::string key = std::to_string(slot);
  key.insert(key.begin(), 'n');
  return key.append(".color");
}

// A fresh tree each time, so two saves can be compared as text.
OConfig Saved(CGameField& field) {
  OConfig state;
  field.SaveState(state);
  return state;
}


// ---- The level table ----

struct GuardCase {
  // Name of the case, printed with each failed check.
  const char* what;
  LevelInfo raw;      // rowCount, rowBegin, colors, timeRowBegin, timeRowEnd, bonusesCount, timeOnLevel
  // What GuardLevel must return for raw.
  LevelInfo guarded;
};

// Read from the cases: colours are held to 1 to 5 on a normal level and 1 to 6 on a bonus level,
// and a normal level pushes at least one row. Bonus kinds stay between 0 and 7, start rows are at
// least 0, and row times are at least 1.
TEST(ChaserLevelTable, EveryLevelIsMadePlayable) {
  const GuardCase cases[] = {
      {"a playable level stays", {8, 3, 3, 9000, 6000, 5, 0}, {8, 3, 3, 9000, 6000, 5, 0}},
      {"no colours gets one", {8, 3, 0, 9000, 6000, 5, 0}, {8, 3, 1, 9000, 6000, 5, 0}},
      {"the filler colour stays free", {8, 3, 6, 9000, 6000, 5, 0}, {8, 3, 5, 9000, 6000, 5, 0}},
      {"a bonus level may use six colours", {0, 0, 6, 0, 0, 0, 30000}, {0, 0, 6, 1, 1, 0, 30000}},
      {"a bonus level's colours above six", {0, 0, 9, 0, 0, 0, 30000}, {0, 0, 6, 1, 1, 0, 30000}},
      {"a bonus level without colours", {0, 0, 0, 0, 0, 0, 500}, {0, 0, 1, 1, 1, 0, 500}},
      {"a normal level without rows pushes one", {0, 3, 3, 900, 600, 0, 0}, {1, 3, 3, 900, 600, 0, 0}},
      {"negative rows to push", {-4, 3, 3, 900, 600, 0, 0}, {1, 3, 3, 900, 600, 0, 0}},
      {"more than seven kinds", {8, 3, 3, 900, 600, 9, 0}, {8, 3, 3, 900, 600, 7, 0}},
      {"kinds without rows is no bonus level", {0, 0, 3, 900, 600, 9, 0}, {1, 0, 3, 900, 600, 7, 0}},
      {"negative kinds", {8, 3, 3, 900, 600, -2, 0}, {8, 3, 3, 900, 600, 0, 0}},
      {"negative start rows", {8, -2, 3, 900, 600, 1, 0}, {8, 0, 3, 900, 600, 1, 0}},
      {"row times of zero and below", {8, 3, 3, 0, -50, 1, 0}, {8, 3, 3, 1, 1, 1, 0}},
  };
  // Each field is compared alone, so a failure names both the field and the case. IsBonusLevel is
  // compared as well, so a change in the level's kind also shows.
  for (const GuardCase& c : cases) {
    const LevelInfo g = GuardLevel(c.raw);
    EXPECT_EQ(g.rowCount, c.guarded.rowCount) << c.what;
    EXPECT_EQ(g.rowBegin, c.guarded.rowBegin) << c.what;
    EXPECT_EQ(g.colors, c.guarded.colors) << c.what;
    EXPECT_EQ(g.timeRowBegin, c.guarded.timeRowBegin) << c.what;
    EXPECT_EQ(g.timeRowEnd, c.guarded.timeRowEnd) << c.what;
    EXPECT_EQ(g.bonusesCount, c.guarded.bonusesCount) << c.what;
    EXPECT_EQ(g.timeOnLevel, c.guarded.timeOnLevel) << c.what;
    EXPECT_EQ(g.IsBonusLevel(), c.guarded.IsBonusLevel()) << c.what;
  }
}

// Counts below 1 become 1 and counts above 500 become 500: 501 and 100000 both give 500, while 1,
// 2 and 500 pass unchanged.
TEST(ChaserLevelTable, LevelCountIsHeldToTheTableSize) {
  const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {500, 500}, {501, 500},
                                       {100000, 500}};
  for (const auto& [given, used] : cases) {
    OConfig tree;
    tree.SetInt("CClassicCollapseGame.levelsCount", given);
    EXPECT_EQ(ReadChaserSettings(tree, "easy").levelsCount, used) << given;
  }
  // A tree without any key still gives one level.
  OConfig empty;
  const ChaserSettings none = ReadChaserSettings(empty, "easy");
  EXPECT_EQ(none.levelsCount, 1);
  // The one level of an empty table is a bonus level of one colour.
  EXPECT_TRUE(none.levels[0].IsBonusLevel());
  EXPECT_EQ(none.levels[0].colors, 1);
}

// Only the medium table may be read: easy's level1 with 2 colours must not show up. timeDoBonus5,
// given as 2500.9, is expected as 2500. The general keys sit outside the difficulty tables.
TEST(ChaserLevelTable, KeysOfTheDifficultyAreRead) {
  OConfig tree;
  ASSERT_EQ(tree.LoadFromString("CClassicCollapseGame = {\n"
                                " levelsCount = 2\n BonusFragments = 6\n"
                                " delayShowBonusEffect = 40\n speedShowBonusEffect = 1.5\n"
                                " timeDoBonus5 = 2500.9\n"
                                " Probability = {\n  begin = 3\n  end = 70\n }\n"
                                " easy = { level1 = { colors = 2 } }\n"
                                " medium = {\n  level1 = {\n   colors = 4\n   rowBegin = 3\n"
                                "   rowCount = 10\n   timeRowBegin = 6400\n   timeRowEnd = 4000\n"
                                "   bonusesCount = 5\n   timeOnLevel = 0\n  }\n }\n}\n"),
            0);
  const ChaserSettings s = ReadChaserSettings(tree, "medium");
  EXPECT_EQ(s.levelsCount, 2);
  EXPECT_EQ(s.bonusFragments, 6);
  EXPECT_EQ(s.delayShowBonusEffect, 40);
  EXPECT_DOUBLE_EQ(s.speedShowBonusEffect, 1.5);
  EXPECT_EQ(s.timeDoBonus5, 2500);
  EXPECT_EQ(s.probabilityBegin, 3);
  EXPECT_EQ(s.probabilityEnd, 70);
  // levels[1] comes from the key level1, because level keys count from 0.
  const LevelInfo& level = s.levels[1];
  EXPECT_EQ(level.colors, 4);
  EXPECT_EQ(level.rowBegin, 3);
  EXPECT_EQ(level.rowCount, 10);
  EXPECT_EQ(level.timeRowBegin, 6400);
  EXPECT_EQ(level.timeRowEnd, 4000);
  EXPECT_EQ(level.bonusesCount, 5);
  EXPECT_FALSE(level.IsBonusLevel());
  // Level 0 of the medium table is missing: an empty bonus level.
  EXPECT_TRUE(s.levels[0].IsBonusLevel());
}

// ---- Deal, next row and pushes ----

TEST_F(ChaserTest, NewGameDealsTheStartRowsAndShowsLevelOne) {
  // Set beforehand to show that NewGame puts the score back to 0.
  g_global.m_score = 99;
  Start();
  // Reseeding with Start's seed replays its draws: each cell of rows 6 and 7, left to right, takes
  // Rand() % 3 for the table's 3 colours.
  SeedRand(7);
  BoardRows expected(8, std::string(10, '.'));
  for (int row = 6; row < 8; ++row)
    for (int column = 0; column < 10; ++column) expected[row][column] = CharOfColor(Rand() % 3);
  EXPECT_EQ(GridText(chaser.m_map), expected);
  ExpectPiecesAtRest(chaser);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(chaser.m_currentLevel, 0);
  EXPECT_EQ(chaser.m_levelsCount, 3);
  EXPECT_TRUE(chaser.m_centerCollapse);

  ASSERT_NE(chaser.m_caption, nullptr);
  EXPECT_EQ(chaser.m_captionText, "Level 1 ");
  EXPECT_TRUE(OnScreen(chaser.m_caption));
  EXPECT_TRUE(chaser.m_caption->visible);
  EXPECT_EQ(chaser.m_caption->x, 630);
  EXPECT_EQ(chaser.m_caption->y, 315);
  EXPECT_EQ(chaser.m_caption->z, -500);
  EXPECT_EQ(chaser.m_caption->font.textColor, 0xFFE908);
  EXPECT_EQ(chaser.m_caption->font.size, 9);
  EXPECT_STREQ(chaser.m_caption->font.faceName, "Arial");
  // The fake renderer's calls show that the word "Level" was drawn, not only stored in
  // m_captionText.
  bool drewLevel = false;
  for (const auto& call : renderer.calls) drewLevel |= call.draw && call.text == "Level";
  EXPECT_TRUE(drewLevel);

  ASSERT_NE(chaser.m_rowsLeftDisplay, nullptr);
  EXPECT_TRUE(chaser.m_rowsLeftDisplay->visible);
  // Level 0 of the default table pushes 3 rows and none has been pushed yet.
  EXPECT_EQ(Shown(*chaser.m_rowsLeftDisplay), 3);
  EXPECT_EQ(chaser.m_rowsLeftDisplay->x, 633);
  EXPECT_EQ(chaser.m_rowsLeftDisplay->y, 276);

  // The row time starts at the level's timeRowBegin of 1000, and the piece time is a tenth of that
  // on 10 columns. m_timeStep is the shrink per push: (1000 - 400) / 3 rows = 200.
  EXPECT_EQ(chaser.m_timeBuildLine, 1000);
  EXPECT_EQ(chaser.m_timeFragStep, 100);
  EXPECT_EQ(chaser.m_timeStep, 200);
  EXPECT_EQ(chaser.m_rowCount, 3);
  EXPECT_EQ(chaser.m_rowAdded, 0);
  EXPECT_EQ(chaser.m_rowLength, 0);
  EXPECT_EQ(NextRowText(), "..........");
}

// Each frame adds 30 ms and a piece goes in every 100 ms, so frame 4 (120 ms) has filled one slot
// and frame 34 (1020 ms) all ten. Frames 35 and 36 wait with a full row.
TEST_F(ChaserTest, NextRowIsBuiltPieceByPieceAndPushedOneStepAfterItIsFull) {
  Start();
  const BoardRows dealt = GridText(chaser.m_map);
  for (int frame = 1; frame <= 36; ++frame) {
    Frame(chaser);
    // Integer division: frame 33 is at 990 ms, so 9 pieces.
    ASSERT_EQ(chaser.m_rowLength, std::min(10, frame * kTestFrame / 100)) << "frame " << frame;
  }
  const std::string built = NextRowText();
  ASSERT_EQ(built.find('.'), std::string::npos);
  for (int slot = 0; slot < 10; ++slot) {
    const OClip* clip = chaser.m_nextRow[slot]->m_clip;
    EXPECT_DOUBLE_EQ(clip->x, kBoardAreaX + slot * chaser.m_map.m_cellSize);
    // The bottom edge of each next-row piece sits on y 588, whatever the clip's height.
    EXPECT_DOUBLE_EQ(clip->y, 588 - clip->height);
    EXPECT_EQ(clip->z, g_global.m_pieceLayer);
    EXPECT_TRUE(clip->visible);
    EXPECT_TRUE(OnScreen(clip));
  }
  // 1110 ms: eleven piece steps, one more than the row holds.
  Frame(chaser);
  // Every row moves up by one: the dealt top row, which was empty, drops out, and the built row
  // becomes the bottom row.
  BoardRows pushed(dealt.begin() + 1, dealt.end());
  pushed.push_back(built);
  EXPECT_EQ(GridText(chaser.m_map), pushed);
  ExpectPiecesAtRest(chaser);
  EXPECT_EQ(NextRowText(), "..........");
  EXPECT_EQ(chaser.m_rowLength, 0);
  // The push restarts the clock and shortens the row time by m_timeStep: 1000 - 200 = 800, with a
  // piece time of 80. The rows-left display drops from 3 to 2.
  EXPECT_EQ(chaser.m_rowAdded, 1);
  EXPECT_EQ(chaser.m_timePassed, 0);
  EXPECT_EQ(chaser.m_timeBuildLine, 800);
  EXPECT_EQ(chaser.m_timeFragStep, 80);
  EXPECT_EQ(Shown(*chaser.m_rowsLeftDisplay), 2);
}

TEST_F(ChaserTest, RowTimesShrinkStepByStepAndTheLastPushStartsTheFill) {
  // A 12 x 12 board with 10 pushes from 3000 down to 1000 ms, so m_timeStep is (3000 - 1000) / 10
  // = 200.
  Start(Table({Normal(1, 10, 3000, 1000), Normal(1, 1, 600, 600)}), 7, 12, 12);
  EXPECT_EQ(chaser.m_timeStep, 200);
  std::vector<int> times, shown;
  int added = 0;
  // Each push gets its own limit of 5000 frames in RunUntil.
  while (added < 10) {
    ASSERT_GT(RunUntil([&] { return chaser.m_rowAdded != added; }), 0) << "push " << added + 1;
    added = chaser.m_rowAdded;
    times.push_back(chaser.m_timeBuildLine);
    shown.push_back(Shown(*chaser.m_rowsLeftDisplay));
    // Clicks do not interfere: nothing is removed while the rows rise.
    ASSERT_FALSE(chaser.m_gameOver);
  }
  // After push n the row time is 3000 - 200n, which reaches timeRowEnd exactly at the tenth push.
  // The rows left count down from 9 to 0.
  EXPECT_EQ(times, (std::vector<int>{2800, 2600, 2400, 2200, 2000, 1800, 1600, 1400, 1200, 1000}));
  EXPECT_EQ(shown, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // The last push starts the fill at once: the level index is already 1, and the next row counts
  // as full at the width of 12.
  EXPECT_TRUE(chaser.m_endLevelEffect);
  EXPECT_EQ(chaser.m_currentLevel, 1);
  EXPECT_EQ(chaser.m_rowLength, 12);
}

// A row time of 5 on 10 columns would give a piece time of 0 by integer division; it is held at 1.
// A 30 ms frame then holds 30 piece steps, more than the 11 a push needs.
TEST_F(ChaserTest, RowTimeShorterThanTheColumnsStillTakesOneMillisecondPerPiece) {
  Start(Table({Normal(2, 2, 5, 3), Normal(2, 2, 5, 3)}));
  EXPECT_EQ(chaser.m_timeFragStep, 1);
  // One frame builds the whole row and pushes it.
  Frame(chaser);
  EXPECT_EQ(chaser.m_rowAdded, 1);
  EXPECT_EQ(chaser.m_timeFragStep, 1);
  // The 20 dealt pieces plus one pushed row of 10.
  EXPECT_EQ(chaser.GetPieceCount(), 30);
  Frame(chaser);
  // The second push finishes the level's two rows and starts the fill.
  EXPECT_EQ(chaser.m_rowAdded, 2);
  EXPECT_TRUE(chaser.m_endLevelEffect);
}

// Level 1 deals 20 start rows on an 8-row board: the deal stops at the board's 80 cells, and the
// first push finds no room and ends the game.
TEST_F(ChaserTest, StartRowsBeyondTheBoardFillItAndTheFirstPushEndsTheGame) {
  Start(Table({Normal(2, 3, 1000, 400), Normal(20, 3, 1000, 400)}));
  chaser.m_currentLevel = 1;
  chaser.NewLevel();
  EXPECT_EQ(chaser.GetPieceCount(), 80);
  ASSERT_GT(RunUntil([&] { return chaser.m_gameOver; }), 0);
  // Game over has already set the level index back to 0.
  EXPECT_EQ(chaser.m_currentLevel, 0);
  EXPECT_EQ(chaser.GetPieceCount(), 80);
  // A state saved at that moment holds level 0.
  EXPECT_EQ(Saved(chaser).GetInt("currentLevel", -9), 0);
  // The next frame clears the flag; a new game starts at level 0 with score 0.
  g_global.m_score = 40;
  Frame(chaser);
  EXPECT_FALSE(chaser.m_gameOver);
  ASSERT_TRUE(chaser.NewGame(10, 8));
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(chaser.m_captionText, "Level 1 ");
}

// ---- Clusters and scoring ----

bool Exploding(const CPiece& p) { return p.m_exploding; }
bool Selected(const CPiece& p) { return p.m_selected; }

// The bottom two rows of the 10 x 8 board, cells 60 to 79. Row 6 holds 4s at 60 to 62, six 3s at
// 63 to 68 and a 4. Row 7 holds 0s at 70 to 72, 1s at 73 and 74, and 2s at 75 to 79.
const BoardRows kScoringBoard = {
    "..........", "..........", "..........", "..........",
    "..........", "..........", "4443333334", "0001122222"};

// Two pieces score nothing and do not explode, and three score 3 x 2 = 6. Once the 0s are gone the
// 4s above them fall into row 7, and the six 3s, the table's BonusFragments, score 6 x 6 = 36 with
// one popup.
TEST_F(ChaserTest, PairsScoreNothingThreesScoreTwiceAndBigClustersSquareWithAPopup) {
  Start();
  Lay(kScoringBoard);
  chaser.Click(73);  // the pair of 1s
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_FALSE(chaser.m_map.m_exploding);

  chaser.Click(70);  // three 0s
  EXPECT_EQ(g_global.m_score, 6);
  EXPECT_TRUE(chaser.m_map.m_exploding);
  EXPECT_FALSE(chaser.m_popups.IsShown());
  chaser.Click(63);  // ignored while the board fades
  EXPECT_EQ(g_global.m_score, 6);
  // The next click waits until the board is still again.
  ASSERT_GT(RunUntil([&] { return !chaser.m_map.m_exploding && !chaser.m_map.m_moving; }), 0);

  // Six 3s, the bonus size of the table: 6 x 6 with a popup.
  ASSERT_EQ(GridText(chaser.m_map)[7], "4441122222");
  chaser.Click(63);
  EXPECT_EQ(g_global.m_score, 6 + 36);
  EXPECT_TRUE(chaser.m_popups.IsShown());
  EXPECT_EQ(chaser.m_popups.m_popups.size(), 1u);
}

// Hover returns the cluster size even for a pair, but only a cluster of three or more is marked as
// selected. In demo play Hover returns 0 and marks nothing.
TEST_F(ChaserTest, HoveredPairIsNotHighlightedAndAClusterOfThreeIs) {
  Start();
  Lay(kScoringBoard);
  EXPECT_EQ(chaser.Hover(73), 2);
  EXPECT_FALSE(chaser.m_map.m_selectionShown);
  EXPECT_EQ(chaser.Hover(70), 3);
  // The three 0s at cells 70 to 72.
  EXPECT_EQ(MarkText(chaser.m_map, Selected)[7], "xxx.......");
  // In demo play the pointer does nothing.
  chaser.m_map.ClearSelection();
  chaser.StartDemo();
  EXPECT_EQ(chaser.Hover(70), 0);
  EXPECT_FALSE(chaser.m_map.m_selectionShown);
}

// ---- Bombs ----

struct BombCase {
  const char* what;
  BoardRows board;
  // Row-major cell of the bomb: 22 on a 9-wide board is row 2, column 4.
  std::uint32_t bomb;
  BoardRows destroyed;
  // Points MarkBombTargets must return.
  int points;
};

// Boards are filled without clips and only marked: the pieces a bomb takes get m_exploding. From
// the cases, each piece taken pays 2 points, and the area bomb counts itself: 12 pieces at the
// corner give 24. Colour and neighbour bombs do not count themselves: 'B' takes five 2s for 10.
TEST(ChaserBombs, EachBombKindDestroysWhatItsRuleSays) {
  const BombCase cases[] = {
      {"area bomb at the corner: cut square, lone pieces and whole clusters",
       {"A01222", "330122", "444444", "555550"}, 0,
       {"xxx...", "xxx...", "xxxxxx", "......"}, 24},
      {"area bomb in the middle: two cells each way, and a cluster reaching out",
       {"033121200", "001212100", "0021A1200", "001212100", "002121200"}, 22,
       {".xxxxxx..", "..xxxxx..", "..xxxxx..", "..xxxxx..", "..xxxxx.."}, 52},
      {"colour bomb of colour 2", {"B01222", "330122"}, 0, {"x..xxx", "....xx"}, 10},
      {"colour bomb of colour 0", {"C0.", "100"}, 0, {"xx.", ".xx"}, 6},
      {"colour bomb of colour 1", {"D01", "111"}, 0, {"x.x", "xxx"}, 8},
      {"colour bomb of colour 3", {"E33", "013"}, 0, {"xxx", "..x"}, 6},
      {"colour bomb of colour 4", {"G44", "014"}, 0, {"xxx", "..x"}, 6},
      {"colour bomb without its colour only goes itself", {"C11", "233"}, 0, {"x..", "..."}, 0},
      {"neighbour bomb: the clusters of its four neighbours",
       {"001", "0F1", "221", "333"}, 4, {"xxx", "xxx", "xxx", "..."}, 16},
      {"neighbour bomb at the edge", {"F1", "21"}, 0, {"xx", ".x"}, 4},
      {"a bomb colour beyond the kinds does nothing", {"H11", "111"}, 0, {"...", "..."}, 0},
  };
  // Each case gets a fresh grid.
  for (const BombCase& c : cases) {
    CGameMap grid;
    FillGrid(grid, c.board);
    const int points = MarkBombTargets(grid, c.bomb);
    EXPECT_EQ(points, c.points) << c.what;
    BoardRows marks = MarkText(grid, Exploding);
    EXPECT_EQ(marks, c.destroyed) << c.what;
  }
}

// Tables from the draw index to the piece colour, and from colours to template slots, target
// colours and pictures. Draw 5 gives kChameleonDraw rather than a bomb colour. Colours 15 and 17
// have neither a slot nor a target, and the area bomb 10 has a slot but no target colour.
TEST(ChaserBombs, DrawValuesTemplatesAndTargets) {
  const int kinds[] = {10, 11, 12, 13, 14, kChameleonDraw, 16};
  for (int draw = 0; draw < kSpecialKindCount; ++draw)
    EXPECT_EQ(SpecialPieceOfDraw(draw), kinds[draw]) << draw;
  const std::pair<int, int> slots[] = {{10, 0}, {11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, -1},
                                       {16, 5}, {17, -1}, {3, -1}};
  for (const auto& [color, slot] : slots) EXPECT_EQ(BombTemplateSlot(color), slot) << color;
  // These targets match the colour bombs of the bomb cases: 'B' takes 2, 'C' 0, 'D' 1, 'E' 3 and
  // 'G' 4.
  const std::pair<int, int> targets[] = {{10, -1}, {11, 2}, {12, 0}, {13, 1}, {14, 3}, {15, -1},
                                         {16, 4}};
  for (const auto& [color, target] : targets) EXPECT_EQ(BombTargetColor(color), target) << color;
  const int pictures[] = {4, 6, 7, 8, 9, 12};
  for (int slot = 0; slot < kBombTemplateCount; ++slot)
    EXPECT_EQ(BombPictureOfSlot(slot), pictures[slot]);
}

// One template per slot is made off the screen, and the last of kBombTemplateSlots stays empty. A
// bomb gets its own clip with as many frames as its template's clip.
TEST_F(ChaserTest, BombTemplatesAreZoomedBonusPicturesAndBombsWearCopies) {
  Start();
  ASSERT_TRUE(chaser.m_templatesReady);
  for (int slot = 0; slot < kBombTemplateCount; ++slot) {
    ASSERT_NE(chaser.m_bombTemplates[slot], nullptr) << slot;
    const OClip* clip = chaser.m_bombTemplates[slot]->m_clip;
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(OnScreen(clip));
  }
  EXPECT_EQ(chaser.m_bombTemplates[kBombTemplateSlots - 1], nullptr);
  EXPECT_EQ(chaser.m_bombTemplates[5]->m_color, 16);
  std::unique_ptr<CPiece> bomb = chaser.CreateBomb(16);
  ASSERT_NE(bomb, nullptr);
  EXPECT_NE(bomb->m_clip, chaser.m_bombTemplates[5]->m_clip);
  EXPECT_EQ(bomb->m_clip->frames.size(), chaser.m_bombTemplates[5]->m_clip->frames.size());
  // This bomb's clip was never added to the screen, so the test deletes it.
  delete bomb->m_clip;
  EXPECT_EQ(chaser.CreateBomb(15), nullptr);
  EXPECT_EQ(chaser.CreateBomb(17), nullptr);
}

// The area bomb at cell 50 (row 5, column 0) takes its square and the whole row of 4s, as in the
// table case: 12 pieces x 2 = 24. After the fade its cell is empty.
TEST_F(ChaserTest, ClickedAreaBombScoresEveryExplodingPiece) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........",
       "A012221111", "3301221111", "4444441111"});
  chaser.Click(50);
  EXPECT_EQ(g_global.m_score, 24);
  EXPECT_TRUE(chaser.m_map.m_exploding);
  EXPECT_EQ(MarkText(chaser.m_map, Exploding)[5], "xxx.......");
  ASSERT_GT(RunUntil([&] { return !chaser.m_map.m_exploding; }), 0);
  EXPECT_EQ(chaser.m_map.At(50), nullptr);
}

// The neighbour bomb leaves the board and the screen at once, without a fade. Its neighbours take
// the 0s at 50, 51 and 60, the 1s at 52, 62 and 72, and the pair of 2s at 70 and 71: 8 pieces x 2
// = 16. The pair counts here, though alone it scores nothing.
TEST_F(ChaserTest, NeighbourBombGoesAtOnceAndScoresWhatItsNeighboursTake) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........",
       "001.......", "0F1.......", "2213333333"});
  const OClip* bombClip = chaser.m_map.At(61)->m_clip;
  chaser.Click(61);
  EXPECT_EQ(chaser.m_map.At(61), nullptr);
  EXPECT_FALSE(OnScreen(bombClip));
  EXPECT_EQ(g_global.m_score, 16);
  EXPECT_EQ(MarkText(chaser.m_map, Exploding)[7], "xxx.......");
}

// 'C' targets colour 0, which this board does not hold, so only the bomb fades and nothing scores.
TEST_F(ChaserTest, ColourBombWithoutItsColourOnlyRemovesItself) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........", "..........",
       "C11.......", "2331111111"});
  chaser.Click(60);
  EXPECT_EQ(g_global.m_score, 0);
  EXPECT_EQ(MarkText(chaser.m_map, Exploding)[6], "x.........");
  EXPECT_EQ(MarkText(chaser.m_map, Exploding)[7], "..........");
}

// Hovering a bomb returns 0 but marks its targets with m_bonusHighlight set. 'B' targets colour 2:
// cells 63 to 65 and 74 to 75, plus the bomb itself.
TEST_F(ChaserTest, HoveredBombShowsItsTargetsAndAPieceAfterwardsClearsThem) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........", "..........",
       "B01222....", "3301221111"});
  EXPECT_EQ(chaser.Hover(60), 0);
  EXPECT_TRUE(chaser.m_bonusHighlight);
  EXPECT_TRUE(chaser.m_map.m_selectionShown);
  EXPECT_EQ(MarkText(chaser.m_map, Selected)[6], "x..xxx....");
  EXPECT_EQ(MarkText(chaser.m_map, Selected)[7], "....xx....");
  // Already highlighted: nothing more.
  EXPECT_EQ(chaser.Hover(60), 0);
  // A normal piece under the pointer drops the bomb's highlight.
  chaser.Hover(76);
  EXPECT_FALSE(chaser.m_bonusHighlight);
  EXPECT_FALSE(chaser.m_map.m_selectionShown);
  EXPECT_EQ(MarkText(chaser.m_map, Selected)[6], "..........");
}

// An area bomb's hover marks what its click would take: the 3 x 3 square at the corner and the row
// of 4s reaching out of it.
TEST_F(ChaserTest, HoveredAreaBombHighlightsItsSquareAndTheClustersInIt) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........",
       "A012221111", "3301221111", "4444441111"});
  EXPECT_EQ(chaser.Hover(50), 0);
  const BoardRows marks = MarkText(chaser.m_map, Selected);
  EXPECT_EQ(marks[5], "xxx.......");
  EXPECT_EQ(marks[6], "xxx.......");
  EXPECT_EQ(marks[7], "xxxxxx....");
}

// ---- The bonus draw ----

TEST_F(ChaserTest, ALevelWithOneKindDrawsAreaBombsBesideNormalPieces) {
  // One kind limits the draws to 'A'. With a probability end of 100000, a bomb falls in every slot
  // where one may, so the row alternates a normal piece and 'A'.
  Start(Table({Normal(2, 3, 1000, 400, 1)}, 6, 100000));
  ASSERT_GT(RunUntil([&] { return chaser.m_rowLength == 10; }), 0);
  const std::string row = NextRowText();
  // The first slot and each slot after a bomb are normal pieces.
  for (int slot = 0; slot < 10; ++slot) {
    if (slot % 2 == 0) {
      EXPECT_LT(ColorOfChar(row[slot]), 3) << row;
    } else {
      EXPECT_EQ(row[slot], 'A') << row;
    }
  }
  const OClip* bombClip = chaser.m_nextRow[1]->m_clip;
  EXPECT_TRUE(OnScreen(bombClip));
  // A bomb in the next row sits on the same bottom line, y 588, as a normal piece.
  EXPECT_DOUBLE_EQ(bombClip->y, 588 - bombClip->height);
  // Pushed into the board, the bombs stay bombs.
  ASSERT_GT(RunUntil([&] { return chaser.m_rowAdded == 1; }), 0);
  EXPECT_EQ(GridText(chaser.m_map)[7], row);
}

TEST_F(ChaserTest, ALevelWithoutKindsNeverDrawsASpecialPiece) {
  // No kinds with the same high probability: two built rows hold only the 3 colours and no
  // chameleon.
  Start(Table({Normal(2, 3, 1000, 400, 0)}, 6, 100000));
  for (int push = 1; push <= 2; ++push) {
    ASSERT_GT(RunUntil([&] { return chaser.m_rowLength == 10; }), 0);
    for (const auto& slot : chaser.m_nextRow) {
      EXPECT_LT(slot->m_color, 3);
      EXPECT_FALSE(slot->m_chameleon);
    }
    ASSERT_GT(RunUntil([&] { return chaser.m_rowAdded == push; }), 0);
  }
}

// ---- Chameleons ----

TEST_F(ChaserTest, ChameleonChangesColourAfterItsIntervalWithAVisibleNewClip) {
  // UpdateChameleons is called directly with a time: 3000 ms leave the piece as it is, and one
  // more millisecond changes it, so a change needs more than 3000 ms. The piece gets a new clip in
  // the old one's place, and the clip count on the screen stays the same.
  Start();
  CPiece* piece = chaser.m_map.At(75);
  ASSERT_NE(piece, nullptr);
  piece->m_chameleon = true;
  const int before = piece->m_color;
  const OClip* oldClip = piece->m_clip;
  const double x = oldClip->x, y = oldClip->y;
  const std::size_t clips = ClipsOnScreen();

  chaser.UpdateChameleons(3000);  // the interval itself is not enough
  EXPECT_EQ(piece->m_color, before);
  EXPECT_EQ(piece->m_clip, oldClip);
  chaser.UpdateChameleons(1);
  // The colour steps by one modulo the level's 3 colours, so 2 becomes 0.
  EXPECT_EQ(piece->m_color, (before + 1) % 3);
  EXPECT_TRUE(piece->m_chameleon);
  ASSERT_NE(piece->m_clip, oldClip);
  EXPECT_FALSE(OnScreen(oldClip));
  EXPECT_TRUE(OnScreen(piece->m_clip));
  EXPECT_TRUE(piece->m_clip->visible);
  EXPECT_DOUBLE_EQ(piece->m_clip->x, x);
  EXPECT_DOUBLE_EQ(piece->m_clip->y, y);
  EXPECT_EQ(ClipsOnScreen(), clips);
  // Colours wrap at the level's colour count.
  for (int change = 0; change < 2; ++change) chaser.UpdateChameleons(3001);
  // Two more changes of 3001 ms make three in all, and three steps on 3 colours come back to the
  // start.
  EXPECT_EQ(piece->m_color, before);
}

// Chameleons in the next row and on the board both change through frames. Show(false) and
// Show(true) hide and show their clips but pass no time, so the interval is counted over frames
// alone.
TEST_F(ChaserTest, ChameleonsChangeOnlyWhileTheGameIsUpdated) {
  // Slow rows: the chameleon stays in the next row long enough.
  Start(Table({Normal(2, 3, 30000, 30000)}));
  // Two pieces built, so slot 1 holds a piece.
  ASSERT_GT(RunUntil([&] { return chaser.m_rowLength >= 2; }), 0);
  CPiece* slot = chaser.m_nextRow[1].get();
  slot->m_chameleon = true;
  CPiece* board = chaser.m_map.At(70);
  board->m_chameleon = true;
  const int slotColor = slot->m_color, boardColor = board->m_color;
  chaser.Show(false);  // paused: the pieces hide and no game time reaches the game
  EXPECT_FALSE(slot->m_clip->visible);
  EXPECT_FALSE(board->m_clip->visible);
  EXPECT_EQ(slot->m_color, slotColor);
  chaser.Show(true);
  EXPECT_TRUE(slot->m_clip->visible);
  EXPECT_TRUE(board->m_clip->visible);
  // The frames so far and these add up past the interval.
  ASSERT_GT(RunUntil([&] { return slot->m_color != slotColor; }, 200), 0);
  // Both chameleons change on the same frame, each by one colour modulo 3.
  EXPECT_EQ(slot->m_color, (slotColor + 1) % 3);
  EXPECT_EQ(board->m_color, (boardColor + 1) % 3);
  EXPECT_TRUE(OnScreen(slot->m_clip));
  EXPECT_DOUBLE_EQ(slot->m_clip->y, 588 - slot->m_clip->height);
}

// ---- The end-of-level fill and the level end ----

int CountColor(const CGameMap& grid, int color) {
  // Counts over every cell that holds a piece; used with kFillerColor to count the fill, and with
  // kNoColor.
  int count = 0;
  for (const auto& piece : grid.m_cells)
    if (piece && piece->m_color == color) ++count;
  return count;
}

// Three pushes on 2 start rows leave 50 pieces; the fill then puts a filler into each of the 30
// empty cells.
TEST_F(ChaserTest, WholeLevelFromDealToFillAndLevelEnd) {
  Start(Table({Normal(2, 3, 1000, 400), Normal(3, 2, 1000, 600)}));
  ASSERT_GT(RunUntil([&] { return chaser.m_endLevelEffect; }), 0);
  // Three pushes on two start rows: five full rows, three empty ones.
  EXPECT_EQ(chaser.GetPieceCount(), 50);
  // The level index already points at the next level while the fill runs.
  EXPECT_EQ(chaser.m_currentLevel, 1);
  Frame(chaser);
  EXPECT_EQ(chaser.m_captionText, "Level 2 ") << "the caption names the next level at once";
  ExpectDirtyRedrawComplete("the caption of the next level");
  EXPECT_EQ(Shown(*chaser.m_rowsLeftDisplay), 0);
  EXPECT_EQ(chaser.m_rowLength, 10);
  EXPECT_EQ(NextRowText(), "..........");
  ASSERT_NE(chaser.m_endPicture, nullptr);
  EXPECT_TRUE(chaser.m_endPicture->visible);
  EXPECT_EQ(chaser.m_endPicture->x, (kBoardAreaWidth - chaser.m_endPicture->width) / 2);
  EXPECT_EQ(chaser.m_endPicture->y, (kBoardAreaHeight - chaser.m_endPicture->height) / 2);
  EXPECT_EQ(chaser.m_endPicture->z, g_global.m_pieceLayer - 2);
  // Clicks wait for the next level.
  const int before = g_global.m_score;
  chaser.Click(75);
  EXPECT_FALSE(chaser.m_map.m_exploding);

  // The fill pays 2 points per filler. Each top row made of fillers alone adds 100 x the level
  // index: 100 per row at index 1.
  ASSERT_GT(RunUntil([&] { return !chaser.m_endLevelEffect; }), 0);
  // 30 fillers of 2 points; rows 0 and 1 are made of fillers alone and the
  // first cell below each was filled too: 100 x the finished level's number.
  EXPECT_EQ(g_global.m_score, before + 30 * 2 + 2 * 100);
  // Every empty cell is filled, so the board is full at 80 pieces.
  EXPECT_EQ(CountColor(chaser.m_map, kFillerColor), 30);
  EXPECT_EQ(chaser.GetPieceCount(), 80);
  EXPECT_TRUE(chaser.m_levelEndPending);
  EXPECT_TRUE(chaser.m_map.m_exploding);
  EXPECT_EQ(CountColor(chaser.m_map, kNoColor), 0);

  // One fade of the full board follows. Level index 1 is then dealt: 3 start rows make 30 pieces,
  // with 2 rows to push at 1000 ms.
  const int frames = RunUntil([&] { return !chaser.m_levelEndPending; });
  ASSERT_GT(frames, 0);
  EXPECT_LE(frames, 20);  // one fade
  EXPECT_EQ(chaser.m_captionText, "Level 2 ");
  EXPECT_FALSE(chaser.m_endPicture->visible);
  EXPECT_EQ(chaser.GetPieceCount(), 30);
  EXPECT_EQ(Shown(*chaser.m_rowsLeftDisplay), 2);
  EXPECT_EQ(chaser.m_timeBuildLine, 1000);
  EXPECT_EQ(chaser.m_rowAdded, 0);
  // The score goes on into the next level.
  EXPECT_EQ(g_global.m_score, before + 260);
}

// timeEndLevel is the fill step. A 350 ms frame at 100 places 3, a frame of exactly 100 places
// none, and 101 places one. A step of 0 or below acts as 1 ms, so frames of 5 and 3 place 5 and 3.
TEST_F(ChaserTest, FillPlacesOneFillerPerDueStepInAFrame) {
  struct Case {
    int timeEndLevel;
    int frame;
    int placed;
  };
  // Each case starts a new game on the same fixture.
  const Case cases[] = {{100, 350, 3}, {100, 100, 0}, {100, 101, 1}, {0, 5, 5}, {-20, 3, 3}};
  for (const Case& c : cases) {
    Start();
    g_global.m_easy.timeEndLevel = c.timeEndLevel;
    // The fill time is static, so it is zeroed again for each case.
    CClassicCollapseGame::s_fillTime = 0;
    chaser.StartEndLevelEffect();
    const int pieces = chaser.GetPieceCount();
    chaser.UpdateEndLevelEffect(c.frame);
    EXPECT_EQ(chaser.GetPieceCount(), pieces + c.placed) << c.timeEndLevel << " " << c.frame;
    EXPECT_TRUE(chaser.m_endLevelEffect);
  }
}

// With a fill step of 1 ms, 11 ms fill the top row's 10 cells and the first cell below. That is 11
// x 2 = 22 points, plus 100 x the level index for the full top row: 200 at index 2, and none at 0,
// the index a finished last level wraps to.
TEST_F(ChaserTest, RowBonusIsAHundredPerFinishedLevelAndNothingAfterTheLastOne) {
  const std::pair<int, int> cases[] = {{2, 200}, {0, 0}};
  for (const auto& [level, bonus] : cases) {
    Start();
    g_global.m_easy.timeEndLevel = 1;
    chaser.m_currentLevel = level;
    g_global.m_score = 0;
    chaser.StartEndLevelEffect();
    // The top row and the first cell below it.
    chaser.UpdateEndLevelEffect(11);
    // The row bonus is the only popup, so the fillers bring none.
    EXPECT_EQ(g_global.m_score, 11 * 2 + bonus) << level;
    ASSERT_EQ(chaser.m_popups.m_popups.size(), 1u) << level;
    // Over the last cell of the top row, in front of the pieces.
    const AClipNum& popup = *chaser.m_popups.m_popups.front();
    EXPECT_EQ(popup.z, g_global.m_pieceLayer - 1);
    EXPECT_EQ(Shown(popup), bonus);
  }
}

// A pause, a skin refresh and a chameleon update run while the next row has ten slots and no
// pieces. The fill still finishes, and the empty next row's fade ends together with the pending
// level end.
TEST_F(ChaserTest, FillRunsWithEmptySlotsThatShowSkinsAndExplosionsSkip) {
  Start();
  g_global.m_easy.timeEndLevel = 1;
  chaser.StartEndLevelEffect();
  ASSERT_EQ(chaser.m_rowLength, 10);
  chaser.Show(false);
  chaser.Show(true);
  chaser.RefreshSkins();
  chaser.UpdateChameleons(5000);
  ASSERT_GT(RunUntil([&] { return !chaser.m_endLevelEffect; }), 0);
  EXPECT_TRUE(chaser.m_nextRowExploding);
  ASSERT_GT(RunUntil([&] { return !chaser.m_levelEndPending; }), 0);
  EXPECT_FALSE(chaser.m_nextRowExploding);
  // The level index was not advanced here: level 1 is dealt again.
  EXPECT_EQ(chaser.GetPieceCount(), 20);
  EXPECT_EQ(NextRowText(), "..........");
  EXPECT_EQ(chaser.m_rowLength, 0);
}

// ExplodeAll also makes the four built next-row pieces fade. After one 30 ms frame the first
// slot's frame has a transparency of 30, and the row is gone while the board is still fading.
TEST_F(ChaserTest, ExplodingNextRowFadesTwiceAsFastAndIsRemoved) {
  Start();
  ASSERT_GT(RunUntil([&] { return chaser.m_rowLength == 4; }), 0);
  const OClip* first = chaser.m_nextRow[0]->m_clip;
  chaser.ExplodeAll();
  EXPECT_TRUE(chaser.m_nextRow[0]->m_exploding);
  Frame(chaser);
  // Read from the first frame of the first slot's clip, which has left the screen by the end.
  EXPECT_EQ(first->frames.front()->transparency, 30);
  ASSERT_GT(RunUntil([&] { return !chaser.m_nextRowExploding; }), 0);
  EXPECT_FALSE(OnScreen(first));
  EXPECT_EQ(chaser.m_nextRow[0], nullptr);
  EXPECT_TRUE(chaser.m_map.m_exploding);  // the board fades on at its own pace
}

// ---- Bonus levels ----

// The first cell of a cluster of three or more on the bonus game's board, or -1.
int BonusClusterCell(CBetweenLevelsGame& bonus) {
  // Returns the lowest cell in a cluster of three or more, so the click below always scores.
  for (std::uint32_t cell = 0; cell < bonus.m_map.m_count; ++cell)
    if (bonus.m_map.GetClusterSize(cell) >= 3) return static_cast<int>(cell);
  return -1;
}

// A table that starts with a bonus level starts the bonus game at NewGame: it is as wide as the
// board, with the level's 3 colours, BonusFragments 6 and the level's 2000 ms. The chaser makes no
// rows-left display and no next row for it.
TEST_F(ChaserTest, FirstBonusLevelPlaysTheBonusGameAndKeepsItsPointsIntoTheNextLevel) {
  Start(Table({Bonus(2000), Normal(2, 2, 1000, 600)}));
  EXPECT_TRUE(chaser.m_bonusLevelRunning);
  // No rows-left display to hide yet, and none is made for the bonus level.
  EXPECT_EQ(chaser.m_rowsLeftDisplay, nullptr);
  EXPECT_TRUE(chaser.m_nextRow.empty());
  EXPECT_TRUE(chaser.m_bonusGame.m_introRunning);
  // The chaser's own board pieces count 0 while the bonus game runs.
  EXPECT_EQ(chaser.m_bonusGame.m_map.m_width, 10u);
  EXPECT_EQ(chaser.m_bonusGame.m_colors, 3);
  EXPECT_EQ(chaser.m_bonusGame.m_bonusSize, 6);
  EXPECT_EQ(chaser.m_bonusGame.m_timeLeft, 2000);
  EXPECT_EQ(chaser.m_captionText, "Level 1 ");

  ASSERT_GT(RunUntil([&] { return !chaser.m_bonusGame.m_introRunning; }), 0);
  EXPECT_EQ(chaser.m_bonusGame.GetPieceCount(), 80);
  const int cell = BonusClusterCell(chaser.m_bonusGame);
  ASSERT_GE(cell, 0);
  chaser.Click(cell);  // passed on to the bonus game
  const int points = g_global.m_score;
  EXPECT_GT(points, 0);
  // Hover and the pause go to the bonus game too.
  chaser.Show(false);
  EXPECT_EQ(chaser.GetPieceCount(), 0);

  ASSERT_GT(RunUntil([&] { return !chaser.m_bonusLevelRunning; }), 0);
  EXPECT_TRUE(chaser.m_levelEndPending);
  EXPECT_EQ(chaser.m_currentLevel, 1);
  EXPECT_EQ(chaser.m_bonusGame.GetPieceCount(), 0);
  // Saved now, with no next row yet: every slot is written empty.
  OConfig state = Saved(chaser);
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(state.GetInt(SlotKey(slot), -9), -1) << slot;
  // The pending level end is saved under the same flag as the fill.
  EXPECT_EQ(state.GetInt("isEndLevelEffect", -9), 1);

  // One frame deals level index 1: 2 start rows of 10 make 20 pieces, and the rows-left display is
  // made now.
  Frame(chaser);
  EXPECT_FALSE(chaser.m_levelEndPending);
  EXPECT_EQ(chaser.m_captionText, "Level 2 ");
  ASSERT_NE(chaser.m_rowsLeftDisplay, nullptr);
  EXPECT_TRUE(chaser.m_rowsLeftDisplay->visible);
  EXPECT_EQ(chaser.GetPieceCount(), 20);
  // Making the templates for the first normal level kept the bonus points.
  EXPECT_EQ(g_global.m_score, points);
}

// The bonus game counts its points from 0. When it ends, they are added to the score from before:
// before + points.
TEST_F(ChaserTest, BonusLevelAfterANormalOneAddsItsPointsToTheScoreBefore) {
  Start(Table({Normal(2, 1, 300, 300), Bonus(1500), Normal(2, 1, 300, 300)}));
  g_global.m_easy.timeEndLevel = 5;
  ASSERT_GT(RunUntil([&] { return chaser.m_bonusLevelRunning; }), 0);
  const int before = g_global.m_score;
  EXPECT_GT(before, 0);
  EXPECT_FALSE(chaser.m_rowsLeftDisplay->visible);
  EXPECT_TRUE(chaser.m_nextRow.empty());
  ASSERT_GT(RunUntil([&] { return !chaser.m_bonusGame.m_introRunning; }), 0);
  // The score from before is put aside while the bonus game plays, and comes back once it ends.
  EXPECT_EQ(g_global.m_score, 0);  // the bonus game counts its own points
  const int cell = BonusClusterCell(chaser.m_bonusGame);
  ASSERT_GE(cell, 0);
  chaser.Click(cell);
  const int points = g_global.m_score;
  ASSERT_GT(RunUntil([&] { return !chaser.m_bonusLevelRunning; }), 0);
  EXPECT_EQ(g_global.m_score, before + points);
  EXPECT_EQ(chaser.m_currentLevel, 2);
}

// ---- Saved state ----

// The state without a top-level key.
OConfig Without(OConfig& state, const std::string& key) {
  // Drops each line of the saved text that begins with the key and '='. A line with a longer key,
  // such as "75.color=", does not begin with "75=" and stays.
  const std::string text = state.SaveToString();
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // end moves past the newline, so each kept line keeps its own; a last line without one runs to
    // the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    if (line.rfind(key + "=", 0) != 0) kept += line;
    start = end;
  }
  OConfig result;
  result.LoadFromString(kept);
  return result;
}

// A second game on the same screen, loaded from the chaser's saves.
class ChaserStateTest : public ChaserTest {
 protected:
  ChaserStateTest() { InitGame(other); }

  // Each change alone makes the good state refused whole: the other game keeps
  // what the good state gave it, clips and all.
  void ExpectEachRefused(OConfig& good,
                         std::initializer_list<std::pair<const char*, int>> changes) {
    // Each bad state is a copy of the good one with one key changed. After each refused load,
    // other's saved text and the screen's clip count must still match what the good state gave it.
    ASSERT_TRUE(other.LoadState(good));
    const std::string running = Saved(other).SaveToString();
    const std::size_t clips = ClipsOnScreen();
    for (const auto& [key, value] : changes) {
      OConfig bad = good;
      bad.SetInt(key, value);
      EXPECT_FALSE(other.LoadState(bad)) << key << " " << value;
      EXPECT_EQ(Saved(other).SaveToString(), running) << key << " " << value;
      EXPECT_EQ(ClipsOnScreen(), clips) << key << " " << value;
    }
  }

  CClassicCollapseGame other;
};

// 25 frames make 750 ms, so 750 / 100 = 7 slots are built. The save holds the clock, the row times
// and every colour; a chameleon is saved under its colour, and an empty slot as -1.
TEST_F(ChaserStateTest, PlayingLevelComesBackAndGoesOnAsBefore) {
  Start();
  for (int frame = 0; frame < 25; ++frame) Frame(chaser);
  chaser.m_map.At(75)->m_chameleon = true;
  const int chameleonColor = chaser.m_map.At(75)->m_color;
  OConfig state = Saved(chaser);
  EXPECT_EQ(state.GetInt("currentLevel", -9), 0);
  EXPECT_EQ(state.GetInt("timeBuildLine", -9), 1000);
  EXPECT_EQ(state.GetInt("timeFragStep", -9), 100);
  EXPECT_EQ(state.GetInt("timePassed", -9), 750);
  EXPECT_EQ(state.GetInt("rowLength", -9), 7);
  EXPECT_EQ(state.GetInt("rowCount", -9), 3);
  EXPECT_EQ(state.GetInt("rowAdded", -9), 0);
  EXPECT_EQ(state.GetInt("timeStep", -9), 200);
  EXPECT_EQ(state.GetInt("isEndLevelEffect", -9), 0);
  EXPECT_EQ(state.GetInt("75.color", -9), chameleonColor);
  EXPECT_EQ(state.GetInt(SlotKey(6), -9), chaser.m_nextRow[6]->m_color);
  // Slot 7 is not built yet.
  EXPECT_EQ(state.GetInt(SlotKey(7), -9), -1);

  g_global.m_score = 0;
  ASSERT_TRUE(other.LoadState(state));
  EXPECT_EQ(GridText(other.m_map), GridText(chaser.m_map));
  EXPECT_FALSE(other.m_map.At(75)->m_chameleon);  // saved as a plain piece
  EXPECT_EQ(other.m_rowLength, 7);
  for (int slot = 0; slot < 7; ++slot) {
    ASSERT_NE(other.m_nextRow[slot], nullptr);
    EXPECT_EQ(other.m_nextRow[slot]->m_color, chaser.m_nextRow[slot]->m_color);
    EXPECT_DOUBLE_EQ(other.m_nextRow[slot]->m_clip->x, chaser.m_nextRow[slot]->m_clip->x);
    EXPECT_DOUBLE_EQ(other.m_nextRow[slot]->m_clip->y, chaser.m_nextRow[slot]->m_clip->y);
  }
  EXPECT_EQ(other.m_captionText, "Level 1 ");
  EXPECT_EQ(Shown(*other.m_rowsLeftDisplay), 3);

  // The same draws from here on give the same game.
  chaser.m_map.At(75)->m_chameleon = false;
  // Both games are reseeded alike, so their next-row draws match. 20 more frames run from 750 to
  // 1350 ms, past the push at 1100 ms.
  SeedRand(99);
  for (int frame = 0; frame < 20; ++frame) Frame(chaser);
  SeedRand(99);
  for (int frame = 0; frame < 20; ++frame) Frame(other);
  EXPECT_EQ(other.m_rowAdded, 1);
  EXPECT_EQ(Saved(other).SaveToString(), Saved(chaser).SaveToString());
}

// Two saves in the middle of the fill give the same text and leave the board, the score and the
// fill running.
TEST_F(ChaserStateTest, SavingChangesNothingInTheRunningGame) {
  Start();
  g_global.m_easy.timeEndLevel = 20;
  ASSERT_GT(RunUntil([&] { return chaser.m_endLevelEffect; }), 0);
  for (int frame = 0; frame < 5; ++frame) Frame(chaser);
  const BoardRows board = GridText(chaser.m_map);
  const int score = g_global.m_score;
  const std::string first = Saved(chaser).SaveToString();
  EXPECT_EQ(Saved(chaser).SaveToString(), first);
  EXPECT_EQ(GridText(chaser.m_map), board);
  EXPECT_EQ(g_global.m_score, score);
  EXPECT_TRUE(chaser.m_endLevelEffect);
  EXPECT_GT(CountColor(chaser.m_map, kFillerColor), 0);
}

// Two normal levels: a restored level end leads to a dealt level.
ResourceKeys NormalTable() { return Table({Normal(2, 3, 1000, 400), Normal(3, 2, 1000, 600)}); }

// Fillers are not saved: the state holds the 50 pieces from before the fill, with rowLength 10 and
// level index 1. Loaded, it is a pending level end, and the fill's points, already in the score,
// are not paid again.
TEST_F(ChaserStateTest, StateSavedDuringTheFillRestoresAsALevelEnding) {
  Start(NormalTable());
  g_global.m_easy.timeEndLevel = 20;
  ASSERT_GT(RunUntil([&] { return chaser.m_endLevelEffect; }), 0);
  for (int frame = 0; frame < 5; ++frame) Frame(chaser);
  ASSERT_GT(CountColor(chaser.m_map, kFillerColor), 0);
  OConfig state = Saved(chaser);
  const int score = g_global.m_score;
  EXPECT_EQ(state.GetInt("isEndLevelEffect", -9), 1);
  EXPECT_EQ(state.GetInt("rowLength", -9), 10);
  EXPECT_EQ(state.GetInt("currentLevel", -9), 1);
  // No saved cell holds the filler colour.
  for (int cell = 0; cell < 80; ++cell)
    EXPECT_NE(state.GetInt(std::to_string(cell) + ".color", -9), kFillerColor) << cell;

  ASSERT_TRUE(other.LoadState(state));
  EXPECT_TRUE(other.m_levelEndPending);
  EXPECT_FALSE(other.m_endLevelEffect);
  EXPECT_TRUE(other.m_map.m_exploding);
  EXPECT_EQ(CountColor(other.m_map, kFillerColor), 0);
  EXPECT_EQ(other.GetPieceCount(), 50);
  for (const auto& slot : other.m_nextRow) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(g_global.m_score, score);
  const int frames = RunUntil(other, [&] { return !other.m_levelEndPending; });
  ASSERT_GT(frames, 0);
  EXPECT_LE(frames, 20);  // one fade
  EXPECT_EQ(other.m_captionText, "Level 2 ");
  EXPECT_EQ(other.GetPieceCount(), 30);
  EXPECT_EQ(g_global.m_score, score);  // the fill is not paid again
}

// A pending level end is saved with the same flag. Loaded, it deals level index 1 with 3 start
// rows (30 pieces) and 2 rows to push.
TEST_F(ChaserStateTest, PendingLevelEndIsSavedAndRestoredAsOne) {
  Start(NormalTable());
  g_global.m_easy.timeEndLevel = 5;
  ASSERT_GT(RunUntil([&] { return chaser.m_levelEndPending; }), 0);
  ASSERT_FALSE(chaser.m_endLevelEffect);
  OConfig state = Saved(chaser);
  EXPECT_EQ(state.GetInt("isEndLevelEffect", -9), 1);
  ASSERT_TRUE(other.LoadState(state));
  EXPECT_TRUE(other.m_levelEndPending);
  ASSERT_GT(RunUntil(other, [&] { return !other.m_levelEndPending; }, 30), 0);
  EXPECT_FALSE(other.m_gameOver);
  EXPECT_EQ(other.m_currentLevel, 1);
  EXPECT_EQ(other.m_rowAdded, 0);
  // The level's own row count, read from the table once the level is dealt.
  EXPECT_EQ(other.m_rowCount, 2);
  EXPECT_EQ(other.GetPieceCount(), 30);
}

// A bonus level's save keeps the score from before it in "scores" and writes no next-row slots.
// Loading restarts the bonus game from its intro with the full time, dropping the points it had
// made.
TEST_F(ChaserStateTest, BonusLevelRestoresFromItsIntroWithTheScoreFromBefore) {
  Start(Table({Normal(2, 1, 300, 300), Bonus(1500), Normal(2, 1, 300, 300)}));
  g_global.m_easy.timeEndLevel = 5;
  ASSERT_GT(RunUntil([&] { return chaser.m_bonusLevelRunning; }), 0);
  const int before = g_global.m_score;
  ASSERT_GT(before, 0);

  // During the intro.
  OConfig intro = Saved(chaser);
  EXPECT_EQ(intro.GetInt("scores", -9), before);
  EXPECT_EQ(intro.GetInt("currentLevel", -9), 1);
  // The -9 default shows the slot key is absent.
  EXPECT_EQ(intro.GetInt(SlotKey(0), -9), -9);
  ASSERT_TRUE(other.LoadState(intro));
  EXPECT_TRUE(other.m_bonusLevelRunning);
  EXPECT_TRUE(other.m_bonusGame.m_introRunning);
  EXPECT_EQ(g_global.m_score, before);
  // Clears the first load before the second.
  other.Clear();

  // During play, with points of the bonus game.
  ASSERT_GT(RunUntil([&] { return !chaser.m_bonusGame.m_introRunning; }), 0);
  chaser.Click(BonusClusterCell(chaser.m_bonusGame));
  ASSERT_GT(g_global.m_score, 0);
  OConfig play = Saved(chaser);
  EXPECT_EQ(play.GetInt("scores", -9), before);
  ASSERT_TRUE(other.LoadState(play));
  // Saved during play, the bonus game still comes back at its intro, with no pieces.
  EXPECT_TRUE(other.m_bonusGame.m_introRunning);
  EXPECT_EQ(other.m_bonusGame.GetPieceCount(), 0);
  EXPECT_EQ(g_global.m_score, before);
  EXPECT_EQ(other.m_bonusGame.m_timeLeft, 1500);
  // It plays through to the next level.
  ASSERT_GT(
      RunUntil(other, [&] { return other.m_currentLevel == 2 && !other.m_levelEndPending; }), 0);
  EXPECT_EQ(other.m_captionText, "Level 3 ");
}

// The normal-level state is saved first, under the default table. Loading it over a running bonus
// level stops the bonus game, hides its intro clip and deals 2 start rows.
TEST_F(ChaserStateTest, LoadingOverARunningBonusLevelClearsIt) {
  Start();
  // Saved at the deal: 20 pieces, no row built yet.
  OConfig playing = Saved(chaser);
  Start(Table({Bonus(1500), Normal(2, 3, 1000, 400)}));
  ASSERT_TRUE(chaser.m_bonusLevelRunning);
  // The table the saved game was played on comes back.
  folder.Write(DefaultTable());
  ASSERT_TRUE(chaser.LoadState(playing));
  EXPECT_FALSE(chaser.m_bonusLevelRunning);
  ASSERT_NE(chaser.m_bonusGame.m_introClip, nullptr);
  EXPECT_FALSE(chaser.m_bonusGame.m_introClip->visible);
  EXPECT_EQ(chaser.GetPieceCount(), 20);
  EXPECT_EQ(chaser.m_rowLength, 0);
}

// The changes cover a level index outside 0 to 2 and a rowLength outside 0 to 10. They also cover
// negative times, a piece time of 0 and row counts other than the level's 3. Then come colours
// outside those the game lays, a board other than 10 x 8, an exploding flag, a negative score, and
// row or piece times off the level's steps.
TEST_F(ChaserStateTest, BadStateIsRefusedWholeAndChangesNothing) {
  Start();
  for (int frame = 0; frame < 25; ++frame) Frame(chaser);
  OConfig good = Saved(chaser);
  // clang-format off
  ExpectEachRefused(good, {
      {"currentLevel", -1},   {"currentLevel", 3},  {"rowLength", 11},
      {"rowLength", -2},      {"timeBuildLine", -1}, {"timeFragStep", -1},
      {"timePassed", -1},     {"rowLength", -1},    {"timeFragStep", 0},
      {"rowAdded", 3},        {"rowAdded", -2},     {"rowCount", 0},
      // The level pushes 3 rows: neither more nor fewer.
      {"rowCount", 4},        {"rowCount", 2},
      {"75.color", 7},        {"75.color", 15},     {"75.color", 17},
      {"75.color", 6},        {"n2.color", 9},      {"n2.color", 15},
      {"width", 11},          {"size", 81},         {"75.isExpolding", 1},
      // The level's row times run from 1000 down to 400 in steps of 200, at
      // 10 columns a piece time of a tenth.
      {"scores", -1},         {"timeStep", 199},    {"timeStep", -200},
      {"timeBuildLine", 1001}, {"timeBuildLine", 399}, {"timeFragStep", 99},
      {"timeFragStep", 101},
  });
  // clang-format on
  const std::string running = Saved(other).SaveToString();
  // Each required key is taken out in turn.
  for (const char* key : {"currentLevel", "size", "width", "height"}) {
    OConfig bad = Without(good, key);
    EXPECT_FALSE(other.LoadState(bad)) << "without " << key;
    EXPECT_EQ(Saved(other).SaveToString(), running) << "without " << key;
  }
  // Read as a number a score past the largest int would be cut down to it.
  for (const char* text : {"2147483648", "99999999999", "0x80000000"}) {
    OConfig bad;
    // The score is written as text, since SetInt takes an int and cannot hold these values.
    bad.LoadFromString(Without(good, "scores").SaveToString() + "scores=" + text + "\n");
    EXPECT_FALSE(other.LoadState(bad)) << text;
    EXPECT_EQ(Saved(other).SaveToString(), running) << text;
  }
}

TEST_F(ChaserStateTest, LevelEndWithRowCountsOutOfRangeIsRefusedWhole) {
  Start(NormalTable());
  g_global.m_easy.timeEndLevel = 5;
  ASSERT_GT(RunUntil([&] { return chaser.m_levelEndPending; }), 0);
  OConfig good = Saved(chaser);
  ASSERT_EQ(good.GetInt("isEndLevelEffect", -9), 1);
  // The finished level pushed all of its three rows.
  ASSERT_EQ(good.GetInt("rowCount", -9), 3);
  ASSERT_EQ(good.GetInt("rowAdded", -9), 3);
  // The rows left, count less added, must not overflow: neither count is past
  // the other, nor below none.
  ExpectEachRefused(good, {{"rowCount", std::numeric_limits<int>::min()},
                           {"rowAdded", std::numeric_limits<int>::min()},
                           {"rowAdded", -1},
                           {"rowAdded", 4},
                           {"rowCount", 2}});
  // The refused loads left the good state's display: 3 rows less 3 added is 0.
  EXPECT_EQ(Shown(*other.m_rowsLeftDisplay), 0);
}

// Values at their edges are taken: the largest int score, and the level's last row time of 400
// with a piece time of 40. The row clock is cut to a full row plus one piece time: 11 x 100 =
// 1100, or 11 x 40 = 440 at the last row time.
TEST_F(ChaserStateTest, StatesAtTheEdgesOfTheirRangesAreTakenAndTheRowClockCut) {
  Start();
  for (int frame = 0; frame < 25; ++frame) Frame(chaser);
  const OConfig good = Saved(chaser);
  const struct {
    const char* what;
    std::vector<std::pair<const char*, int>> keys;
    int score, rowTime, pieceTime, clock;
  } cases[] = {
      {"as saved", {}, 0, 1000, 100, 750},
      {"the largest score", {{"scores", 2147483647}}, 2147483647, 1000, 100, 750},
      {"the level's last row time",
       {{"timeBuildLine", 400}, {"timeFragStep", 40}},
       0,
       400,
       40,
       440},
      // A full row and one more piece time: 11 x 100 ms; longer waits are the same.
      {"the largest clock", {{"timePassed", 2147483647}}, 0, 1000, 100, 1100},
      {"a clock at the push", {{"timePassed", 1100}}, 0, 1000, 100, 1100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OConfig state = good;
    for (const auto& [key, value] : c.keys) state.SetInt(key, value);
    ASSERT_TRUE(other.LoadState(state));
    EXPECT_EQ(g_global.m_score, c.score);
    EXPECT_EQ(other.m_timeBuildLine, c.rowTime);
    EXPECT_EQ(other.m_timeFragStep, c.pieceTime);
    // A saved clock of 750 is above 440, so the last row time's case reads 440.
    EXPECT_EQ(other.m_timePassed, c.clock);
  }
  // With the clock at the push the row fills at once and goes in when the board is still.
  Frame(other);
  EXPECT_EQ(other.m_rowLength, 10);
  ASSERT_GT(RunUntil(
                other, [&] { return other.m_rowAdded == 1; }, 30),
            0);
  EXPECT_EQ(other.m_timePassed, 0);
}

// Even a largest-int clock is set to 0 on a restored level end, and the next level starts at its
// own row time of 1000.
TEST_F(ChaserStateTest, RestoredLevelEndStartsTheNextLevelsClockAfresh) {
  Start(NormalTable());
  g_global.m_easy.timeEndLevel = 5;
  ASSERT_GT(RunUntil([&] { return chaser.m_levelEndPending; }), 0);
  OConfig state = Saved(chaser);
  state.SetInt("timePassed", 2147483647);
  ASSERT_TRUE(other.LoadState(state));
  EXPECT_EQ(other.m_timePassed, 0);
  ASSERT_GT(RunUntil(
                other, [&] { return !other.m_levelEndPending; }, 30),
            0);
  EXPECT_EQ(other.m_currentLevel, 1);
  EXPECT_EQ(other.m_timeBuildLine, 1000);
}

// A score of 2147483645 plus a click worth 6 or 24 would pass the int range; the score stops at
// 2147483647, both at the click and after the board settles.
TEST_F(ChaserStateTest, RestoredScoreNearTheLargestStaysAtItWhateverScoresNext) {
  const struct {
    const char* what;
    BoardRows board;
    int cell;
  } cases[] = {
      {"a cluster of three", kScoringBoard, 70},
      {"an area bomb",
       {"..........", "..........", "..........", "..........", "..........", "A012221111",
        "3301221111", "4444441111"},
       50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    Lay(c.board);
    OConfig state = Saved(chaser);
    // Two below the largest int, less than either click pays.
    state.SetInt("scores", 2147483645);
    ASSERT_TRUE(other.LoadState(state));
    const auto still = [&] { return !other.m_map.m_exploding && !other.m_map.m_moving; };
    // The restored board settles first: it starts its falls anew.
    ASSERT_GT(RunUntil(other, still, 30), 0);
    ASSERT_EQ(GridText(other.m_map), c.board);
    other.Click(c.cell);
    EXPECT_EQ(g_global.m_score, 2147483647);
    ASSERT_GT(RunUntil(other, still), 0);
    EXPECT_EQ(g_global.m_score, 2147483647);
  }
}

// Bombs 'A' to 'E' and 'G' sit at cells 60 to 65. The next row is drawn with seven kinds and a
// probability end of 100000, so it holds bombs too. Loaded, every bomb is on the screen, wearing a
// copy of its template.
TEST_F(ChaserStateTest, StateSavedWithBombsBringsThemBackInTheirPictures) {
  Start(Table({Normal(2, 3, 30000, 30000, 7)}, 6, 100000));
  Lay({"..........", "..........", "..........", "..........", "..........",
       "..........", "ABCDEG0120", "1201201201"});
  ASSERT_GT(RunUntil([&] { return chaser.m_rowLength == 10; }), 0);
  int nextRowBombs = 0;
  for (const auto& slot : chaser.m_nextRow) nextRowBombs += slot->IsBonus() ? 1 : 0;
  EXPECT_GT(nextRowBombs, 0);
  OConfig state = Saved(chaser);
  ASSERT_TRUE(other.LoadState(state));
  EXPECT_EQ(GridText(other.m_map), GridText(chaser.m_map));
  for (std::uint32_t cell = 60; cell < 66; ++cell) {
    const CPiece* bomb = other.m_map.At(cell);
    ASSERT_NE(bomb, nullptr);
    EXPECT_TRUE(OnScreen(bomb->m_clip));
    // Same frame count as the template of its colour's slot.
    EXPECT_EQ(bomb->m_clip->frames.size(),
              other.m_bombTemplates[BombTemplateSlot(bomb->m_color)]->m_clip->frames.size());
  }
  for (int slot = 0; slot < 10; ++slot) {
    ASSERT_NE(other.m_nextRow[slot], nullptr) << slot;
    EXPECT_EQ(other.m_nextRow[slot]->m_color, chaser.m_nextRow[slot]->m_color) << slot;
    EXPECT_TRUE(OnScreen(other.m_nextRow[slot]->m_clip)) << slot;
  }
}

// ---- Demo play ----

TEST_F(ChaserTest, SeededDemoPlaysThroughTwoLevelsAndABonusLevel) {
  // Demo on a table of two normal levels and a bonus level, seeded so the run repeats.
  Start(Table({Normal(2, 2, 900, 600), Bonus(4000), Normal(2, 2, 900, 600, 7)}, 6, 300), 2024);
  g_global.m_easy.timeEndLevel = 20;
  chaser.StartDemo();
  std::vector<int> levels{0};
  bool bonusInDemo = false;
  int scoreBeforeBonus = -1, bonusPoints = 0, demoPointsInLevel1 = 0;
  const int frames = RunUntil(
      [&] {
        EXPECT_FALSE(chaser.m_gameOver);
        // A level index is recorded only once its level plays, not during the fill or a pending
        // end. {0, 1, 2, 0} means all three levels ran and the table started again.
        if (chaser.m_currentLevel != levels.back() && !chaser.m_levelEndPending &&
            !chaser.m_endLevelEffect)
          levels.push_back(chaser.m_currentLevel);
        if (levels.size() == 1 && !chaser.m_endLevelEffect)
          demoPointsInLevel1 = g_global.m_score;
        if (chaser.m_bonusLevelRunning) {
          bonusInDemo |= chaser.m_bonusGame.m_demo;
          if (scoreBeforeBonus < 0) scoreBeforeBonus = g_global.m_score;
          if (!chaser.m_bonusGame.m_introRunning && !chaser.m_bonusGame.m_outroRunning)
            bonusPoints = std::max(bonusPoints, g_global.m_score);
        }
        // Through the second normal level to the table's start again.
        return levels.size() == 4;
      },
      20000);
  ASSERT_GT(frames, 0);
  // The demo never ended the game: each frame checks m_gameOver.
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_TRUE(bonusInDemo);
  // The demo's own clicks scored in the first level and in the bonus game.
  EXPECT_GT(demoPointsInLevel1, 0);
  EXPECT_GT(bonusPoints, 0);
  EXPECT_GT(g_global.m_score, scoreBeforeBonus);
  EXPECT_EQ(chaser.m_captionText, "Level 1 ");
  // The pointer does nothing while the demo plays.
  EXPECT_EQ(chaser.Hover(75), 0);
}

// ---- Golden replay ----

TEST_F(ChaserTest, ReplayOfClicksEndsInTheCheckedInState) {
  // The script's frames, hovers, clicks and waits for idle run on seed 11. The state they leave is
  // compared with the stored chaser_clicks file.
  Start(Table({Normal(3, 3, 1500, 900, 6), Bonus(3000)}, 5, 600), 11);
  const ReplayResult result = PlayReplay(
      chaser, "frames 20, hover 70, click 70, idle, frames 40, click 72, idle, frames 30, click 76, idle, frames 25",
      [&] { Frame(chaser); });
  ASSERT_TRUE(result.ok) << result.error;
  ExpectMatchesReplayFile("chaser_clicks", result.state);
}

// ---- Sounds ----

// The game sounds on a recording device.
class ChaserSoundTest : public ChaserTest {
 protected:
  // One entry per play of that sound, in order.
  std::vector<bool> Plays(int id) const { return sounds.Plays(id); }

  // Only these sound ids are recorded.
  GameSoundRecorder sounds{"chaser",
                           {kSoundHighlight, kSoundNextRowPiece, kSoundThreeRowsLeft, kSoundPopup,
                            kSoundNearlyFull, kSoundAreaBonus}};
};

// Each piece in the next row plays once, 10 per row and 50 over five pushes. The three-rows-left
// warning plays once, after the second push, when 5 - 2 = 3 rows are left.
TEST_F(ChaserSoundTest, EveryNextRowPieceIsHeardAndThreeRowsLeftWarnsOncePerLevel) {
  Start(Table({Normal(1, 5, 1000, 500), Normal(1, 5, 1000, 500)}));
  ASSERT_GT(RunUntil([&] { return chaser.m_rowLength == 10; }), 0);
  EXPECT_EQ(Plays(kSoundNextRowPiece).size(), 10u);
  ASSERT_GT(RunUntil([&] { return chaser.m_rowAdded == 1; }), 0);
  EXPECT_TRUE(Plays(kSoundThreeRowsLeft).empty());
  ASSERT_GT(RunUntil([&] { return chaser.m_rowAdded == 2; }), 0);
  EXPECT_EQ(Shown(*chaser.m_rowsLeftDisplay), 3);
  // Played once, with false, and not again by the later pushes.
  EXPECT_EQ(Plays(kSoundThreeRowsLeft), (std::vector<bool>{false}));
  ASSERT_GT(RunUntil([&] { return chaser.m_endLevelEffect; }), 0);
  EXPECT_EQ(Plays(kSoundThreeRowsLeft).size(), 1u);
  EXPECT_EQ(Plays(kSoundNextRowPiece).size(), 50u);
  // The board's count of empty top rows falls below 3 with the fourth push
  // (five rows standing: 2) and stays there with the fifth (1).
  EXPECT_EQ(Plays(kSoundNearlyFull).size(), 2u);
}

// Three pieces bring no popup and no sound; the six 3s bring one popup and its sound. The fill's
// row bonus adds a second popup but no second sound.
TEST_F(ChaserSoundTest, PopupsAreHeardInPlayButNotDuringTheFill) {
  Start();
  Lay(kScoringBoard);
  chaser.Click(70);
  EXPECT_TRUE(Plays(kSoundPopup).empty());  // three pieces: no popup
  ASSERT_GT(RunUntil([&] { return !chaser.m_map.m_exploding && !chaser.m_map.m_moving; }), 0);
  chaser.Click(63);
  EXPECT_EQ(Plays(kSoundPopup), (std::vector<bool>{false}));
  ASSERT_GT(RunUntil([&] { return !chaser.m_map.m_exploding && !chaser.m_map.m_moving; }), 0);
  g_global.m_easy.timeEndLevel = 1;
  chaser.m_currentLevel = 2;
  chaser.StartEndLevelEffect();
  chaser.UpdateEndLevelEffect(11);
  ASSERT_EQ(chaser.m_popups.m_popups.size(), 2u);  // the row bonus is shown...
  EXPECT_EQ(Plays(kSoundPopup).size(), 1u);          // ...without its sound
}

// A cluster of five plays the highlight with true, and a lone piece plays nothing. Hovering a bomb
// plays it again, with false.
TEST_F(ChaserSoundTest, HoverSoundsRestartForClustersAndNotForBombs) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........", "..........",
       "B01222....", "3301221111"});
  chaser.Hover(64);  // three 2s and two more below: a cluster of five
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true}));
  chaser.Hover(61);  // a lone piece
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true}));
  chaser.Hover(60);
  // The bomb's play adds an entry after the cluster's.
  EXPECT_EQ(Plays(kSoundHighlight), (std::vector<bool>{true, false}));
}

// The colour bomb plays no area sound. The area bomb and the neighbour bomb each play it once,
// with false.
TEST_F(ChaserSoundTest, AreaAndNeighbourBombsHaveTheirSoundAndColourBombsDoNot) {
  Start();
  Lay({"..........", "..........", "..........", "..........", "..........", "..........",
       "C11.......", "2331111111"});
  chaser.Click(60);
  EXPECT_TRUE(Plays(kSoundAreaBonus).empty());
  Lay({"..........", "..........", "..........", "..........", "..........",
       "A012221111", "3301221111", "4444441111"});
  chaser.Click(50);
  EXPECT_EQ(Plays(kSoundAreaBonus), (std::vector<bool>{false}));
  Lay({"..........", "..........", "..........", "..........", "..........",
       "001.......", "0F1.......", "2213333333"});
  chaser.Click(61);
  // Each Lay replaces the whole board, so every click meets only its own bomb.
  EXPECT_EQ(Plays(kSoundAreaBonus), (std::vector<bool>{false, false}));
}

}  // namespace
