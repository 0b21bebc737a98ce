// The ambient particles of the chapter backgrounds and scenes: which emitters run for each
// background state, bank, marker and group fade, and the order of their random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "scenes/back.h"

namespace {

float R() {
  return static_cast<float>(std::rand());
}

class AmbientEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    savedScreen_ = g_screenState;
    savedState_ = g_back.state;
    savedBank_ = g_back.sceneBank;
    savedVariant_ = g_back.sceneVariant;
    g_screenState = 6;
    g_effectsManager.Clear();
    ClearTicks();
    std::fill(std::begin(g_back.groupFades), std::end(g_back.groupFades), 0.0f);
  }
  void TearDown() override {
    g_effectsManager.Clear();
    ClearTicks();
    std::fill(std::begin(g_back.groupFades), std::end(g_back.groupFades), 0.0f);
    g_back.state = savedState_;
    g_back.sceneBank = savedBank_;
    g_back.sceneVariant = savedVariant_;
    g_back.itemCount = 0;
    g_screenState = savedScreen_;
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
  }
  static void ClearTicks() { g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0; }
  static void AllTicks() { g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 1; }

  // The animations of the particles emitted so far, in order.
  static std::vector<int> Emitted() {
    std::vector<int> out;
    for (const auto& p : g_effectsManager.SpriteParticles()) out.push_back(p->sprite.animation);
    return out;
  }

 private:
  std::int32_t savedBlock_[kSaveBlockCapacity];
  int savedScreen_ = 0, savedState_ = 0, savedBank_ = 0, savedVariant_ = 0;
};

