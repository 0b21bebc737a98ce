// A gallery of every screen and window of both games, drawn by the real program (WinMain and its
// main loop in-process, headless, through the OpenGL device) and written as PNGs into the build
// folder (screenshots/gallery/<game>_*.png) for a person to look at: the main menu with each
// catalogue window open over it and the windows that open from others stacked on them, a hint,
// a tooltip and a tutorial dialogue, every chapter scene, the chapter map (game B: its book open
// and closed), each play mode on both board shapes, a results table, the credits and the comics.
// The checks are that every screen was reached and drew a picture that is not one flat colour,
// and that the device's fill shortcuts change no pixel: the whole run draws every frame twice,
// with and without them, and compares the two pictures at every present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/profiles.h"
#include "engine/progress_reset.h"
#include "engine/save_block.h"
#include "engine/user_data_folder.h"
#include "platform/window_internal.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"
#include "tests/course_player_b.h"

namespace {

namespace fs = std::filesystem;

struct GalleryGame {
  const char* folder;
  const EditionData* edition;
  const char* dataFolder;
  int modes;
  int openingBanks[4], chapterBanks[4];
  int mapHints[3];  // the hints shown over the chapter map
};

const GalleryGame kGalleryGames[] = {
    {"brakmere",
     &kBrakmereEdition,
     "TheVorlBrakmereQuessit",
     4,
     {20, 24, 28, 32},
     {21, 25, 29, 33},
     {63, 64, 66}},
    {"oltava", &kOltavaEdition, "TheVorlOltavaQuessit", 3, {6, 10, 14, 18}, {7, 11, 15, 19}, {62, 63, 65}},
};

// A profile "Tester" well into the game: every power-up open, the intro seen, every hint and
// dialogue already shown (so that no window waits over the screens), untimed play chosen.
void WriteGalleryProfile() {
  course::WriteProfile([] {
    g_saveBlock[SaveSlot::Level] = 30;
    g_saveBlock[SaveSlot::SceneMarker] = 0;
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    g_saveBlock[SaveSlot::TimedPlay] = 0;
    for (int s = SaveSlot::HintShown; s <= SaveSlot::HintShownLast; ++s) g_saveBlock[s] = 1;
    for (int s = SaveSlot::DialogueShown; s <= SaveSlot::DialogueShownLast; ++s) g_saveBlock[s] = 1;
  });
}

class Gallery : public course::CourseFixture, public ::testing::WithParamInterface<GalleryGame> {
 protected:
  void SetUp() override {
    SetEdition(*GetParam().edition);
    MakeFolders(std::string("gallery-") + GetParam().folder, GetParam().dataFolder);
  }
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    CourseFixture::TearDown();
  }
};

