// No player's progress is lost: a save file left without its profile is taken over when the
// profile is made again, a file that cannot be read is never replaced, a short save never carries
// another profile's slots, and names that differ only in case are one name in every alphabet.
// All on real files in a scratch folder, for both games.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/high_scores.h"
#include "engine/name_text.h"
#include "engine/progress_reset.h"
#include "tests/handler_test_fixture.h"

namespace {

namespace fs = std::filesystem;

const EditionData* const kEditions[] = {&kBrakmereEdition, &kOltavaEdition};

class ProgressKeptTest : public HandlerTest {
 protected:
  void UseEdition(const EditionData& edition) {
    SetEdition(edition);
    LoadStrings({});
    ClearShellState();
    g_profiles.clear();
    g_currentProfile = -1;
    ReleaseAllUserFiles();  // a new start
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  }
  static int GreetingLine() { return Edition().isGameB ? 62 : 73; }
  static int Greeting() { return Edition().isGameB ? 61 : 72; }
  static int NameTakenString() { return Edition().isGameB ? 31 : 34; }
  static int MessageString() {
    const CInterfaceWindow* w = g_interfaceManager.FindWindow(17);
    if (!w) return -1;
    const CInterfaceControl* label = ControlOf(w, ControlType::Label);
    return label ? label->stringId : -1;
  }
  // The first-profile window, the name typed and Enter pressed, as a player does.
  void CreateByTyping(const std::u16string& name, InterfaceLayout layout = InterfaceLayout::FirstProfile) {
    ASSERT_NE(OpenMenuWindow(layout, false), nullptr);
    Type(name);
    g_interfaceManager.OnKey(13);
  }
  std::string LogText() const {
    std::ifstream in(File("error.log"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<std::int32_t> Block(int slots) {
    return std::vector<std::int32_t>(g_saveBlock, g_saveBlock + slots);
  }
};

// A save of score 5000 at level 30 with a few other marks, in range for either game.
std::vector<std::int32_t> OldSave(const EditionData& edition) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(edition.saveBlockSize), 0);
  values[SaveSlot::Score] = 5000;
  values[SaveSlot::Level] = 30;
  values[SaveSlot::GameMode] = 2;
  values[SaveSlot::ShapeChoice] = 0;
  values[SaveSlot::SceneMarker] = 0;
  values[SaveSlot::IntroComicSeen] = 1;
  values[55] = 1;    // a hint seen
  values[72] = 1;    // a dialogue seen
  values[2] = 1234;  // reserved: kept as it is
  if (!edition.isGameB) {
    values[SaveSlot::TimedPlay] = 0;
    values[SaveSlot::LevelMasks + 29] = 0x12;
  }
  return values;
}

TEST_F(ProgressKeptTest, ANewProfileTakesOverTheSaveFileOfItsName) {
  for (const EditionData* edition : kEditions) {
    SCOPED_TRACE(edition->isGameB ? "game B" : "game A");
    UseEdition(*edition);
    // users.dat is gone; Ann's save is still there.
    const Bytes old = Le32(OldSave(*edition));
    WriteBytes("Ann.sav", old);
    LoadUsers();
    EXPECT_EQ(LoadProgress(), UserFileStatus::Missing);  // no profile: nothing happens
    ASSERT_TRUE(g_profiles.empty());

    CreateByTyping(u"Ann");
    ASSERT_EQ(g_profiles.size(), 1u);
    EXPECT_EQ(g_currentProfile, 0);
    EXPECT_EQ(Block(edition->saveBlockSize), OldSave(*edition));
    EXPECT_EQ(g_profiles[0]->score, 5000);
    EXPECT_EQ(Text(GreetingLine()), Text(Greeting()) + u" Ann !");
    EXPECT_TRUE(g_transitionRunning);
    // The file is the player's as it was; the list names her again.
    EXPECT_EQ(ReadBytes("Ann.sav"), old);
    g_profiles.clear();
    g_currentProfile = -1;
    LoadUsers();
    ASSERT_EQ(g_profiles.size(), 1u);
    EXPECT_EQ(g_currentProfile, 0);
    EXPECT_EQ(g_profiles[0]->score, 5000);
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    LoadProgress();
    EXPECT_EQ(g_saveBlock[SaveSlot::Level], 30);

    // An orphan is range-checked as any load; the file keeps its bytes until the game saves.
    std::vector<std::int32_t> damaged = OldSave(*edition);
    damaged[SaveSlot::Level] = 500;
    damaged[SaveSlot::GameMode] = 9;
    WriteBytes("Bob.sav", Le32(damaged));
    g_interfaceManager.CloseAll(false);
    g_interfaceManager.Update(0.0f, 0.0);
    ResetTransitionGlobals();
    CreateByTyping(u"Bob", InterfaceLayout::NewProfile);
    ASSERT_EQ(g_profiles.size(), 2u);
    EXPECT_EQ(g_currentProfile, 1);
    EXPECT_EQ(g_saveBlock[SaveSlot::Score], 5000);
    EXPECT_EQ(g_saveBlock[SaveSlot::Level], 0);
    EXPECT_EQ(g_saveBlock[SaveSlot::GameMode], 1);
    EXPECT_EQ(ReadBytes("Bob.sav"), Le32(damaged));

    // Without a file of that name the new game is made and written, as always.
    g_interfaceManager.CloseAll(false);
    g_interfaceManager.Update(0.0f, 0.0);
    ResetTransitionGlobals();
    CreateByTyping(u"Cid", InterfaceLayout::NewProfile);
    ASSERT_EQ(g_profiles.size(), 3u);
    EXPECT_EQ(g_saveBlock[SaveSlot::Score], 0);
    EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], -1);
    EXPECT_EQ(ReadBytes("Cid.sav").size(), static_cast<std::size_t>(edition->saveBlockSize) * 4);
  }
}

