// The chapter map: its position rule and station places, set-up, buttons, the Play decision, the
// celebration after a won level, the chapter change and its drawing, with game A's built content.
#include "scenes/map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/transitions.h"
#include "engine/warp_grid.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/random_draws.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "brakmere";

void SetFolder(WCHAR* dst, const std::string& s) {
  std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

// A map scene of its own over the save block, with game A's built content and a recording device
// and sprite. Every global it touches is put back afterwards.
class MapSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    savedState_ = g_screenState;
    scratch_ = ScratchDir("map_scene");
    fs::create_directories(scratch_);
    SetFolder(g_exeFolder, kGameFolder.string() + "/");
    SetFolder(g_userDataFolder, scratch_.string() + "/");
    SetFolder(g_tempFilePath, (scratch_ / "data.tmp").string());
    hasContent_ = fs::exists(kGameFolder / "Resources" / "media.sfp");
    device_ = platform::RecordingDevice::Create();
    scene_.OnCreateDevice(device_, nullptr);
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    g_saveBlock[SaveSlot::SceneMarker] = -1;
    // The map's first-sight hints count as seen: no hint window holds the map's update.
    g_saveBlock[63] = g_saveBlock[66] = 1;
    g_screenState = 5;
    g_mapEntryMode = 0;
    g_mouseX = g_mouseY = -100;
    g_leftButton = 0;
    g_tick50ms = g_tick250ms = g_tick500ms = 0;
    ResetTransitionGlobals();
    g_effectsManager.Clear();
  }
  void TearDown() override {
    scene_.OnDestroyDevice();
    g_interfaceManager.CloseAll(true);
    for (CInterfaceWindow* w : g_interfaceManager.windows) delete w;
    g_interfaceManager.windows.clear();
    g_interfaceManager.topInputWindow = nullptr;
    g_effectsManager.Clear();
    ResetTransitionGlobals();
    g_mapEntryMode = 0;
    g_leftButton = 0;
    g_pSprite = nullptr;
    device_->Release();
    g_screenState = savedState_;
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
  }

  void SetProgress(int level, int marker) {
    g_saveBlock[SaveSlot::Level] = level;
    g_saveBlock[SaveSlot::SceneMarker] = marker;
  }
  // Runs the scene's update for `seconds` in 10 ms steps.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.01f) scene_.Update(0.01f, t, false);
  }
  // One press of the left button at the centre of button i.
  void Press(int button) {
    float x = 0, y = 0, r = 0;
    ASSERT_TRUE(scene_.ButtonCircle(button, x, y, r)) << "button " << button;
    g_mouseX = static_cast<int>(x);
    g_mouseY = static_cast<int>(y);
    g_leftButton = 1;
    scene_.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
  }

  CMapScene scene_;
  platform::RecordingDevice* device_ = nullptr;
  fs::path scratch_;
  bool hasContent_ = false;

 private:
  std::int32_t savedBlock_[kSaveBlockCapacity];
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH], savedUser_[MAX_PATH];
  int savedState_ = 0;
};

#define REQUIRE_CONTENT() \
  if (!hasContent_) GTEST_SKIP() << "no built content"

TEST_F(MapSceneTest, LevelPositionTable) {
  struct Case {
    int level, marker, chapter, kind, shown;
  };
  const Case cases[] = {
      {0, -1, 1, 0, 0},   {12, 0, 1, 1, 11}, {12, 1, 1, 2, 11},  {24, 2, 1, 3, 23},
      {24, -1, 2, 0, 23}, {5, 0, 1, -1, 5},  {12, 2, 1, -1, 12}, {0, 2, 0, 3, 0},
      {36, 0, 2, 1, 35},  {96, 2, 4, 3, 95}, {14, 2, 1, -1, 14}, {47, 1, 2, -1, 47},
  };
  for (const Case& c : cases) {
    SetProgress(c.level, c.marker);
    int chapter = 0, kind = 0;
    const int shown = scene_.LevelPosition(chapter, kind);
    EXPECT_EQ(chapter, c.chapter) << c.level << "/" << c.marker;
    EXPECT_EQ(kind, c.kind) << c.level << "/" << c.marker;
    EXPECT_EQ(shown, c.shown) << c.level << "/" << c.marker;
  }
}

