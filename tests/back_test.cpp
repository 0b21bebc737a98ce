// The background object: state changes and their resources, the zoom, the splashes, the loading
// picture, the sepia intro, the main menu and the chapter background.
#include <cmath>
#include <string>

#include "back_fixture.h"
#include "d3dx_image_files.h"
#include "engine/edition_roles.h"
#include "engine/interface_tables.h"
#include "engine/profiles.h"
#include "engine/settings.h"
#include "engine/warp_grid.h"
#include "scenes/map_scene.h"

namespace {

std::string PngBytes() {
  const d3dx_test::Bytes png = d3dx_test::MakePngRgba(4, 4, std::vector<std::uint32_t>(16, 0xFF336699u));
  return std::string(png.begin(), png.end());
}

// The alpha byte of the last recorded sprite draw.
int LastDrawAlpha(const platform::RecordingSprite& sprite) {
  const auto draws = sprite.Draws();
  return draws.empty() ? -1 : static_cast<int>(draws.back().color >> 24);
}

// ---------------------------------------------------------------------------------------------
// States and resources.

TEST_F(BackTest, SameStateAndArgumentsChangeNothingOtherArgumentsReload) {
  ASSERT_EQ(g_back.SetState(CBack::LOADING, 0, 0), 0);
  EXPECT_EQ(g_back.state, CBack::LOADING);
  ASSERT_NE(g_back.picture, nullptr);
  g_back.step = 1;
  g_back.SetZoom(1.1f, 0, 0);
  g_back.zoom = 1.05f;

  EXPECT_EQ(g_back.SetState(CBack::LOADING, 0, 0), 0);
  EXPECT_EQ(g_back.step, 1);  // not entered again
  EXPECT_FLOAT_EQ(g_back.zoom, 1.05f);

  EXPECT_EQ(g_back.SetState(CBack::LOADING, 0, 1), 0);
  EXPECT_EQ(g_back.step, 0);
  EXPECT_FLOAT_EQ(g_back.zoom, 1.0f);
  EXPECT_FLOAT_EQ(g_back.zoomTarget, 1.0f);
  EXPECT_NE(g_back.picture, nullptr);
}

TEST_F(BackTest, FailedStateIsNoneAndTheSameCallTriesAgain) {
  IDirect3DDevice9* device = g_back.device;
  g_back.device = nullptr;
  EXPECT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 1);
  EXPECT_EQ(g_back.state, CBack::NONE);
  EXPECT_EQ(g_back.picture, nullptr);
  EXPECT_NE(
      LogText().find("CBack::Could not load loading texture!(Device is NULL)  Could not change state to "
                     "SEPPIA"),
      std::string::npos);

  g_back.device = device;
  EXPECT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 0);
  EXPECT_EQ(g_back.state, CBack::SEPPIA);
  EXPECT_NE(g_back.picture, nullptr);

  // A device lost and destroyed leaves state 0; the same call then loads again.
  g_back.OnLostDevice();
  g_back.OnDestroyDevice();
  EXPECT_EQ(g_back.state, CBack::NONE);
  EXPECT_EQ(g_back.picture, nullptr);
  ASSERT_GE(g_back.OnCreateDevice(device, nullptr), 0);
  EXPECT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 0);
  EXPECT_NE(g_back.picture, nullptr);
}

TEST_F(BackTest, RefusedBankLeavesStateNoneAndStateChangesEmptyTheBoardEvents) {
  // A program folder without Resources: every bank load fails.
  std::filesystem::remove(root_ / "Resources");
  std::filesystem::create_directories(root_ / "Resources");
  g_board.AddTextEvent(10, 400, 200, 1, 0, 1.0f, 2.0f, 0xFFFFFFFFu);
  EXPECT_NE(g_back.SetState(CBack::MENU, 0, 0), 0);
  EXPECT_EQ(g_back.state, CBack::NONE);
  EXPECT_TRUE(g_back.warpGrids.empty());
  EXPECT_TRUE(g_board.events.empty());
  EXPECT_NE(g_back.SetState(CBack::INGAME, 0, 3), 0);
  EXPECT_EQ(g_back.state, CBack::NONE);
  // Unnamed states load nothing and are only recorded.
  EXPECT_EQ(g_back.SetState(9, 1, 2), 0);
  EXPECT_EQ(g_back.state, 9);
}