// With every tick set, the emitters of each background, by state, bank, marker and fades. Smoke
// (23) and chimneys come two particles at a time, glows are 16, pollen 1 or 2.
TEST_F(AmbientEffectsTest, EmittersByBankMarkerAndFade) {
  struct Case {
    int screen, state, bank, variant, marker;
    float fade2, fade4, fade5;
    int smoke;   // particles of animation 23
    int glows;   // particles of animation 16
    int pollen;  // particles of animation 1 or 2
  };
  const Case cases[] = {
      // The chapter backgrounds behind the board.
      {4, CBack::INGAME, 21, 0, 1, 0, 0, 0, 0, 0, 0},
      {4, CBack::INGAME, 21, 0, 2, 0, 0, 0, 2, 0, 0},
      {4, CBack::INGAME, 25, 0, 0, 0, 0, 0, 0, 0, 0},
      {4, CBack::INGAME, 25, 0, 1, 0, 0, 0, 0, 2, 1},
      {4, CBack::INGAME, 29, 0, 2, 0, 0, 0, 0, 0, 0},
      {4, CBack::INGAME, 33, 0, 0, 0, 0, 0, 0, 1, 0},
      {4, CBack::INGAME, 33, 0, 1, 0, 0, 0, 4, 1, 0},
      // The chapter map shows nothing, whatever the background holds.
      {5, CBack::INGAME, 21, 0, 2, 0, 0, 0, 0, 0, 0},
      {5, CBack::SCENE, 25, 0, 2, 0, 0, 0, 0, 0, 0},
      // Scenes.
      {6, CBack::SCENE, 20, -1, -1, 0, 0, 0, 0, 0, 0},
      {6, CBack::SCENE, 20, -1, -1, 0, 1, 0, 2, 0, 0},
      {6, CBack::SCENE, 21, 2, 2, 0, 0, 0, 2, 0, 0},
      {6, CBack::SCENE, 21, 1, 1, 0, 0, 0, 0, 0, 0},
      {6, CBack::SCENE, 24, -1, -1, 0, 1, 1, 0, 0, 0},  // a negative marker stops them all
      {6, CBack::SCENE, 25, 0, 0, 0, 0, 1, 0, 1, 0},
      {6, CBack::SCENE, 25, 0, 0, 0, 1, 0, 0, 1, 1},
      {6, CBack::SCENE, 25, 0, 0, 0, 1, 1, 0, 2, 1},
      {6, CBack::SCENE, 25, 1, 1, 0, 0, 0, 0, 2, 1},
      {6, CBack::SCENE, 32, -1, -1, 1, 1, 0, 0, 0, 0},
      {6, CBack::SCENE, 33, 0, 0, 0, 1, 0, 2, 0, 0},
      {6, CBack::SCENE, 33, 0, 0, 1, 1, 0, 4, 0, 0},
      {6, CBack::SCENE, 33, 0, 0, 1, 0, 0, 2, 0, 0},
      {6, CBack::SCENE, 33, 1, 1, 0, 0, 0, 4, 0, 0},
      // Other states and banks.
      {3, CBack::MENU, 21, 0, 2, 0, 0, 0, 0, 0, 0},
      {6, CBack::SCENE, 22, 0, 2, 1, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("screen " + std::to_string(c.screen) + " state " + std::to_string(c.state) + " bank " +
                 std::to_string(c.bank) + " marker " + std::to_string(c.marker));
    g_effectsManager.Clear();
    g_screenState = c.screen;
    g_back.state = c.state;
    g_back.sceneBank = c.bank;
    g_back.sceneVariant = c.variant;
    g_saveBlock[SaveSlot::SceneMarker] = c.marker;
    std::fill(std::begin(g_back.groupFades), std::end(g_back.groupFades), 0.0f);
    g_back.groupFades[2] = c.fade2;
    g_back.groupFades[4] = c.fade4;
    g_back.groupFades[5] = c.fade5;
    AllTicks();
    g_back.UpdateAmbientEffects(0.01f, 0.0f);
    const std::vector<int> anims = Emitted();
    EXPECT_EQ(std::count(anims.begin(), anims.end(), 23), c.smoke);
    EXPECT_EQ(std::count(anims.begin(), anims.end(), 16), c.glows);
    EXPECT_EQ(std::count(anims.begin(), anims.end(), 1) + std::count(anims.begin(), anims.end(), 2),
              c.pollen);
    for (const auto& p : g_effectsManager.SpriteParticles())
      EXPECT_EQ(p->layerMask, kEffectsLayerBackAdditive);
  }
}

// Emitters fire only on their own ticks: without ticks nothing, the pollen on the 50 ms tick alone.
TEST_F(AmbientEffectsTest, EmittersFollowTheirTicks) {
  g_screenState = 4;
  g_back.state = CBack::INGAME;
  g_back.sceneBank = 25;
  g_saveBlock[SaveSlot::SceneMarker] = 2;
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  EXPECT_TRUE(Emitted().empty());
  g_tick50ms = 1;
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  ASSERT_EQ(Emitted().size(), 1u);
  ClearTicks();
  g_tick500ms = 1;
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  EXPECT_EQ(Emitted(), (std::vector<int>{Emitted()[0], 16}));
}

// The pollen draws choice, velocity x and y, x, y, rotation speed, rotation and scale, in that
// order; the mill's smoke draws x, y, scale, life and start frame, the slow puff first.
TEST_F(AmbientEffectsTest, RandomDrawOrder) {
  g_screenState = 4;
  g_back.state = CBack::INGAME;
  g_back.sceneBank = 25;
  g_saveBlock[SaveSlot::SceneMarker] = 1;
  for (unsigned seed : {7u, 12345u, 99u}) {
    g_effectsManager.Clear();
    std::srand(seed);
    g_tick50ms = 1;
    g_back.UpdateAmbientEffects(0.01f, 0.0f);
    ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 1u);
    const SpriteParticle& p = *g_effectsManager.SpriteParticles()[0];
    std::srand(seed);
    const float choice = R() / 32.767f;
    const float vx = R() / 1092.2333f - 15, vy = -15 - R() / 1092.2333f;
    const float x = 334 + R() / 234.05f, y = 410 - R() / 3276.7f;
    const float rotationSpeed = 2 - R() / 8191.75f, rotation = R() / 5217.675f;
    const float scale = 0.3f + R() / 40958.75f;
    EXPECT_EQ(p.sprite.animation, choice < 600 ? 1 : 2);
    EXPECT_EQ(p.sprite.frame, choice < 600 ? 0 : 1);
    EXPECT_EQ(p.colour & 0xFF000000u, choice < 600 ? 0x44000000u : 0x66000000u);
    EXPECT_FLOAT_EQ(p.vx, vx);
    EXPECT_FLOAT_EQ(p.vy, vy);
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.rotationSpeed, rotationSpeed);
    EXPECT_FLOAT_EQ(p.rotation, rotation);
    EXPECT_FLOAT_EQ(p.scale, scale);
    EXPECT_FLOAT_EQ(p.life, 4.0f);
  }

  ClearTicks();
  g_effectsManager.Clear();
  g_back.sceneBank = 21;
  g_saveBlock[SaveSlot::SceneMarker] = 2;
  g_tick250ms = 1;
  std::srand(2024);
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 2u);
  std::srand(2024);
  struct Smoke {
    float x, y, scale, life;
    int frame;
  } slow{}, fast{};
  slow.x = 130 + R() / 1820.3889f;
  slow.y = 450 + R() / 3276.7f;
  slow.scale = 1.8f + R() / 54611.664f;
  slow.life = 0.7f + R() / 163835.0f;
  slow.frame = std::rand() % 3;
  fast.x = 130 + R() / 1365.2916f;
  fast.y = 450 + R() / 1638.35f;
  fast.scale = 0.6f + R() / 81917.5f;
  fast.life = 1.5f + R() / 163835.0f;
  fast.frame = std::rand() % 3;
  const Smoke expected[2] = {slow, fast};
  const float speeds[2] = {-14, -50};
  for (int i = 0; i < 2; ++i) {
    const SpriteParticle& p = *g_effectsManager.SpriteParticles()[static_cast<size_t>(i)];
    EXPECT_EQ(p.sprite.animation, 23);
    EXPECT_EQ(p.sprite.frame, expected[i].frame);
    EXPECT_FLOAT_EQ(p.x, expected[i].x);
    EXPECT_FLOAT_EQ(p.y, expected[i].y);
    EXPECT_FLOAT_EQ(p.scale, expected[i].scale);
    EXPECT_FLOAT_EQ(p.life, expected[i].life);
    EXPECT_FLOAT_EQ(p.vy, speeds[i]);
    EXPECT_FLOAT_EQ(p.scaleSpeed, -0.16f);
  }
}

