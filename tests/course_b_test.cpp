// Game B's course played end to end through the real program, as game A's course test does: WinMain
// and its main loop run in-process on game B's built content, headless, with a constant frame time,
// and a scripted player drives them with synthetic input (tests/course_driver.h,
// tests/course_player.h, tests/course_player_b.h). From an empty user-data folder it goes through
// the splashes, the sepia intro and the loading screen to the menu, creates a profile, plays: the
// intro's page comic clicked through, the first chapter scene, the chapter map with its book, one
// level won, back to the menu and out. Each main screen is saved as
// build/screenshots/course_b_*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_event.h"
#include "engine/edition.h"
#include "engine/frame_move.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/string_table.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"
#include "tests/course_player_b.h"
#include "tests/course_start.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
const fs::path kScreenshots = course::ScreenshotFolder();

using course::Join;
using course::kCommandLine;
using course::Passes;
using course::ReadSave;
using course::ReadText;
using course::Stages;
using course::UnexpectedLogLines;
using course::WriteProfile;

class CourseB : public course::CourseFixture {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    MakeFolders("course-b", "TheVorlOltavaQuessit");
  }
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    CourseFixture::TearDown();
  }
};

TEST_F(CourseB, NewPlayerThroughTheIntroComicTheFirstSceneAndALevelAndOut) {
  course::Driver d(kGameFolder, "oltava");
  d.SetScreenshotDir(kScreenshots);
  Stages stages;
  std::string comicPages;
  const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    course::PlayerB pb(drv, p);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    auto shot = [&](const std::string& name) { drv.Screenshot("b_" + name); };

    // The publishers' splashes, the sepia intro and a longer look at the loading screen.
    if (!course::StartUpToMenu(drv, p, stages, {"b_", 120})) return;

    // No profile yet: the first-profile window asks for a name.
    drv.Frame(30);
    if (!stage("new-profile window", UiIsWindowOpen(2) || (p.Fail("no new-profile window"), false))) return;
    drv.Frame(20);
    shot("profile_window");
    drv.Type("Tester");
    if (!stage("profile created", p.ClickControl(23) && p.WaitForState(3, 600) &&
                                      (CurrentProfile() || (p.Fail("no current profile"), false))))
      return;
    drv.Frame(40);
    shot("menu");

    // Play: a new player's first Play turns to the intro's page comic.
    if (!stage("intro comic", p.ClickMenuItem(0) && p.WaitForState(8, 600))) return;
    const bool comicEnded = pb.ClickThroughComic(6000, [&](int page) {
      if (page == 2 || page == 7) shot("comic_page" + std::to_string(page));
    });
    comicPages = pb.Pages();
    if (!stage("intro comic ended", comicEnded)) return;

    // A new game goes from the comic to the first chapter scene.
    if (!stage("first chapter scene", p.WaitForState(6, 600))) return;
    drv.Frame(60);
    p.DismissWindows();
    shot("scene");
    if (!stage("first chapter scene solved", p.SolveScene(8000) && p.WaitForState(5, 600))) return;

    // The chapter map: the book opens by itself on the first station's text, a click closes it.
    drv.Frame(20);
    if (!stage("book opened", p.DismissWindows() && pb.WaitForOpenBook(600))) return;
    EXPECT_EQ(209, g_mapScene.stationText) << "the first station's text";
    drv.Frame(40);
    shot("map_book");
    if (!stage("book closed", pb.CloseBook(600))) return;
    drv.Frame(40);
    p.DismissWindows();
    drv.Frame(20);
    shot("map");

    // One level: Group mode on the rectangular board.
    if (!stage("level chosen",
               p.DismissWindows() && p.ClickMapButton(1) && p.ClickMapButton(7) && p.ClickMapButton(4)))
      return;
    if (!stage("level loaded", p.WaitForState(4, 600))) return;
    // Its tutorial dialogue and mode hint wait over the captions until they are closed.
    drv.Until([] { return UiDimming(); }, 100);
    drv.Frame(40);
    shot("level_dialogue");
    drv.Until(
        [&] {
          if (UiDimming()) p.DismissWindows();
          return course::Player::Ready() && course::Player::BoardShown();
        },
        1500);
    const auto midLevelShot = [&](int moves) {
      if (moves == 10) {
        drv.Frame(40);
        shot("play");
      }
    };
    if (!stage("level won", p.PlayLevel(8000, nullptr, midLevelShot))) return;
    drv.Frame(20);
    shot("results");
    drv.Click(400, 300);
    if (!stage("level recorded", p.WaitForState(5, 600))) return;
    drv.Frame(60);

    // Back to the menu and out through the quit question.
    if (!stage("back to the menu", p.DismissWindows() && p.ClickMapButton(0) && p.WaitForState(3, 600)))
      return;
    drv.Frame(30);
    if (!stage("quit question",
               p.DismissWindows() && p.ClickMenuItem(3) && drv.Until([] { return UiIsWindowOpen(8); }, 100)))
      return;
    drv.Frame(20);
    shot("quit_question");
    stage("quit", p.ClickControl(35));
    drv.Frame(100);
    stages.failure = "the program did not end after the quit button";
  });
  ASSERT_TRUE(stages.failure.empty()) << stages.failure << "\nreached: " << stages.Path()
                                      << "\nstates: " << Join(d.States()) << "\ncomic pages: " << comicPages;
  EXPECT_EQ(0, code);
  EXPECT_TRUE(Passes(d.States(), {0, 1, 2, 3, 8, 6, 5, 4, 5, 3})) << Join(d.States());
  // Every page of the intro was shown in order; the two that are never shown were skipped.
  EXPECT_EQ("0 1 2 3 5 6 7 8 9 11 12 13 14 ", comicPages);

  // What the session left on disk.
  EXPECT_TRUE(fs::exists(user_ / "settings.dat"));
  EXPECT_EQ(11u, ReadText(user_ / "settings.dat").size());
  EXPECT_TRUE(fs::exists(user_ / "hs.dat"));
  EXPECT_EQ(256u, ReadText(user_ / "hs.dat").size());
  // users.dat: UTF-16 text with its byte-order mark: one profile, "Tester", and it is the current one.
  const std::string users = ReadText(user_ / "users.dat");
  const char16_t expectedUsers[] = u"\uFEFF1\r\nTester\r\n0\r\n";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expectedUsers), sizeof expectedUsers - 2), users);
  const std::vector<std::int32_t> save = ReadSave(user_ / "Tester.sav");
  ASSERT_EQ(150u, save.size());
  EXPECT_EQ(1, save[SaveSlot::Level]);
  EXPECT_GT(save[SaveSlot::Score], 0);
  EXPECT_EQ(1, save[SaveSlot::IntroComicSeen]);
  EXPECT_EQ(0, save[SaveSlot::GameMode]);
  EXPECT_EQ(2, save[SaveSlot::ShapeChoice]);
  EXPECT_EQ(0, save[SaveSlot::SceneMarker]);
  const std::vector<std::string> unexpected = UnexpectedLogLines(user_ / "error.log");
  std::string lines;
  for (const auto& l : unexpected) lines += l + "\n";
  EXPECT_TRUE(unexpected.empty()) << lines;
}

