// Game B's chapter map: set-up, stations, the Play decision, the entry celebrations, the chapter
// book's steps and the drawing of the book, the stations and the bar, with game B's built content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "scratch_dir.h"
#include "tests/random_draws.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
constexpr int kMapBank = 23;

void SetFolder(WCHAR* dst, const std::string& s) {
  std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

// A game-B map scene of its own over the save block, with game B's built content, its string
// table and a recording device and sprite. Every global it touches is put back afterwards.
class MapSceneBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    savedState_ = g_screenState;
    scratch_ = ScratchDir("map_scene_b");
    fs::create_directories(scratch_);
    SetFolder(g_exeFolder, kGameFolder.string() + "/");
    SetFolder(g_tempFilePath, (scratch_ / "data.tmp").string());
    SetFolder(g_userDataFolder, scratch_.string() + "/");
    hasContent_ = fs::exists(kGameFolder / "Resources" / "media.sfp");
    if (hasContent_) {
      ASSERT_TRUE(LoadStringTable());
    }
    device_ = platform::RecordingDevice::Create();
    scene_.OnCreateDevice(device_, nullptr);
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    g_saveBlock[SaveSlot::SceneMarker] = -1;
    // The map's hints count as seen: no hint window holds the map's update.
    g_saveBlock[62] = g_saveBlock[63] = g_saveBlock[65] = 1;
    // Likewise every dialogue.
    for (int d = SaveSlot::DialogueShown; d <= SaveSlot::DialogueShownLast; ++d) g_saveBlock[d] = 1;
    g_screenState = 5;
    g_mapEntryMode = 0;
    g_mouseX = g_mouseY = -100;
    g_leftButton = 0;
    g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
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
    FreeStringTable();
    g_mapEntryMode = 0;
    g_leftButton = 0;
    g_pSprite = nullptr;
    device_->Release();
    g_screenState = savedState_;
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
    SetEdition(kBrakmereEdition);
  }

  void SetProgress(int level, int marker) {
    g_saveBlock[SaveSlot::Level] = level;
    g_saveBlock[SaveSlot::SceneMarker] = marker;
  }
  // Runs the scene's update for `seconds` in 10 ms steps.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.01f) scene_.Update(0.01f, t, false);
  }
  // One press of the left button at (x, y).
  void PressAt(int x, int y) {
    g_mouseX = x;
    g_mouseY = y;
    g_leftButton = 1;
    scene_.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
  }
  // 10 ms steps until the book's state changes (at most 500).
  int StepsUntilTheBookMoves() {
    const int from = scene_.bookState;
    int steps = 0;
    while (scene_.bookState == from && steps < 500) {
      scene_.Update(0.01f, 0.0f, false);
      ++steps;
    }
    return steps;
  }
  void Press(int button) {
    float x = 0, y = 0, r = 0;
    ASSERT_TRUE(scene_.ButtonCircle(button, x, y, r)) << "button " << button;
    PressAt(static_cast<int>(x), static_cast<int>(y));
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

TEST_F(MapSceneBTest, StationsStandInThreeColumnsOfFour) {
  const POINT expected[12] = {{636, 56},  {636, 116}, {636, 176}, {636, 236}, {700, 56},  {700, 116},
                              {700, 176}, {700, 236}, {764, 56},  {764, 116}, {764, 176}, {764, 236}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(StationPosition(i).x, expected[i].x) << i;
    EXPECT_EQ(StationPosition(i).y, expected[i].y) << i;
  }
  EXPECT_EQ(CMapScene::ButtonCount(), 8);
}

TEST_F(MapSceneBTest, SetupMarksChoicesTextsAndEntry) {
  REQUIRE_CONTENT();
  g_saveBlock[SaveSlot::GameMode] = 2;
  g_saveBlock[SaveSlot::ShapeChoice] = 1;
  g_saveBlock[SaveSlot::Score] = 4321;
  SetProgress(5, 0);
  scene_.bookState = kBookOpen;
  scene_.bookTimer = 0.5f;
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  EXPECT_TRUE(scene_.menuBank.IsLoaded());
  for (int i = 0; i < 10; ++i) {
    const bool selected = i == 3 || i == 6;  // mode 2, mixed boards
    EXPECT_EQ(scene_.activated[i], selected ? 1.0f : 0.0f) << i;
    EXPECT_EQ(scene_.glow[i], selected ? -1.0f : 0.0f) << i;
  }
  EXPECT_EQ(scene_.bookState, kBookClosed);
  EXPECT_EQ(scene_.bookTimer, 0.0f);
  EXPECT_EQ(scene_.stationText, 210);
  EXPECT_EQ(scene_.eventDue, 0);
  EXPECT_EQ(Narrow(GetGameString(47).text), "4321");
  EXPECT_EQ(Narrow(GetGameString(48).text), Narrow(GetGameString(69).text) + " 6");
  EXPECT_EQ(g_mapEntryMode, 0);

  // A mid-chapter scene is due; the entry is read from the state left, whatever the marker.
  SetProgress(12, 1);
  scene_.Setup(kMapBank, 6);
  EXPECT_EQ(scene_.eventDue, 1);
  EXPECT_EQ(Narrow(GetGameString(48).text), Narrow(GetGameString(164).text) + " 1 - 3");
  EXPECT_EQ(g_mapEntryMode, 2);
  EXPECT_EQ(scene_.stationText, 213);
  scene_.Setup(kMapBank, 4);
  EXPECT_EQ(g_mapEntryMode, 1);

  // Out-of-range choices select nothing; mode 3 does not exist in this game.
  g_saveBlock[SaveSlot::GameMode] = 3;
  g_saveBlock[SaveSlot::ShapeChoice] = -1;
  scene_.Setup(kMapBank, 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scene_.activated[i], 0.0f) << i;

  scene_.ReleaseResources();
  EXPECT_FALSE(scene_.menuBank.IsLoaded());
}

TEST_F(MapSceneBTest, MissingBankStillSetsUpTheScene) {
  SetFolder(g_exeFolder, (scratch_ / "nowhere").string() + "/");
  SetProgress(9, 0);
  EXPECT_NE(scene_.Setup(kMapBank, 4), 0);
  EXPECT_FALSE(scene_.menuBank.IsLoaded());
  EXPECT_EQ(scene_.stationText, 212);
  EXPECT_EQ(g_mapEntryMode, 1);
  // Without its bank the map has no buttons to hit, and its update and drawing are harmless.
  float x = 0, y = 0, r = 0;
  EXPECT_FALSE(scene_.ButtonCircle(Roles().map.playButton, x, y, r));
  Run(0.1f);
  EXPECT_EQ(scene_.bookState, kBookLifting);
  platform::RecordingSprite sprite;
  g_pSprite = &sprite;
  sprite.Begin(0);
  scene_.Render(0.0f, 0.0f, false);
  sprite.End();
  EXPECT_EQ(sprite.misuse, 0);
}

TEST_F(MapSceneBTest, PlayDecision) {
  struct Case {
    int level, marker, target, a, b;
  };
  const Case cases[] = {
      {0, -1, 6, 6, -1},    // the first chapter's opening scene
      {12, 0, 6, 7, 0},     // the first mid-chapter scene
      {12, 1, 6, 7, 1},     // the second
      {12, 2, 4, 12, 0},    // both seen: level 12
      {24, 2, 6, 7, 2},     // the closing scene of chapter 1
      {24, -1, 6, 10, -1},  // chapter 2's opening scene
      {60, 0, 6, 15, 0},    // chapter 3's first mid-chapter scene
      {5, 0, 4, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.marker));
    SetProgress(c.level, c.marker);
    ResetTransitionGlobals();
    scene_.activated[Roles().map.playButton] = 1.0f;
    scene_.glow[Roles().map.playButton] = -1.0f;
    scene_.Update(0.01f, 0.0f, false);
    ASSERT_TRUE(g_transitionRunning);
    EXPECT_EQ(g_transitionTarget, c.target);
    EXPECT_EQ(g_transitionArg1, c.a);
    EXPECT_EQ(g_transitionArg2, c.b);
  }
  // Button 0 is Back, to the main menu.
  ResetTransitionGlobals();
  scene_.activated[Roles().map.playButton] = 0.0f;
  scene_.glow[Roles().map.playButton] = 0.0f;
  scene_.activated[Roles().map.backButton] = 1.0f;
  scene_.glow[Roles().map.backButton] = -1.0f;
  scene_.Update(0.01f, 0.0f, false);
  EXPECT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 3);
}