TEST(MapStationTest, StationPositions) {
  const POINT expected[12] = {{780, 27},  {748, 58},  {748, 104}, {780, 135}, {780, 185}, {748, 216},
                              {748, 262}, {780, 293}, {780, 343}, {748, 374}, {748, 420}, {780, 451}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(StationPosition(i).x, expected[i].x) << i;
    EXPECT_EQ(StationPosition(i).y, expected[i].y) << i;
  }
}

TEST_F(MapSceneTest, LitStationRule) {
  struct Case {
    int level, marker, lit;
  };
  const Case cases[] = {{0, -1, 0}, {2, 0, 0},  {3, 0, 1},   {11, 0, 3},  {12, 0, 4},
                        {14, 2, 8}, {14, 1, 4}, {23, 2, 11}, {24, 2, 12}, {26, -1, 0}};
  for (const Case& c : cases) {
    SetProgress(c.level, c.marker);
    EXPECT_EQ(scene_.LitStations(), c.lit) << c.level << "/" << c.marker;
  }
}

TEST_F(MapSceneTest, PlayDecision) {
  struct Case {
    int level, marker, target, a, b;
  };
  const Case cases[] = {
      {0, -1, 6, 20, -1},   // the first chapter's opening scene
      {12, 0, 6, 21, 0},    // the first mid-chapter scene
      {12, 1, 6, 21, 1},    // the second
      {12, 2, 4, 12, 0},    // both seen: level 12
      {24, 2, 6, 21, 2},    // the closing scene of chapter 1
      {24, -1, 6, 24, -1},  // chapter 2's opening scene
      {5, 0, 4, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.marker));
    SetProgress(c.level, c.marker);
    ResetTransitionGlobals();
    scene_.fade = 1.0f;
    scene_.activated[Roles().map.playButton] = 1.0f;
    scene_.glow[Roles().map.playButton] = -1.0f;
    scene_.Update(0.01f, 0.0f, false);
    ASSERT_TRUE(g_transitionRunning);
    EXPECT_EQ(g_transitionTarget, c.target);
    EXPECT_EQ(g_transitionArg1, c.a);
    EXPECT_EQ(g_transitionArg2, c.b);
  }
  // Back returns to the main menu.
  ResetTransitionGlobals();
  scene_.activated[Roles().map.playButton] = 0.0f;
  scene_.glow[Roles().map.playButton] = 0.0f;
  scene_.activated[Roles().map.backButton] = 1.0f;
  scene_.glow[Roles().map.backButton] = -1.0f;
  scene_.Update(0.01f, 0.0f, false);
  EXPECT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 3);
}

TEST_F(MapSceneTest, SetupMarksTheStoredChoicesAndRefusesValuesOutOfRange) {
  REQUIRE_CONTENT();
  g_saveBlock[SaveSlot::GameMode] = 2;
  g_saveBlock[SaveSlot::ShapeChoice] = 1;
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  for (int i = 0; i < 10; ++i) {
    const bool selected = i == 7 || i == 3;
    EXPECT_EQ(scene_.activated[i], selected ? 1.0f : 0.0f) << i;
    EXPECT_EQ(scene_.glow[i], selected ? -1.0f : 0.0f) << i;
  }
  // Slots outside their ranges select nothing (and index nothing outside the arrays).
  g_saveBlock[SaveSlot::GameMode] = 7;
  g_saveBlock[SaveSlot::ShapeChoice] = -3;
  scene_.Setup(38, 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scene_.activated[i], 0.0f) << i;
}

TEST_F(MapSceneTest, SetupLoadsOncePerPictureAndBuildsTheSwayGrids) {
  REQUIRE_CONTENT();
  SetProgress(0, -1);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  EXPECT_EQ(scene_.chapterBankId, 43);
  EXPECT_TRUE(scene_.menuBank.IsLoaded());
  EXPECT_TRUE(scene_.swayGrids.empty());
  EXPECT_EQ(scene_.eventDue, 1);
  // Chapter 3's picture sways in one grid, chapter 4's in two.
  SetProgress(50, 0);
  ASSERT_EQ(scene_.Setup(38, 5), 0);
  EXPECT_EQ(scene_.chapterBankId, 45);
  ASSERT_EQ(scene_.swayGrids.size(), 1u);
  EXPECT_EQ(scene_.swayGrids[0]->Cols(), 6);
  EXPECT_FLOAT_EQ(scene_.swayGrids[0]->Amplitude(6), 0.2f);
  EXPECT_FLOAT_EQ(scene_.swayGrids[0]->Amplitude(17), -0.7f);
  EXPECT_EQ(scene_.eventDue, 0);
  SetProgress(80, 0);
  ASSERT_EQ(scene_.Setup(38, 5), 0);
  EXPECT_EQ(scene_.chapterBankId, 46);
  ASSERT_EQ(scene_.swayGrids.size(), 2u);
  // Entering again with the same picture reloads nothing.
  CWarpGrid* first = scene_.swayGrids[0];
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  EXPECT_EQ(scene_.swayGrids[0], first);
}