TEST_P(Gallery, EveryScreenAndWindow) {
  const GalleryGame& game = GetParam();
  const bool gameB = game.edition->isGameB;
  WriteGalleryProfile();
  const fs::path folder = course::ScreenshotFolder() / "gallery";
  fs::create_directories(folder);
  PlatformCheckFillShortcuts(true);
  course::Driver d(fs::path(VQ_BIN_DIR) / game.folder, game.folder);
  d.SetScreenshotDir(folder);
  std::vector<std::string> shots, missed;
  const int code = d.Run(course::kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    course::PlayerB pb(drv, p);
    auto shot = [&](const std::string& name) {
      drv.Frame(2);
      drv.Screenshot(std::string(game.folder) + "_" + name);
      shots.push_back(name);
    };
    auto settle = [&](int state) {
      const bool ok = drv.Until([&] { return g_screenState == state && !g_transitionRunning; }, 900);
      if (!ok) missed.push_back("state " + std::to_string(state));
      return ok;
    };
    // What the script changes in the game runs on the main thread between two frames, as the
    // game's own calls do: a transition saves the back buffer through the device, whose context
    // belongs to that thread.
    auto go = [&](int state, int a, int b) {
      drv.Do([=] {
        g_interfaceManager.CloseAll(true);
        g_interfaceManager.Update(0.0f, 0.0);
        BeginTransition(state, a, b, 0);
      });
      drv.Frame();
      return settle(state);
    };
    auto closeAll = [&] {
      drv.Do([] {
        g_interfaceManager.CloseAll(true);
        g_interfaceManager.Update(0.0f, 0.0);
      });
      drv.Frame(2);
    };
    auto openTable = [&](const WindowLayout& w) {
      drv.Do([w] {
        g_interfaceManager.OpenWindow(w.table, w.length, true, true, false, false, false, 0.0f, false, false,
                                      0.0f, 0.0f);
      });
    };
    auto open = [&](InterfaceLayout l) { openTable(GetWindowLayout(l)); };

    // The splashes and the sepia intro, each cut short by a click, to the main menu.
    drv.Until(
        [&] {
          if (drv.FrameNumber() % 20 == 0 && !g_transitionRunning) drv.Click(400, 300);
          return g_screenState == 3;
        },
        4000);
    if (!settle(3)) return;
    drv.Frame(60);
    p.DismissWindows();
    drv.Frame(30);
    shot("menu");

    // Every catalogue window over the menu, then the windows that open from others on top of them.
    const char* names[] = {"options_menu",   "options_pause",  "new_profile", "first_profile",
                           "profile_list",   "pause",          "high_scores", "quit",
                           "delete_profile", "name_too_short", "name_taken",  "leave_level",
                           "timed_question"};
    for (int l = 0; l < static_cast<int>(InterfaceLayout::Count); ++l) {
      if (gameB && static_cast<InterfaceLayout>(l) == InterfaceLayout::TimedPlayQuestion) continue;
      open(static_cast<InterfaceLayout>(l));
      // The high-score rows come in one after another.
      drv.Frame(static_cast<InterfaceLayout>(l) == InterfaceLayout::HighScores ? 150 : 30);
      shot(std::string("window_") + names[l]);
      closeAll();
    }
    const std::pair<InterfaceLayout, InterfaceLayout> stacks[] = {
        {InterfaceLayout::ProfileList, InterfaceLayout::NewProfile},
        {InterfaceLayout::ProfileList, InterfaceLayout::DeleteProfile},
        {InterfaceLayout::PauseMenu, InterfaceLayout::OptionsPause},
        {InterfaceLayout::PauseMenu, InterfaceLayout::LeaveLevel},
        {InterfaceLayout::PauseMenu, InterfaceLayout::HighScores},
        {InterfaceLayout::PauseMenu, InterfaceLayout::QuitQuestion},
    };
    for (const auto& [under, over] : stacks) {
      open(under);
      open(over);
      drv.Frame(over == InterfaceLayout::HighScores ? 150 : 30);
      shot(std::string("stack_") + names[static_cast<int>(under)] + "_" + names[static_cast<int>(over)]);
      closeAll();
    }
    // A button hovered: the quit window's first button under the mouse.
    open(InterfaceLayout::QuitQuestion);
    drv.Frame(10);
    if (CInterfaceWindow* w = g_interfaceManager.TopInputWindow())
      for (CInterfaceControl* c : w->controls)
        if (c->type == ControlType::Button || c->type == ControlType::Image) {
          drv.MoveTo(c->x + c->width / 2, c->y + c->height / 2);
          break;
        }
    drv.Frame(30);
    shot("window_quit_hovered");
    drv.MoveTo(5, 5);
    closeAll();
    // A hint window, a tooltip and a tutorial dialogue.
    {
      openTable(GetHintWindowLayout(GetInterfaceTables()->firstHintId));
      drv.Frame(30);
      shot("hint");
      closeAll();
    }
    // The menu's tooltip: the mouse rests on the Options item.
    {
      CSpriteInstance item;
      item.Set(1, 0, 0);
      item.frame = 1;
      SpriteBox box{0, 0, 0, 0};
      item.FrameBox(&box, g_back.bank);
      drv.MoveTo(box.x + box.width / 2, box.y + box.height / 2);
      drv.Frame(120);
      shot("tooltip");
      drv.MoveTo(5, 5);
      drv.Frame(30);
    }
    const int firstDialogue = GetInterfaceTables()->firstDialogueId;
    g_saveBlock[firstDialogue] = 0;
    bool dialogueOpen = false;
    drv.Do([&] { dialogueOpen = g_interfaceManager.OpenDialogueOnce(firstDialogue); });
    drv.Frame();
    if (dialogueOpen) {
      drv.Frame(90);
      shot("dialogue_first_line");
      drv.Click(400, 300);
      drv.Frame(90);
      shot("dialogue_second_line");
    } else {
      missed.push_back("dialogue");
    }
    closeAll();

    // The chapter map.
    if (go(5, 1, 0)) {
      drv.Frame(60);
      if (gameB && pb.WaitForOpenBook(120)) {
        drv.Frame(40);
        shot("map_book_open");
        pb.CloseBook(600);
        drv.Frame(40);
      }
      p.DismissWindows();
      drv.Frame(20);
      shot("map");
      // The map's hints over it, their arrows on what they name.
      for (const int id : game.mapHints) {
        openTable(GetHintWindowLayout(id));
        drv.Frame(30);
        shot("map_hint_" + std::to_string(id));
        closeAll();
      }
    }

    // Every chapter scene: the opening scene and the three later ones of each chapter, once the
    // scene has zoomed out; the opening scenes also while the chapter's titles stand still (they
    // spin in for 0.7 s and out after 2.2 s).
    const int savedLevel = g_saveBlock[SaveSlot::Level];
    for (int c = 0; c < 4; ++c) {
      for (int v = -1; v < 3; ++v) {
        g_saveBlock[SaveSlot::SceneMarker] = v < 0 ? -1 : v;
        g_saveBlock[SaveSlot::Level] = 24 * c + 6 * (v + 1);
        if (!go(6, v < 0 ? game.openingBanks[c] : game.chapterBanks[c], v)) continue;
        drv.Frame(10);
        p.DismissWindows();
        drv.Frame(10);
        if (v < 0) shot("scene_chapter" + std::to_string(c + 1) + "_titles");
        drv.Frame(v < 0 ? 70 : 90);
        p.DismissWindows();
        shot("scene_chapter" + std::to_string(c + 1) +
             (v < 0 ? std::string("_opening") : std::string("_").append(std::to_string(v))));
      }
    }
    g_saveBlock[SaveSlot::SceneMarker] = 0;
    g_saveBlock[SaveSlot::Level] = savedLevel;

    // Every play mode on both board shapes; game A also timed.
    for (int mode = 0; mode < game.modes; ++mode)
      for (int shape : {0, 2}) {
        g_saveBlock[SaveSlot::GameMode] = mode;
        g_saveBlock[SaveSlot::ShapeChoice] = shape;
        if (!go(4, 0, 0)) continue;
        drv.Until([] { return course::Player::Ready() && course::Player::BoardShown(); }, 900);
        p.DismissWindows();
        drv.Frame(10);
        shot("play_mode" + std::to_string(mode) + (shape ? "_rect" : "_hex"));
      }
    if (!gameB) {
      g_saveBlock[SaveSlot::TimedPlay] = 1;
      g_saveBlock[SaveSlot::GameMode] = 0;
      g_saveBlock[SaveSlot::ShapeChoice] = 2;
      if (go(4, 0, 0)) {
        drv.Until([] { return course::Player::Ready() && course::Player::BoardShown(); }, 900);
        p.DismissWindows();
        shot("play_timed");
      }
      g_saveBlock[SaveSlot::TimedPlay] = 0;
    }
    // The pause window over the play screen, and a level won to its results.
    g_saveBlock[SaveSlot::Level] = 0;
    g_saveBlock[SaveSlot::GameMode] = 0;
    g_saveBlock[SaveSlot::ShapeChoice] = 2;
    if (go(4, 0, 0)) {
      drv.Until([] { return course::Player::Ready() && course::Player::BoardShown(); }, 900);
      p.DismissWindows();
      open(InterfaceLayout::PauseMenu);
      drv.Frame(30);
      shot("play_paused");
      closeAll();
      if (p.PlayLevel(15000)) {
        drv.Frame(20);
        shot("results");
        drv.Frame(120);
        shot("results_tallied");
      } else {
        missed.push_back("results: " + p.why);
      }
    }

    // The comics and the credits.
    if (go(8, 0, 0)) {
      drv.Frame(150);
      shot("comic_intro");
      if (!gameB) {
        drv.Frame(500);
        shot("comic_intro_later");
      }
    }
    if (go(8, 1, 0)) {
      drv.Frame(150);
      shot("comic_ending");
    }
    if (go(7, 1, 0)) {
      drv.Frame(200);
      shot("credits");
      drv.Frame(300);
      shot("credits_later");
    }

    // Last, as it changes the current profile: a new profile named with accented letters and
    // ligatures (the space is refused), and the menu's greeting for it.
    if (go(3, 0, 0)) {
      drv.Frame(30);
      p.DismissWindows();
      open(InterfaceLayout::NewProfile);
      drv.Frame(30);
      drv.Type("Zo\u00eb \u00c5sa \u00c6bbe");
      drv.Frame(10);
      shot("window_new_profile_accented");
      if (p.ClickControl(23)) {
        drv.Frame(60);
        shot("menu_greeting_accented");
      } else {
        missed.push_back("new profile");
      }
    }
  });
  EXPECT_EQ(0, code);
  std::string missing;
  for (const auto& m : missed) missing += m + "; ";
  EXPECT_TRUE(missed.empty()) << missing;
  // Every picture was written and holds more than one flat colour.
  ASSERT_EQ(shots.size(), d.Screenshots().size());
  for (std::size_t i = 0; i < shots.size(); ++i)
    EXPECT_GT(d.ScreenshotVariety()[i], 0.05) << d.Screenshots()[i];
  EXPECT_GE(shots.size(), 40u);
  // Every frame of the run was the same with the shortcuts as without them, and both were used.
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  PlatformCheckFillShortcuts(false);
  EXPECT_GT(check.frames, 1000);
  EXPECT_EQ(0, check.differingFrames)
      << check.differingPixels << " pixels differ over the run, first in frame " << check.firstDifferingFrame;
  EXPECT_GT(check.opaqueDraws, 0);
  EXPECT_GT(check.nearestDraws, 0);
  EXPECT_GT(check.partDraws, 0);
  EXPECT_GT(check.alphaTestsLeftOff, 0);
  EXPECT_GT(check.whiteDiffuseDropped, 0);
  std::printf(
      "fill shortcuts over %ld frames: %ld of %ld draws unblended, %ld sampled nearest, %ld in parts, %ld "
      "without their alpha test, %ld without a white diffuse product\n",
      check.frames, check.opaqueDraws, check.draws, check.nearestDraws, check.partDraws,
      check.alphaTestsLeftOff, check.whiteDiffuseDropped);
}

INSTANTIATE_TEST_SUITE_P(BothGames, Gallery, ::testing::ValuesIn(kGalleryGames),
                         [](const ::testing::TestParamInfo<GalleryGame>& info) {
                           return std::string(info.param.folder);
                         });

}  // namespace