TEST_F(MapSceneBTest, ModeAndShapeButtonsAreExclusive) {
  REQUIRE_CONTENT();
  g_saveBlock[SaveSlot::GameMode] = 0;
  g_saveBlock[SaveSlot::ShapeChoice] = 0;
  SetProgress(5, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  Press(3);  // mode 2
  EXPECT_EQ(g_saveBlock[SaveSlot::GameMode], 2);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(scene_.activated[i], i == 3 ? 1.0f : 0.0f) << i;
  Press(7);  // rectangular boards
  EXPECT_EQ(g_saveBlock[SaveSlot::ShapeChoice], 2);
  for (int i = 5; i <= 7; ++i) EXPECT_EQ(scene_.activated[i], i == 7 ? 1.0f : 0.0f) << i;
  g_mouseX = g_mouseY = -100;
  Run(0.2f);
  EXPECT_EQ(scene_.glow[1], 0.0f);
  EXPECT_EQ(scene_.glow[5], 0.0f);
  EXPECT_EQ(scene_.glow[3], -1.0f);
  EXPECT_EQ(scene_.glow[7], -1.0f);
  EXPECT_EQ(scene_.activated[Roles().map.playButton], 0.0f);
  EXPECT_FALSE(g_transitionRunning);
}

TEST_F(MapSceneBTest, BookOpensAndClosesInThreeOneSecondSteps) {
  REQUIRE_CONTENT();
  SetProgress(7, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  // Hovering rocks the closed book: its clock climbs to 1 in half a second and falls back.
  g_mouseX = 700;
  g_mouseY = 350;
  Run(0.25f);
  EXPECT_NEAR(scene_.bookTimer, 0.5f, 0.03f);
  Run(0.5f);
  EXPECT_EQ(scene_.bookTimer, 1.0f);
  g_mouseX = g_mouseY = -100;
  Run(0.6f);
  EXPECT_EQ(scene_.bookTimer, 0.0f);
  EXPECT_EQ(scene_.bookState, kBookClosed);
  // A press elsewhere leaves it closed; a press on it opens it.
  PressAt(300, 300);
  EXPECT_EQ(scene_.bookState, kBookClosed);
  PressAt(700, 350);
  EXPECT_EQ(scene_.bookState, kBookLifting);
  for (int step : {kBookTurning, kBookOpening, kBookOpen}) {
    EXPECT_NEAR(StepsUntilTheBookMoves(), 100, 1);
    EXPECT_EQ(scene_.bookState, step);
  }
  Run(2.0f);
  EXPECT_EQ(scene_.bookState, kBookOpen);
  // Any press closes it, in three steps as well.
  PressAt(100, 100);
  EXPECT_EQ(scene_.bookState, kBookClosing1);
  EXPECT_EQ(scene_.bookTimer, 1.0f);
  for (int step : {kBookClosing2, kBookClosing3, kBookClosed}) {
    EXPECT_NEAR(StepsUntilTheBookMoves(), 100, 1);
    EXPECT_EQ(scene_.bookState, step);
  }
  EXPECT_EQ(scene_.bookTimer, 0.0f);
}

// While the book stands over the map, the buttons under it ask for no tooltip and a press closes
// the book without pressing the button under the pointer.
TEST_F(MapSceneBTest, TheBookOverTheMapHidesTheButtonsUnderIt) {
  REQUIRE_CONTENT();
  const MapRoles& map = Roles().map;
  const int mode = map.firstModeButton + 2, play = map.playButton;
  struct Case {
    int bookState;
    bool buttonsTakeThePointer;
    int bookStateAfterAPress;
  };
  for (const Case c : {Case{kBookClosed, true, kBookClosed}, Case{kBookLifting, false, kBookLifting},
                       Case{kBookOpen, false, kBookClosing1}, Case{kBookClosing2, false, kBookClosing2}}) {
    SCOPED_TRACE("book state " + std::to_string(c.bookState));
    for (const int button : {mode, play}) {
      SCOPED_TRACE("button " + std::to_string(button));
      g_saveBlock[SaveSlot::GameMode] = 0;
      SetProgress(5, 0);
      ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
      g_interfaceManager.ClearTooltip();
      scene_.bookState = c.bookState;
      scene_.bookTimer = 0.5f;
      float x = 0, y = 0, r = 0;
      ASSERT_TRUE(scene_.ButtonCircle(button, x, y, r));
      g_mouseX = static_cast<int>(x);
      g_mouseY = static_cast<int>(y);
      scene_.Update(0.01f, 0.0f, false);
      EXPECT_EQ(g_interfaceManager.requestedTooltip,
                c.buttonsTakeThePointer ? map.buttonTooltips[button] : -1);
      PressAt(g_mouseX, g_mouseY);
      EXPECT_EQ(scene_.bookState, c.bookStateAfterAPress);
      EXPECT_EQ(scene_.activated[button], c.buttonsTakeThePointer ? 1.0f : 0.0f);
      if (button == mode) {
        EXPECT_EQ(g_saveBlock[SaveSlot::GameMode], c.buttonsTakeThePointer ? 2 : 0);
      }
    }
  }
}

TEST_F(MapSceneBTest, ClosingTheBookAtTheStartShowsItsHint) {
  REQUIRE_CONTENT();
  SetProgress(0, 0);
  g_saveBlock[65] = 0;
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  scene_.bookState = kBookClosing3;
  scene_.bookTimer = 0.005f;
  scene_.Update(0.01f, 0.0f, false);
  EXPECT_EQ(scene_.bookState, kBookClosed);
  EXPECT_EQ(g_saveBlock[65], 1);
}

TEST_F(MapSceneBTest, OpenWindowFreezesTheMapAndTheBook) {
  REQUIRE_CONTENT();
  SetProgress(5, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  scene_.bookState = kBookTurning;
  scene_.bookTimer = 0.5f;
  g_interfaceManager.windows.push_back(new CInterfaceWindow);
  PressAt(700, 350);
  Run(1.0f);
  EXPECT_EQ(scene_.bookState, kBookTurning);
  EXPECT_EQ(scene_.bookTimer, 0.5f);
  delete g_interfaceManager.windows.back();
  g_interfaceManager.windows.pop_back();
  Run(0.6f);
  EXPECT_EQ(scene_.bookState, kBookOpening);
}

// A hint that opens while the pointer rests on a button (hint 62 at level 2, or the book's hint
// as it closes) holds the map from that very frame: no tooltip over the hint's text, no press.
TEST_F(MapSceneBTest, HintOpeningUnderTheRestingPointerHoldsTheMapAtOnce) {
  REQUIRE_CONTENT();
  struct Case {
    int level, hint, button;
    bool closingBook, press;
  };
  for (const Case c : {Case{2, 62, 2, false, false}, Case{2, 62, 4, false, true}, Case{0, 65, 6, true, false},
                       Case{0, 65, 4, true, true}}) {
    SCOPED_TRACE("hint " + std::to_string(c.hint) + ", button " + std::to_string(c.button));
    g_saveBlock[c.hint] = 0;
    SetProgress(c.level, 0);
    ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
    if (c.closingBook) {
      scene_.bookState = kBookClosing3;
      scene_.bookTimer = 0.005f;
    }
    g_interfaceManager.ClearTooltip();
    float x = 0, y = 0, r = 0;
    ASSERT_TRUE(scene_.ButtonCircle(c.button, x, y, r));
    g_mouseX = static_cast<int>(x);
    g_mouseY = static_cast<int>(y);
    g_leftButton = c.press ? 1 : 0;
    scene_.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
    ASSERT_NE(g_interfaceManager.FindWindow(c.hint), nullptr);
    EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);
    EXPECT_EQ(scene_.activated[c.button], 0.0f);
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

// The hint that opens at level 2 as the map starts, with the pointer resting on the closed book or
// pressing it: the book neither rocks nor lifts under the hint's text, in that frame or the frames
// after. With the hint seen before, the same frame rocks the book, and the press opens it.
TEST_F(MapSceneBTest, HintOpeningOverTheBookLeavesItStill) {
  REQUIRE_CONTENT();
  struct Case {
    bool hintSeen, press;
    int bookState;
    bool rocks;
  };
  for (const Case c : {Case{false, false, kBookClosed, false}, Case{false, true, kBookClosed, false},
                       Case{true, false, kBookClosed, true}, Case{true, true, kBookLifting, false}}) {
    SCOPED_TRACE(std::string(c.hintSeen ? "hint seen, " : "hint opening, ") +
                 (c.press ? "pressed" : "resting"));
    g_saveBlock[62] = c.hintSeen ? 1 : 0;
    SetProgress(2, 0);
    ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
    ASSERT_EQ(scene_.bookState, kBookClosed);
    g_mouseX = 700;
    g_mouseY = 350;
    ASSERT_TRUE(CMapScene::InHotspot(Roles().map.bookHotspot));
    g_leftButton = c.press ? 1 : 0;
    scene_.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
    EXPECT_EQ(g_interfaceManager.FindWindow(62) == nullptr, c.hintSeen);
    EXPECT_EQ(scene_.bookState, c.bookState);
    EXPECT_EQ(scene_.bookTimer > 0.0f, c.rocks);
    if (!c.hintSeen) {
      for (int i = 0; i < 20; ++i) {
        g_interfaceManager.Update(0.01f, 0.0);
        scene_.Update(0.01f, 0.0f, false);
      }
      EXPECT_EQ(scene_.bookState, kBookClosed);
      EXPECT_EQ(scene_.bookTimer, 0.0f);
    }
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
    ResetTransitionGlobals();
  }
}

TEST_F(MapSceneBTest, NewGameFromItsOpeningSceneOpensTheBookOnTheFirstStation) {
  REQUIRE_CONTENT();
  SetProgress(0, 0);
  g_saveBlock[73] = 0;
  ASSERT_EQ(scene_.Setup(kMapBank, 6), 0);
  EXPECT_EQ(scene_.stationText, 209);
  scene_.Update(0.01f, 0.0f, false);
  EXPECT_EQ(g_mapEntryMode, 0);
  EXPECT_EQ(scene_.bookState, kBookLifting);
  EXPECT_EQ(g_saveBlock[73], 1);  // its dialogue was opened
  EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
}

TEST_F(MapSceneBTest, WonLevelBurstsItsStationAndOpensTheBook) {
  REQUIRE_CONTENT();
  struct Case {
    int level, marker, station, text;
  };
  // Every scene marker: the mid-chapter stations count only from marker 2.
  const Case cases[] = {{3, 0, 0, 210},   {4, 0, -1, 210}, {9, 0, 2, 212},  {15, 2, 8, 214},
                        {24, 2, 11, 217}, {15, 1, 4, 214}, {15, 3, 8, 214}, {6, -1, 1, 211}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SetProgress(c.level, c.marker);
    g_effectsManager.Clear();
    ASSERT_EQ(scene_.Setup(kMapBank, 4), 0);
    EXPECT_EQ(scene_.stationText, c.text);
    scene_.Update(0.01f, 0.0f, false);
    EXPECT_EQ(g_mapEntryMode, 0);
    if (c.station < 0) {
      EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
      EXPECT_EQ(scene_.bookState, kBookClosed);
      continue;
    }
    EXPECT_EQ(scene_.bookState, kBookLifting);
    ASSERT_FALSE(g_effectsManager.SpriteParticles().empty());
    const SpriteParticle& star = *g_effectsManager.SpriteParticles().front();
    EXPECT_EQ(star.x, static_cast<float>(StationPosition(c.station).x));
    EXPECT_EQ(star.y, static_cast<float>(StationPosition(c.station).y));
    EXPECT_EQ(star.layerMask, kEffectsLayerBackAdditive);
  }
}

TEST_F(MapSceneBTest, DialoguesOnEntryByLevelAndScene) {
  REQUIRE_CONTENT();
  struct Case {
    int level, marker, previous, dialogue;
  };
  const Case cases[] = {
      {1, 0, 4, 75},  {12, 0, 4, 78}, {6, 0, 4, 77},  {24, 2, 4, 82}, {90, 2, 4, 98},
      {12, 1, 6, 79}, {36, 1, 6, 86}, {36, 2, 6, 87}, {60, 2, 6, 93}, {84, 1, 6, 97},
      {12, 2, 4, -1}, {12, 2, 6, -1}, {5, 0, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.marker) + " from " +
                 std::to_string(c.previous));
    for (int d = SaveSlot::DialogueShown; d <= SaveSlot::DialogueShownLast; ++d) g_saveBlock[d] = 0;
    SetProgress(c.level, c.marker);
    ASSERT_EQ(scene_.Setup(kMapBank, c.previous), 0);
    scene_.Update(0.01f, 0.0f, false);
    for (int d = SaveSlot::DialogueShown; d <= SaveSlot::DialogueShownLast; ++d)
      EXPECT_EQ(g_saveBlock[d], d == c.dialogue ? 1 : 0) << "dialogue " << d;
    g_interfaceManager.CloseAll(true);
    for (CInterfaceWindow* w : g_interfaceManager.windows) delete w;
    g_interfaceManager.windows.clear();
    g_interfaceManager.topInputWindow = nullptr;
  }
}

TEST_F(MapSceneBTest, NewChapterIsGreetedWithSixStars) {
  REQUIRE_CONTENT();
  SetProgress(24, -1);
  ASSERT_EQ(scene_.Setup(kMapBank, 6), 0);
  const auto stream = random_draws::Stream(59, 1000);
  scene_.Update(0.01f, 0.0f, false);
  EXPECT_EQ(g_mapEntryMode, 0);
  EXPECT_EQ(scene_.bookState, kBookClosed);
  // Each star burst starts with a particle at its centre, on a rising line from (250, 420).
  int near = 0;
  for (int i = 0; i < 6; ++i) {
    for (const auto& p : g_effectsManager.SpriteParticles()) {
      if (std::abs(p->x - (250.0f + 50.0f * i)) <= 20.0f && std::abs(p->y - (420.0f - 45.0f * i)) <= 20.0f) {
        ++near;
        break;
      }
    }
  }
  EXPECT_EQ(near, 6);
  // Each star's centre takes its offset u, then v.
  int star = 0;
  for (const auto& p : g_effectsManager.SpriteParticles()) {
    if (p->sprite.animation != 10) continue;
    SCOPED_TRACE(star);
    const float x = 250.0f + 50.0f * star, y = 420.0f - 45.0f * star;
    const std::vector<random_draws::Value> centre = {
        {"u", [=](float r) { return x + (-20.0f + 40.0f * (r / 32767.0f)); },
         [](const SpriteParticle& s) { return s.x; }},
        {"v", [=](float r) { return y + (-20.0f + 40.0f * (r / 32767.0f)); },
         [](const SpriteParticle& s) { return s.y; }},
    };
    EXPECT_GE(random_draws::Locate(stream, *p, centre), 0);
    ++star;
  }
  EXPECT_EQ(star, 6);
}

float R() {
  return static_cast<float>(std::rand());
}

// The map's ambient light under fixed seeds, draw by draw: on the 1 s tick a rising glow and, on
// half of the ticks, a second one; on the 50 ms tick dust over the land (on 60 % of its draws)
// and a mote of pollen rising from the lantern; on the 25 ms tick of the opening cover a spark.
// The stream after the update shows that nothing else was drawn.
TEST_F(MapSceneBTest, WispsMotesAndSparksDrawInOrder) {
  REQUIRE_CONTENT();
  SetProgress(5, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  const auto& particles = g_effectsManager.SpriteParticles();
  int seconds[2] = {0, 0}, dust[2] = {0, 0};
  for (unsigned n = 1; n <= 30; ++n) {
    const unsigned seed = n * 2654435761u;
    SCOPED_TRACE(seed);
    // The one-second tick.
    g_effectsManager.Clear();
    std::srand(seed);
    g_tick1s = 1;
    scene_.Update(0.01f, 0.0f, false);
    g_tick1s = 0;
    int after = std::rand();
    std::srand(seed);
    std::vector<float> glows;  // x, scale, life per glow
    for (int k = 0; k < 2; ++k) {
      const float x = 340 + R() / 409.5875f;
      const float scale = 2 + R() / 32767.0f;
      const float life = 1.5f + R() / 32767.0f;
      glows.insert(glows.end(), {x, scale, life});
      if (k == 0 && !(std::rand() % 1000 < 500)) break;
    }
    EXPECT_EQ(after, std::rand());
    ASSERT_EQ(particles.size(), glows.size() / 3);
    ++seconds[particles.size() - 1];
    for (size_t i = 0; i < particles.size(); ++i) {
      const SpriteParticle& p = *particles[i];
      EXPECT_EQ(p.sprite.animation, 16);
      EXPECT_EQ(p.sprite.frame, 1);
      EXPECT_EQ(p.colour, 0xCCFFFFFFu);
      EXPECT_EQ(p.layerMask, kEffectsLayerBackAdditive);
      EXPECT_FLOAT_EQ(p.x, glows[3 * i]);
      EXPECT_FLOAT_EQ(p.y, 470.0f);
      EXPECT_FLOAT_EQ(p.vy, -40.0f);
      EXPECT_FLOAT_EQ(p.scale, glows[3 * i + 1]);
      EXPECT_FLOAT_EQ(p.life, glows[3 * i + 2]);
    }

    // The 50 ms tick: dust in the band from (170, 50) along (255, 206), then the pollen.
    g_effectsManager.Clear();
    std::srand(seed);
    g_tick50ms = 1;
    scene_.Update(0.01f, 0.0f, false);
    g_tick50ms = 0;
    after = std::rand();
    std::srand(seed);
    const bool hasDust = R() / 32.767f < 600;
    float dustX = 0, dustY = 0;
    if (hasDust) {
      const float r = R() / 32767.0f;
      const float w = 20 + 40 * r;
      dustX = 170 + r * 255 + R() * w / 32767.0f;
      dustY = 50 + r * 206 + R() * w / 32767.0f;
      for (int k = 0; k < 5; ++k) std::rand();  // velocity, spin, rotation, scale
    }
    const float choice = R() / 32.767f;
    const float vx = R() / 1092.2333f - 15;
    const float vy = -15 - R() / 1092.2333f;
    const float pollenX = 340 + R() / 409.5875f;
    const float pollenY = 470 - R() / 819.175f;
    for (int k = 0; k < 3; ++k) std::rand();  // spin, rotation, scale
    EXPECT_EQ(after, std::rand());
    ASSERT_EQ(particles.size(), hasDust ? 2u : 1u);
    ++dust[hasDust ? 1 : 0];
    if (hasDust) {
      EXPECT_EQ(particles[0]->sprite.animation, 2);
      EXPECT_EQ(particles[0]->colour, 0x66FFFFFFu);
      EXPECT_FLOAT_EQ(particles[0]->x, dustX);
      EXPECT_FLOAT_EQ(particles[0]->y, dustY);
    }
    const SpriteParticle& pollen = *particles.back();
    EXPECT_EQ(pollen.sprite.animation, choice < 600 ? 1 : 2);
    EXPECT_EQ(pollen.colour, choice < 600 ? 0x44FFFFFFu : 0x66FFFFFFu);
    EXPECT_FLOAT_EQ(pollen.vx, vx);
    EXPECT_FLOAT_EQ(pollen.vy, vy);
    EXPECT_FLOAT_EQ(pollen.x, pollenX);
    EXPECT_FLOAT_EQ(pollen.y, pollenY);
    EXPECT_FLOAT_EQ(pollen.life, 4.0f);

    // While the cover swings open, a spark on every 25 ms tick: drift, speed, y, spin, scale.
    g_effectsManager.Clear();
    scene_.bookState = kBookOpening;
    scene_.bookTimer = 0;
    std::srand(seed);
    g_tick25ms = 1;
    scene_.Update(0.01f, 0.0f, false);
    g_tick25ms = 0;
    after = std::rand();
    std::srand(seed);
    const float drift = -5 + 10 * (R() / 32767.0f);
    const float speed = 10 + 20 * (R() / 32767.0f);
    const float sparkY = 90 + 400 * (R() / 32767.0f);
    const float spin = -1 + 2 * (R() / 32767.0f);
    const float scale = 0.4f + 0.4f * (R() / 32767.0f);
    EXPECT_EQ(after, std::rand());
    ASSERT_EQ(particles.size(), 1u);
    const SpriteParticle& spark = *particles[0];
    EXPECT_EQ(spark.sprite.animation, 16);
    EXPECT_FLOAT_EQ(spark.x, 690.0f);
    EXPECT_FLOAT_EQ(spark.y, sparkY);
    EXPECT_FLOAT_EQ(spark.vy, -speed);
    EXPECT_FLOAT_EQ(spark.scale, scale);
    EXPECT_FLOAT_EQ(spark.vx, drift);
    EXPECT_FLOAT_EQ(spark.rotationSpeed, spin);
    scene_.bookState = kBookClosed;
  }
  // Both outcomes of each chance were seen.
  EXPECT_GT(seconds[0], 0);
  EXPECT_GT(seconds[1], 0);
  EXPECT_GT(dust[0], 0);
  EXPECT_GT(dust[1], 0);
}

// Into the map through the screen-state switch, choose Swap on hexagonal boards, then Play
// loads that level so; leaving the map releases its bank.
TEST_F(MapSceneBTest, MapToPlayLoadsTheLevelInTheChosenModeAndShape) {
  REQUIRE_CONTENT();
  g_back.OnCreateDevice(device_, nullptr);
  g_mapScene.OnCreateDevice(device_, nullptr);
  g_effectsManager.OnCreateDevice(device_);
  g_saveBlock[SaveSlot::GameMode] = 0;
  g_saveBlock[SaveSlot::ShapeChoice] = 2;
  SetProgress(4, 0);
  g_screenState = 3;
  SetScreenState(5, 0, 0);
  ASSERT_EQ(g_screenState, 5);
  ASSERT_TRUE(g_mapScene.menuBank.IsLoaded());
  ASSERT_NE(CMapScene::StationBank(), nullptr);
  EXPECT_EQ(g_mapScene.stationText, 210);
  auto press = [](int button) {
    float x = 0, y = 0, r = 0;
    ASSERT_TRUE(g_mapScene.ButtonCircle(button, x, y, r));
    g_mouseX = static_cast<int>(x);
    g_mouseY = static_cast<int>(y);
    g_leftButton = 1;
    g_mapScene.Update(0.01f, 0.0f, false);
    g_leftButton = 0;
  };
  press(3);  // Swap
  press(5);  // hexagonal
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
  EXPECT_GT(g_board.columns, 0);
  EXPECT_FALSE(g_mapScene.menuBank.IsLoaded());
  for (int i = 0; i < 500 && g_transitionRunning; ++i) UpdateTransition(0.02f);
  g_board.Clear();
  g_board.ClearEvents();
  g_back.ReleaseResources();
  g_back.OnDestroyDevice();
  g_mapScene.OnDestroyDevice();
  g_effectsManager.OnDestroyDevice();
}

// Drawing: counts the draws of one frame's first piece, recognised by its source rectangle.
class MapSceneBDrawTest : public MapSceneBTest {
 protected:
  void SetUp() override {
    MapSceneBTest::SetUp();
    if (!hasContent_) return;
    g_fonts[3].OnCreateDevice(device_);
    ASSERT_EQ(g_fonts[3].Load(40, 41, nullptr), 0);
  }
  void TearDown() override {
    g_fonts[3].OnDestroyDevice();
    g_fonts[3].OnCreateDevice(nullptr);
    MapSceneBTest::TearDown();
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
  int CountDraws(const CSpriteBank& bank, int animation, int frame) {
    return static_cast<int>(DrawsOf(bank, animation, frame).size());
  }
  int FontDraws() {
    int n = 0;
    for (const auto& d : sprite_.Draws()) n += d.texture == g_fonts[3].Texture() ? 1 : 0;
    return n;
  }
  // Full-screen dark quads drawn this frame and the alpha of the last.
  int DarkQuads(DWORD* alpha) {
    int n = 0;
    for (const auto& d : device_->draws) {
      if (d.method != "DrawPrimitiveUP" || d.fvf != kScreenVertexFvf ||
          d.vertices.size() < sizeof(ScreenVertex))
        continue;
      ScreenVertex v;
      std::memcpy(&v, d.vertices.data(), sizeof v);
      if ((v.colour & 0xFFFFFF) != 0) continue;
      ++n;
      *alpha = v.colour >> 24;
    }
    return n;
  }
  // Draws the map at `level` and `marker` over the chapter background of that level; the bank of
  // the station pictures (null when it is missing).
  const CSpriteBank* RenderStations(int level, int marker) {
    SetProgress(level, marker);
    EXPECT_EQ(scene_.Setup(kMapBank, 3), 0);
    g_back.OnCreateDevice(device_, nullptr);
    EXPECT_EQ(g_back.SetState(CBack::INGAME, 0, level), 0);
    Render();
    return CMapScene::StationBank();
  }
  void Render(float time = 0.0f) {
    g_pSprite = &sprite_;
    device_->draws.clear();
    sprite_.Begin(0);
    sprite_.Clear();
    scene_.Render(0.0f, time, false);
    sprite_.End();
    EXPECT_EQ(sprite_.misuse, 0);
  }
  platform::RecordingSprite sprite_;
};

TEST_F(MapSceneBDrawTest, BookPlacementAndPagesByStep) {
  REQUIRE_CONTENT();
  SetProgress(7, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  DWORD alpha = 0;

  // Closed, hovered: rocking in the corner, its still over it.
  scene_.bookTimer = 1.0f;
  Render(0.3f);
  EXPECT_EQ(g_pageScale, 1.0f);
  EXPECT_EQ(g_pageTranslation.x, 900.0f);
  EXPECT_EQ(g_pageTranslation.y, -150.0f);
  EXPECT_FLOAT_EQ(g_pageRotationA.y, 0.2f * std::sin(1.2f));
  EXPECT_FLOAT_EQ(g_pageRotationB.y, 0.2f * std::sin(1.2f));
  EXPECT_EQ(CountDraws(scene_.menuBank, 2, 6), 1);
  EXPECT_EQ(DarkQuads(&alpha), 0);
  EXPECT_EQ(FontDraws(), 0);

  // Lifting, half-way (eased).
  scene_.bookState = kBookLifting;
  scene_.bookTimer = 0.5f;
  Render();
  EXPECT_FLOAT_EQ(g_pageTranslation.y, 0.0f);
  EXPECT_FLOAT_EQ(g_pageRotationA.z, -0.05f);
  EXPECT_EQ(CountDraws(scene_.menuBank, 2, 7), 1);
  EXPECT_EQ(DarkQuads(&alpha), 0);

  // Turning over on its way to the middle; the map darkens with it.
  scene_.bookState = kBookTurning;
  scene_.bookTimer = 0.5f;
  Render();
  EXPECT_FLOAT_EQ(g_pageScale, 2.5f);
  EXPECT_FLOAT_EQ(g_pageTranslation.x, 450.0f);
  EXPECT_FLOAT_EQ(g_pageRotationB.y, -3.14159265f);
  EXPECT_EQ(DarkQuads(&alpha), 1);
  EXPECT_EQ(alpha, static_cast<DWORD>(0.4f * 255.0f));

  // Closing through the same step runs its clock backwards: the same picture at the same clock.
  scene_.bookState = kBookClosing2;
  Render();
  EXPECT_FLOAT_EQ(g_pageScale, 2.5f);
  EXPECT_FLOAT_EQ(g_pageTranslation.x, 450.0f);

  // The cover swings open over the page with the station's text.
  scene_.bookState = kBookOpening;
  scene_.bookTimer = 0.5f;
  Render();
  EXPECT_EQ(g_pageScale, 4.0f);
  EXPECT_FLOAT_EQ(g_pageRotationB.x, 3.14159265f / 2.0f);
  EXPECT_EQ(g_pageRotationA.x, 0.0f);
  EXPECT_EQ(DarkQuads(&alpha), 1);
  EXPECT_EQ(alpha, 204u);
  EXPECT_EQ(CountDraws(scene_.menuBank, 9, 8), 1);
  EXPECT_GT(FontDraws(), 10);

  // Open: the page, the text and the prompt.
  scene_.bookState = kBookOpen;
  Render();
  EXPECT_FLOAT_EQ(g_pageRotationB.x, 3.14159265f);
  const auto page = DrawsOf(scene_.menuBank, 9, 9);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(CountDraws(scene_.menuBank, 9, 8), 0);
  EXPECT_GT(FontDraws(), 10);
}

TEST_F(MapSceneBDrawTest, StationTextSitsOnThePageAndLongTextsShrink) {
  REQUIRE_CONTENT();
  SetProgress(0, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  scene_.bookState = kBookOpen;
  auto textBox = [&](float* scale, float* top, float* bottom) {
    Render();
    *top = 1e9f;
    *bottom = -1e9f;
    *scale = 0.0f;
    for (const auto& d : sprite_.Draws()) {
      if (d.texture != g_fonts[3].Texture() || d.color != 0xFF000000) continue;
      *scale = d.transform._11;
      const float y0 = d.transform._42 + d.position.y * d.transform._22;
      const float y1 = y0 + static_cast<float>(d.src.bottom - d.src.top) * d.transform._22;
      EXPECT_GE(d.transform._41 + d.position.x * d.transform._11, 440.0f - 0.5f);
      *top = std::min(*top, y0);
      *bottom = std::max(*bottom, y1);
    }
  };
  float scale = 0, top = 0, bottom = 0;
  textBox(&scale, &top, &bottom);
  EXPECT_FLOAT_EQ(scale, 0.75f);
  // Centred in the band from 155 to 465.
  EXPECT_GT(top, 155.0f);
  EXPECT_LT(bottom, 465.0f);
  EXPECT_NEAR((top + bottom) / 2.0f, 310.0f, 0.75f * static_cast<float>(g_fonts[3].lineHeight));

  // A text too tall for the page at 0.75 is set smaller and wider.
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"Lantern light on the river. ";
  g_pStringTable->SetString(scene_.stationText, text.c_str());
  textBox(&scale, &top, &bottom);
  EXPECT_FLOAT_EQ(scale, 0.6f);
}

TEST_F(MapSceneBDrawTest, StationsLitDimmedAndMarked) {
  REQUIRE_CONTENT();
  // Stage 14: stations 0-3 lit, 4-7 open, station 4 shows two of its pieces.
  const CSpriteBank* stations = RenderStations(14, 1);
  ASSERT_NE(stations, nullptr);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const auto draws = DrawsOf(*stations, 3 + i / 4, i % 4);
    if (i >= 8) {
      // Second-half stations stay closed while the mid-chapter scenes are not both seen.
      for (const auto& d : draws) EXPECT_NE(d.color, 0xAA444444u);
      continue;
    }
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].color, i < 4 ? 0xFFFFFFFFu : 0xAA444444u);
    EXPECT_EQ(draws[0].transform._11, 1.0f);  // unscaled
  }
  // Four closed-station markers over stations 8-11, and a finished-scene mark over 0-3.
  EXPECT_EQ(CountDraws(scene_.menuBank, 7, 0), 4);
  EXPECT_EQ(CountDraws(scene_.menuBank, 5, 0), 4);
  EXPECT_EQ(CountDraws(scene_.menuBank, 6, 0), 0);
  g_back.ReleaseResources();
  g_back.OnDestroyDevice();
}

// Game B's own stations, not game A's column: unscaled, in three columns of four, white when lit
// and dark otherwise, the finished-scene marks over them; the station being played shows its won
// pieces again in white.
TEST_F(MapSceneBDrawTest, StationsStandInTheirOwnPlacesUnscaled) {
  REQUIRE_CONTENT();
  const CSpriteBank* stations = RenderStations(14, 2);  // stations 0-7 lit, 8-11 open
  ASSERT_NE(stations, nullptr);
  const Composite* markFrame = scene_.menuBank.GetAnimationComposite(5, 0);
  ASSERT_TRUE(markFrame && !markFrame->pieces.empty());
  const SpritePiece* markPiece = scene_.menuBank.GetPiece(markFrame->pieces[0]);
  const auto marks = DrawsOf(scene_.menuBank, 5, 0);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const float x = static_cast<float>(636 + 64 * (i / 4)), y = static_cast<float>(56 + 60 * (i % 4));
    const Composite* c = stations->GetAnimationComposite(3 + i / 4, i % 4);
    ASSERT_TRUE(c && !c->pieces.empty());
    const SpritePiece* first = stations->GetPiece(c->pieces[0]);
    const auto draws = DrawsOf(*stations, 3 + i / 4, i % 4);
    ASSERT_EQ(draws.size(), i == 8 ? 2u : 1u);
    for (const auto& d : draws) {
      // Unscaled, the frame's origin on the station.
      EXPECT_EQ(d.transform._11, 1.0f);
      EXPECT_EQ(d.transform._22, 1.0f);
      EXPECT_EQ(d.transform._41 + d.position.x - static_cast<float>(first->dx), x);
      EXPECT_EQ(d.transform._42 + d.position.y - static_cast<float>(first->dy), y);
    }
    if (i == 8) {
      EXPECT_EQ(draws[1].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(draws[0].color, i < 8 ? 0xFFFFFFFFu : 0xAA444444u);
    const bool marked = std::any_of(marks.begin(), marks.end(), [&](const auto& d) {
      return d.position.x == x + static_cast<float>(markPiece->dx) &&
             d.position.y == y + static_cast<float>(markPiece->dy);
    });
    EXPECT_EQ(marked, i < 8);
  }
  EXPECT_EQ(marks.size(), 8u);
  g_back.ReleaseResources();
  g_back.OnDestroyDevice();
}

TEST_F(MapSceneBDrawTest, LevelBarFillsWithTheLevel) {
  REQUIRE_CONTENT();
  SetProgress(48, 0);
  ASSERT_EQ(scene_.Setup(kMapBank, 3), 0);
  Render();
  CSpriteInstance fill;
  fill.Set(1, 0, 0);
  fill.frame = 1;
  const int h = fill.Height(scene_.menuBank);
  ASSERT_GT(h, 0);
  const int filled = h / 2;  // level 48 of 96
  const auto glass = DrawsOf(scene_.menuBank, 1, 0);
  ASSERT_EQ(glass.size(), 1u);
  EXPECT_EQ(glass[0].position.y, 54.0f);
  bool cut = false;
  for (const auto& d : sprite_.Draws()) cut = cut || (d.hasSrc && d.src.bottom - d.src.top == filled);
  EXPECT_TRUE(cut);
  const auto marker = DrawsOf(scene_.menuBank, 8, 0);
  ASSERT_EQ(marker.size(), 1u);
  CSpriteInstance m;
  m.Set(8, 0, 0);
  RECT r;
  m.Bounds(&r, scene_.menuBank);
  EXPECT_EQ(marker[0].position.y, static_cast<float>(58 + h - filled + r.top));
}

}  // namespace