TEST_F(MapSceneTest, FailedLoadIsReturnedAndRetriedByTheNextSetup) {
  SetFolder(g_exeFolder, (scratch_ / "nowhere").string() + "/");
  SetProgress(50, 0);
  EXPECT_NE(scene_.Setup(38, 5), 0);
  EXPECT_EQ(scene_.chapterBankId, -1);
  EXPECT_TRUE(scene_.swayGrids.empty());
  // The next set-up tries again instead of taking the picture for loaded.
  EXPECT_NE(scene_.Setup(38, 5), 0);
  if (!hasContent_) return;
  SetFolder(g_exeFolder, kGameFolder.string() + "/");
  EXPECT_EQ(scene_.Setup(38, 5), 0);
  EXPECT_EQ(scene_.chapterBankId, 45);
  EXPECT_EQ(scene_.swayGrids.size(), 1u);
}

TEST_F(MapSceneTest, ModeAndShapeButtonsAreExclusive) {
  REQUIRE_CONTENT();
  g_saveBlock[SaveSlot::GameMode] = 0;
  g_saveBlock[SaveSlot::ShapeChoice] = 0;
  SetProgress(5, 0);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 1.0f;
  Press(3);  // mixed shapes while hexagonal is selected
  EXPECT_EQ(g_saveBlock[SaveSlot::ShapeChoice], 1);
  EXPECT_EQ(scene_.activated[2], 0.0f);
  EXPECT_EQ(scene_.activated[3], 1.0f);
  Press(7);  // mode 2
  EXPECT_EQ(g_saveBlock[SaveSlot::GameMode], 2);
  for (int i = 5; i <= 8; ++i) EXPECT_EQ(scene_.activated[i], i == 7 ? 1.0f : 0.0f) << i;
  g_mouseX = g_mouseY = -100;
  Run(0.2f);
  EXPECT_EQ(scene_.glow[2], 0.0f);  // hexagonal's glow rose back
  EXPECT_EQ(scene_.glow[5], 0.0f);
  EXPECT_EQ(scene_.glow[3], -1.0f);
  EXPECT_EQ(scene_.glow[7], -1.0f);
  EXPECT_FALSE(g_transitionRunning);
}

TEST_F(MapSceneTest, OverlayOpensFromItsHotspotAndAnyPressClosesIt) {
  REQUIRE_CONTENT();
  SetProgress(5, 0);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 1.0f;
  g_mouseX = 10;
  g_mouseY = 10;
  g_leftButton = 1;
  scene_.Update(0.01f, 0.0f, false);
  EXPECT_EQ(scene_.overlayOpen, 1);
  // A press on the Play button while the overlay is open only closes it.
  Press(Roles().map.playButton);
  EXPECT_EQ(scene_.overlayOpen, 0);
  EXPECT_EQ(scene_.activated[Roles().map.playButton], 0.0f);
}

TEST_F(MapSceneTest, OpenWindowFreezesTheMap) {
  REQUIRE_CONTENT();
  SetProgress(5, 0);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 0.5f;
  float x = 0, y = 0, r = 0;
  ASSERT_TRUE(scene_.ButtonCircle(Roles().map.playButton, x, y, r));
  g_mouseX = static_cast<int>(x);
  g_mouseY = static_cast<int>(y);
  g_interfaceManager.windows.push_back(new CInterfaceWindow);
  g_leftButton = 1;
  scene_.Update(0.1f, 0.0f, false);
  EXPECT_EQ(scene_.fade, 0.5f);
  EXPECT_EQ(scene_.glow[Roles().map.playButton], 0.0f);
  EXPECT_EQ(scene_.activated[Roles().map.playButton], 0.0f);
  // Once the window is gone the same frame moves the map.
  delete g_interfaceManager.windows.back();
  g_interfaceManager.windows.pop_back();
  scene_.Update(0.1f, 0.0f, false);
  EXPECT_GT(scene_.fade, 0.5f);
  EXPECT_EQ(scene_.activated[Roles().map.playButton], 1.0f);
}