// The ways a file can be there and still not be read. Permissions do not stop the superuser, so
// that form is left out when the tests run as root.
enum class Unreadable { Folder, SymlinkLoop, NoPermission };

struct UnreadableCase {
  Unreadable form;
  const char* name;
};
const UnreadableCase kUnreadableForms[] = {
    {Unreadable::Folder, "a folder in its place"},
    {Unreadable::SymlinkLoop, "a link that loops"},
    {Unreadable::NoPermission, "no permission"},
};

TEST_F(ProgressKeptTest, FilesThatCannotBeReadAreNeverWrittenOver) {
  for (const EditionData* edition : kEditions) {
    for (const UnreadableCase& c : kUnreadableForms) {
      SCOPED_TRACE(std::string(edition->isGameB ? "game B, " : "game A, ") + c.name);
      if (c.form == Unreadable::NoPermission && ::geteuid() == 0) continue;
      UseEdition(*edition);
      const char* const files[] = {"users.dat", "Ann.sav", "settings.dat", "hs.dat"};
      for (const char* name : files) {
        const fs::path path = File(name);
        switch (c.form) {
          case Unreadable::Folder:
            fs::create_directory(path);
            WriteBytes(std::string(name) + "/inside", Bytes{1, 2, 3});
            break;
          case Unreadable::SymlinkLoop:
            fs::create_symlink(path.filename(), path);
            break;
          case Unreadable::NoPermission:
            WriteBytes(name, Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1});
            fs::permissions(path, fs::perms::none);
            break;
        }
      }

      // A whole run: start-up, the loading screen, a new profile, a game saved, a high score,
      // the options closed, quitting.
      LoadUsers();
      LoadProgress();
      LoadSettings();
      PrepareHighScores();
      EXPECT_TRUE(g_profiles.empty());
      // The first-start values, for this run only.
      EXPECT_EQ(g_musicVolume, 0.75f);
      EXPECT_EQ(g_fullScreen, 1);
      EXPECT_EQ(g_highScores[0].score, 1000000u);
      CreateByTyping(u"Ann");
      ASSERT_EQ(g_profiles.size(), 1u);
      EXPECT_EQ(g_saveBlock[SaveSlot::Score], 0);  // a new game in memory
      g_saveBlock[SaveSlot::Score] = 2000000;
      SaveProgress();
      SaveUsers();
      SaveSettings();
      EXPECT_EQ(InsertHighScore(2000000), 0);
      SaveHighScores();

      for (const char* name : files) {
        SCOPED_TRACE(name);
        const fs::path path = File(name);
        switch (c.form) {
          case Unreadable::Folder:
            EXPECT_TRUE(fs::is_directory(path));
            EXPECT_EQ(ReadBytes(std::string(name) + "/inside"), (Bytes{1, 2, 3}));
            break;
          case Unreadable::SymlinkLoop:
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(fs::read_symlink(path), path.filename());
            break;
          case Unreadable::NoPermission:
            fs::permissions(path, fs::perms::owner_read);
            EXPECT_EQ(ReadBytes(name), (Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1}));
            break;
        }
        // One line names the file.
        const std::string log = LogText();
        const std::string line =
            std::string(name) + " cannot be read: it is left as it is and not written over";
        const auto first = log.find(line);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
      }
      // No temporary left behind.
      for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().back() == '~', false) << entry.path();
    }
  }
}

