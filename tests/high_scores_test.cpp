/*
 * Tests the high-score table against the shared globals g_highScores and g_highScoreDisplay, with
 * the edition set per case so HighScoreRows() and the name length change. It covers insertion
 * order and cut names, the byte layout of "hs.dat" and its loading, saving only when the current
 * profile enters, and the display table that merges profile scores and writes numbered strings. It
 * also covers the default rows written when no file exists. SetTable, Names, Scores and FileRow
 * build the tables and expected bytes that each test compares against.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "user_data_test_util.h"

namespace {

using HighScoresTest = UserDataTest;

std::u16string Wide(const std::string& s) {
  return FromUtf8(s);
}

// Rows named "R0", "R1", ... with the given scores.
void SetTable(HighScoreRow* rows, const std::vector<std::uint32_t>& scores) {
  for (std::size_t r = 0; r < scores.size(); ++r) {
    // Zeroing the whole row first, and copying at most capacity - 1 units, keeps every name
    // zero-terminated. Rows past scores.size() are left as they were.
    std::memset(&rows[r], 0, sizeof(HighScoreRow));
    Wide(std::string("R").append(std::to_string(r))).copy(rows[r].name, kHighScoreNameCapacity - 1);
    rows[r].score = scores[r];
  }
}

// Reads only the current edition's row count, so the result depends on SetEdition having been
// called first.
std::vector<std::u16string> Names(const HighScoreRow* rows) {
  std::vector<std::u16string> out;
  for (int r = 0; r < HighScoreRows(); ++r) out.emplace_back(rows[r].name);
  return out;
}

std::vector<std::uint32_t> Scores(const HighScoreRow* rows) {
  std::vector<std::uint32_t> out;
  for (int r = 0; r < HighScoreRows(); ++r) out.push_back(rows[r].score);
  return out;
}

// One row of "hs.dat": the name in nameUnits UTF-16LE units (zero-padded), then the score.
Bytes FileRow(const std::u16string& name, std::size_t nameUnits, std::uint32_t score) {
  Bytes out;
  // Each unit is written low byte first, so 'R' becomes 0x52 then 0x00. A row takes 2 * nameUnits
  // + 4 bytes: 28 for 12 units and 32 for 14.
  for (std::size_t i = 0; i < nameUnits; ++i) {
    const char16_t c = i < name.size() ? name[i] : 0;
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  const Bytes s = Le32({static_cast<std::int32_t>(score)});
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

TEST_F(HighScoresTest, InsertionGoesBelowEqualScoresAndPushesTheLastRowOut) {
  struct Case {
    const EditionData& edition;
    std::uint32_t score;
    int row;
  };
  // The table runs 1000, 900, ... down by 100. A score of 950 lands at row 1, while 900 lands at
  // row 2 because it goes below the equal score. A score of 100 in game A, or 300 in game B (8
  // rows, ending at 300), ties the last row, so it returns the row count and does not enter.
  const Case cases[] = {
      {kBrakmereEdition, 5000, 0}, {kBrakmereEdition, 950, 1}, {kBrakmereEdition, 900, 2},
      {kBrakmereEdition, 400, 7},  {kBrakmereEdition, 101, 9}, {kBrakmereEdition, 100, 10},
      {kBrakmereEdition, 0, 10},   {kOltavaEdition, 301, 7},   {kOltavaEdition, 300, 8},
      {kOltavaEdition, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.edition.isGameB ? "B " : "A ") << c.score);
    SetEdition(c.edition);
    const int rows = c.edition.highScoreRows;
    std::vector<std::uint32_t> scores;
    for (int r = 0; r < rows; ++r) scores.push_back(static_cast<std::uint32_t>(1000 - 100 * r));
    HighScoreRow table[kHighScoreCapacity] = {};
    SetTable(table, scores);
    const auto namesBefore = Names(table);
    EXPECT_EQ(c.row, InsertHighScoreRow(table, u"New", c.score));
    auto expectedNames = namesBefore;
    auto expectedScores = scores;
    // A returned row equal to the row count means the table must be unchanged. Otherwise the new
    // row is inserted and the last one falls off.
    if (c.row < rows) {
      expectedNames.insert(expectedNames.begin() + c.row, u"New");
      expectedScores.insert(expectedScores.begin() + c.row, c.score);
      expectedNames.pop_back();
      expectedScores.pop_back();
    }
    EXPECT_EQ(expectedNames, Names(table));
    EXPECT_EQ(expectedScores, Scores(table));
  }
}

TEST_F(HighScoresTest, ScoresCompareUnsignedAndZeroNeverEnters) {
  HighScoreRow table[kHighScoreCapacity] = {};
  // In an all-zero table, 0 only ties every row, so it gets the row count (10) back.
  EXPECT_EQ(10, InsertHighScoreRow(table, u"Zero", 0));
  EXPECT_EQ(0, InsertHighScoreRow(table, u"Neg", 0xFFFFFFF0u));  // a negative total reads as huge
  // The huge score now holds row 0, so 1 only beats the zero rows.
  EXPECT_EQ(1, InsertHighScoreRow(table, u"One", 1));
}

TEST_F(HighScoresTest, NamesAreCutToTheEditionsNameLength) {
  HighScoreRow table[kHighScoreCapacity] = {};
  InsertHighScoreRow(table, u"ABCDEFGHIJKLMNOP", 5);
  EXPECT_EQ(u"ABCDEFGHIJ", std::u16string(table[0].name));
  SetEdition(kOltavaEdition);
  InsertHighScoreRow(table, u"ABCDEFGHIJKLMNOP", 6);
  EXPECT_EQ(u"ABCDEFGHIJKL", std::u16string(table[0].name));
  // The name is cut to 12 units here. Unit 13 was zero before the insert and is still zero after
  // it.
  EXPECT_EQ(0, table[0].name[13]);
}

TEST_F(HighScoresTest, FileLayoutForEitherGame) {
  struct Case {
    const EditionData& edition;
    std::size_t nameUnits, fileSize;
  };
  // The sizes are 10 rows * 28 bytes = 280 in game A and 8 rows * 32 bytes = 256 in game B.
  for (const Case& c : {Case{kBrakmereEdition, 12, 280}, Case{kOltavaEdition, 14, 256}}) {
    SCOPED_TRACE(c.edition.isGameB ? "game B" : "game A");
    SetEdition(c.edition);
    std::vector<std::uint32_t> scores;
    for (int r = 0; r < HighScoreRows(); ++r)
      scores.push_back(static_cast<std::uint32_t>(0x01020304u * (r + 1)));
    SetTable(g_highScores, scores);
    SaveHighScores();
    Bytes expected;
    for (int r = 0; r < HighScoreRows(); ++r) {
      const Bytes row = FileRow(Wide(std::string("R").append(std::to_string(r))), c.nameUnits,
                                scores[static_cast<std::size_t>(r)]);
      expected.insert(expected.end(), row.begin(), row.end());
    }
    EXPECT_EQ(c.fileSize, expected.size());
    EXPECT_EQ(expected, ReadBytes("hs.dat"));
    // Saving writes no file other than "hs.dat".
    EXPECT_EQ(std::vector<std::string>{"hs.dat"}, Listing());

    std::memset(g_highScores, 0, sizeof g_highScores);
    EXPECT_TRUE(LoadHighScores());
    EXPECT_EQ(scores, Scores(g_highScores));
    EXPECT_EQ(u"R3", std::u16string(g_highScores[3].name));
  }
}

TEST_F(HighScoresTest, LoadingMissingShortAndDamagedFiles) {
  SetTable(g_highScores, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  // With no file the load fails and the table keeps its 9s.
  EXPECT_FALSE(LoadHighScores());
  EXPECT_EQ(9u, g_highScores[0].score);

  // Two whole rows and part of a third; the first name fills all 12 units without a zero.
  Bytes file = FileRow(u"ABCDEFGHIJKL", 12, 70);
  const Bytes second = FileRow(u"Bob", 12, 60);
  file.insert(file.end(), second.begin(), second.end());
  // These four trailing bytes are only part of a third row, so the load ignores them.
  file.insert(file.end(), {'C', 0, 'i', 0});
  WriteBytes("hs.dat", file);
  EXPECT_TRUE(LoadHighScores());
  // Only the two complete rows are replaced, and rows 2 to 9 keep their earlier contents.
  EXPECT_EQ((std::vector<std::uint32_t>{70, 60, 9, 9, 9, 9, 9, 9, 9, 9}), Scores(g_highScores));
  // The 12-unit name is cut to game A's 10 units on load.
  EXPECT_EQ(u"ABCDEFGHIJ", std::u16string(g_highScores[0].name));
  EXPECT_EQ(u"Bob", std::u16string(g_highScores[1].name));
  EXPECT_EQ(u"R2", std::u16string(g_highScores[2].name));
}

TEST_F(HighScoresTest, InsertHighScoreSavesOnlyWhenThePlayerEnters) {
  AddProfile(u"Anna");
  g_currentProfile = 0;
  SetTable(g_highScores, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  // A score of 100 only ties the last row, so it does not enter and nothing is saved.
  EXPECT_EQ(10, InsertHighScore(100));
  EXPECT_FALSE(Exists("hs.dat"));
  EXPECT_EQ(5, InsertHighScore(600));  // below R4's equal score
  EXPECT_EQ(u"Anna", std::u16string(g_highScores[5].name));
  const Bytes file = ReadBytes("hs.dat");
  ASSERT_EQ(280u, file.size());
  // Row k starts at byte 28 * k. After the insert R9 has dropped out, so the last row is R8.
  EXPECT_EQ(FileRow(u"R4", 12, 600), Bytes(file.begin() + 4 * 28, file.begin() + 5 * 28));
  EXPECT_EQ(FileRow(u"Anna", 12, 600), Bytes(file.begin() + 5 * 28, file.begin() + 6 * 28));
  EXPECT_EQ(FileRow(u"R8", 12, 200), Bytes(file.begin() + 9 * 28, file.end()));

  g_currentProfile = -1;
  // With no current profile the score never enters, however high it is.
  EXPECT_EQ(10, InsertHighScore(5000));
}

TEST_F(HighScoresTest, DisplayTableMergesLiveScoresAndWritesItsStrings) {
  LoadStrings({});
  SetTable(g_highScores, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  std::u16string(u"Anna").copy(g_highScores[1].name, 4);  // a finished game of Anna's
  AddProfile(u"Anna", 850);
  AddProfile(u"Bob", 650);
  AddProfile(u"Cid", 50);
  g_currentProfile = 0;
  g_saveBlock[SaveSlot::Score] = 850;  // Anna's live score is the block's, not her record's

  // The merged order is R0 1000, Anna's record 900, Anna's live 850, R2, R3, Bob 650 and R4
  // onward, so Cid's 50 is left out. The return value is the row of the current profile's live
  // entry.
  EXPECT_EQ(2, BuildHighScoreTable());
  EXPECT_EQ((std::vector<std::u16string>{u"R0", u"Anna", u"Anna", u"R2", u"R3", u"Bob", u"R4", u"R5", u"R6",
                                         u"R7"}),
            Names(g_highScoreDisplay));
  EXPECT_EQ(u"1. R0", Text(157));
  EXPECT_EQ(u"2. Anna", Text(158));
  EXPECT_EQ(u"3. Anna", Text(159));
  EXPECT_EQ(u"10. R7", Text(166));
  EXPECT_EQ(u"1000", Text(167));
  EXPECT_EQ(u"850", Text(169));
  EXPECT_EQ(u"300", Text(176));
  // Names use strings 157 to 166 and scores use 167 to 176, so 177 keeps its placeholder text.
  EXPECT_EQ(u"s177", Text(177));
  EXPECT_EQ(u"Anna", std::u16string(g_highScores[1].name));  // hs.dat's table is not changed
  EXPECT_EQ(700u, g_highScores[3].score);
  EXPECT_FALSE(Exists("hs.dat"));

  // The level in progress counts with its whole points.
  EXPECT_EQ(1, BuildHighScoreTableWithBonus(100.9f));
  // 850 plus the whole part 100 gives 950, which beats the 900 record and moves Anna's live row to
  // 1.
  EXPECT_EQ(950u, g_highScoreDisplay[1].score);
  EXPECT_EQ(u"950", Text(168));
}

TEST_F(HighScoresTest, DisplayStringsDescribeEveryRowWithoutProfiles) {
  struct Case {
    const EditionData& edition;
    int nameId, scoreId;
  };
  // Game B's 8 rows use name strings 141 to 148 and score strings 151 to 158.
  for (const Case& c : {Case{kBrakmereEdition, 157, 167}, Case{kOltavaEdition, 141, 151}}) {
    SCOPED_TRACE(c.edition.isGameB ? "game B" : "game A");
    SetEdition(c.edition);
    LoadStrings({});
    std::memset(g_highScores, 0, sizeof g_highScores);
    const int rows = HighScoreRows();
    // With no profile entering, the return value is the row count.
    EXPECT_EQ(rows, BuildHighScoreTable());
    for (int k = 0; k < rows; ++k) {
      EXPECT_EQ(FromUtf8(std::to_string(k + 1)) + u". ", Text(c.nameId + k));
      EXPECT_EQ(u"0", Text(c.scoreId + k));
    }
  }
}

TEST_F(HighScoresTest, MissingFileGetsTheDefaultRows) {
  struct Case {
    const EditionData& edition;
    int defaultNameId;
    std::u16string longNameCut;
    std::size_t fileSize;
  };
  for (const Case& c :
       {Case{kBrakmereEdition, 147, u"VeryLongDe", 280}, Case{kOltavaEdition, 131, u"VeryLongDefa", 256}}) {
    SCOPED_TRACE(c.edition.isGameB ? "game B" : "game A");
    SetEdition(c.edition);
    std::filesystem::remove(File("hs.dat"));
    LoadStrings({{c.defaultNameId, u"Mira"}, {c.defaultNameId + 1, u"VeryLongDefaultName"}});
    PrepareHighScores();
    const int rows = HighScoreRows();
    EXPECT_EQ(u"Mira", std::u16string(g_highScores[0].name));
    EXPECT_EQ(c.longNameCut, std::u16string(g_highScores[1].name));
    // The third default name comes from a string that was not loaded, so it gets the placeholder
    // text.
    EXPECT_EQ(u"s" + FromUtf8(std::to_string(c.defaultNameId + 2)), std::u16string(g_highScores[2].name));
    for (int i = 0; i < rows; ++i)
      EXPECT_EQ(static_cast<std::uint32_t>(1000000 - 100000 * i), g_highScores[i].score);
    EXPECT_EQ(c.fileSize, ReadBytes("hs.dat").size());
    EXPECT_EQ(u"1000000", Text(c.edition.isGameB ? 151 : 167));

    // An existing file is used as it is.
    g_highScores[0].score = 1;
    // A saved file takes precedence over the defaults, so PrepareHighScores keeps its score of 1.
    SaveHighScores();
    PrepareHighScores();
    EXPECT_EQ(1u, g_highScores[0].score);
  }
}

}  // namespace