// A hint or dialogue that opens while the pointer rests on a button holds the map from that very
// frame: the button asks for no tooltip over the window's text, and a press then takes no button.
TEST_F(MapSceneTest, WindowOpeningUnderTheRestingPointerHoldsTheMapAtOnce) {
  REQUIRE_CONTENT();
  struct Case {
    int level, window, button;
    bool press;
  };
  const MapRoles& map = Roles().map;
  const int swap = map.firstModeButton + 2;
  for (const Case c : {Case{0, 66, map.playButton, false}, Case{2, 63, swap, false},
                       Case{2, 63, map.playButton, true}, Case{1, 26, map.playButton, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", button " + std::to_string(c.button));
    g_saveBlock[63] = g_saveBlock[66] = 0;
    g_saveBlock[78] = 0;
    SetProgress(c.level, 0);
    ASSERT_EQ(scene_.Setup(38, 3), 0);
    scene_.fade = 1.0f;
    g_interfaceManager.ClearTooltip();
    float x = 0, y = 0, r = 0;
    ASSERT_TRUE(scene_.ButtonCircle(c.button, x, y, r));
    g_mouseX = static_cast<int>(x);
    g_mouseY = static_cast<int>(y);
    g_leftButton = c.press ? 1 : 0;
    scene_.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
    ASSERT_NE(g_interfaceManager.FindWindow(c.window), nullptr);
    EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);
    EXPECT_EQ(scene_.activated[c.button], 0.0f);
    EXPECT_FALSE(g_transitionRunning);
    // Frames go on with the pointer still resting there: no tooltip ever shows over the window.
    for (int i = 0; i < 150; ++i) {
      g_interfaceManager.Update(0.01f, 0.0);
      scene_.Update(0.01f, 0.0f, false);
      ASSERT_EQ(g_interfaceManager.tooltipAlpha, 0.0f) << "frame " << i;
    }
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
    ResetTransitionGlobals();
  }
}