// Every value of the chimneys' and the three glows' recipes, the random ones replayed from the
// seed in their draw order: chimneys x, y, scale, life, start frame; the corner and top glows x, y,
// scale, life; the rising glow x, scale, life.
TEST_F(AmbientEffectsTest, ChimneyAndGlowRecipes) {
  struct Expected {
    int animation, frame;
    float x, y, vx, vy, life, scale, scaleSpeed, rotation, fadeOut, fadeIn;
    DWORD colour;
  };
  auto check = [](const SpriteParticle& p, const Expected& e) {
    EXPECT_EQ(p.sprite.animation, e.animation);
    EXPECT_EQ(p.sprite.frame, e.frame);
    EXPECT_FLOAT_EQ(p.x, e.x);
    EXPECT_FLOAT_EQ(p.y, e.y);
    EXPECT_FLOAT_EQ(p.vx, e.vx);
    EXPECT_FLOAT_EQ(p.vy, e.vy);
    EXPECT_FLOAT_EQ(p.life, e.life);
    EXPECT_FLOAT_EQ(p.scale, e.scale);
    EXPECT_FLOAT_EQ(p.scaleSpeed, e.scaleSpeed);
    EXPECT_FLOAT_EQ(p.rotation, e.rotation);
    EXPECT_FLOAT_EQ(p.rotationSpeed, 0.0f);
    EXPECT_FLOAT_EQ(p.fadeOut, e.fadeOut);
    EXPECT_FLOAT_EQ(p.fadeIn, e.fadeIn);
    EXPECT_EQ(p.colour, e.colour);
    EXPECT_EQ(p.layerMask, kEffectsLayerBackAdditive);
  };
  constexpr float kPi = 3.14159265f;
  g_screenState = 4;
  g_back.state = CBack::INGAME;

  // The town's two chimneys, left edges 460 and 555, a slow and a fast puff each.
  g_back.sceneBank = 33;
  g_saveBlock[SaveSlot::SceneMarker] = 1;
  g_tick250ms = 1;
  std::srand(31);
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  ClearTicks();
  ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 4u);
  std::srand(31);
  std::vector<Expected> chimneys;
  for (float x0 : {460.0f, 555.0f}) {
    Expected slow{23, 0, 0, 0, 0, -14, 0, 0, -0.2f, 0, 0.3f, 0.3f, 0xFFFFFFFFu};
    slow.x = x0 + R() / 2340.5f;
    slow.y = 124 + R() / 3276.7f;
    slow.scale = 0.8f + R() / 163835.0f;
    slow.life = 0.6f + R() / 163835.0f;
    slow.frame = std::rand() % 3;
    Expected fast{23, 0, 0, 0, 0, -50, 0, 0, -0.2f, 0, 0.2f, 0.2f, 0xFFFFFFFFu};
    fast.x = x0 + R() / 1638.35f;
    fast.y = 124 + R() / 1638.35f;
    fast.scale = 0.3f + R() / 327670.0f;
    fast.life = 1.4f + R() / 163835.0f;
    fast.frame = std::rand() % 3;
    chimneys.push_back(slow);
    chimneys.push_back(fast);
  }
  for (size_t i = 0; i < chimneys.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "chimney puff " << i);
    check(*g_effectsManager.SpriteParticles()[i], chimneys[i]);
  }

  // The glows: the top one over the town (any marker), the corner and the rising one by the mere.
  struct GlowCase {
    int bank, marker;
    unsigned char* tick;
    const char* name;
  };
  for (const GlowCase& c : {GlowCase{33, 0, &g_tick500ms, "top"}, GlowCase{25, 1, &g_tick500ms, "corner"},
                            GlowCase{25, 1, &g_tick1s, "rising"}}) {
    SCOPED_TRACE(c.name);
    g_effectsManager.Clear();
    g_back.sceneBank = c.bank;
    g_saveBlock[SaveSlot::SceneMarker] = c.marker;
    *c.tick = 1;
    std::srand(77);
    g_back.UpdateAmbientEffects(0.01f, 0.0f);
    ClearTicks();
    ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 1u);
    std::srand(77);
    Expected e{16, 1, 0, 0, 0, 0, 0, 0, 1.0f, 0, 0.6f, 0.4f, 0x44FFFFFFu};
    const std::string name = c.name;
    if (name == "rising") {
      e.x = 334 + R() / 234.05f;
      e.y = 415;
      e.vy = -40;
      e.rotation = -kPi / 2;
      e.colour = 0xCCFFFFFFu;
    } else {
      e.x = (name == "top" ? 500 : -10) + R() / 1638.35f;
      e.y = R() / 1638.35f - 10;
      e.rotation = name == "top" ? 3 * kPi / 4 : kPi / 4;
    }
    e.scale = 2 + R() / 32767.0f;
    e.life = 1.5f + R() / 32767.0f;
    check(*g_effectsManager.SpriteParticles()[0], e);
  }
}

