// Game B's background object: its pictures and banks per state, the menu's floating sprites and
// garland, the page comics and the menu's own rules, over game B's built content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "back_fixture.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/warp_grid.h"
#include "game_b/floating_sprite.h"

namespace {

float R() {
  return static_cast<float>(std::rand());
}

class BackBTest : public BackTest {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    BackTest::SetUp();
  }
  void TearDown() override {
    BackTest::TearDown();
    SetEdition(kBrakmereEdition);
  }
  const char* GameFolder() const override { return "oltava"; }

  // Runs the update frame by frame with the buttons as given for the first frame.
  void Frame(float dt, int left = 0, int right = 0) {
    g_leftButton = left;
    g_rightButton = right;
    g_back.Update(dt, 0.0f);
    g_leftButton = g_rightButton = 0;
  }
};

// Each state loads game B's picture or bank; the chapter background follows the saved level to
// bank 4 x chapter + 3; a release frees the floating sprites.
TEST_F(BackBTest, StatesLoadGameBsPicturesAndBanks) {
  ASSERT_EQ(g_back.SetState(CBack::LOADING, 0, 0), 0);
  EXPECT_NE(g_back.picture, nullptr);
  ASSERT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 0);
  EXPECT_NE(g_back.picture, nullptr);
  ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
  EXPECT_TRUE(g_back.bank.IsLoaded());
  EXPECT_EQ(g_back.records.size(), 12u);
  const struct { int level, bank; } chapters[] = {{0, 7}, {30, 11}, {60, 15}, {95, 19}};
  for (const auto& c : chapters) {
    g_saveBlock[SaveSlot::Level] = c.level;
    ASSERT_EQ(g_back.SetState(CBack::INGAME, c.level, 0), 0);
    EXPECT_EQ(g_back.sceneBank, c.bank) << "level " << c.level;
    EXPECT_TRUE(g_back.bank.IsLoaded());
    EXPECT_TRUE(g_back.records.empty());
  }
  // The device's end releases everything; the same state then loads again.
  ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
  g_back.OnDestroyDevice();
  EXPECT_EQ(g_back.state, CBack::NONE);
  EXPECT_TRUE(g_back.records.empty());
  EXPECT_FALSE(g_back.bank.IsLoaded());
  ASSERT_GE(g_back.OnCreateDevice(device_, nullptr), 0);
  ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
  EXPECT_EQ(g_back.records.size(), 12u);
}

// The sepia picture's area is game B's; only the first chapter's background carries the light
// overlay (scale 2 at (160, 40)), and no chapter has game A's decorations.
TEST_F(BackBTest, SepiaAreaAndTheFirstChaptersOverlay) {
  ASSERT_EQ(g_back.SetState(CBack::SEPPIA, 0, 0), 0);
  g_back.step = 1;
  sprite_.Clear();
  g_back.Render(0.0f);
  const auto draws = sprite_.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].src.left, 5);
  EXPECT_EQ(draws[0].src.top, 40);
  EXPECT_EQ(draws[0].src.right, 500);
  EXPECT_EQ(draws[0].src.bottom, 330);
  EXPECT_FLOAT_EQ(draws[0].position.x, 150.0f);
  EXPECT_FLOAT_EQ(draws[0].position.y, 150.0f);

  for (int level : {0, 30}) {
    g_saveBlock[SaveSlot::Level] = level;
    g_saveBlock[SaveSlot::SceneMarker] = 0;
    ASSERT_EQ(g_back.SetState(CBack::INGAME, level, 0), 0);
    sprite_.Clear();
    g_back.Render(0.0f);
    int overlays = 0;
    for (const auto& c : sprite_.Draws())
      overlays += c.transform._11 == 2.0f && c.transform._41 == 160.0f && c.transform._42 == 40.0f ? 1 : 0;
    EXPECT_EQ(overlays, level == 0 ? 1 : 0) << "level " << level;
    // The chapter picture and, for the first chapter, the overlay: nothing else.
    EXPECT_EQ(sprite_.Draws().size(), level == 0 ? 2u : 1u);
  }
}