TEST_F(MapSceneTest, StationBurstAfterAWin) {
  REQUIRE_CONTENT();
  struct Case {
    int level, marker, station;
  };
  // Every scene marker: the mid-chapter stations count only from marker 2.
  const Case cases[] = {{9, 0, 2},  {10, 0, -1}, {15, 2, 8}, {24, 2, 11}, {3, 0, 0},
                        {15, 1, 4}, {15, 3, 8},  {6, -1, 1}, {27, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SetProgress(c.level, c.marker);
    g_effectsManager.Clear();
    scene_.Setup(38, 4);
    ASSERT_EQ(g_mapEntryMode, 1);
    Run(0.2f);  // fading in: nothing yet
    EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
    EXPECT_EQ(g_mapEntryMode, 1);
    Run(0.1f);
    EXPECT_EQ(g_mapEntryMode, 0);
    if (c.station < 0) {
      EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
      continue;
    }
    ASSERT_FALSE(g_effectsManager.SpriteParticles().empty());
    const SpriteParticle& star = *g_effectsManager.SpriteParticles().front();
    EXPECT_EQ(star.x, static_cast<float>(StationPosition(c.station).x));
    EXPECT_EQ(star.y, static_cast<float>(StationPosition(c.station).y));
    EXPECT_EQ(star.layerMask, kEffectsLayerBoardAdditive);
  }
}

// The ambient particles of two finished chapters take their draws one call at a time: a chapter
// light its offsets u and v, its rise w, its rotation speed, its scale; a smoke puff its velocity,
// its position, its scale, its life.
TEST_F(MapSceneTest, AmbientParticlesDrawInTheirOrder) {
  REQUIRE_CONTENT();
  using random_draws::Value;
  SetProgress(48, -1);  // chapter 3: two medallions
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  const auto random = [](float lo, float hi) {
    return [=](float r) { return lo + (hi - lo) * (r / 32767.0f); };
  };
  const auto& particles = g_effectsManager.SpriteParticles();
  auto stream = random_draws::Stream(61, 200);
  g_tick50ms = 1;
  scene_.Update(0.01f, 0.0f, false);
  g_tick50ms = 0;
  ASSERT_EQ(particles.size(), 2u);
  int first = -1;  // the first light's first draw
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto u = random(-10.0f, 10.0f), v = random(-10.0f, 10.0f), w = random(0.0f, 10.0f);
    const std::vector<Value> light = {
        {"u", [=](float r) { return 385.0f + 60.0f * i + u(r); },
         [](const SpriteParticle& p) { return p.x; }},
        {"v", [=](float r) { return 412.0f + v(r); }, [](const SpriteParticle& p) { return p.y; }},
        {"w", [=](float r) { return -20.0f - w(r); }, [](const SpriteParticle& p) { return p.vy; }},
        {"rotation speed", random(-4.0f, 4.0f), [](const SpriteParticle& p) { return p.rotationSpeed; }},
        {"scale", random(0.8f, 1.2f), [](const SpriteParticle& p) { return p.scale; }},
    };
    const int at = random_draws::Locate(stream, *particles[static_cast<std::size_t>(i)], light);
    if (i == 0) first = at;
    EXPECT_GE(at, 0);
    EXPECT_EQ(at, first + 5 * i);
  }

  g_effectsManager.Clear();
  stream = random_draws::Stream(67, 200);
  g_tick500ms = 1;
  scene_.Update(0.01f, 0.0f, false);
  g_tick500ms = 0;
  struct Chimney {
    float x, spread, y;
  };
  const Chimney chimneys[5] = {{380, 25, 430}, {380, 25, 430}, {490, 5, 420}, {557, 5, 423}, {621, 5, 392}};
  ASSERT_EQ(particles.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Chimney c = chimneys[i];
    const auto x = random(-c.spread, c.spread), y = random(0.0f, 20.0f);
    const std::vector<Value> smoke = {
        {"velocity x", random(-3.0f, 3.0f), [](const SpriteParticle& p) { return p.vx; }},
        {"velocity y", random(40.0f, 50.0f), [](const SpriteParticle& p) { return p.vy; }},
        {"x", [=](float r) { return c.x + x(r); }, [](const SpriteParticle& p) { return p.x; }},
        {"y", [=](float r) { return c.y + y(r); }, [](const SpriteParticle& p) { return p.y; }},
        {"scale", random(1.0f, 1.4f), [](const SpriteParticle& p) { return p.scale; }},
        {"life", random(3.0f, 5.0f), [](const SpriteParticle& p) { return p.life; }},
    };
    const int at = random_draws::Locate(stream, *particles[static_cast<std::size_t>(i)], smoke);
    if (i == 0) first = at;
    EXPECT_GE(at, 0);
    EXPECT_EQ(at, first + 6 * i);
  }
}

TEST_F(MapSceneTest, ChapterChangeTiming) {
  REQUIRE_CONTENT();
  // Chapter 1's closing scene is over and chapter 2 begins.
  SetProgress(24, -1);
  ASSERT_EQ(scene_.Setup(38, 6), 0);
  EXPECT_EQ(g_mapEntryMode, 2);
  EXPECT_EQ(scene_.chapterBankId, 43);  // the old chapter's picture stays for now
  EXPECT_EQ(scene_.MedallionCount(), 0);
  int steps = 0;
  do {
    scene_.Update(0.01f, 0.0f, false);
    ++steps;
    if (steps == 1) {
      EXPECT_EQ(scene_.sequence, 1);
      EXPECT_EQ(scene_.overlayOpen, 1);
    }
  } while (scene_.phase == 0 && steps < 1000);
  EXPECT_NEAR(steps * 0.01f, 2.0f, 0.03f);  // two seconds of phase 0
  EXPECT_EQ(scene_.phase, 1);
  EXPECT_EQ(scene_.chapterBankId, 43);
  g_effectsManager.Clear();
  steps = 0;
  do {
    scene_.Update(0.01f, 0.0f, false);
    ++steps;
  } while (scene_.phase == 1 && steps < 1000);
  EXPECT_NEAR(steps * 0.01f, 0.25f, 0.02f);  // a quarter second of phase 1, then the new chapter
  EXPECT_EQ(scene_.sequence, 1);
  EXPECT_EQ(scene_.phase, 2);
  EXPECT_EQ(scene_.overlayOpen, 1);
  EXPECT_EQ(scene_.chapterBankId, 44);
  // Half a second of phase 2 while the flash fades, the interface still away; then the interface
  // comes back and chapter 2's dialogue opens (once).
  ASSERT_EQ(g_saveBlock[74], 0);
  const int phaseTwoSteps = [&] {
    int n = 0;
    while (scene_.sequence == 1 && n < 1000) {
      scene_.Update(0.01f, 0.0f, false);
      ++n;
    }
    return n;
  }();
  EXPECT_NEAR(phaseTwoSteps * 0.01f, 0.5f, 0.02f);
  EXPECT_EQ(scene_.phase, 0);
  EXPECT_EQ(scene_.overlayOpen, 0);
  EXPECT_EQ(scene_.fade, 0.0f);
  EXPECT_EQ(g_saveBlock[74], 1);
  EXPECT_EQ(g_saveBlock[76], 0);
  EXPECT_EQ(g_saveBlock[77], 0);
  EXPECT_EQ(scene_.MedallionCount(), 1);
  // The flash and the star burst at the new medallion, in chapter 1's colour.
  bool coloured = false;
  for (const auto& p : g_effectsManager.SpriteParticles())
    coloured = coloured || (p->x == 385.0f && p->y == 412.0f && (p->colour & 0xFFFFFF) == 0xE5E5F1);
  EXPECT_TRUE(coloured);
}