// One row of hs.dat: the name (UTF-16, up to its zero) and the score.
struct HighScoreFileRow {
  std::u16string name;
  std::uint32_t score = 0;
};

std::vector<HighScoreFileRow> ReadHighScoreFile(const fs::path& path) {
  const std::string bytes = ReadText(path);
  std::vector<HighScoreFileRow> rows;
  for (std::size_t r = 0; r + 32 <= bytes.size(); r += 32) {
    HighScoreFileRow row;
    for (std::size_t i = 0; i < 14; ++i) {
      const char16_t c = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[r + 2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[r + 2 * i + 1]) << 8));
      if (c == 0) break;
      row.name += c;
    }
    for (int b = 3; b >= 0; --b) row.score = (row.score << 8) | static_cast<std::uint8_t>(bytes[r + 28 + b]);
    rows.push_back(row);
  }
  return rows;
}

// From a save at the last level: that level won, the closing scene of the last chapter solved, the
// ending's page comic clicked through, the whole credits, the high-score window with the new score,
// the completed-game hint and out.
TEST_F(CourseB, LastLevelThroughTheClosingSceneTheEndingAndTheCredits) {
  constexpr std::int32_t kSavedScore = 650000;  // enters the table between 700,000 and 600,000
  WriteProfile([] {
    g_saveBlock[SaveSlot::Level] = 95;
    g_saveBlock[SaveSlot::SceneMarker] = 2;
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    g_saveBlock[SaveSlot::GameMode] = 0;
    g_saveBlock[SaveSlot::ShapeChoice] = 2;
    g_saveBlock[SaveSlot::Score] = kSavedScore;
    g_saveBlock[SaveSlot::HintShown + 5] = 1;  // a hint seen on the way stays seen
  });
  course::Driver d(kGameFolder, "oltava");
  d.SetScreenshotDir(kScreenshots);
  Stages stages;
  std::string comicPages;
  std::int32_t scoreBeforeTheScene = 0;
  std::set<int> creditLines;
  int highScoreRow = -1, stationText = -1, sceneBank = -1;
  const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    course::PlayerB pb(drv, p);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    auto shot = [&](const std::string& name) { drv.Screenshot("b_end_" + name); };
    if (!course::StartUpToMenuWithSavedProfile(drv, p, stages)) return;

    // The map at the last level: Play starts it.
    if (!stage("play to the map", p.DismissWindows() && p.ClickMenuItem(0) && p.WaitForState(5, 600))) return;
    drv.Frame(40);
    p.DismissWindows();
    shot("map_last_level");
    if (!stage("last level chosen", p.DismissWindows() && p.ClickMapButton(4) && p.WaitForState(4, 600)))
      return;
    drv.Until(
        [&] {
          if (UiDimming()) p.DismissWindows();
          return course::Player::Ready() && course::Player::BoardShown();
        },
        1500);
    shot("last_level");
    if (!stage("last level won", p.PlayLevel(60000))) return;
    drv.Frame(20);
    shot("last_results");
    drv.Click(400, 300);
    if (!stage("last level recorded", p.WaitForState(5, 600))) return;
    scoreBeforeTheScene = g_saveBlock[SaveSlot::Score];

    // The map after the last level: the last station bursts and the book opens on its text.
    if (!stage("book opened", p.DismissWindows() && pb.WaitForOpenBook(600))) return;
    stationText = g_mapScene.stationText;
    drv.Frame(40);
    shot("map_book");
    if (!stage("book closed", pb.CloseBook(600))) return;
    drv.Frame(20);
    if (!stage("closing scene chosen", p.DismissWindows() && p.ClickMapButton(4) && p.WaitForState(6, 600)))
      return;
    sceneBank = g_back.sceneBank;
    drv.Frame(60);
    p.DismissWindows();
    shot("closing_scene");
    if (!stage("closing scene solved", p.SolveScene(8000))) return;

    // The ending's pages, each turned by a click once it has faded in.
    if (!stage("ending comic", p.WaitForState(8, 1200))) return;
    const bool comicEnded =
        pb.ClickThroughComic(3000, [&](int page) { shot("ending_page" + std::to_string(page)); });
    comicPages = pb.Pages();
    if (!stage("ending comic ended", comicEnded)) return;

    // The credits: a whole cycle of 35 seconds, every group once.
    if (!stage("credits", p.WaitForState(7, 600))) return;
    const auto collect = [&] {
      for (const BoardEvent* e : g_board.events)
        if (e->type == EventTypes().text) creditLines.insert(e->slot);
    };
    for (const double mark : {2.5, 18.5, 22.5, 26.5, 34.0}) {
      drv.Until(
          [&] {
            collect();
            return g_creditsClock >= mark;
          },
          2000);
      shot("credits_" + std::to_string(static_cast<int>(mark)));
    }
    drv.Click(400, 300);
    if (!stage("menu after the credits", p.WaitForState(3, 600))) return;
    if (!stage("high scores shown",
               drv.Until([] { return UiIsWindowOpen(7); }, 200) || (p.Fail("no high-score window"), false)))
      return;
    drv.Frame(30);
    shot("high_scores");
    for (int k = 0; k < 8; ++k) {
      const std::u16string text = GetGameString(141 + k).text;
      if (text.find(u"Tester") != std::u16string::npos) highScoreRow = k;
    }
    if (!stage("high scores closed", p.ClickControl(31))) return;
    // A completed game is congratulated by a hint window on the menu.
    drv.Until([] { return !UiIsWindowOpen(7); }, 100);
    if (!stage("completed-game hint", drv.Until([] { return UiIsWindowOpen(67); }, 200) ||
                                          (p.Fail("no hint window for the completed game"), false)))
      return;
    drv.Frame(40);
    shot("completed_hint");
    if (!stage("completed-game hint closed", p.DismissWindows())) return;
    drv.Frame(30);
    if (!stage("quit question",
               p.DismissWindows() && p.ClickMenuItem(3) && drv.Until([] { return UiIsWindowOpen(8); }, 100)))
      return;
    drv.Frame(20);
    stage("quit", p.ClickControl(35));
    drv.Frame(100);
    stages.failure = "the program did not end after the quit button";
  });
  ASSERT_TRUE(stages.failure.empty())
      << "the course stops at " << stages.failure << "\nreached: " << stages.Path()
      << "\nstates: " << Join(d.States()) << "\ncomic pages: " << comicPages;
  EXPECT_EQ(0, code);
  EXPECT_TRUE(Passes(d.States(), {3, 5, 4, 5, 6, 8, 7, 3})) << Join(d.States());
  EXPECT_EQ("0 1 2 3 4 ", comicPages);
  EXPECT_EQ(209 + 96 / 3, stationText) << "the book opens on the last station's text";
  EXPECT_EQ(4 * 4 + 3, sceneBank) << "the last chapter's closing scene";
  // Every line of the seven credits groups was shown.
  for (int id = 172; id <= 192; ++id) EXPECT_TRUE(creditLines.count(id)) << "credits line " << id;
  EXPECT_GT(scoreBeforeTheScene, kSavedScore) << "the last level's score is added";
  EXPECT_EQ(4, highScoreRow) << "the new score's row in the high-score window";

  // What the session left on disk: the progress reset with the completed game remembered.
  const std::vector<std::int32_t> save = ReadSave(user_ / "Tester.sav");
  ASSERT_EQ(150u, save.size());
  EXPECT_EQ(1, save[SaveSlot::GameCompleted]);
  EXPECT_EQ(0, save[SaveSlot::Level]) << "the progress is reset after the last scene";
  EXPECT_EQ(0, save[SaveSlot::Score]);
  EXPECT_EQ(-1, save[SaveSlot::SceneMarker]);
  EXPECT_EQ(0, save[SaveSlot::IntroComicSeen]);
  EXPECT_EQ(1, save[SaveSlot::GameMode]);
  EXPECT_EQ(1, save[SaveSlot::ShapeChoice]);
  EXPECT_EQ(1, save[SaveSlot::HintShown + 5]) << "a partial reset keeps the hints seen";
  EXPECT_EQ(1, save[SaveSlot::HintShown + 17]) << "the completed-game hint was seen";
  // Game B keeps no level masks: the slots beyond 100 stay empty.
  for (int i = 101; i < 150; ++i) EXPECT_EQ(0, save[i]) << "slot " << i;
  // hs.dat: eight rows, the new score fifth, the lowest default row gone.
  ASSERT_EQ(256u, ReadText(user_ / "hs.dat").size());
  const std::vector<HighScoreFileRow> rows = ReadHighScoreFile(user_ / "hs.dat");
  ASSERT_EQ(8u, rows.size());
  const std::uint32_t expectedScores[8] = {
      1000000, 900000, 800000, 700000, static_cast<std::uint32_t>(scoreBeforeTheScene),
      600000,  500000, 400000};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(expectedScores[r], rows[r].score) << "row " << r;
  EXPECT_TRUE(rows[4].name == u"Tester");
  for (int r = 0; r < 8; ++r) {
    if (r != 4) {
      EXPECT_FALSE(rows[r].name.empty() || rows[r].name == u"Tester") << "row " << r;
    }
  }
  // users.dat: still the one profile.
  const char16_t expectedUsers[] = u"\uFEFF1\r\nTester\r\n0\r\n";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expectedUsers), sizeof expectedUsers - 2),
            ReadText(user_ / "users.dat"));
  const std::vector<std::string> unexpected = UnexpectedLogLines(user_ / "error.log");
  std::string lines;
  for (const auto& l : unexpected) lines += l + "\n";
  EXPECT_TRUE(unexpected.empty()) << lines;
}

}  // namespace
