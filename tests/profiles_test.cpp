/*
 * Tests the profile list and progress files on real files in the fixture's folder. LoadUsers and
 * SaveUsers move `users.dat` to and from `g_profiles` and `g_currentProfile`. LoadProgress and
 * SaveProgress move `g_saveBlock` to and from the current profile's `.sav` file, and
 * BuildProfileStrings fills the profile texts of the string table. These globals are shared, so
 * each test sets them before the call it checks. Many cases loop over both editions with
 * SetEdition, because block size, name length, range limits and string ids differ between game A
 * and game B.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/progress_reset.h"
#include "user_data_test_util.h"

namespace {

using ProfilesTest = UserDataTest;

// Collects the loaded names in list order, so a test can compare the whole list at once.
std::vector<std::u16string> ProfileNames() {
  std::vector<std::u16string> names;
  for (const auto& p : g_profiles) names.emplace_back(p->name);
  return names;
}

// Sets every slot up to the block's full capacity, not just the edition's size, so a slot that a
// load or reset leaves alone still shows the marker afterwards.
void FillBlock(std::int32_t value) {
  for (auto& slot : g_saveBlock) slot = value;
}

// With no `users.dat`, no profile is current, so LoadProgress reads nothing and SaveProgress
// writes nothing: the marker 7 survives and the folder stays empty.
TEST_F(ProfilesTest, NoUsersFileMeansNoProfileAndNoProgressIo) {
  LoadUsers();
  EXPECT_TRUE(g_profiles.empty());
  EXPECT_EQ(-1, g_currentProfile);
  FillBlock(7);
  LoadProgress();
  SaveProgress();
  EXPECT_EQ(7, g_saveBlock[SaveSlot::Level]);
  EXPECT_TRUE(Listing().empty());
}

// The file holds the count, each name, then the current index, one per line.
TEST_F(ProfilesTest, UsersFileMatchesWindowsUnicodeTextModeAndReadsBack) {
  AddProfile(u"Anna");
  AddProfile(u"Bob2");
  g_currentProfile = 1;
  SaveUsers();
  EXPECT_EQ(WindowsUnicodeText(u"2\nAnna\nBob2\n1\n"), ReadBytes("users.dat"));
  EXPECT_EQ(std::vector<std::string>{"users.dat"}, Listing());  // no temporary left behind

  // Memory is cleared first, so the read-back proves that the file alone restores both the list
  // and the index.
  g_profiles.clear();
  g_currentProfile = -1;
  LoadUsers();
  EXPECT_EQ((std::vector<std::u16string>{u"Anna", u"Bob2"}), ProfileNames());
  EXPECT_EQ(1, g_currentProfile);
}

// Game A keeps the first 11 characters and game B the first 13. The 16-letter word is stored as
// its first 11, and the 14-letter word in game B as its first 13. A cut name still loads, so index
// 1 still names "Zed".
TEST_F(ProfilesTest, NameWordsAreCutToTheEditionsNameLength) {
  struct Case {
    const EditionData& edition;
    std::u16string word, stored;
  };
  const Case cases[] = {
      {kBrakmereEdition, u"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJK"},
      {kBrakmereEdition, u"ABCDEFGHIJK", u"ABCDEFGHIJK"},
      {kOltavaEdition, u"ABCDEFGHIJKLM", u"ABCDEFGHIJKLM"},
      {kOltavaEdition, u"ABCDEFGHIJKLMN", u"ABCDEFGHIJKLM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToUtf8(c.word)) + (c.edition.isGameB ? " game B" : " game A"));
    SetEdition(c.edition);
    WriteBytes("users.dat", WindowsUnicodeText(u"2\n" + c.word + u"\nZed\n1\n"));
    LoadUsers();
    EXPECT_EQ((std::vector<std::u16string>{c.stored, u"Zed"}), ProfileNames());
    EXPECT_EQ(1, g_currentProfile);
  }
}

// Index 1 names Bob. The index 2 is one past the end, and negative or missing indexes all give -1.
// Both names load in every case.
TEST_F(ProfilesTest, CurrentIndexIsUsedOnlyWhenItNamesALoadedProfile) {
  struct Case {
    std::u16string tail;
    int current;
  };
  const Case cases[] = {{u"1\n", 1}, {u"2\n", -1}, {u"-1\n", -1}, {u"-7\n", -1}, {u"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.tail));
    WriteBytes("users.dat", WindowsUnicodeText(u"2\nAnna\nBob\n" + c.tail));
    LoadUsers();
    EXPECT_EQ(2u, g_profiles.size());
    EXPECT_EQ(c.current, g_currentProfile);
  }
  // Beyond the list: nothing is loaded or saved.
  WriteBytes("users.dat", WindowsUnicodeText(u"2\nAnna\nBob\n5\n"));
  // Anna's file is present to show that an index beyond the list does not fall back to profile 0:
  // her bytes stay as written and no `Bob.sav` appears.
  WriteBytes("Anna.sav", Le32({1, 2}));
  LoadUsers();
  FillBlock(3);
  LoadProgress();
  SaveProgress();
  EXPECT_EQ(3, g_saveBlock[SaveSlot::Score]);
  EXPECT_FALSE(Exists("Bob.sav"));
  EXPECT_EQ(Le32({1, 2}), ReadBytes("Anna.sav"));
}

// The count 5 promises more names than the file has; loading stops at the end of the file, keeps
// the two names, and with no index line leaves no profile current.
TEST_F(ProfilesTest, FewerNamesThanCountLoadsThoseThere) {
  WriteBytes("users.dat", WindowsUnicodeText(u"5\nAnna\nBob\n"));
  LoadUsers();
  EXPECT_EQ((std::vector<std::u16string>{u"Anna", u"Bob"}), ProfileNames());
  EXPECT_EQ(-1, g_currentProfile);
}

TEST_F(ProfilesTest, NamesThatCouldLeaveTheFolderAreSkipped) {
  // The names are "..\x", "a/b", "Good", ".." and "C:x", followed by index 2. Only "Good" is kept.
  // The index 2 pointed at it in the file, so the index is mapped to its place in the kept list.
  WriteBytes("users.dat", WindowsUnicodeText(u"5\n..\\x\na/b\nGood\n..\nC:x\n2\n"));
  LoadUsers();
  EXPECT_EQ(std::vector<std::u16string>{u"Good"}, ProfileNames());
  EXPECT_EQ(0, g_currentProfile);  // "Good" was the file's third name
  SaveProgress();
  EXPECT_EQ((std::vector<std::string>{"Good.sav", "error.log", "users.dat"}), Listing());  // skips are logged
  // The file is checked one level up to show that "..\x" was never turned into a path outside the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "x.sav"));

  // The current index names a skipped profile: no profile is current.
  WriteBytes("users.dat", WindowsUnicodeText(u"2\nGood\n..\\..\\evil\n1\n"));
  // Index 1 names the skipped "..\..\evil". It maps to no profile rather than to whichever kept
  // name follows.
  LoadUsers();
  EXPECT_EQ(std::vector<std::u16string>{u"Good"}, ProfileNames());
  EXPECT_EQ(-1, g_currentProfile);
}

// Each name is checked with no string table and again with an empty loaded one. In every row both
// results match, so validity does not depend on the table. In game A, 11 letters pass and 12 fail.
// Spaces, punctuation and path separators fail, while accented letters pass.
TEST_F(ProfilesTest, ValidNamesAreThoseAPlayerCouldType) {
  struct Case {
    std::u16string name;
    bool withoutTable, withTable;
  };
  const Case cases[] = {
      {u"Anna", true, true},        {u"Zed42", true, true},          {u"", false, false},
      {u"ABCDEFGHIJK", true, true}, {u"ABCDEFGHIJKL", false, false}, {u"a.b", false, false},
      {u"a b", false, false},       {u"a-b", false, false},          {u"Ren\u00e9", true, true},
      {u"\u00c5sa", true, true},  // a letter, even one the string file's alphabet lacks
      {u"a/b", false, false},       {u"..", false, false},           {u"a\\b", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    g_pStringTable = nullptr;
    EXPECT_EQ(c.withoutTable, IsValidProfileName(c.name.c_str()));
    LoadStrings({});
    EXPECT_EQ(c.withTable, IsValidProfileName(c.name.c_str()));
  }
  // Game B's limit of 13 is checked on both sides.
  SetEdition(kOltavaEdition);
  EXPECT_TRUE(IsValidProfileName(u"ABCDEFGHIJKLM"));
  EXPECT_FALSE(IsValidProfileName(u"ABCDEFGHIJKLMN"));
}

TEST_F(ProfilesTest, SaveFilesAreTheBlockInLittleEndianForEitherGame) {
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SCOPED_TRACE(edition->isGameB ? "game B" : "game A");
    SetEdition(*edition);
    g_profiles.clear();
    AddProfile(u"Anna");
    g_currentProfile = 0;
    const int slots = edition->saveBlockSize;
    // Distinct values everywhere, in range where a slot is range-checked.
    std::vector<std::int32_t> values;
    // The values i*1000-77 (-77, 923, 1923, ...) differ in every slot. The range-checked slots are
    // then set to values inside their ranges, so a load keeps them.
    for (int i = 0; i < slots; ++i) values.push_back(i * 1000 - 77);
    values[SaveSlot::Level] = 5;
    values[SaveSlot::GameMode] = 2;
    values[SaveSlot::ShapeChoice] = 0;
    values[SaveSlot::SceneMarker] = -1;
    // TimedPlay is range-checked only in game A, as the out-of-range cases below show, so game B
    // can hold -123 here.
    values[SaveSlot::TimedPlay] = edition->isGameB ? -123 : 1;
    for (int i = 0; i < slots; ++i) g_saveBlock[i] = values[static_cast<std::size_t>(i)];
    SaveProgress();
    EXPECT_EQ(Le32(values), ReadBytes("Anna.sav"));
    EXPECT_EQ(static_cast<std::size_t>(slots * 4), ReadBytes("Anna.sav").size());

    // A longer file fills exactly the block from its first bytes.
    std::vector<std::int32_t> longer = values;
    // Ten extra slots of 99 follow the block. The load must take exactly `saveBlockSize` slots and
    // ignore the rest.
    longer.resize(static_cast<std::size_t>(slots + 10), 99);
    WriteBytes("Anna.sav", Le32(longer));
    FillBlock(12345);
    LoadProgress();
    for (int i = 0; i < slots; ++i) ASSERT_EQ(values[static_cast<std::size_t>(i)], g_saveBlock[i]) << i;
    // Slots from the edition's size up to the capacity keep 12345, which shows the load writes
    // nothing past the block.
    for (int i = slots; i < kSaveBlockCapacity; ++i) ASSERT_EQ(12345, g_saveBlock[i]) << i;
  }
}

TEST_F(ProfilesTest, RemovedSaveFileStartsANewGame) {
  // Anna has score 777 and no save file, so the load resets the block to new-game values. Reserved
  // slot 2 keeps the marker 5, and her stored score is left alone.
  AddProfile(u"Anna", 777);
  g_currentProfile = 0;
  FillBlock(5);
  LoadProgress();
  EXPECT_EQ(0, g_saveBlock[SaveSlot::Score]);
  EXPECT_EQ(0, g_saveBlock[SaveSlot::Level]);
  EXPECT_EQ(1, g_saveBlock[SaveSlot::GameMode]);
  EXPECT_EQ(1, g_saveBlock[SaveSlot::ShapeChoice]);
  EXPECT_EQ(-1, g_saveBlock[SaveSlot::SceneMarker]);
  EXPECT_EQ(-1, g_saveBlock[SaveSlot::TimedPlay]);
  EXPECT_EQ(0, g_saveBlock[SaveSlot::GameCompleted]);
  EXPECT_EQ(0, g_saveBlock[SaveSlot::HintShown]);
  EXPECT_EQ(0, g_saveBlock[SaveSlot::LevelMasksLast]);
  EXPECT_EQ(5, g_saveBlock[2]);  // reserved
  EXPECT_EQ(777, g_profiles[0]->score);
  EXPECT_TRUE(Listing().empty());  // loading writes nothing
}

// In game A, a Level of 96 is kept, while 97 and -1 become 0. The GameMode limit is 3 in game A
// and 2 in game B. Each rejected value becomes that slot's new-game value. Reserved and unchecked
// slots keep whatever the file holds.
TEST_F(ProfilesTest, OutOfRangeIndexSlotsTakeNewGameValues) {
  struct Case {
    const EditionData& edition;
    int slot, stored, loaded;
  };
  const Case cases[] = {
      {kBrakmereEdition, SaveSlot::Level, 96, 96},
      {kBrakmereEdition, SaveSlot::Level, 97, 0},
      {kBrakmereEdition, SaveSlot::Level, -1, 0},
      {kBrakmereEdition, SaveSlot::GameMode, 3, 3},
      {kBrakmereEdition, SaveSlot::GameMode, 4, 1},
      {kOltavaEdition, SaveSlot::GameMode, 2, 2},
      {kOltavaEdition, SaveSlot::GameMode, 3, 1},
      {kBrakmereEdition, SaveSlot::ShapeChoice, 2, 2},
      {kBrakmereEdition, SaveSlot::ShapeChoice, -3, 1},
      {kBrakmereEdition, SaveSlot::SceneMarker, -1, -1},
      {kBrakmereEdition, SaveSlot::SceneMarker, 3, -1},
      {kBrakmereEdition, SaveSlot::SceneMarker, -2, -1},
      {kBrakmereEdition, SaveSlot::TimedPlay, 1, 1},
      {kBrakmereEdition, SaveSlot::TimedPlay, 2, -1},
      {kOltavaEdition, SaveSlot::TimedPlay, 2, 2},  // reserved in game B
      {kBrakmereEdition, 2, -999, -999},
      {kBrakmereEdition, 199, 123456, 123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.edition.isGameB ? "B" : "A") << " slot " << c.slot << " = "
                                    << c.stored);
    SetEdition(c.edition);
    g_profiles.clear();
    AddProfile(u"Anna");
    g_currentProfile = 0;
    // Every other slot is zero, with GameMode and ShapeChoice at 1, which is in range, so only the
    // slot under test can be rejected.
    std::vector<std::int32_t> values(static_cast<std::size_t>(c.edition.saveBlockSize), 0);
    values[SaveSlot::GameMode] = values[SaveSlot::ShapeChoice] = 1;
    values[static_cast<std::size_t>(c.slot)] = c.stored;
    WriteBytes("Anna.sav", Le32(values));
    LoadProgress();
    EXPECT_EQ(c.loaded, g_saveBlock[c.slot]);
  }
}

// LoadUsers takes each score from the first 4 bytes of that profile's save. Anna's gives 4500,
// while Bob's 2-byte file and Cid's missing file give 0.
TEST_F(ProfilesTest, ScoresAreGatheredFromTheSaveFiles) {
  WriteBytes("users.dat", WindowsUnicodeText(u"3\nAnna\nBob\nCid\n0\n"));
  WriteBytes("Anna.sav", Le32({4500, 3}));
  WriteBytes("Bob.sav", Bytes{1, 2});
  LoadUsers();
  ASSERT_EQ(3u, g_profiles.size());
  EXPECT_EQ(4500, g_profiles[0]->score);
  EXPECT_EQ(0, g_profiles[1]->score);  // shorter than 4 bytes
  EXPECT_EQ(0, g_profiles[2]->score);  // no file

  g_profiles[2]->score = 66;
  WriteBytes("Anna.sav", Le32({-5}));
  // Rereading gives Anna's rewritten value -5. Cid has no file, so the 66 set by hand stays.
  LoadProfileScores();
  EXPECT_EQ(-5, g_profiles[0]->score);
  EXPECT_EQ(66, g_profiles[2]->score);  // a missing file leaves the score
}

// Only the current profile's file, `Bob.sav`, goes. A second call on the missing file changes
// nothing and does not fail.
TEST_F(ProfilesTest, DeleteProgressRemovesOnlyTheCurrentSave) {
  AddProfile(u"Anna");
  AddProfile(u"Bob");
  WriteBytes("Anna.sav", Le32({1}));
  WriteBytes("Bob.sav", Le32({2}));
  g_currentProfile = 1;
  DeleteProgress();
  EXPECT_EQ(std::vector<std::string>{"Anna.sav"}, Listing());
  DeleteProgress();  // already gone: no failure
  EXPECT_EQ(std::vector<std::string>{"Anna.sav"}, Listing());
}

// When the save cannot be written, the new value 7 is lost and `Anna.sav` still holds 42 instead
// of being truncated.
TEST_F(ProfilesTest, AFailedSaveLeavesTheOldFile) {
  AddProfile(u"Anna");
  g_currentProfile = 0;
  WriteBytes("Anna.sav", Le32({42}));
  // The temporary's place is taken by a folder that cannot be removed, so no file can be made.
  std::filesystem::create_directories(File("Anna.sa~") / "x");
  g_saveBlock[0] = 7;
  SaveProgress();
  EXPECT_EQ(Le32({42}), ReadBytes("Anna.sav"));
}

TEST_F(ProfilesTest, ProfileStringsListNamesAndGreetTheCurrentPlayer) {
  struct Case {
    const EditionData& edition;
    int list, greeting, line;
  };
  // The three ids per edition are the list text, the greeting word and the built greeting line:
  // 25, 72 and 73 in game A; 23, 61 and 62 in game B.
  for (const Case& c : {Case{kBrakmereEdition, 25, 72, 73}, Case{kOltavaEdition, 23, 61, 62}}) {
    SCOPED_TRACE(c.edition.isGameB ? "game B" : "game A");
    SetEdition(c.edition);
    LoadStrings({{c.greeting, u"Hello"}});
    g_profiles.clear();
    AddProfile(u"Anna", 1);
    AddProfile(u"Bob2", 2);
    WriteBytes("Anna.sav", Le32({300}));
    g_currentProfile = -1;
    BuildProfileStrings();  // needs a current profile
    // With no current profile nothing is built: the list keeps the text of an unset string, and
    // Anna's score 1 is not reread from her file.
    EXPECT_EQ(u"s" + FromUtf8(std::to_string(c.list)), Text(c.list));
    EXPECT_EQ(1, g_profiles[0]->score);

    g_currentProfile = 1;
    // With Bob2 current, the list joins the names with newlines, the line reads greeting + " Bob2
    // !", and scores are reread from the files, so Anna's becomes 300.
    BuildProfileStrings();
    EXPECT_EQ(u"Anna\nBob2\n", Text(c.list));
    EXPECT_EQ(u"Hello Bob2 !", Text(c.line));
    EXPECT_EQ(300, g_profiles[0]->score);
  }
}

// There are 30 names of 10 characters plus a newline, 330 in all. The text stops at 259
// characters: 23 whole rows of 11 and 6 more. The string read is 25, game A's list.
TEST_F(ProfilesTest, ProfileListTextIsCutAt259Characters) {
  LoadStrings({});
  for (int i = 0; i < 30; ++i) AddProfile(u"Name" + FromUtf8(std::to_string(100000 + i)));  // 11 + 1 each
  g_currentProfile = 0;
  BuildProfileStrings();
  const std::u16string list = Text(25);
  EXPECT_EQ(259u, list.size());
  EXPECT_EQ(u"Name100000\n", list.substr(0, 11));
}

// A partial reset restores the play slots only. A full one also clears completion, hints and, in
// game A only, the level masks. Game B leaves TimedPlay at the marker, and the reserved slots 2,
// 49 and 197 keep 9 in every case.
TEST_F(ProfilesTest, ResetProgressFullAndPartial) {
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    const bool gameB = edition->isGameB;
    SCOPED_TRACE(gameB ? "game B" : "game A");
    SetEdition(*edition);
    for (bool all : {false, true}) {
      FillBlock(9);
      ResetProgress(all);
      const std::vector<std::pair<int, int>> expected = {
          {SaveSlot::Score, 0},
          {SaveSlot::Level, 0},
          {SaveSlot::GameMode, 1},
          {SaveSlot::ShapeChoice, 1},
          {SaveSlot::SceneMarker, -1},
          {SaveSlot::IntroComicSeen, 0},
          {SaveSlot::TimedPlay, gameB ? 9 : -1},
          {SaveSlot::DialogueShown, 0},
          {SaveSlot::DialogueShownLast, 0},
          {SaveSlot::GameCompleted, all ? 0 : 9},
          {SaveSlot::HintShown, all ? 0 : 9},
          {SaveSlot::HintShownLast, all ? 0 : 9},
          {SaveSlot::LevelMasks, all && !gameB ? 0 : 9},
          {SaveSlot::LevelMasksLast, all && !gameB ? 0 : 9},
          {2, 9},
          {49, 9},
          {197, 9},
      };
      for (const auto& [slot, value] : expected)
        EXPECT_EQ(value, g_saveBlock[slot]) << "all " << all << " slot " << slot;
    }
  }
}

}  // namespace