TEST_F(MapSceneTest, ChapterChangeWithoutAFinishedChapterBurstsNothing) {
  REQUIRE_CONTENT();
  SetProgress(0, -1);
  ASSERT_EQ(scene_.Setup(38, 6), 0);
  ASSERT_EQ(g_mapEntryMode, 2);
  Run(2.8f);  // 2 s of phase 0, 0.25 s of phase 1, 0.5 s of phase 2
  EXPECT_EQ(scene_.sequence, 0);
  EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
}

// Drawing: counts the draws of one frame's first piece, recognised by its source rectangle.
class MapSceneDrawTest : public MapSceneTest {
 protected:
  // The draws of the frame's first piece; -1 when the frame has no piece.
  int CountDraws(const CSpriteBank& bank, int animation, int frame) {
    const Composite* c = bank.GetAnimationComposite(animation, frame);
    if (!c || c->pieces.empty()) return -1;
    return static_cast<int>(DrawsOf(bank, animation, frame).size());
  }
  std::vector<platform::RecordedSpriteCall> DrawsOf(const CSpriteBank& bank, int animation, int frame) {
    std::vector<platform::RecordedSpriteCall> out;
    const Composite* c = bank.GetAnimationComposite(animation, frame);
    if (!c || c->pieces.empty()) return out;
    const ImageRect* ir = bank.GetImageRect(bank.GetPiece(c->pieces[0])->imageRect);
    for (const auto& d : sprite_.Draws())
      if (d.hasSrc && d.src.left == ir->source.left && d.src.top == ir->source.top &&
          d.src.right == ir->source.right && d.src.bottom == ir->source.bottom &&
          d.texture == bank.Textures().GetTexture(ir->textureIndex))
        out.push_back(d);
    return out;
  }
  void Render() {
    g_pSprite = &sprite_;
    sprite_.Begin(0);
    sprite_.Clear();
    scene_.Render(0.0f, 0.0f, false);
    sprite_.End();
  }
  platform::RecordingSprite sprite_;
};

TEST_F(MapSceneDrawTest, ModeMarksComeFromTheLevelsMaskSlotOnly) {
  REQUIRE_CONTENT();
  g_saveBlock[SaveSlot::ShapeChoice] = 0;
  SetProgress(95, 2);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 1.0f;
  g_saveBlock[SaveSlot::LevelMasks + 95] = 0xF0;  // every mode won on hexagonal boards
  Render();
  EXPECT_EQ(CountDraws(scene_.menuBank, 7, 1), 4);
  // Level 96 has no mask slot: the reserved slot after the masks is not read as one.
  SetProgress(96, 2);
  g_saveBlock[SaveSlot::LevelMasks + 96] = 0xF0;
  Render();
  EXPECT_EQ(CountDraws(scene_.menuBank, 7, 1), 0);
}

