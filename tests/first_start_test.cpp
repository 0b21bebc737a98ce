// A new player's first start of each game, from the splashes through the first profile: every
// player file (settings.dat, hs.dat, users.dat and the profile's save) is written, and under a
// umask that takes nothing away the folder and every file in it are still the player's alone; and
// a first start on an account whose data home's folders are not made yet.
// scripts/check-saves-flushed runs this test under strace to see each of those saves flush the file before
// its rename and the folder after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/edition.h"
#include "engine/profiles.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"
#include "tests/course_start.h"

namespace {

namespace fs = std::filesystem;

struct Game {
  const char* program;
  const char* dataFolder;
  const EditionData* edition;
};

class FirstStart : public course::CourseFixture, public ::testing::WithParamInterface<Game> {
 protected:
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    CourseFixture::TearDown();
  }
};

TEST_P(FirstStart, ANewPlayersFirstProfileWritesEveryPlayerFile) {
  const Game& game = GetParam();
  SetEdition(*game.edition);
  MakeFolders(std::string("first-start-") + game.program, game.dataFolder);
  course::Driver d(fs::path(VQ_BIN_DIR) / game.program, game.program);
  course::Stages stages;
  // A umask that takes nothing away: what the game makes is still the player's alone.
  const mode_t savedMask = ::umask(0);
  const int code = d.Run(course::kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    if (!course::StartUpToMenu(drv, p, stages, {nullptr, 40})) return;
    drv.Frame(30);
    if (!stage("new-profile window", UiIsWindowOpen(2) || (p.Fail("no new-profile window"), false))) return;
    drv.Frame(20);
    drv.Type("Tester");
    if (!stage("profile created", p.ClickControl(23) && p.WaitForState(3, 600) && CurrentProfile())) return;
    // Creating the profile saved users.dat and its save file; the run ends here.
    drv.Frame(30);
  });
  ::umask(savedMask);
  ASSERT_TRUE(stages.failure.empty()) << "stops at " << stages.failure << "\nreached: " << stages.Path();
  EXPECT_EQ(0, code);
  for (const char* file : {"settings.dat", "hs.dat", "users.dat", "Tester.sav"})
    EXPECT_TRUE(fs::exists(user_ / file)) << file;
  for (const auto& entry : fs::directory_iterator(user_))
    EXPECT_NE(entry.path().filename().string().back(), '~') << entry.path();
  auto octal = [](fs::perms p) {
    std::ostringstream out;
    out << std::oct << static_cast<unsigned>(p);
    return out.str();
  };
  EXPECT_EQ(octal(fs::status(user_).permissions()), "700");
  for (const auto& entry : fs::recursive_directory_iterator(user_))
    EXPECT_EQ(octal(entry.symlink_status().permissions()), entry.is_directory() ? "700" : "600")
        << entry.path();
}

// A fresh account whose XDG_DATA_HOME lies below a ".local" folder that does not exist yet: the
// first start makes the missing folders, each private, and writes its settings there.
TEST_P(FirstStart, AFirstStartMakesTheMissingFoldersOfTheDataHome) {
  const Game& game = GetParam();
  SetEdition(*game.edition);
  MakeFolders(std::string("first-start-xdg-") + game.program, game.dataFolder);
  const fs::path home = root_ / "home";
  fs::create_directories(home);
  const fs::path share = home / ".local" / "share";
  setenv("XDG_DATA_HOME", share.c_str(), 1);
  user_ = share / game.dataFolder;
  course::Driver d(fs::path(VQ_BIN_DIR) / game.program, game.program);
  bool written = false;
  const int code = d.Run(course::kCommandLine, [&](course::Driver& drv) {
    written = drv.Until([&] { return fs::exists(user_ / "settings.dat"); }, 2000);
  });
  EXPECT_EQ(0, code);
  EXPECT_TRUE(written);
  EXPECT_EQ(fs::file_size(user_ / "settings.dat"), 11u);
  for (const fs::path& folder : {home / ".local", share}) {
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
}

// The profile list could not be saved when the first profile was made (a folder stood in the way
// of its temporary file): the player was told, and once the way is clear the list is saved, here
// at the end of the game, which was not ended from the menu's quit window. The next start has the
// profile.
TEST_P(FirstStart, AProfileListThatFailedToSaveIsSavedOnceItCan) {
  const Game& game = GetParam();
  SetEdition(*game.edition);
  MakeFolders(std::string("first-start-due-") + game.program, game.dataFolder);
  fs::create_directories(user_ / "users.da~");
  fs::permissions(user_, fs::perms::owner_all, fs::perm_options::replace);
  course::Driver d(fs::path(VQ_BIN_DIR) / game.program, game.program);
  course::Stages stages;
  bool listSaved = true;
  const int code = d.Run(course::kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    if (!course::StartUpToMenu(drv, p, stages, {nullptr, 40})) return;
    drv.Frame(30);
    if (!stage("new-profile window", UiIsWindowOpen(2) || (p.Fail("no new-profile window"), false))) return;
    drv.Frame(20);
    drv.Type("Dee");
    if (!stage("profile created", p.ClickControl(23) && p.WaitForState(3, 600) && CurrentProfile())) return;
    drv.Frame(30);
    listSaved = fs::exists(user_ / "users.dat");
    fs::remove(user_ / "users.da~");
  });
  ASSERT_TRUE(stages.failure.empty()) << "stops at " << stages.failure << "\nreached: " << stages.Path();
  EXPECT_EQ(0, code);
  EXPECT_FALSE(listSaved);
  EXPECT_TRUE(fs::exists(user_ / "Dee.sav"));
  std::ifstream in(user_ / "users.dat", std::ios::binary);
  const std::string list{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(list.find(std::string("D\0e\0e\0", 6)), std::string::npos) << list.size();
  std::ifstream logIn(user_ / "error.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(logIn), std::istreambuf_iterator<char>()};
  EXPECT_NE(log.find("Could not save " + (user_ / "users.dat").string() + ": Is a directory"),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(BothGames, FirstStart,
                         ::testing::Values(Game{"brakmere", "TheVorlBrakmereQuessit", &kBrakmereEdition},
                                           Game{"oltava", "TheVorlOltavaQuessit", &kOltavaEdition}),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
