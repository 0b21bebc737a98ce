// Every chapter of both games reached by the real program, as the whole-course tests play it (WinMain
// and its main loop, headless, constant frame time, the scripted player through the platform's
// input). Each run starts from a save at the last level of a chapter and plays across the chapter's
// end: that level (the chapter's background), the chapter's closing scene, the chapter change on the
// map, the next chapter's opening scene and its first level (the next background). With the
// first-run and last-level courses (tests/course_test.cpp, tests/course_b_test.cpp) every chapter's
// background, scenes, map picture or book page and station set is drawn at least once. Screenshots
// are saved as build/screenshots/course_<game>_chapter<c>_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"
#include "tests/course_player_b.h"
#include "tests/course_start.h"

namespace {

namespace fs = std::filesystem;

using course::Join;
using course::kCommandLine;
using course::Passes;
using course::ReadSave;
using course::UnexpectedLogLines;

// What differs between the games' maps and banks, as a player meets it.
struct GameCourse {
  bool gameB;
  const char* program;
  const char* dataFolder;
  int playButton;        // the map's Play button
  int firstSceneBank;    // the chapter scene bank of chapter 1's opening scene ...
  int otherSceneBank;    // ... and of its later scenes; 4 more for every chapter
  int firstChapterBank;  // the level background of chapter 1; 4 more for every chapter
  int saveSlots;
};

constexpr GameCourse kGameA = {false, "brakmere", "TheVorlBrakmereQuessit", 0, 20, 21, 21, 200};
constexpr GameCourse kGameB = {true, "oltava", "TheVorlOltavaQuessit", 4, 6, 7, 7, 150};

class CourseChapters : public course::CourseFixture {
 protected:
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    CourseFixture::TearDown();
  }