TEST_F(ProgressKeptTest, AFileThatBecomesReadableAgainIsStillNotReplacedByWhatMemoryHolds) {
  // Ann's save could not be read when her profile was loaded: memory holds a new game. Even once
  // the file can be read again (its score gathered for the list), that new game never replaces it.
  UseEdition(kBrakmereEdition);
  AddProfile(u"Ann");
  g_currentProfile = 0;
  SaveUsers();
  fs::create_directory(File("Ann.sav"));
  EXPECT_EQ(LoadProgress(), UserFileStatus::Unreadable);
  fs::remove(File("Ann.sav"));
  const Bytes old = Le32(OldSave(kBrakmereEdition));
  WriteBytes("Ann.sav", old);
  BuildProfileStrings();
  EXPECT_EQ(g_profiles[0]->score, 5000);
  SaveProgress();
  EXPECT_EQ(ReadBytes("Ann.sav"), old);
  // Choosing the profile again loads the file, and from then on the game saves as usual.
  EXPECT_EQ(LoadProgress(), UserFileStatus::Read);
  EXPECT_EQ(g_saveBlock[SaveSlot::Level], 30);
  g_saveBlock[SaveSlot::Level] = 31;
  SaveProgress();
  EXPECT_EQ(ReadLe32(ReadBytes("Ann.sav").data() + 4), 31);
}

TEST_F(ProgressKeptTest, AShortSaveGivesTheRestOfTheBlockItsNewGameValues) {
  struct Case {
    const EditionData& edition;
    int fileSlots;
  };
  const Case cases[] = {
      {kBrakmereEdition, 100}, {kBrakmereEdition, 5}, {kOltavaEdition, 100}, {kOltavaEdition, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.edition.isGameB ? "game B, " : "game A, ") << c.fileSlots * 4
                                    << " bytes");
    UseEdition(c.edition);
    const int slots = c.edition.saveBlockSize;
    // The previous profile's block: every slot set.
    AddProfile(u"Bob");
    g_currentProfile = 0;
    for (int i = 0; i < kSaveBlockCapacity; ++i) g_saveBlock[i] = 1;
    g_saveBlock[SaveSlot::Level] = 40;
    SaveProgress();
    // Ann's file holds only its first slots.
    std::vector<std::int32_t> values(static_cast<std::size_t>(c.fileSlots), 0);
    for (int i = 0; i < c.fileSlots; ++i) values[static_cast<std::size_t>(i)] = 1;
    values[SaveSlot::Score] = 321;
    values[SaveSlot::Level] = 2;
    WriteBytes("Ann.sav", Le32(values));
    AddProfile(u"Ann");
    g_currentProfile = 1;
    EXPECT_EQ(LoadProgress(), UserFileStatus::Read);

    // What a new game holds: the reset values of the slot table, reserved slots 0.
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    ResetProgress(true);
    std::vector<std::int32_t> expected = Block(slots);
    for (int i = 0; i < c.fileSlots; ++i)
      expected[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
    g_currentProfile = 0;
    LoadProgress();  // Bob again
    EXPECT_EQ(g_saveBlock[SaveSlot::Level], 40);
    g_currentProfile = 1;
    LoadProgress();
    EXPECT_EQ(Block(slots), expected);
    // Loading does not rewrite the file.
    EXPECT_EQ(ReadBytes("Ann.sav"), Le32(values));
  }
}

TEST_F(ProgressKeptTest, NamesThatDifferOnlyInCaseAreOneNameInEveryAlphabet) {
  struct Case {
    std::u16string existing, typed;
    bool same;
  };
  const Case cases[] = {
      {u"\u0142ukasz", u"\u0141ukasz", true},                                        // łukasz / Łukasz
      {u"\u0418\u0432\u0430\u043d", u"\u0438\u0432\u0430\u043d", true},              // Иван / иван
      {u"\u03a3\u039f\u03a6\u039f\u03a3", u"\u03c3\u03bf\u03c6\u03bf\u03c2", true},  // ΣΟΦΟΣ / σοφος
      {u"bob", u"BOB", true},
      {u"\u00c9va", u"\u00e9VA", true},    // Éva / éVA
      {u"\u0142ukasz", u"lukasz", false},  // a different letter, not another case
      {u"Anna", u"Anne", false},
  };
  for (const EditionData* edition : kEditions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(ToUtf8(c.existing) + " / " + ToUtf8(c.typed) + (edition->isGameB ? " game B" : " game A"));
      EXPECT_EQ(SameProfileName(c.existing.c_str(), c.typed.c_str()), c.same);
      UseEdition(*edition);
      AddProfile(c.existing);
      g_currentProfile = 0;
      SaveUsers();
      CreateByTyping(c.typed, InterfaceLayout::NewProfile);
      if (c.same) {
        EXPECT_EQ(MessageString(), NameTakenString());
        EXPECT_EQ(g_profiles.size(), 1u);
        EXPECT_EQ(g_currentProfile, 0);
      } else {
        EXPECT_EQ(MessageString(), -1);
        ASSERT_EQ(g_profiles.size(), 2u);
        EXPECT_EQ(ProfileName(1), c.typed);
      }
    }
  }
}

}  // namespace