TEST_F(BackTest, ChapterBackgroundFollowsTheSavedLevelWithinTheFourChapters) {
  struct Case {
    int level, bank;
  };
  const Case cases[] = {{0, 21}, {30, 25}, {60, 29}, {80, 33}, {5000, 33}, {-48, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    g_saveBlock[SaveSlot::Level] = c.level;
    ASSERT_EQ(g_back.SetState(CBack::INGAME, 0, c.level), 0);
    EXPECT_EQ(g_back.sceneBank, c.bank);
    EXPECT_EQ(g_back.bank.Group(), c.bank);
  }
  // Every marker draws, also one a damaged save holds.
  for (int marker : {-1, 0, 1, 2, 7, -30}) {
    g_saveBlock[SaveSlot::SceneMarker] = marker;
    sprite_.Clear();
    g_back.Render(0.0f);
    EXPECT_FALSE(sprite_.Draws().empty()) << marker;
  }
}

TEST_F(BackTest, ZoomEasesAboutTheScreenCentre) {
  ASSERT_EQ(g_back.SetState(CBack::LOADING, 0, 0), 0);
  g_back.SetZoom(1.1f, 0, 0);
  EXPECT_FLOAT_EQ(g_back.zoom, 1.0f);  // SetZoom only sets the target
  Run(0.36f);
  EXPECT_LT(g_back.zoom, 1.1f);
  Run(0.04f);
  EXPECT_NEAR(g_back.zoom, 1.1f, 1e-5f);
  EXPECT_NEAR(g_back.offsetX, -40.0f, 1e-3f);
  EXPECT_NEAR(g_back.offsetY, -30.0f, 1e-3f);
  Run(1.0f);
  EXPECT_FLOAT_EQ(g_back.zoom, 1.1f);  // never past the target

  // Render sets the zoom as the world transform before and after the state's drawing.
  device_->ClearRecord();
  g_back.Render(0.0f);
  ASSERT_EQ(device_->transformSets.size(), 2u);
  for (const auto& set : device_->transformSets) {
    EXPECT_EQ(set.state, D3DTS_WORLD);
    EXPECT_NEAR(set.matrix._11, 1.1f, 1e-5f);
    EXPECT_NEAR(set.matrix._41, -40.0f, 1e-3f);
    EXPECT_NEAR(set.matrix._42, -30.0f, 1e-3f);
  }

  // A new state starts unzoomed; the focus shifts the picture.
  ASSERT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 0);
  EXPECT_FLOAT_EQ(g_back.zoom, 1.0f);
  g_back.SetZoom(1.0f, 12.0f, -7.0f);
  Run(0.04f);
  EXPECT_FLOAT_EQ(g_back.offsetX, 12.0f);
  EXPECT_FLOAT_EQ(g_back.offsetY, -7.0f);
  // Zooming out eases down at the same pace.
  g_back.zoom = 1.2f;
  Run(0.2f);
  EXPECT_NEAR(g_back.zoom, 1.15f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Splashes.

TEST_F(BackTest, SplashesFadeHoldAndFadeThenTheSepiaIntro) {
  WritePublisherFile("publishers.dat", "x\r\none.png\r\ntwo.png");
  WritePublisherFile("one.png", PngBytes());
  WritePublisherFile("two.png", PngBytes());
  ASSERT_EQ(g_back.SetState(CBack::PUBLISHERS, 0, 0), 0);
  EXPECT_EQ(g_back.splashCount, 2);
  EXPECT_EQ(g_back.splashPhase, 0);

  Run(0.24f);
  g_back.Render(0.0f);
  EXPECT_NEAR(LastDrawAlpha(sprite_), 122, 1);  // 0.48 of the way in
  Run(0.28f);
  EXPECT_EQ(g_back.splashPhase, 1);
  sprite_.Clear();
  g_back.Render(0.0f);
  EXPECT_EQ(LastDrawAlpha(sprite_), 255);
  Run(1.96f);
  EXPECT_EQ(g_back.splashPhase, 1);
  Run(0.08f);
  EXPECT_EQ(g_back.splashPhase, 2);
  Run(0.52f);
  EXPECT_EQ(g_back.splashIndex, 1);
  EXPECT_EQ(g_back.splashPhase, 0);
  EXPECT_EQ(g_back.state, CBack::PUBLISHERS);

  // A held button cuts the hold to the end of the fade-in.
  g_leftButton = 2;
  Run(0.56f);
  EXPECT_EQ(g_back.splashPhase, 2);
  g_leftButton = 0;
  Run(0.52f);
  // The last splash has faded out: the sepia intro, entered directly.
  EXPECT_EQ(g_screenState, 1);
  EXPECT_EQ(g_back.state, CBack::SEPPIA);
  EXPECT_TRUE(g_back.splashNames.empty());
  EXPECT_FALSE(g_transitionRunning);
}

TEST_F(BackTest, KeyOrRightButtonAlsoCutsTheHold) {
  WritePublisherFile("publishers.dat", "one.png\n");
  WritePublisherFile("one.png", PngBytes());
  ASSERT_EQ(g_back.SetState(CBack::PUBLISHERS, 0, 0), 0);
  Run(0.52f);
  ASSERT_EQ(g_back.splashPhase, 1);
  g_keyPressed = 1;
  Run(0.04f);
  g_keyPressed = 0;
  EXPECT_EQ(g_back.splashPhase, 2);
}

TEST_F(BackTest, SplashListThatCannotBeShownGoesStraightToTheSepiaIntro) {
  struct Case {
    const char* what;
    const char* list;  // null: no publishers.dat
    bool logsFirstFailure;
  };
  const Case cases[] = {
      {"no list", nullptr, false},
      {"only short lines", "ab\nx\n\n", false},
      {"only hostile names", "../one.png\nsub/one.png\n", false},
      {"first picture missing", "missing.png\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root_ / "Publishers");
    if (c.list) WritePublisherFile("publishers.dat", c.list);
    WritePublisherFile("one.png", PngBytes());
    g_screenState = 0;
    g_back.SetState(CBack::NONE, 5, 5);
    EXPECT_NE(g_back.SetState(CBack::PUBLISHERS, 0, 0), 0);
    EXPECT_EQ(g_screenState, 1);
    EXPECT_EQ(g_back.state, CBack::SEPPIA);
    EXPECT_NE(g_back.picture, nullptr);
    EXPECT_EQ(LogText().find("failed loading first splash texture") != std::string::npos, c.logsFirstFailure);
  }
}

TEST_F(BackTest, LaterSplashThatFailsEndsTheSplashes) {
  WritePublisherFile("publishers.dat", "one.png\ngone.png\none.png\n");
  WritePublisherFile("one.png", PngBytes());
  ASSERT_EQ(g_back.SetState(CBack::PUBLISHERS, 0, 0), 0);
  g_leftButton = 2;
  Run(1.2f);
  EXPECT_EQ(g_screenState, 1);
  EXPECT_EQ(g_back.state, CBack::SEPPIA);
  EXPECT_NE(LogText().find("failed loading splash texture"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Loading picture and sepia intro.

TEST_F(BackTest, LoadingPictureFadesInOverOneSecond) {
  ASSERT_EQ(g_back.SetState(CBack::LOADING, 0, 0), 0);
  Run(0.48f);
  g_back.Render(0.0f);
  EXPECT_NEAR(LastDrawAlpha(sprite_), 122, 1);
  EXPECT_EQ(g_back.step, 0);
  Run(0.56f);
  EXPECT_EQ(g_back.step, 1);
  EXPECT_FLOAT_EQ(g_back.stepTimer, 1.0f);
}

TEST_F(BackTest, SepiaIntroStepsOncePerSecond) {
  ASSERT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 0);
  const RECT expected = {5, 84, 500, 360};
  struct Step {
    float run;
    int step;
    int alpha;  // -1: nothing drawn
  };
  const Step steps[] = {{0.52f, 0, 132}, {0.52f, 1, 255}, {1.0f, 2, 255}, {1.0f, 3, 244},
                        {0.48f, 3, 122}, {0.52f, 4, -1},  {1.0f, 5, -1}};
  for (const Step& s : steps) {
    Run(s.run);
    SCOPED_TRACE(s.step);
    EXPECT_EQ(g_back.step, s.step);
    sprite_.Clear();
    g_back.Render(0.0f);
    const auto draws = sprite_.Draws();
    if (s.alpha < 0) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(static_cast<int>(draws[0].color >> 24), s.alpha, 1);
    EXPECT_EQ(draws[0].src.left, expected.left);
    EXPECT_EQ(draws[0].src.bottom, expected.bottom);
    EXPECT_FLOAT_EQ(draws[0].position.x, 150.0f);
  }
  EXPECT_EQ(g_back.picture, nullptr);  // released after the last step
}

// ---------------------------------------------------------------------------------------------
// Main menu.

TEST(MenuLabelScaleTest, FitsTheLabelUpToTheCap) {
  // 120 wide item: three quarters are 90 pixels.
  EXPECT_FLOAT_EQ(MenuLabelScale(1, 120, 300, 0, 0), 0.3f);
  EXPECT_FLOAT_EQ(MenuLabelScale(1, 120, 50, 0, 0), 0.6f);
  EXPECT_FLOAT_EQ(MenuLabelScale(0, 120, 50, 0, 0), 0.8f);
  EXPECT_NEAR(MenuLabelScale(2, 120, 300, 1.0f, 0.5f), 0.3f + 0.01f + 0.015f, 1e-6f);
  // No width to fit (no string table, an empty label): the cap, never a division by zero.
  EXPECT_FLOAT_EQ(MenuLabelScale(0, 120, 0, 0, 0), 0.8f);
  EXPECT_FLOAT_EQ(MenuLabelScale(3, 120, 0, -1.0f, 0), 0.59f);
}

class MenuTest : public BackTest {
 protected:
  void SetUp() override {
    BackTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
    g_screenState = 3;
  }

  // The centre of item i's medallion.
  POINT ItemCentre(int item) {
    CSpriteInstance s;
    s.Set(1, 0, 0);
    s.frame = item;
    SpriteBox b{};
    s.FrameBox(&b, g_back.bank);
    return POINT{b.x + b.width / 2, b.y + b.height / 2};
  }

  // Clicks item i and runs the menu until its press has run its course.
  void ClickItem(int item) {
    const POINT p = ItemCentre(item);
    g_mouseX = p.x;
    g_mouseY = p.y;
    g_leftButton = 1;
    g_back.Update(0.04f, 0.0f);
    g_leftButton = 0;
    for (int i = 0; i < 10 && g_interfaceManager.windows.empty() && !g_transitionRunning; ++i) {
      g_back.Update(0.04f, 0.0f);
    }
  }

  int TopWindowId() {
    return g_interfaceManager.windows.empty() ? -1 : g_interfaceManager.windows.back()->id;
  }
};

TEST_F(MenuTest, BuildsTheSwayingBannerAndDrawsTheItems) {
  ASSERT_EQ(g_back.warpGrids.size(), 1u);
  const CWarpGrid* grid = g_back.warpGrids[0];
  ASSERT_TRUE(grid->IsBuilt());
  EXPECT_EQ(grid->Cols(), 3);
  EXPECT_EQ(grid->Rows(), 6);
  EXPECT_FLOAT_EQ(grid->Amplitude(0), 0.0f);  // the top edge stands still
  EXPECT_FLOAT_EQ(grid->Amplitude(3), 1.2f);
  EXPECT_FLOAT_EQ(grid->Amplitude(8), -1.7f);
  EXPECT_FLOAT_EQ(grid->Amplitude(16), 2.0f);
  for (int i = 0; i < 4; ++i) {
    const POINT p = ItemCentre(i);
    EXPECT_GT(p.x, 0) << i;
    EXPECT_GT(p.y, 0) << i;
  }
  device_->ClearRecord();
  g_back.Render(1.0f);
  EXPECT_GE(sprite_.Draws().size(), 10u);
  bool gridDrawn = false;
  for (const auto& d : device_->draws) gridDrawn |= d.fvf == kWarpVertexFvf;
  EXPECT_TRUE(gridDrawn);
}

TEST_F(MenuTest, HoverGlowsAndAClickElsewhereCancels) {
  const POINT p = ItemCentre(1);
  g_mouseX = p.x;
  g_mouseY = p.y;
  g_back.Update(0.05f, 0.0f);
  EXPECT_NEAR(g_back.itemGlow[1], 0.5f, 1e-5f);
  g_back.Update(0.1f, 0.0f);
  EXPECT_FLOAT_EQ(g_back.itemGlow[1], 1.0f);

  g_leftButton = 1;
  g_back.Update(0.02f, 0.0f);
  g_leftButton = 0;
  EXPECT_EQ(g_back.itemActivated[1], 1.0f);
  // Before the press has run its course a click elsewhere cancels it.
  g_mouseX = 5;
  g_mouseY = 5;
  g_leftButton = 1;
  g_back.Update(0.02f, 0.0f);
  g_leftButton = 0;
  EXPECT_EQ(g_back.itemActivated[1], 0.0f);
  for (int i = 0; i < 20; ++i) g_back.Update(0.04f, 0.0f);
  EXPECT_TRUE(g_interfaceManager.windows.empty());
  EXPECT_FLOAT_EQ(g_back.itemGlow[1], 0.0f);
}

TEST_F(MenuTest, PlayAsksForTimedPlayFirstThenGoesToTheComicOrTheMap) {
  ClickItem(0);
  EXPECT_EQ(TopWindowId(), 27);
  EXPECT_FALSE(g_transitionRunning);
  g_interfaceManager.CloseAll(true);
  g_interfaceManager.Update(0.0f, 0.0);
  g_back.itemActivated[0] = 0;

  g_saveBlock[SaveSlot::TimedPlay] = 0;
  ClickItem(0);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 8);  // the intro comic first
  EXPECT_EQ(g_transitionArg1, 0);

  ResetTransitionGlobals();
  g_back.itemActivated[0] = 0;
  g_saveBlock[SaveSlot::IntroComicSeen] = 1;
  ClickItem(0);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 5);
}

TEST_F(MenuTest, OptionsOpensItsWindowFilledFromTheSettings) {
  const float savedSound = g_soundVolume, savedMusic = g_musicVolume;
  const unsigned char savedEffects = g_effectsOn;
  g_soundVolume = 0.5f;
  g_musicVolume = 0.25f;
  g_effectsOn = 0;
  ClickItem(1);
  EXPECT_EQ(TopWindowId(), 1);
  const CInterfaceControl* sound = g_interfaceManager.FindControl(2);
  const CInterfaceControl* music = g_interfaceManager.FindControl(3);
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(sound->value, static_cast<int>(std::ceil(sound->maximum * 0.5f)));
  EXPECT_EQ(music->value, static_cast<int>(std::ceil(music->maximum * 0.25f)));
  ASSERT_NE(g_interfaceManager.FindControl(21), nullptr);
  EXPECT_EQ(g_interfaceManager.FindControl(21)->checked, 1);
  // The item stays activated; the menu waits while the window is open.
  EXPECT_EQ(g_back.itemActivated[1], 1.0f);
  const std::size_t open = g_interfaceManager.windows.size();
  g_back.Update(0.04f, 0.0f);
  EXPECT_EQ(g_interfaceManager.windows.size(), open);
  g_soundVolume = savedSound;
  g_musicVolume = savedMusic;
  g_effectsOn = savedEffects;
}

TEST_F(MenuTest, HighScoresAndQuitOpenTheirWindows) {
  ClickItem(2);
  EXPECT_EQ(TopWindowId(), 7);
  EXPECT_NE(g_interfaceManager.FindControl(36), nullptr);
  g_interfaceManager.CloseAll(true);
  g_interfaceManager.Update(0.0f, 0.0);
  g_back.itemActivated[2] = 0;

  ClickItem(3);
  EXPECT_EQ(TopWindowId(), 8);
}

// The finished game's hint opens while the pointer rests on an item: the menu stops at once, so
// the item asks for no tooltip over the hint's text and a press in that frame takes no item.
TEST_F(MenuTest, HintOpeningUnderTheRestingPointerHoldsTheMenuAtOnce) {
  const int hint = Roles().back.completedHint;
  for (const bool press : {false, true}) {
    SCOPED_TRACE(press ? "pressed" : "resting");
    g_saveBlock[SaveSlot::GameCompleted] = 1;
    g_saveBlock[hint] = 0;
    g_interfaceManager.ClearTooltip();
    const POINT p = ItemCentre(3);
    g_mouseX = p.x;
    g_mouseY = p.y;
    g_tick1s = 1;
    g_leftButton = press ? 1 : 0;
    g_back.Update(0.04f, 0.0f);
    g_tick1s = 0;
    g_leftButton = 0;
    ASSERT_EQ(TopWindowId(), hint);
    EXPECT_EQ(g_interfaceManager.requestedTooltip, -1);
    EXPECT_EQ(g_back.itemActivated[3], 0.0f);
    for (int i = 0; i < 40; ++i) {
      g_interfaceManager.Update(0.04f, 0.0);
      g_back.Update(0.04f, 0.0f);
      ASSERT_EQ(g_interfaceManager.tooltipAlpha, 0.0f) << "frame " << i;
    }
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
  }
}

// An item pressed and the pointer moved onto the profile line while the press runs its course:
// the line asks for its tooltip meanwhile, but the window the item opens takes the screen without
// it, and the tooltip stays away while the window is open.
TEST_F(MenuTest, WindowOpenedByAnItemHoldsNoTooltipAskedForBeforeIt) {
  for (const int item : {1, 2, 3}) {
    SCOPED_TRACE("item " + std::to_string(item));
    g_interfaceManager.ClearTooltip();
    const POINT p = ItemCentre(item);
    g_mouseX = p.x;
    g_mouseY = p.y;
    g_leftButton = 1;
    g_back.Update(0.04f, 0.0f);
    g_leftButton = 0;
    g_mouseX = kProfileRectX + 10;
    g_mouseY = kProfileRectY + 10;
    bool asked = false;
    for (int i = 0; i < 10 && g_interfaceManager.windows.empty(); ++i) {
      g_interfaceManager.Update(0.04f, 0.0);
      g_back.Update(0.04f, 0.0f);
      asked |= g_interfaceManager.requestedTooltip == Roles().back.profileTooltip;
    }
    EXPECT_TRUE(asked) << "the profile line asked for no tooltip before the window opened";
    ASSERT_FALSE(g_interfaceManager.windows.empty());
    for (int i = 0; i < 80; ++i) {
      g_interfaceManager.Update(0.04f, 0.0);
      g_back.Update(0.04f, 0.0f);
      ASSERT_EQ(g_interfaceManager.tooltipAlpha, 0.0f) << "frame " << i;
    }
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
    g_back.itemActivated[item] = 0;
  }
}

TEST_F(MenuTest, ProfileLineOpensTheProfileList) {
  g_mouseX = kProfileRectX + 10;
  g_mouseY = kProfileRectY + 10;
  g_leftButton = 1;
  g_back.Update(0.04f, 0.0f);
  g_leftButton = 0;
  EXPECT_EQ(TopWindowId(), 3);
  const CInterfaceControl* list = g_interfaceManager.FindControl(6);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rowCount, static_cast<int>(g_profiles.size()));
  if (g_profiles.size() < 2) {
    ASSERT_NE(g_interfaceManager.FindControl(8), nullptr);
    EXPECT_EQ(g_interfaceManager.FindControl(8)->disabled, 1);
  }
}

}  // namespace

namespace {

// The built chapter sets hold every picture the chapter background draws: the three stages of the
// chapter picture and the decorations of chapters 1 to 3.
TEST_F(BackTest, ChapterSetsHoldTheBackgroundPictures) {
  struct Use {
    int bank, animation, frame;
  };
  const Use uses[] = {{21, 6, 2}, {21, 6, 3},  {25, 6, 0},  {25, 11, 0}, {29, 6, 2},
                      {29, 6, 5}, {29, 11, 0}, {29, 11, 1}, {29, 8, 7}};
  for (int bank : {21, 25, 29, 33}) {
    CSpriteBank set;
    ASSERT_EQ(set.Load(bank), 0) << bank;
    for (int stage = 0; stage < 3; ++stage) EXPECT_NE(set.GetAnimationComposite(stage, 0), nullptr) << bank;
    for (const Use& u : uses) {
      if (u.bank != bank) continue;
      EXPECT_NE(set.GetAnimationComposite(u.animation, u.frame), nullptr) << bank;
    }
  }
}

}  // namespace

namespace {

// From start-up to the main menu through the shell's frame move: two splashes, the sepia intro,
// the loading picture and the loading schedule, each handing over to the next.
TEST_F(BackTest, StartRunsThroughSplashesSepiaAndLoadingToTheMenu) {
  WritePublisherFile("publishers.dat", "one.png\ntwo.png\n");
  WritePublisherFile("one.png", PngBytes());
  WritePublisherFile("two.png", PngBytes());
  SetScreenState(0, 0, 0);
  ASSERT_EQ(g_back.state, CBack::PUBLISHERS);

  std::vector<std::pair<int, int>> seen;  // (screen state, background state) as they change
  double time = 0;
  for (int frame = 0; frame < 1500 && !(g_screenState == 3 && !g_transitionRunning); ++frame) {
    OnFrameMove(device_, time, 0.04f);
    time += 0.04;
    if (seen.empty() || seen.back() != std::make_pair(g_screenState, g_back.state)) {
      seen.emplace_back(g_screenState, g_back.state);
    }
  }
  const std::vector<std::pair<int, int>> expected = {
      {0, CBack::PUBLISHERS}, {1, CBack::SEPPIA}, {2, CBack::LOADING}, {3, CBack::MENU}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(g_screenState, 3);
  EXPECT_FALSE(g_transitionRunning);
  // Splashes 6 s, sepia 4 s and its fade, loading 1 s, the schedule 3 s and its transition.
  EXPECT_GT(time, 14.0);
  EXPECT_LT(time, 20.0);
  // What the loading schedule loaded goes with the device.
  ::OnDestroyDevice();
}

}  // namespace