  // Plays from the last level of `chapter` into the first level of the next one.
  void AcrossTheChapterEnd(const GameCourse& game, int chapter) {
    SetEdition(game.gameB ? kOltavaEdition : kBrakmereEdition);
    MakeFolders(std::string("course-chapters-") + game.program, game.dataFolder);
    const int lastLevel = 24 * chapter - 1;
    course::WriteProfile([&] {
      g_saveBlock[SaveSlot::Level] = lastLevel;
      g_saveBlock[SaveSlot::SceneMarker] = 2;
      g_saveBlock[SaveSlot::IntroComicSeen] = 1;
      if (!game.gameB) g_saveBlock[SaveSlot::TimedPlay] = 0;
      g_saveBlock[SaveSlot::GameMode] = 0;
      g_saveBlock[SaveSlot::ShapeChoice] = 2;
      g_saveBlock[SaveSlot::Score] = 10000 * chapter;
    });
    const std::string prefix =
        std::string(game.gameB ? "b_" : "a_") + "chapter" + std::to_string(chapter) + "_";

    course::Driver d(fs::path(VQ_BIN_DIR) / game.program, game.program);
    d.SetScreenshotDir(course::ScreenshotFolder());
    course::Stages stages;
    std::vector<int> levelBanks, sceneBanks;
    int mapPictureAfterChange = -1, stationTextAfterLevel = -1;
    const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
      course::Player p(drv);
      course::PlayerB pb(drv, p);
      auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
      auto shot = [&](const std::string& name) { drv.Screenshot(prefix + name); };

      // Start-up to the menu, every screen cut short.
      if (!course::StartUpToMenu(drv, p, stages)) return;
      drv.Frame(30);
      if (!stage("to the map", p.DismissWindows() && p.ClickMenuItem(0) && p.WaitForState(5, 600))) return;

      // Plays the level the map offers; its background is the chapter's.
      auto playLevel = [&](const std::string& name) {
        drv.Frame(40);
        if (!stage(name + " chosen",
                   p.DismissWindows() && p.ClickMapButton(game.playButton) && p.WaitForState(4, 600)))
          return false;
        levelBanks.push_back(g_back.sceneBank);
        drv.Until(
            [&] {
              if (UiDimming()) p.DismissWindows();
              return course::Player::Ready() && course::Player::BoardShown();
            },
            1500);
        shot(name);
        if (!stage(name + " won", p.PlayLevel(60000))) return false;
        drv.Click(400, 300);
        return stage(name + " recorded", p.WaitForState(5, 600));
      };
      // Plays the chapter scene the map offers.
      auto playScene = [&](const std::string& name) {
        drv.Frame(40);
        if (!stage(name + " chosen",
                   p.DismissWindows() && p.ClickMapButton(game.playButton) && p.WaitForState(6, 600)))
          return false;
        sceneBanks.push_back(g_back.sceneBank);
        drv.Frame(60);
        p.DismissWindows();
        shot(name);
        return stage(name + " solved", p.SolveScene(8000) && p.WaitForState(5, 600));
      };

      if (!playLevel("last_level")) return;
      if (game.gameB) {
        // The book opens by itself on the next chapter's first station.
        if (!stage("book opened", p.DismissWindows() && pb.WaitForOpenBook(600))) return;
        stationTextAfterLevel = g_mapScene.stationText;
        drv.Frame(20);
        shot("book");
        if (!stage("book closed", pb.CloseBook(600))) return;
      }
      drv.Frame(40);
      p.DismissWindows();
      shot("map_end");
      if (!playScene("closing_scene")) return;
      // Game A's map changes its chapter picture; game B's greets the new chapter with bursts.
      if (!game.gameB) {
        if (!stage("chapter change", drv.Until([] { return g_mapScene.sequence == 1; }, 300) ||
                                         (p.Fail("no chapter change on the map"), false)))
          return;
        drv.Frame(30);
        shot("chapter_change");
        if (!stage("chapter change ended", drv.Until([] { return g_mapScene.sequence == 0; }, 1500) ||
                                               (p.Fail("the chapter change did not end"), false)))
          return;
        mapPictureAfterChange = g_mapScene.chapterBankId;
        drv.Frame(30);
      }
      p.DismissWindows();
      shot("map_new_chapter");
      if (!playScene("opening_scene")) return;
      drv.Frame(40);
      p.DismissWindows();
      if (game.gameB) {
        // The closed book opens on a click and shows the station's text.
        drv.Click(700, 360);
        if (!stage("book clicked", pb.WaitForOpenBook(600))) return;
        drv.Frame(10);
        shot("book_new_chapter");
        if (!stage("book closed again", pb.CloseBook(600))) return;
      }
      if (!playLevel("first_level")) return;
      drv.Frame(40);
      p.DismissWindows();
      shot("map_after");
    });
    ASSERT_TRUE(stages.failure.empty())
        << stages.failure << "\nreached: " << stages.Path() << "\nstates: " << Join(d.States());
    EXPECT_EQ(0, code);
    EXPECT_TRUE(Passes(d.States(), {3, 5, 4, 5, 6, 5, 6, 5, 4, 5})) << Join(d.States());
    const int next = chapter + 1;
    EXPECT_EQ(
        (std::vector<int>{game.firstChapterBank + 4 * (chapter - 1), game.firstChapterBank + 4 * (next - 1)}),
        levelBanks);
    EXPECT_EQ(
        (std::vector<int>{game.otherSceneBank + 4 * (chapter - 1), game.firstSceneBank + 4 * (next - 1)}),
        sceneBanks);
    if (game.gameB)
      EXPECT_EQ(209 + 8 * chapter, stationTextAfterLevel);
    else
      EXPECT_EQ(42 + next, mapPictureAfterChange) << "the map shows the new chapter's picture";

    const std::vector<std::int32_t> save = ReadSave(user_ / "Tester.sav");
    ASSERT_EQ(static_cast<std::size_t>(game.saveSlots), save.size());
    EXPECT_EQ(lastLevel + 2, save[SaveSlot::Level]);
    EXPECT_EQ(0, save[SaveSlot::SceneMarker]) << "the new chapter's opening scene was played";
    EXPECT_GT(save[SaveSlot::Score], 10000 * chapter);
    if (!game.gameB) {
      EXPECT_EQ(1 << 0, save[SaveSlot::LevelMasks + lastLevel]);
      EXPECT_EQ(1 << 0, save[SaveSlot::LevelMasks + lastLevel + 1]);
    }
    const std::vector<std::string> unexpected = UnexpectedLogLines(user_ / "error.log");
    std::string lines;
    for (const auto& l : unexpected) lines += l + "\n";
    EXPECT_TRUE(unexpected.empty()) << lines;
  }
};

TEST_F(CourseChapters, GameAFromChapter1IntoChapter2) {
  AcrossTheChapterEnd(kGameA, 1);
}
TEST_F(CourseChapters, GameAFromChapter2IntoChapter3) {
  AcrossTheChapterEnd(kGameA, 2);
}
TEST_F(CourseChapters, GameAFromChapter3IntoChapter4) {
  AcrossTheChapterEnd(kGameA, 3);
}
TEST_F(CourseChapters, GameBFromChapter1IntoChapter2) {
  AcrossTheChapterEnd(kGameB, 1);
}
TEST_F(CourseChapters, GameBFromChapter2IntoChapter3) {
  AcrossTheChapterEnd(kGameB, 2);
}
TEST_F(CourseChapters, GameBFromChapter3IntoChapter4) {
  AcrossTheChapterEnd(kGameB, 3);
}

}  // namespace