// The third chapter's scene reveals item 4 once, when groups 1 and 2 have fully changed.
TEST_F(AmbientEffectsTest, ThirdChapterRevealRunsOnce) {
  g_back.state = CBack::SCENE;
  g_back.sceneBank = 29;
  g_back.itemCount = 10;
  g_back.itemStates[4] = -2;
  g_back.itemAlphas[4] = 0.5f;
  g_back.groupFades[1] = 1;
  g_back.groupFades[2] = 0.5f;
  AllTicks();
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  EXPECT_EQ(g_back.itemStates[4], -2);
  g_back.groupFades[2] = 1;
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  EXPECT_EQ(g_back.itemStates[4], 1);
  EXPECT_EQ(g_back.itemAlphas[4], 0.0f);
  EXPECT_FLOAT_EQ(g_back.groupFades[3], 0.01f);
  EXPECT_TRUE(Emitted().empty());
  g_back.itemStates[4] = -2;
  g_back.UpdateAmbientEffects(0.01f, 0.0f);
  EXPECT_EQ(g_back.itemStates[4], -2);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Game B's ambient particles.

namespace {

class AmbientEffectsBTest : public AmbientEffectsTest {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    AmbientEffectsTest::SetUp();
  }
  void TearDown() override {
    AmbientEffectsTest::TearDown();
    SetEdition(kBrakmereEdition);
  }
  static void SlowTicks() {
    ClearTicks();
    g_tick250ms = g_tick500ms = g_tick1s = 1;
  }
};

// The emitters on the 0.25, 0.5 and 1 s ticks by state, bank, marker and fades: smoke comes two
// at a time (two or four per tick), glows one. Nothing depends on the screen state.
TEST_F(AmbientEffectsBTest, EmittersByBankMarkerAndFade) {
  struct Case {
    int screen, state, bank, variant, marker;
    float fade0, fade1, fade2;
    int smoke, glows;
  };
  const Case cases[] = {
      {4, CBack::INGAME, 7, 0, -1, 0, 0, 0, 2, 0},
      {5, CBack::INGAME, 7, 0, 2, 0, 0, 0, 2, 0},  // also behind the chapter map
      {4, CBack::INGAME, 11, 0, 0, 0, 0, 0, 0, 1},
      {4, CBack::INGAME, 15, 0, 1, 0, 0, 0, 2, 1},
      {4, CBack::INGAME, 15, 0, 2, 0, 0, 0, 4, 1},  // the second chimney from marker 2
      {4, CBack::INGAME, 19, 0, 0, 0, 0, 0, 0, 1},
      {4, CBack::INGAME, 21, 0, 2, 0, 0, 0, 0, 0},
      {6, CBack::SCENE, 6, -1, -1, 0, 0, 0, 2, 0},
      {6, CBack::SCENE, 10, -1, -1, 0, 0, 0, 0, 1},
      {6, CBack::SCENE, 14, -1, -1, 0, 0, 0, 0, 0},
      {6, CBack::SCENE, 14, -1, -1, 0, 1, 0, 2, 0},  // the chimney once group 1 changed
      {6, CBack::SCENE, 14, -1, -1, 1, 0, 0, 0, 1},  // the lamp once group 0 changed
      {6, CBack::SCENE, 15, 0, 0, 0, 0, 0, 2, 1},
      {6, CBack::SCENE, 15, 1, 1, 0, 0, 1, 4, 1},
      {6, CBack::SCENE, 15, 1, 1, 0, 0, 0, 2, 1},
      {6, CBack::SCENE, 15, 2, 2, 0, 0, 0, 4, 1},
      {6, CBack::SCENE, 18, 2, 2, 1, 1, 1, 0, 0},
      {8, CBack::COMICS, 7, 0, 2, 1, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " bank " + std::to_string(c.bank) + " marker " +
                 std::to_string(c.marker));
    g_effectsManager.Clear();
    g_screenState = c.screen;
    g_back.state = c.state;
    g_back.sceneBank = c.bank;
    g_back.sceneVariant = c.variant;
    g_saveBlock[SaveSlot::SceneMarker] = c.marker;
    std::fill(std::begin(g_back.groupFades), std::end(g_back.groupFades), 0.0f);
    g_back.groupFades[0] = c.fade0;
    g_back.groupFades[1] = c.fade1;
    g_back.groupFades[2] = c.fade2;
    SlowTicks();
    g_back.UpdateAmbientEffects(0.01f, 0.0f);
    const std::vector<int> anims = Emitted();
    EXPECT_EQ(std::count(anims.begin(), anims.end(), 23), c.smoke);
    EXPECT_EQ(std::count(anims.begin(), anims.end(), 16), c.glows);
    EXPECT_EQ(anims.size(), static_cast<size_t>(c.smoke + c.glows));
    for (const auto& p : g_effectsManager.SpriteParticles())
      EXPECT_EQ(p->layerMask, kEffectsLayerBackAdditive);
  }
}

// Dust is emitted on 60 % of its draws and draws, in order, the choice, the place along the band,
// x, y, velocity x and y, rotation speed, rotation and scale; a refused draw takes nothing more.
TEST_F(AmbientEffectsBTest, DustDrawOrder) {
  g_back.state = CBack::INGAME;
  g_back.sceneBank = 7;
  int emitted = 0, refused = 0;
  for (unsigned n = 1; n < 40; ++n) {
    const unsigned seed = n * 2654435761u;
    g_effectsManager.Clear();
    ClearTicks();
    g_tick50ms = 1;
    std::srand(seed);
    g_back.UpdateAmbientEffects(0.01f, 0.0f);
    const int after = std::rand();
    std::srand(seed);
    const float c = R() / 32.767f;
    if (!(c < 600)) {
      ++refused;
      EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
      EXPECT_EQ(after, std::rand());
      continue;
    }
    ++emitted;
    ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 1u);
    const SpriteParticle& p = *g_effectsManager.SpriteParticles()[0];
    const float r = R() / 32767.0f;
    const float w = 20 + 40 * r;
    const float x = 190 + r * 355 + R() * w / 32767.0f;
    const float y = 100 + r * 306 + R() * w / 32767.0f;
    const float vx = R() / 1638.35f - 10, vy = R() / 1638.35f - 10;
    const float rotationSpeed = 2 - R() / 8191.75f, rotation = R() / 5217.675f;
    const float scale = 0.3f + R() / 40958.75f;
    EXPECT_EQ(p.sprite.animation, 2);
    EXPECT_EQ(p.sprite.frame, 1);
    EXPECT_EQ(p.colour, 0x66FFFFFFu);
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.vx, vx);
    EXPECT_FLOAT_EQ(p.vy, vy);
    EXPECT_FLOAT_EQ(p.rotationSpeed, rotationSpeed);
    EXPECT_FLOAT_EQ(p.rotation, rotation);
    EXPECT_FLOAT_EQ(p.scale, scale);
    EXPECT_FLOAT_EQ(p.life, 3.0f);
  }
  EXPECT_GT(emitted, 0);
  EXPECT_GT(refused, 0);
}

