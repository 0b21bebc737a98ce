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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"
#include "tests/course_player_b.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
const fs::path kScreenshots = course::ScreenshotFolder();

using course::Join;
using course::kCommandLine;
using course::Passes;
using course::ReadSave;
using course::ReadText;
using course::UnexpectedLogLines;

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
  std::vector<std::string> reached;
  std::string failure, comicPages;
  const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    course::PlayerB pb(drv, p);
    auto stage = [&](const std::string& name, bool ok) {
      if (std::getenv("COURSE_DEBUG"))
        std::fprintf(stderr, "frame %d: %s %s\n", drv.FrameNumber(), name.c_str(), ok ? "ok" : "failed");
      if (ok)
        reached.push_back(name);
      else if (failure.empty())
        failure = name + ": " + p.why;
      return ok;
    };
    auto shot = [&](const std::string& name) { drv.Screenshot("b_" + name); };

    // The publishers' splashes, each cut short by a click once it shows.
    drv.Frame(40);
    shot("splash");
    if (!stage("splashes", g_screenState == 0 || (p.Fail("not on the splashes"), false))) return;
    const bool leftSplashes = drv.Until(
        [&] {
          if (g_screenState == 0 && g_back.splashPhase == 1) drv.Click(400, 300);
          return g_screenState != 0;
        },
        3000);
    if (!stage("sepia intro", (leftSplashes && g_screenState == 1) || (p.Fail("no sepia intro"), false)))
      return;
    drv.Frame(75);
    shot("sepia");
    drv.Click(400, 300);
    if (!stage("loading", p.WaitForState(2, 600))) return;
    drv.Frame(120);
    shot("loading");
    if (!stage("main menu", p.WaitForState(3, 1500))) return;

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
    failure = "the program did not end after the quit button";
  });
  std::string path;
  for (const auto& r : reached) path += r + " / ";
  ASSERT_TRUE(failure.empty()) << failure << "\nreached: " << path << "\nstates: " << Join(d.States())
                               << "\ncomic pages: " << comicPages;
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

}  // namespace