// The menu makes its twelve sprites from random numbers drawn in a fixed order, lays the garland's
// 6 x 3 grid with its still right-hand column, and draws the sprites under their transforms.
TEST_F(BackBTest, MenuMakesTwelveFloatingSpritesAndTheGarland) {
  std::srand(77);
  ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
  std::srand(77);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const FloatingSprite& s = *g_back.records[static_cast<size_t>(i)];
    const int animation = (std::rand() & 1) + 5;
    const int frame = std::rand() & 3;
    const float rotation = R() / 81917.5f - 0.2f;
    const float scale = R() / 81917.5f + 0.35f;
    const int group = i < 8 ? 0 : 1;
    const float tx = (group ? 730.0f : 270.0f) + R() / 327.67f - 50.0f;
    const float ty = (group ? 430.0f : 150.0f) + R() / 327.67f - 50.0f;
    const float x = tx + (R() / 327.67f - 50.0f);
    const float y = ty + (R() / 327.67f - 50.0f);
    const float vx = R() / 546.11664f - 30.0f;
    const float vy = R() / 546.11664f - 30.0f;
    EXPECT_EQ(s.sprite.animation, animation);
    EXPECT_EQ(s.sprite.frame, frame);
    EXPECT_FLOAT_EQ(s.rotation, rotation);
    EXPECT_FLOAT_EQ(s.scale, scale);
    EXPECT_EQ(s.group, group);
    EXPECT_FLOAT_EQ(s.targetX, tx);
    EXPECT_FLOAT_EQ(s.targetY, ty);
    EXPECT_FLOAT_EQ(s.x, x);
    EXPECT_FLOAT_EQ(s.y, y);
    EXPECT_FLOAT_EQ(s.vx, vx);
    EXPECT_FLOAT_EQ(s.vy, vy);
  }
  ASSERT_EQ(g_back.warpGrids.size(), 1u);
  const CWarpGrid* grid = g_back.warpGrids[0];
  ASSERT_TRUE(grid->IsBuilt());
  EXPECT_EQ(grid->Cols(), 6);
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_FLOAT_EQ(grid->Amplitude(0), 1.2f);
  EXPECT_FLOAT_EQ(grid->Amplitude(2), -0.7f);
  EXPECT_FLOAT_EQ(grid->Amplitude(7), 1.4f);
  EXPECT_FLOAT_EQ(grid->Amplitude(12), 1.3f);
  for (int row = 0; row < 3; ++row) EXPECT_FLOAT_EQ(grid->Amplitude(row * 6 + 5), 0.0f);

  // Each sprite is drawn at the origin under scale, rotation and its position.
  g_screenState = 3;
  sprite_.Clear();
  g_back.Render(0.0f);
  int found = 0;
  for (const FloatingSprite* s : g_back.records) {
    for (const auto& c : sprite_.calls) {
      if (c.kind != platform::RecordedSpriteCall::kDraw) continue;
      if (std::fabs(c.transform._41 - s->x) < 1e-3f && std::fabs(c.transform._42 - s->y) < 1e-3f &&
          std::fabs(c.transform._11 - s->scale * std::cos(s->rotation)) < 1e-4f) {
        ++found;
        break;
      }
    }
  }
  EXPECT_EQ(found, 12);
}

// Steering: a sprite at rest 100 pixels left of its target reaches the 30 px/s cap after 0.3 s of
// pushing; close to its target it draws a new one in its own group's box.
TEST_F(BackBTest, FloatingSpritesAreCappedAndRetargetInTheirGroup) {
  const CSpriteBank empty;
  FloatingSprite s;
  s.x = 300;
  s.y = 200;
  s.targetX = 400;
  s.targetY = 200;
  for (int i = 0; i < 29; ++i) SteerFloatingSprite(s, 0.01f, empty);
  EXPECT_NEAR(s.vx, 29.0f, 1e-3f);
  for (int i = 0; i < 3; ++i) SteerFloatingSprite(s, 0.01f, empty);
  EXPECT_LE(std::sqrt(s.vx * s.vx + s.vy * s.vy), 30.0f + 1e-4f);
  EXPECT_GT(s.vx, 29.9f);
  for (int group = 0; group < 2; ++group) {
    for (int n = 0; n < 200; ++n) {
      FloatingSprite t;
      t.group = group;
      t.x = t.targetX = group ? 730.0f : 270.0f;
      t.y = t.targetY = group ? 430.0f : 150.0f;
      t.x += 3;  // within 10 pixels
      std::srand(static_cast<unsigned>(n));
      SteerFloatingSprite(t, 0.001f, empty);
      const float cx = group ? 730.0f : 270.0f, cy = group ? 430.0f : 150.0f;
      // x drawn before y.
      std::srand(static_cast<unsigned>(n));
      ASSERT_EQ(t.targetX, cx - 50.0f + R() / 327.67f);
      ASSERT_EQ(t.targetY, cy - 50.0f + R() / 327.67f);
      ASSERT_GE(t.targetX, cx - 50);
      ASSERT_LE(t.targetX, cx + 50);
      ASSERT_GE(t.targetY, cy - 50);
      ASSERT_LE(t.targetY, cy + 50);
    }
  }
}