TEST_F(MapSceneDrawTest, StationPicturesComeFromTheChapterSet) {
  REQUIRE_CONTENT();
  SetProgress(14, 2);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 1.0f;
  g_back.OnCreateDevice(device_, nullptr);
  ASSERT_EQ(g_back.SetState(CBack::INGAME, 0, 14), 0);
  ASSERT_NE(CMapScene::StationBank(), nullptr);
  Render();
  // Lit stations 0-7 have their glow; station 8, one third done... two levels won of three, is
  // half lit: its glow is cut to two thirds of its width.
  EXPECT_EQ(CountDraws(scene_.menuBank, 3, 1), 8);
  CSpriteInstance glow;
  glow.Set(3, 0, 0);
  glow.frame = 1;
  const int w = glow.Width(scene_.menuBank);
  const POINT s8 = StationPosition(8);
  bool clipped = false;
  for (const auto& d : sprite_.Draws())
    clipped = clipped || (d.position.x == s8.x - 20 && d.position.y == s8.y - 20 &&
                          d.src.right - d.src.left == w * 2 / 3);
  EXPECT_TRUE(clipped);
  // Each of the twelve stations shows its picture from the chapter set (slot animations 3-5).
  for (int i = 0; i < 12; ++i) EXPECT_GE(CountDraws(g_back.bank, 3 + i / 4, i % 4), 1) << i;
  g_back.ReleaseResources();
  g_back.OnDestroyDevice();
}

// Game A's station column: each station's picture from the chapter set at its place in the
// column, at 0.55 of its size, white when lit and grey otherwise, a lit one over its glow.
TEST_F(MapSceneDrawTest, StationColumnStandsAtItsPlacesAtItsScale) {
  REQUIRE_CONTENT();
  SetProgress(14, 2);  // stations 0-7 lit, 8-11 open
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 1.0f;
  g_back.OnCreateDevice(device_, nullptr);
  ASSERT_EQ(g_back.SetState(CBack::INGAME, 0, 14), 0);
  const CSpriteBank* stations = CMapScene::StationBank();
  ASSERT_NE(stations, nullptr);
  Render();
  const auto glows = DrawsOf(scene_.menuBank, 3, 1);
  const Composite* glowFrame = scene_.menuBank.GetAnimationComposite(3, 1);
  ASSERT_TRUE(glowFrame && !glowFrame->pieces.empty());
  const SpritePiece* glowPiece = scene_.menuBank.GetPiece(glowFrame->pieces[0]);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const int row = i % 4;
    const float x = row == 1 || row == 2 ? 748.0f : 780.0f;
    const float y = static_cast<float>(27 + 31 * row + 158 * (i / 4) + (row >= 2 ? 15 : 0));
    const Composite* c = stations->GetAnimationComposite(3 + i / 4, row);
    ASSERT_TRUE(c && !c->pieces.empty());
    const SpritePiece* first = stations->GetPiece(c->pieces[0]);
    const auto draws = DrawsOf(*stations, 3 + i / 4, row);
    ASSERT_FALSE(draws.empty());
    for (const auto& d : draws) {
      EXPECT_FLOAT_EQ(d.transform._11, 0.55f);
      EXPECT_FLOAT_EQ(d.transform._22, 0.55f);
      // The frame's origin on the screen.
      EXPECT_FLOAT_EQ(d.transform._41 + 0.55f * (d.position.x - static_cast<float>(first->dx)), x);
      EXPECT_FLOAT_EQ(d.transform._42 + 0.55f * (d.position.y - static_cast<float>(first->dy)), y);
    }
    EXPECT_EQ(draws[0].color, i < 8 ? 0xFFFFFFFFu : 0xB24C4C4Cu);
    const bool glow = std::any_of(glows.begin(), glows.end(), [&](const auto& d) {
      return d.transform._11 == 1.0f && d.position.x == x - 20 + static_cast<float>(glowPiece->dx) &&
             d.position.y == y - 20 + static_cast<float>(glowPiece->dy);
    });
    EXPECT_EQ(glow, i < 8);
  }
  g_back.ReleaseResources();
  g_back.OnDestroyDevice();
}