// In the menu, over a minute: one rising glow a second and about half as many corner rays, twenty
// pollen motes and about twelve dust motes a second, the dust within its band.
TEST_F(AmbientEffectsBTest, MenuRates) {
  g_screenState = 3;
  g_back.state = CBack::MENU;
  std::srand(4242);
  int rising = 0, rays = 0, pollen = 0, dust = 0;
  for (int tick = 1; tick <= 60 * 20; ++tick) {
    g_effectsManager.Clear();
    ClearTicks();
    g_tick50ms = 1;
    g_tick1s = tick % 20 == 0;
    g_back.UpdateAmbientEffects(0.05f, 0.0f);
    for (const auto& p : g_effectsManager.SpriteParticles()) {
      if (p->sprite.animation == 16) {
        (p->y == 470.0f ? rising : rays) += 1;
      } else if (p->life == 4.0f) {
        ++pollen;
        EXPECT_GE(p->y, 430.0f);
        EXPECT_LE(p->y, 470.0f);
      } else {
        ++dust;
        EXPECT_GE(p->x, 120.0f);
        EXPECT_LE(p->x, 435.0f);
        EXPECT_GE(p->y, 0.0f);
        EXPECT_LE(p->y, 266.0f);
      }
    }
  }
  EXPECT_EQ(rising, 60);
  EXPECT_NEAR(rays, 30, 15);
  EXPECT_EQ(pollen, 1200);
  EXPECT_NEAR(dust, 720, 100);
}

}  // namespace