// Outside the menu and the chapter scene the floating sprites' draw draws nothing, not even the
// effects; in the menu it draws the sprites and the additive layer.
TEST_F(BackBTest, FloatingSpritesDrawOnlyInTheMenuAndScene) {
  const float at[2] = {100, 100};
  g_effectsManager.Clear();
  g_effectsManager.AddSprite(1, false, 0, at, nullptr, nullptr, 5, 1, 0, 0, 0, 0.1f, 0.1f, 0xFFFFFFFFu,
                             kEffectsLayerBackAdditive);
  ASSERT_EQ(g_back.SetState(CBack::LOADING, 0, 0), 0);
  device_->ClearRecord();
  sprite_.Clear();
  g_back.DrawFloatingSprites(0);
  EXPECT_TRUE(sprite_.calls.empty());
  EXPECT_TRUE(device_->calls.empty());
  ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
  sprite_.Clear();
  g_back.DrawFloatingSprites(0);
  EXPECT_GE(sprite_.Draws().size(), 12u);
  g_effectsManager.Clear();
}

// The menu: hint 67 once the game was completed, game B's tooltips, and play goes straight on
// without the timed-play question.
TEST_F(BackBTest, MenuPlayGoesStraightOnAndShowsGameBsTooltips) {
  ASSERT_EQ(g_back.SetState(CBack::MENU, 0, 0), 0);
  g_screenState = 3;
  g_saveBlock[SaveSlot::TimedPlay] = -1;
  CSpriteInstance s;
  s.Set(1, 0, 0);
  SpriteBox b{};
  s.FrameBox(&b, g_back.bank);
  g_mouseX = b.x + b.width / 2;
  g_mouseY = b.y + b.height / 2;
  Frame(0.04f);
  EXPECT_EQ(g_interfaceManager.requestedTooltip, 10);
  g_mouseX = kProfileRectX + 10;
  g_mouseY = kProfileRectY + 10;
  Frame(0.04f);
  EXPECT_EQ(g_interfaceManager.requestedTooltip, 12);
  g_mouseX = b.x + b.width / 2;
  g_mouseY = b.y + b.height / 2;
  Frame(0.04f, 1);
  for (int i = 0; i < 10 && !g_transitionRunning; ++i) Frame(0.04f);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_TRUE(g_interfaceManager.windows.empty());
  EXPECT_EQ(g_transitionTarget, 8);
}

// ---------------------------------------------------------------------------------------------
// Page comics.

class PageComicTest : public BackBTest {
 protected:
  // Runs without clicks for `seconds`.
  void Wait(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.02f) Frame(0.02f);
  }
};

// The intro: a click in the first 0.05 s is ignored; without clicks it stays on a page; pages 3
// and 9 turn by themselves; the picture changes at 4 and 10; page 14 counts the intro as seen and
// goes to the first chapter scene.
TEST_F(PageComicTest, IntroTurnsPagesByClicksAndByItself) {
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  EXPECT_FLOAT_EQ(g_back.stepTimer2, 0.95f);
  Frame(0.02f, 1);
  EXPECT_EQ(g_back.step, 0);
  Wait(5.0f);
  EXPECT_EQ(g_back.step, 0);
  EXPECT_FLOAT_EQ(g_back.stepTimer2, 1.0f);
  Frame(0.02f, 1);
  EXPECT_EQ(g_back.step, 1);
  Frame(0.5f, 1);  // not yet faded in
  EXPECT_EQ(g_back.step, 1);
  Frame(0.5f, 0, 1);  // a right press turns as well
  EXPECT_EQ(g_back.step, 2);
  Frame(1.0f, 1);
  EXPECT_EQ(g_back.step, 3);
  Wait(0.9f);
  EXPECT_EQ(g_back.step, 3);
  Wait(0.15f);  // page 3 turns by itself; 4 becomes 5 with the next picture
  EXPECT_EQ(g_back.step, 5);
  EXPECT_NE(g_back.picture, nullptr);
  for (int page = 6; page <= 9; ++page) Frame(1.0f, 1);
  EXPECT_EQ(g_back.step, 9);
  Wait(1.05f);
  EXPECT_EQ(g_back.step, 11);
  Frame(1.0f, 1);
  Frame(1.0f, 1);
  EXPECT_FALSE(g_transitionRunning);
  Frame(1.0f, 1);
  EXPECT_EQ(g_back.step, 14);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 6);
  EXPECT_EQ(g_transitionArg1, 6);
  EXPECT_EQ(g_transitionArg2, -1);
  EXPECT_EQ(g_saveBlock[SaveSlot::IntroComicSeen], 1);
  // The last page stays while the transition runs.
  Frame(1.0f, 1);
  EXPECT_EQ(g_back.step, 14);
}