// From the main menu to the map: Swap on hexagonal boards, then Play loads that level so.
TEST_F(MapSceneTest, MenuToMapToPlayLoadsTheLevelInTheChosenModeAndShape) {
  REQUIRE_CONTENT();
  // The shell's own objects take part here.
  g_back.OnCreateDevice(device_, nullptr);
  g_mapScene.OnCreateDevice(device_, nullptr);
  g_effectsManager.OnCreateDevice(device_);
  g_saveBlock[SaveSlot::GameMode] = 0;
  g_saveBlock[SaveSlot::ShapeChoice] = 2;
  SetProgress(4, 0);
  SetScreenState(3, 0, 0);
  SetScreenState(5, 0, 0);
  ASSERT_EQ(g_screenState, 5);
  g_interfaceManager.CloseAll(true);  // no profile window in the way
  g_interfaceManager.Update(0.01f, 0.0);
  ASSERT_EQ(g_mapScene.chapterBankId, 43);
  auto press = [](int button) {
    float x = 0, y = 0, r = 0;
    ASSERT_TRUE(g_mapScene.ButtonCircle(button, x, y, r));
    g_mouseX = static_cast<int>(x);
    g_mouseY = static_cast<int>(y);
    g_leftButton = 1;
    g_mapScene.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
  };
  for (int i = 0; i < 30; ++i) g_mapScene.Update(0.01f, 0.0f, false);  // fade in
  press(7);                                                            // Swap
  press(2);                                                            // hexagonal
  press(Roles().map.playButton);
  for (int i = 0; i < 30 && !g_transitionRunning; ++i) g_mapScene.Update(0.01f, 0.0f, false);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 4);
  EXPECT_EQ(g_transitionArg1, 4);
  EXPECT_EQ(g_saveBlock[SaveSlot::GameMode], 2);
  EXPECT_EQ(g_saveBlock[SaveSlot::ShapeChoice], 0);
  for (int i = 0; i < 500 && g_screenState != 4; ++i) UpdateTransition(0.02f);
  ASSERT_EQ(g_screenState, 4);
  EXPECT_EQ(g_board.mode, 2);
  EXPECT_EQ(g_board.shape, Hex);
  CBoard expected;
  ASSERT_EQ(expected.LoadLevel(2, Hex, 4), 0);
  EXPECT_GT(g_board.columns, 0);
  EXPECT_EQ(g_board.columns, expected.columns);
  EXPECT_EQ(g_board.rows, expected.rows);
  // Leaving the map for play released its banks.
  EXPECT_EQ(g_mapScene.chapterBankId, -1);
  for (int i = 0; i < 500 && g_transitionRunning; ++i) UpdateTransition(0.02f);
  g_board.Clear();
  g_board.ClearEvents();
  g_back.ReleaseResources();
  g_back.OnDestroyDevice();
  g_mapScene.OnDestroyDevice();
  g_effectsManager.OnDestroyDevice();
}

}  // namespace

namespace {

TEST_F(MapSceneDrawTest, MenuViewDrawsOnlyThePictureAndNewGameShowsNothingLit) {
  REQUIRE_CONTENT();
  SetProgress(0, -1);
  ASSERT_EQ(scene_.Setup(38, 3), 0);
  scene_.fade = 1.0f;
  g_pSprite = &sprite_;
  sprite_.Begin(0);
  scene_.Render(0.0f, 1.0f, true);
  sprite_.End();
  EXPECT_EQ(sprite_.misuse, 0);
  EXPECT_EQ(scene_.fade, 0.7f);
  EXPECT_GE(CountDraws(scene_.chapterBank, 0, 0), 1);
  EXPECT_EQ(CountDraws(scene_.menuBank, 4, 0), 0);  // no buttons behind the menu
  // The map view of a new game: buttons, no lit station, an empty bar.
  Render();
  EXPECT_EQ(sprite_.misuse, 0);
  EXPECT_EQ(CountDraws(scene_.menuBank, 4, 0), 1);
  EXPECT_EQ(CountDraws(scene_.menuBank, 3, 1), 0);
  EXPECT_EQ(CountDraws(scene_.menuBank, 0, 1), 0);
  // Half-way through the chapter the bar holds a part of its fill.
  SetProgress(12, 2);
  Render();
  EXPECT_EQ(CountDraws(scene_.menuBank, 0, 1), 0);  // its top is cut, so the source differs
  bool half = false;
  CSpriteInstance fill;
  fill.Set(0, 0, 0);
  fill.frame = 1;
  const int h = fill.Height(scene_.menuBank);
  for (const auto& d : sprite_.Draws())
    half =
        half || (d.hasSrc && d.src.bottom - d.src.top == h * 12 / 96 && d.position.y == 72 + h - h * 12 / 96);
  EXPECT_TRUE(half);
}

}  // namespace