// With the opening scene played the intro goes to the map; the ending needs four clicks after its
// first page has faded in, and the fourth begins the credits.
TEST_F(PageComicTest, IntroToTheMapAndTheEndingToTheCredits) {
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  g_back.step = 13;
  Frame(1.0f, 1);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 5);
  EXPECT_EQ(g_transitionArg1, 1);

  ResetTransitionGlobals();
  ASSERT_EQ(g_back.SetState(CBack::COMICS_ENDING, 1, 0), 0);
  Wait(3.0f);
  EXPECT_EQ(g_back.step, 0);
  for (int click = 1; click <= 4; ++click) {
    EXPECT_FALSE(g_transitionRunning) << click;
    Frame(0.02f, 1);
    EXPECT_EQ(g_back.step, click);
    Wait(1.05f);
  }
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 7);
  EXPECT_EQ(g_transitionArg1, 1);
}

// A page draws its earlier panels white, the new one and its caption fading in; the intro's
// prompt shows once the page has faded in.
TEST_F(PageComicTest, PagesDrawTheirPanelsFading) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  g_back.step = 1;
  g_back.stepTimer2 = 0.5f;
  sprite_.Clear();
  g_back.Render(0.0f);
  bool first = false, second = false;
  for (const auto& c : sprite_.Draws()) {
    if (c.texture != g_back.picture || !c.hasSrc) continue;
    if (c.src.left == 11 && c.src.top == 1 && c.position.x == 11 && c.position.y == 1) {
      first = true;
      EXPECT_EQ(c.color, 0xFFFFFFFFu);
    }
    if (c.src.left == 19 && c.src.bottom == 588 && c.position.x == 19 && c.position.y == 243) {
      second = true;
      EXPECT_EQ(c.color, 0x7FFFFFFFu);
    }
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  // Page 3 fades all three out.
  g_back.step = 3;
  g_back.stepTimer2 = 0.25f;
  sprite_.Clear();
  g_back.Render(0.0f);
  int fading = 0;
  for (const auto& c : sprite_.Draws())
    if (c.texture == g_back.picture && c.hasSrc) fading += c.color == 0xBFFFFFFFu ? 1 : 0;
  EXPECT_EQ(fading, 3);
}

// Without a device the next picture cannot be made: the line is logged and the pages go on.
TEST_F(PageComicTest, PictureThatCannotBeMadeIsLoggedAndThePagesGoOn) {
  ASSERT_EQ(g_back.SetState(CBack::COMICS, 0, 0), 0);
  g_back.step = 3;
  g_back.stepTimer2 = 1.0f;
  g_back.device = nullptr;
  Frame(0.02f);
  g_back.device = device_;
  EXPECT_EQ(g_back.step, 5);
  EXPECT_EQ(g_back.picture, nullptr);
  EXPECT_NE(
      LogText().find("CBack::Could not load comics1 texture!(Device is NULL)  Could not change state to "
                     "COMICS"),
      std::string::npos);
  Wait(1.05f);
  Frame(0.02f, 1);
  EXPECT_EQ(g_back.step, 6);
  sprite_.Clear();
  g_back.Render(0.0f);  // captions only

  // Starting without a device fails with its line and leaves through the end actions.
  g_back.SetState(CBack::NONE, 0, 0);
  g_back.device = nullptr;
  EXPECT_EQ(g_back.SetState(CBack::COMICS_ENDING, 1, 0), 1);
  g_back.device = device_;
  EXPECT_NE(
      LogText().find("CBack::Could not load comics4 texture!(Device is NULL)  Could not change state to "
                     "COMICS_ENDING"),
      std::string::npos);
  Frame(0.02f);
  ASSERT_TRUE(g_transitionRunning);
  EXPECT_EQ(g_transitionTarget, 7);
}

}  // namespace
