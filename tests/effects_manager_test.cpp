/*
 * Tests CEffectsManager's sprite and text particles, trails and burst presets against a recording
 * sprite interface and device. The fixture writes a small sprite set into a resource pack and
 * loads it. It then swaps g_pSprite for a RecordingSprite and saves g_effectsOn; teardown restores
 * both and the Brakmere edition. Each test adds particles or trails, steps them with Update or
 * UpdateTrails, and checks particle fields or the recorded draw and render-state calls. Preset
 * tests seed std::rand and replay the same sequence with Lcg to predict every random value in
 * order. A second fixture reads game A's built content when it is present.
 */
#include "board/effects_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "tests/resource_test_fixture.h"

namespace {

using namespace formats;
using platform::RecordedSpriteCall;
using platform::RecordingDevice;
using platform::RecordingSprite;

// Number of animations in the test bank; the animation indices these tests use, up to 12, must
// fall below it.
constexpr int kAnimations = 30;
// Animation index whose two frames play once; after the second 0.1 s step the particle is removed.
constexpr int kTwoFrameOnce = 3;     // two 0.1 s frames, not looping
// Animation index whose two frames loop, so its particle outlives the run of frames.
constexpr int kTwoFrameLooping = 6;  // two 0.1 s frames, looping

// A stand-in effects bank: animation k shows one piece of a (k + 1) x 1 rectangle, so a recorded
// draw tells which animation it came from; animations 3 and 6 run two frames.
SpriteSetSource EffectsSet() {
  SpriteSetSource s;
  // Selects which sections WriteSpriteSet writes; the frame duration and animation sections are
  // needed for the animated-particle tests.
  s.flags = kSsTextureNames | kSsImageRects | kSsRectTextureIndex | kSsPieces | kSsComposites | kSsFrames |
            kSsFrameDuration | kSsAnimations;
  s.wordMask = 0x3FFF;
  s.names = {"pic.png"};
  for (int k = 0; k < kAnimations; ++k) {
    // Rect k spans 0..k+1 wide and 1 high, so the source width of any draw recovers k; animation 4
    // draws a 5-wide rect.
    s.rects.push_back({0, 0, 0, k + 1, 1});
    s.pieces.push_back({k, 0, 0, 0});
    SpriteSetSource::Composite c;
    c.pieces = {k};
    s.composites.push_back(c);
    // Frame k shows composite k for a duration of 10, which the constants above give as 0.1 s.
    s.frames.push_back({k, 10, 0, 0, 0});
  }
  for (int k = 0; k < kAnimations; ++k) {
    SpriteSetSource::Animation a;
    a.frames = {k};
    // The second frame repeats the first, so a draw still identifies the animation while the frame
    // index moves from 0 to 1.
    if (k == kTwoFrameOnce || k == kTwoFrameLooping) a.frames = {k, k};
    if (k == kTwoFrameLooping) a.flags = kAnimationLoops;
    s.animations.push_back(a);
  }
  return s;
}

// Inverse of the rect widths set in EffectsSet: a source rect from 0 to 3 gives animation 2.
int AnimationOf(const RecordedSpriteCall& draw) {
  return static_cast<int>(draw.src.right - draw.src.left) - 1;
}

class EffectsTest : public ResourceFolderTest {
 protected:
  // The pack must be written before LoadMedia(0) reads it, and the global sprite is swapped only
  // after the load succeeds.
  void SetUp() override {
    ResourceFolderTest::SetUp();
    std::vector<std::uint8_t> set;
    ASSERT_TRUE(WriteSpriteSet(EffectsSet(), set));
    WritePack("media.sfp", {{"effects", set}, {"pic.png", {0}}});
    fx_ = std::make_unique<CEffectsManager>();
    ASSERT_EQ(fx_->LoadMedia(0), 0);
    savedSprite_ = g_pSprite;
    g_pSprite = &sprite_;
    // Begin puts the recording sprite into a batch so later draws are recorded.
    sprite_.Begin(0);
    // Saved because the star tests switch effects on and off.
    savedEffects_ = g_effectsOn;
  }
  void TearDown() override {
    // Globals go back first; SetEdition undoes GameBStarAndPuffUseTheirOwnSizes, and the manager
    // is destroyed before its device is released.
    g_pSprite = savedSprite_;
    g_effectsOn = savedEffects_;
    SetEdition(kBrakmereEdition);
    fx_.reset();
    if (device_) device_->Release();
    ResourceFolderTest::TearDown();
  }

  // The device is created on first use, so only rendering tests create one and hand it to the
  // manager through OnCreateDevice.
  RecordingDevice* Device() {
    if (!device_) {
      device_ = RecordingDevice::Create();
      fx_->OnCreateDevice(device_);
    }
    return device_;
  }

  // Adds a particle at (100, 50) with no acceleration or velocity, scale 1, no rotation and start
  // frame 0.
  void AddPlain(int animation, float life, DWORD colour, BYTE layer, float fadeOut = 0.0f,
                float fadeIn = 0.0f, bool animate = false) {
    const float at[2] = {100.0f, 50.0f};
    fx_->AddSprite(animation, animate, 0, at, nullptr, nullptr, life, 1.0f, 0.0f, 0.0f, 0.0f, fadeOut, fadeIn,
                   colour, layer);
  }
  // Particles keep their insertion order when others are removed, which several tests rely on when
  // they index by position.
  const SpriteParticle& P(std::size_t i) const { return *fx_->SpriteParticles()[i]; }
  std::size_t SpriteCount() const { return fx_->SpriteParticles().size(); }

  std::unique_ptr<CEffectsManager> fx_;
  RecordingSprite sprite_;
  RecordingDevice* device_ = nullptr;
  ID3DXSprite* savedSprite_ = nullptr;
  unsigned char savedEffects_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Particles

TEST_F(EffectsTest, AlphaFadesInHoldsAndFadesOutOverTheLife) {
  // Life 1, fade-out 0.3, fade-in 0.1. The colour an update stores is that of the age before its step.
  struct Case {
    float age;
    int alphaByte;
  };
  // Life 1, fade-in 0.1, fade-out 0.3: age 0.05 is half the fade-in, 0.5 × 255 gives 127; age 0.85
  // leaves 0.15 of a 0.3 fade-out, again 127; age 0.97 leaves 0.03 / 0.3 = 0.1, giving 25.
  const Case cases[] = {{0.0f, 0},   {0.05f, 127}, {0.1f, 255}, {0.4f, 255},
                        {0.7f, 255}, {0.85f, 127}, {0.97f, 25}, {0.9999f, 0}};
  for (const Case& c : cases) {
    fx_->Clear();
    AddPlain(1, 1.0f, 0xFFFFFFFF, 1, 0.3f, 0.1f);
    // The first update brings the particle to the case's age; the tiny second one stores the
    // colour of that age.
    if (c.age > 0.0f) fx_->Update(c.age);
    fx_->Update(1e-6f);
    ASSERT_EQ(SpriteCount(), 1u) << c.age;
    const DWORD drawn = P(0).sprite.colour;
    EXPECT_NEAR(static_cast<int>(drawn >> 24), c.alphaByte, 1) << c.age;
    // Only the alpha byte changes; the RGB bits pass through.
    EXPECT_EQ(drawn & 0xFFFFFF, 0xFFFFFFu);
  }
  // Gone after the update that passes its life, not before.
  fx_->Clear();
  AddPlain(1, 1.0f, 0xFFFFFFFF, 1, 0.3f, 0.1f);
  // 0.5 + 0.49 = 0.99 is still below the life of 1, so the particle stays; the next 0.02 takes it
  // to 1.01.
  fx_->Update(0.5f);
  fx_->Update(0.49f);
  EXPECT_EQ(SpriteCount(), 1u);
  fx_->Update(0.02f);
  EXPECT_EQ(SpriteCount(), 0u);
}

TEST_F(EffectsTest, ColourAlphaCapsTheDrawnAlphaAndKeepsItsRgb) {
  // Alpha 0x88 is 136, so the fade curve is scaled down to at most 136 / 255 rather than reaching
  // 255.
  AddPlain(1, 1.0f, 0x88123456, 1, 0.3f, 0.1f);
  const std::uint16_t glyphs[2] = {1, 2};
  // A text particle with the same fades and colour alpha, checked alongside the sprite.
  fx_->AddText(glyphs, 2, 0, nullptr, nullptr, nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.1f, 0x88654321,
               1);
  EXPECT_NEAR(P(0).baseAlpha, 136.0f / 255.0f, 1e-6);
  int highest = 0, highestText = 0;
  while (SpriteCount() > 0) {
    fx_->Update(0.01f);
    // The update that passes the life removes the particle, so it cannot be read.
    if (SpriteCount() == 0) break;
    const DWORD c = P(0).sprite.colour;
    EXPECT_EQ(c & 0xFFFFFF, 0x123456u);
    highest = std::max(highest, static_cast<int>(c >> 24));
    const DWORD t = fx_->TextParticles()[0]->colour;
    EXPECT_EQ(t & 0xFFFFFF, 0x654321u);
    highestText = std::max(highestText, static_cast<int>(t >> 24));
  }
  // The peak can land one below 0x88 because the scaled opacity is truncated to a byte.
  EXPECT_LE(highest, 0x88);
  EXPECT_GE(highest, 0x87);
  EXPECT_LE(highestText, 0x88);
  EXPECT_GE(highestText, 0x87);
}

TEST_F(EffectsTest, OutOfRangeOpacityIsClampedBeforeItBecomesAByte) {
  // A step back in time leaves a negative age inside the fade-in: the opacity is below 0 and must
  // draw as 0, not wrap into a high byte.
  AddPlain(1, 1.0f, 0xFFFFFFFF, 1, 0.0f, 0.1f);
  // Age -0.05 with a fade-in of 0.1 gives an opacity of -0.5.
  fx_->Update(-0.05f);
  fx_->Update(1e-6f);
  ASSERT_EQ(SpriteCount(), 1u);
  EXPECT_EQ(P(0).sprite.colour, 0x00FFFFFFu);
  // An opacity above 1 stays at 255.
  fx_->SpriteParticles()[0]->baseAlpha = 1.5f;
  fx_->SpriteParticles()[0]->age = 0.5f;
  fx_->Update(1e-6f);
  EXPECT_EQ(P(0).sprite.colour, 0xFFFFFFFFu);
}

TEST_F(EffectsTest, FinishedNonLoopingAnimationRemovesItsParticle) {
  // Life 10, so only the end of the animation can remove a particle within these two steps.
  AddPlain(kTwoFrameOnce, 10.0f, 0xFFFFFFFF, 1, 0, 0, /*animate=*/true);
  AddPlain(kTwoFrameLooping, 10.0f, 0xFFFFFFFF, 1, 0, 0, /*animate=*/true);
  AddPlain(kTwoFrameOnce, 10.0f, 0xFFFFFFFF, 1, 0, 0, /*animate=*/false);
  // One frame step for each animated particle; the non-animated one stays on frame 0.
  fx_->Update(0.1f);  // one frame step each
  ASSERT_EQ(SpriteCount(), 3u);
  EXPECT_EQ(P(0).sprite.frame, 1);
  EXPECT_EQ(P(2).sprite.frame, 0);  // not animated
  // After the second step only the non-looping animated particle is removed; the looping one and
  // the non-animated one stay, in their original order.
  fx_->Update(0.1f);                // the non-looping one passes its last frame
  ASSERT_EQ(SpriteCount(), 2u);
  EXPECT_EQ(P(0).sprite.animation, kTwoFrameLooping);
  EXPECT_EQ(P(1).sprite.animation, kTwoFrameOnce);
}

TEST_F(EffectsTest, AddSpriteSetsEveryFieldAndStartFrame) {
  const float at[2] = {3, 4}, acc[2] = {5, 6}, vel[2] = {7, 8};
  // Arguments in order: animation, animate, start frame, position, acceleration, velocity, life,
  // scale, scale speed, rotation, rotation speed, fade-out, fade-in, colour and layer mask.
  fx_->AddSprite(kTwoFrameOnce, true, 1, at, acc, vel, 1.5f, 2.0f, 0.5f, 0.25f, 1.0f, 0.2f, 0.1f, 0x40FF0000,
                 0x24);
  fx_->AddSprite(2, false, 0, nullptr, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1);
  const SpriteParticle& p = P(0);
  EXPECT_EQ(p.sprite.animation, kTwoFrameOnce);
  // The start frame of 1 is applied directly, not reset to 0.
  EXPECT_EQ(p.sprite.frame, 1);
  EXPECT_EQ(p.animate, 1);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
  EXPECT_EQ(p.ax, 5.0f);
  EXPECT_EQ(p.ay, 6.0f);
  EXPECT_EQ(p.vx, 7.0f);
  EXPECT_EQ(p.vy, 8.0f);
  EXPECT_EQ(p.life, 1.5f);
  EXPECT_EQ(p.scale, 2.0f);
  EXPECT_EQ(p.scaleSpeed, 0.5f);
  EXPECT_EQ(p.rotation, 0.25f);
  EXPECT_EQ(p.rotationSpeed, 1.0f);
  EXPECT_EQ(p.fadeOut, 0.2f);
  EXPECT_EQ(p.fadeIn, 0.1f);
  EXPECT_EQ(p.colour, 0x40FF0000u);
  EXPECT_EQ(p.layerMask, 0x24);
  // Null vectors are zero, including the acceleration (not the 1000 default).
  const SpriteParticle& q = P(1);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.ay, 0.0f);
  EXPECT_EQ(q.vy, 0.0f);
}

TEST_F(EffectsTest, UpdateMovesWithTheNewVelocity) {
  const float acc[2] = {10, -20}, vel[2] = {1, 2};
  // Velocity (1, 2), acceleration (10, -20), scale 1 growing by 2 per second, rotation 0.5 turning
  // by 3 per second.
  fx_->AddSprite(1, false, 0, nullptr, acc, vel, 5, 1.0f, 2.0f, 0.5f, 3.0f, 0, 0, 0xFFFFFFFF, 1);
  // The velocity is updated before the position: vx = 1 + 10 × 0.5 = 6, and then x = 6 × 0.5 = 3;
  // vy = 2 - 20 × 0.5 = -8, and then y = -4. Rotation = 0.5 + 3 × 0.5 = 2 and scale = 1 + 2 × 0.5
  // = 2.
  fx_->Update(0.5f);
  const SpriteParticle& p = P(0);
  EXPECT_FLOAT_EQ(p.vx, 6.0f);
  EXPECT_FLOAT_EQ(p.vy, -8.0f);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, -4.0f);
  EXPECT_FLOAT_EQ(p.rotation, 2.0f);
  EXPECT_FLOAT_EQ(p.scale, 2.0f);
  EXPECT_FLOAT_EQ(p.age, 0.5f);
}

TEST_F(EffectsTest, AddTextCutsToFiftyGlyphs) {
  std::uint16_t glyphs[60];
  for (int i = 0; i < 60; ++i) glyphs[i] = static_cast<std::uint16_t>(100 + i);
  // Sixty glyphs in font 2, of which only the first 50 are kept.
  fx_->AddText(glyphs, 60, 2, nullptr, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1);
  // A negative count stores no glyphs rather than failing.
  fx_->AddText(glyphs, -3, 1, nullptr, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1);
  ASSERT_EQ(fx_->TextParticles().size(), 2u);
  const TextParticle& t = *fx_->TextParticles()[0];
  EXPECT_EQ(t.glyphCount, 50);
  EXPECT_EQ(t.font, 2);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(t.glyphs[i], 100 + i);
  EXPECT_EQ(fx_->TextParticles()[1]->glyphCount, 0);
}

TEST_F(EffectsTest, RemovingDuringTheWalkSkipsNothing) {
  // Short and long lives interleaved, in both lists: every survivor is stepped exactly once.
  const float vel[2] = {10, 0};
  // Lives of 0.1 run out within the 0.25 step; only the two particles with a life of 1 survive.
  const float lives[] = {0.1f, 1.0f, 0.1f, 0.1f, 1.0f, 0.1f};
  for (float life : lives) {
    fx_->AddSprite(1, false, 0, nullptr, nullptr, vel, life, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1);
    fx_->AddText(nullptr, 0, 0, nullptr, nullptr, vel, life, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1);
  }
  fx_->Update(0.25f);
  ASSERT_EQ(SpriteCount(), 2u);
  ASSERT_EQ(fx_->TextParticles().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(P(i).age, 0.25f);
    // A survivor stepped once moves 10 × 0.25 = 2.5; a skipped or repeated step would give 0 or 5.
    EXPECT_FLOAT_EQ(P(i).x, 2.5f);
    EXPECT_FLOAT_EQ(fx_->TextParticles()[i]->age, 0.25f);
  }
}

TEST_F(EffectsTest, ClearEmptiesBothListsButKeepsTrails) {
  AddPlain(1, 1, 0xFFFFFFFF, 1);
  fx_->AddText(nullptr, 0, 0, nullptr, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 1);
  // A trail in column 2, leaving 10 points per second and losing 1 of alpha per second.
  const int slot = fx_->StartTrail(2, 10, 1);
  fx_->PushTrailPoint(slot, 5, 5, 4);
  fx_->Clear();
  EXPECT_EQ(SpriteCount(), 0u);
  EXPECT_TRUE(fx_->TextParticles().empty());
  // The trail stays active with its head alpha untouched after Clear.
  EXPECT_EQ(fx_->Trail(slot).active, 1);
  EXPECT_EQ(fx_->Trail(slot).alpha[0], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Drawing particles

TEST_F(EffectsTest, RenderSpritesDrawsOnlyTheMaskUnderTheParticleTransform) {
  const float at[2] = {40, 30};
  // Scale 2 and rotation 0.5 at (40, 30), layer 0x01.
  fx_->AddSprite(2, false, 0, at, nullptr, nullptr, 1, 2.0f, 0, 0.5f, 0, 0, 0, 0xFFFFFFFF, 0x01);
  AddPlain(4, 1, 0xFFFFFFFF, 0x20);
  AddPlain(5, 1, 0xFFFFFFFF, 0x21);
  // A zero step fills each particle's drawn sprite state before rendering.
  fx_->Update(0.0f);
  sprite_.Clear();
  // Mask 0x01 matches layers 0x01 and 0x21 but not 0x20, so animations 2 and 5 are drawn.
  fx_->RenderSprites(0x01, false);
  const auto draws = sprite_.Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(AnimationOf(draws[0]), 2);
  EXPECT_EQ(AnimationOf(draws[1]), 5);
  D3DXMATRIX expected;
  const D3DXVECTOR2 centre(0, 0), translation(40, 30);
  // The position, scale and rotation go into the sprite transform, and the draw itself is at the
  // origin.
  D3DXMatrixAffineTransformation2D(&expected, 2.0f, &centre, 0.5f, &translation);
  EXPECT_EQ(draws[0].transform, expected);
  EXPECT_EQ(draws[0].position.x, 0.0f);
  EXPECT_EQ(draws[0].position.y, 0.0f);
  // The identity comes back at the end, and a plain pass flushes nothing.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(sprite_.transform, identity);
  for (const auto& c : sprite_.calls) EXPECT_NE(c.kind, RecordedSpriteCall::kFlush);

  sprite_.Clear();
  // No particle has bit 0x02, so nothing is drawn.
  fx_->RenderSprites(0x02, false);
  EXPECT_TRUE(sprite_.Draws().empty());
}

TEST_F(EffectsTest, AdditivePassFlushesAndSwitchesBlendAroundItsRunOnly) {
  RecordingDevice* dev = Device();
  AddPlain(1, 1, 0xFFFFFFFF, 0x01);
  AddPlain(2, 1, 0xFFFFFFFF, 0x20);
  AddPlain(3, 1, 0xFFFFFFFF, 0x20);
  dev->ClearRecord();
  sprite_.Clear();
  // The additive pass for 0x20 draws the two particles on that layer; the 0x01 particle is
  // skipped.
  fx_->RenderSprites(0x20, true);
  // Flush, two draws, identity, flush.
  std::vector<RecordedSpriteCall::Kind> kinds;
  for (const auto& c : sprite_.calls) {
    if (c.kind != RecordedSpriteCall::kSetTransform) kinds.push_back(c.kind);
  }
  const std::vector<RecordedSpriteCall::Kind> expected = {
      RecordedSpriteCall::kFlush, RecordedSpriteCall::kDraw, RecordedSpriteCall::kDraw,
      RecordedSpriteCall::kFlush};
  EXPECT_EQ(kinds, expected);
  // Source blend becomes SRCALPHA and destination blend becomes ONE for the run. The fourth set
  // restores INVSRCALPHA, and the third set is not checked here.
  ASSERT_EQ(dev->renderStateSets.size(), 4u);
  EXPECT_EQ(dev->renderStateSets[0].state, D3DRS_SRCBLEND);
  EXPECT_EQ(dev->renderStateSets[0].value, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(dev->renderStateSets[1].state, D3DRS_DESTBLEND);
  EXPECT_EQ(dev->renderStateSets[1].value, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(dev->renderStateSets[3].state, D3DRS_DESTBLEND);
  EXPECT_EQ(dev->renderStateSets[3].value, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));

  // No particle of the mask: no flush and no state change.
  dev->ClearRecord();
  sprite_.Clear();
  // With no particle on 0x04 there is no flush and no render-state change, so other passes pay
  // nothing.
  fx_->RenderSprites(0x04, true);
  EXPECT_TRUE(dev->renderStateSets.empty());
  for (const auto& c : sprite_.calls) EXPECT_NE(c.kind, RecordedSpriteCall::kFlush);
}

TEST_F(EffectsTest, RenderTextsDrawsCentredGlyphsOfTheParticleFont) {
  // Font 1: glyph 0 is 20 x 10, glyph 1 is 10 x 6 hanging 2 pixels low.
  SpriteSetSource font;
  font.flags = kSsImageRects | kSsPieces;
  font.wordMask = kSfRect | kSfPieceRect;
  font.byteMask = kSfPieceOffset;
  // Rect 0 is 20 × 10; rect 1 starts at x 30 and is 10 × 6. Piece 1 adds a vertical offset of 2.
  font.rects = {{0, 0, 0, 20, 10}, {0, 30, 0, 10, 6}};
  font.pieces = {{0, 0, 0, 0}, {1, 0, 2, 0}};
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(WriteSpriteSet(font, record));
  std::vector<std::uint8_t> set;
  ASSERT_TRUE(WriteSpriteSet(EffectsSet(), set));
  // The pack is rewritten to add the font record; the effects set and picture are written again so
  // the pack still holds them.
  WritePack("media.sfp", {{"effects", set}, {"pic.png", {0}}, {"font", record}});
  RecordingDevice* dev = Device();
  IDirect3DTexture9* texture = nullptr;
  // The texture the font draws from.
  ASSERT_EQ(dev->CreateTexture(64, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  g_fonts[1].OnCreateDevice(dev);
  ASSERT_EQ(g_fonts[1].Load(2, 1, texture), 0);
  // No spacing, so glyph 1 starts right where glyph 0 ends, at -15 + 20 = 5.
  g_fonts[1].letterSpacing = 0;

  const std::uint16_t glyphs[2] = {0, 1};
  const float at[2] = {200, 100};
  fx_->AddText(glyphs, 2, 1, at, nullptr, nullptr, 1, 1.5f, 0, 0.25f, 0, 0, 0, 0xFF336699, 0x01);
  // On layer 0x20, outside the mask rendered below.
  fx_->AddText(glyphs, 2, 1, at, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0x20);
  fx_->AddText(glyphs, 2, 9, at, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0x01);  // no such font
  fx_->Update(0.0f);
  sprite_.Clear();
  fx_->RenderTexts(0x01, false);
  const auto draws = sprite_.Draws();
  ASSERT_EQ(draws.size(), 2u);
  // Centred on the particle: the 30-pixel run starts at -15; tops at half the line height (10 / 2).
  EXPECT_EQ(draws[0].position.x, -15.0f);
  EXPECT_EQ(draws[0].position.y, 5.0f);
  EXPECT_EQ(draws[1].position.x, 5.0f);
  EXPECT_EQ(draws[1].position.y, 7.0f);
  EXPECT_EQ(draws[0].color, 0xFF336699u);
  D3DXMATRIX expected;
  const D3DXVECTOR2 centre(0, 0), translation(200, 100);
  D3DXMatrixAffineTransformation2D(&expected, 1.5f, &centre, 0.25f, &translation);
  EXPECT_EQ(draws[1].transform, expected);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(sprite_.transform, identity);
  // g_fonts is global and outlives this fixture's device, so it is detached here.
  g_fonts[1].OnDestroyDevice();
}

// ---------------------------------------------------------------------------------------------
// Trails

TEST_F(EffectsTest, TrailSlotsRunOutAndBadSlotsAreIgnored) {
  // Columns wrap at 16; each start takes the lowest free slot, until no slot is free and -1 comes
  // back.
  for (int i = 0; i < kTrailSlots; ++i) EXPECT_EQ(fx_->StartTrail(i % 16, 10, 1), i);
  EXPECT_EQ(fx_->StartTrail(0, 10, 1), -1);
  TrailSlot before[kTrailSlots];
  for (int i = 0; i < kTrailSlots; ++i) before[i] = fx_->Trail(i);
  // Out-of-range slots are ignored, so no slot's alpha or half width changes.
  fx_->PushTrailPoint(-1, 1, 2, 3);
  fx_->PushTrailPoint(30, 1, 2, 3);
  for (int i = 0; i < kTrailSlots; ++i) {
    EXPECT_EQ(fx_->Trail(i).alpha[0], before[i].alpha[0]);
    EXPECT_EQ(fx_->Trail(i).halfWidth, before[i].halfWidth);
  }
  // A trail started but never pushed is freed by the next update, and its slot is taken again.
  fx_->UpdateTrails(0.01f, 0);
  EXPECT_EQ(fx_->Trail(0).active, 0);
  EXPECT_EQ(fx_->StartTrail(0, 10, 1), 0);
}

TEST_F(EffectsTest, TrailLeavesAPointPerPeriodAndDrawsAtMostThirteenSegments) {
  // Ten points per second gives a period of 0.1 s, and a fade of 0.1 per second.
  const int slot = fx_->StartTrail(3, 10, 0.1f);
  ASSERT_EQ(slot, 0);
  // Six vertices, two triangles, per drawn segment.
  TrailVertex v[kTrailMaxDrawnSegments * 6];
  int maxVertices = 0;
  for (int frame = 0; frame < 60; ++frame) {
    fx_->PushTrailPoint(slot, 10.0f * frame, 0.0f, 4.0f);
    fx_->UpdateTrails(0.05f, 0);
    maxVertices = std::max(maxVertices, fx_->BuildTrailVertices(slot, v));
    if (frame == 3) {
      // Points are left behind every other frame: 0.1 s at 10 per second.
      const TrailSlot& t = fx_->Trail(slot);
      EXPECT_EQ(t.points[0][0], 30.0f);
      EXPECT_EQ(t.points[1][0], 20.0f);
      EXPECT_EQ(t.points[2][0], 0.0f);
    }
  }
  // A long trail is capped at kTrailMaxDrawnSegments segments when drawn.
  EXPECT_EQ(maxVertices, kTrailMaxDrawnSegments * 6);
  const TrailSlot& t = fx_->Trail(slot);
  // Three seconds at 0.1 of alpha per second lose only 0.3, so every point is still lit.
  for (int i = 0; i < kTrailPoints; ++i) EXPECT_GT(t.alpha[i], 0.0f) << i;
}

TEST_F(EffectsTest, StoppedTrailFadesFromTheHeadAndFreesOneUpdateLater) {
  // A fade of 2 per second: each 0.05 s update takes 0.1 of alpha.
  const int slot = fx_->StartTrail(0, 10, 2.0f);
  fx_->PushTrailPoint(slot, 0, 0, 4);
  fx_->UpdateTrails(0.05f, 0);
  fx_->PushTrailPoint(slot, 0, 10, 4);
  fx_->UpdateTrails(0.05f, 0);
  fx_->PushTrailPoint(slot, 0, 20, 4);  // a new point: the head is copied back, alphas 1, 1, 0.8
  const TrailSlot& t = fx_->Trail(slot);
  EXPECT_FLOAT_EQ(t.alpha[0], 1.0f);
  EXPECT_FLOAT_EQ(t.alpha[1], 1.0f);
  EXPECT_FLOAT_EQ(t.alpha[2], 0.8f);
  // 5 × 0.1 s × 2 per second removes 1.0 of alpha.
  for (int i = 0; i < 5; ++i) fx_->UpdateTrails(0.1f, 0);  // 1.0 of alpha gone from each point
  EXPECT_NEAR(t.alpha[0], 0.0f, 1e-5);
  // Float rounding can leave a tiny positive head alpha; one more very small step takes it below
  // zero.
  if (t.alpha[0] > 0.0f) fx_->UpdateTrails(0.001f, 0);
  for (float a : t.alpha) EXPECT_LE(a, 0.0f);
  EXPECT_EQ(t.active, 1);  // still busy for the update in which the last point reached 0
  fx_->UpdateTrails(0.001f, 0);
  EXPECT_EQ(t.active, 0);
}

TEST_F(EffectsTest, ZeroLengthSegmentGivesFiniteVertices) {
  // Half width 8.
  const int slot = fx_->StartTrail(5, 10, 1);
  // The first push leaves points 0, 1 and 2 all on the same spot.
  fx_->PushTrailPoint(slot, 50, 60, 8);
  TrailVertex v[kTrailMaxDrawnSegments * 6];
  int n = fx_->BuildTrailVertices(slot, v);
  EXPECT_EQ(n, 12);  // points 0 and 1 are lit: segments 0-1 and 1-2, both of zero length
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << i;
    EXPECT_EQ(v[i].x, 50.0f);
    EXPECT_EQ(v[i].y, 60.0f);
  }
  // Half a period later the head has moved on: segment 0 is real, segment 1 still has zero length.
  fx_->UpdateTrails(0.05f, 0);
  fx_->PushTrailPoint(slot, 50, 80, 8);
  n = fx_->BuildTrailVertices(slot, v);
  ASSERT_EQ(n, 12);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << i;
  // Segment 0 runs from (50, 80) to (50, 60): up the screen, so p(u) = (-1, 0), A = (58, 80).
  EXPECT_FLOAT_EQ(v[0].x, 58.0f);
  EXPECT_FLOAT_EQ(v[1].x, 42.0f);
  // Segment 1 is the zero-length one: its corners collapse to the points.
  EXPECT_FLOAT_EQ(v[6].x, 50.0f);
  EXPECT_FLOAT_EQ(v[11].x, 50.0f);
}

TEST_F(EffectsTest, RenderTrailsDrawsOneTriangleListPerTrail) {
  RecordingDevice* dev = Device();
  const int a = fx_->StartTrail(3, 10, 1);
  fx_->PushTrailPoint(a, 0, 0, 4);
  // Half the period at a fade of 1 per second lowers the older point to 0.95.
  fx_->UpdateTrails(0.05f, 0);
  fx_->PushTrailPoint(a, 10, 0, 4);  // points (10, 0), (0, 0), (0, 0) with alphas 1, 0.95, 0
  // A second trail in column 15, pushed only once, still draws two zero-length segments.
  const int b = fx_->StartTrail(15, 10, 1);
  fx_->StartTrail(0, 10, 1);  // never pushed: nothing drawn
  fx_->PushTrailPoint(b, 0, 0, 4);
  dev->ClearRecord();
  sprite_.Clear();
  fx_->RenderTrails();
  // The only sprite call is a flush, so sprite batches drawn earlier reach the screen before the
  // trails.
  ASSERT_EQ(sprite_.calls.size(), 1u);
  EXPECT_EQ(sprite_.calls[0].kind, RecordedSpriteCall::kFlush);
  ASSERT_EQ(dev->draws.size(), 2u);
  const auto& d = dev->draws[0];
  EXPECT_EQ(d.method, "DrawPrimitiveUP");
  EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(d.primitiveCount, 4u);  // two segments
  // The vertex is 28 bytes: position to offset 12, rhw at 12, colour at 16, u at 20, v at 24.
  EXPECT_EQ(d.fvf, 0x144u);
  EXPECT_EQ(d.vertexSize, 28u);
  EXPECT_EQ(d.RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(d.RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  // Column 3: u from 3/16 to 4/16; v 0.001 at the head end, 0.249 at the older end.
  EXPECT_FLOAT_EQ(d.FloatAt(0, 20), 3.0f / 16.0f);
  EXPECT_FLOAT_EQ(d.FloatAt(1, 20), 4.0f / 16.0f);
  EXPECT_FLOAT_EQ(d.FloatAt(0, 24), 0.001f);
  EXPECT_FLOAT_EQ(d.FloatAt(2, 24), 0.249f);
  EXPECT_EQ(d.FloatAt(0, 12), 1.0f);  // rhw
  // Colours: white, alpha byte from each end's point.
  EXPECT_EQ(d.DwordAt(0, 16), 0xFFFFFFFFu);
  // Vertex 6 starts segment 1, at the point with alpha 0.95; 0.95 × 255 = 242.25 gives byte 0xF2.
  EXPECT_EQ(d.DwordAt(6, 16), 0xF2FFFFFFu);
  EXPECT_EQ(d.DwordAt(11, 16), 0x00FFFFFFu);
  EXPECT_EQ(dev->draws[1].primitiveCount, 4u);
  // Column 15 ends at u = 16 / 16 = 1.
  EXPECT_FLOAT_EQ(dev->draws[1].FloatAt(1, 20), 1.0f);
  DWORD dest = 0;
  dev->GetRenderState(D3DRS_DESTBLEND, &dest);
  // The destination blend is restored, but the trail FVF is left set on the device.
  EXPECT_EQ(dest, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  DWORD fvf = 0;
  dev->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0x144u);
}

// ---------------------------------------------------------------------------------------------
// Presets

TEST_F(EffectsTest, PresetParticleCountsAndFixedLayers) {
  struct Case {
    const char* name;
    void (*fire)(CEffectsManager&);
    std::size_t count;
  };
  const Case cases[] = {
      {"radial 0", [](CEffectsManager& f) { f.BurstRadial(0, 0, 0xFFFF0000, 10, 0, 1); }, 0},
      {"radial 5", [](CEffectsManager& f) { f.BurstRadial(0, 0, 0xFFFF0000, 10, 5, 1); }, 10},
      {"flash", [](CEffectsManager& f) { f.BurstFlash(0, 0, 0xFFFF0000, 40, 1); }, 2},
      {"ring 0", [](CEffectsManager& f) { f.BurstRing(0, 0, 0xFFFF0000, 25, 0, 1); }, 1},
      {"explosion", [](CEffectsManager& f) { f.BurstExplosion(0, 0, 1, 1); }, 10},
      {"puff", [](CEffectsManager& f) { f.BurstPuff(0, 0, 1); }, 5},
      {"firework", [](CEffectsManager& f) { f.BurstFirework(0, 0, 1); }, 51},
      {"hit", [](CEffectsManager& f) { f.BurstHit(0, 0, 0xFFFF0000, 7); }, 6},
  };
  for (const Case& c : cases) {
    fx_->Clear();
    c.fire(*fx_);
    EXPECT_EQ(SpriteCount(), c.count) << c.name;
  }
  // The hit burst ignores any layer: three on 0x20, its debris on 0x08.
  fx_->Clear();
  // Layer 1 is passed but the hit burst uses its fixed layers.
  fx_->BurstHit(0, 0, 0xFFFF0000, 1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(P(i).layerMask, 0x20);
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(P(i).layerMask, 0x08);
}

TEST_F(EffectsTest, StarBurstAddsItsGlowAndColouredSparksOnlyWithEffectsOn) {
  // With effects off, only the glow (animation 10, whitened at alpha 0x88) and 20 white sparks are
  // added.
  g_effectsOn = 0;
  fx_->BurstStar(10, 20, 0xFF00FF00, 0x20);
  ASSERT_EQ(SpriteCount(), 21u);
  EXPECT_EQ(P(0).sprite.animation, 10);
  EXPECT_EQ(P(0).colour, 0x88FFFFFFu);
  for (std::size_t i = 1; i < 21; ++i) {
    EXPECT_EQ(P(i).sprite.animation, 1);
    EXPECT_EQ(P(i).colour, 0xFFFFFFFFu);
  }
  fx_->Clear();
  g_effectsOn = 1;
  fx_->BurstStar(10, 20, 0xFF00FF00, 0x20);
  // The flash, the glow, 20 sparks in the colour, then the 20 white sparks.
  ASSERT_EQ(SpriteCount(), 42u);
  // With effects on, the glow takes animation 11 and the burst's colour.
  EXPECT_EQ(P(1).sprite.animation, 11);
  EXPECT_EQ(P(1).colour, 0xFF00FF00u);
  for (std::size_t i = 2; i < 22; ++i) EXPECT_EQ(P(i).sprite.animation, 2);
  for (std::size_t i = 22; i < 42; ++i) EXPECT_EQ(P(i).sprite.animation, 1);
  for (std::size_t i = 2; i < 42; ++i) {
    // Lives stay within 0.8 to 1.2 for game A; GameBStarAndPuffUseTheirOwnSizes checks game B's
    // range.
    EXPECT_GE(P(i).life, 0.8f);
    EXPECT_LE(P(i).life, 1.2f);
    EXPECT_EQ(P(i).layerMask, 0x20);
  }
}

TEST_F(EffectsTest, RingSparksAreEvenlySpacedOnTheAdditiveBoardLayer) {
  // Four sparks at radius 30 around (100, 200), plus the ring itself.
  fx_->BurstRing(100, 200, 0xFF0000FF, 30, 4, 0x02);
  ASSERT_EQ(SpriteCount(), 5u);
  // The ring keeps the passed layer; its sparks go to 0x20.
  EXPECT_EQ(P(0).layerMask, 0x02);
  // The ring sprite is scaled by radius / 25, so 30 gives 1.2.
  EXPECT_FLOAT_EQ(P(0).scale, 30.0f / 25.0f);
  // Directions (sin, cos) at 0, pi/2, pi, 3pi/2: down, right, up, left, at 30 to 30.2 pixels.
  const float dirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  for (int i = 0; i < 4; ++i) {
    const SpriteParticle& s = P(static_cast<std::size_t>(i) + 1);
    EXPECT_EQ(s.layerMask, 0x20);
    EXPECT_EQ(s.sprite.animation, 1);
    const float dx = s.x - 100, dy = s.y - 200;
    const float distance = std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(distance, 30.0f - 1e-3f);
    // Each spark sits at the radius plus up to 32767 / 163835 = 0.2.
    EXPECT_LE(distance, 30.2f + 1e-3f);
    EXPECT_NEAR(dx / distance, dirs[i][0], 1e-5) << i;
    EXPECT_NEAR(dy / distance, dirs[i][1], 1e-5) << i;
    EXPECT_NEAR(s.vx, 5 * dirs[i][0], 1e-5);
    EXPECT_NEAR(s.vy, 5 * dirs[i][1], 1e-5);
  }
}

// The Windows generator, to foresee the draws.
struct Lcg {
  std::uint32_t state;
  // Mirrors std::rand so the tests can predict each value: the state wraps modulo 2^32, and bits
  // 16..30 give 0..32767.
  float Next() {
    state = state * 214013u + 2531011u;
    return static_cast<float>((state >> 16) & 0x7FFF);
  }
};

TEST_F(EffectsTest, HitBurstDrawsItsRandomsInItsOwnOrder) {
  // std::rand and Lcg start from the same seed, so each Next matches the next draw the burst
  // makes.
  std::srand(7);
  Lcg r{7};
  fx_->BurstHit(300, 400, 0xFFABCDEF, 0);
  ASSERT_EQ(SpriteCount(), 6u);
  {  // first: vertical speed, rotation speed, rotation, scale
    // 32767 / 6553.4 is 5, so the upward speed ranges from 15 to 20.
    const float vy = -(15.0f + r.Next() / 6553.4f);
    const float spin = r.Next() / 16383.5f - 1.0f;
    const float turn = r.Next() / 10435.35f;
    const float scale = 1.4f + r.Next() / 81917.5f;
    EXPECT_FLOAT_EQ(P(0).vy, vy);
    EXPECT_FLOAT_EQ(P(0).rotationSpeed, spin);
    EXPECT_FLOAT_EQ(P(0).rotation, turn);
    EXPECT_FLOAT_EQ(P(0).scale, scale);
    EXPECT_EQ(P(0).sprite.animation, 9);
  }
  {  // second: vertical speed, x offset, y offset, rotation speed, rotation, scale
    const float vy = -(15.0f + r.Next() / 6553.4f);
    const float x = 300 - 20.0f + r.Next() / 819.175f;
    const float y = 400 - 20.0f + r.Next() / 819.175f;
    const float spin = r.Next() / 16383.5f - 1.0f;
    const float turn = r.Next() / 10435.35f;
    const float scale = 0.7f + r.Next() / 81917.5f;
    EXPECT_FLOAT_EQ(P(1).vy, vy);
    EXPECT_FLOAT_EQ(P(1).x, x);
    EXPECT_FLOAT_EQ(P(1).y, y);
    EXPECT_FLOAT_EQ(P(1).rotationSpeed, spin);
    EXPECT_FLOAT_EQ(P(1).rotation, turn);
    EXPECT_FLOAT_EQ(P(1).scale, scale);
  }
  {  // third: rotation speed, rotation
    const float spin = r.Next() / 16383.5f - 1.0f;
    const float turn = r.Next() / 10435.35f;
    EXPECT_FLOAT_EQ(P(2).rotationSpeed, spin);
    EXPECT_FLOAT_EQ(P(2).rotation, turn);
    EXPECT_EQ(P(2).sprite.animation, 10);
  }
  for (std::size_t i = 3; i < 6; ++i) {  // debris: angle, speed, offset, scale; (cos, sin)
    const float theta = r.Next() / 5215.18359375f;
    const float speed = 30.0f + r.Next() / 3276.7f;
    const float offset = r.Next() / 10922.333f;
    const float scale = 0.3f + r.Next() / 81917.5f;
    EXPECT_FLOAT_EQ(P(i).vx, speed * std::cos(theta));
    EXPECT_FLOAT_EQ(P(i).vy, speed * std::sin(theta));
    EXPECT_FLOAT_EQ(P(i).x, 300 + offset * std::cos(theta));
    EXPECT_FLOAT_EQ(P(i).y, 400 + offset * std::sin(theta));
    EXPECT_FLOAT_EQ(P(i).scale, scale);
    EXPECT_EQ(P(i).ay, 200.0f);
    EXPECT_EQ(P(i).sprite.animation, 12);
  }
  // Nothing else was drawn.
  EXPECT_EQ(static_cast<float>(std::rand()), r.Next());
}

TEST_F(EffectsTest, FireworkDrawsBothColoursFirst) {
  std::srand(99);
  Lcg r{99};
  // Scales a draw from 0..32767 to a byte from 0..255, truncated.
  auto channel = [&] { return static_cast<DWORD>(static_cast<int>(r.Next() / 32767.0f * 255.0f)); };
  DWORD c[2];
  // The two colours are drawn before any spark, each as red, green and blue in that order.
  for (DWORD& colour : c) {
    const DWORD red = channel(), green = channel(), blue = channel();
    colour = 0xFF000000u | red << 16 | green << 8 | blue;
  }
  // Particle 0 and the first sparks use the first colour, and the last particle uses the second.
  fx_->BurstFirework(0, 0, 0x04);
  ASSERT_EQ(SpriteCount(), 51u);
  EXPECT_EQ(P(0).colour, c[0]);
  EXPECT_EQ(P(1).colour, c[0]);
  EXPECT_EQ(P(50).colour, c[1]);
  // The first spark: angle, horizontal then vertical speed, offset, scale, life; falling.
  const float theta = r.Next() / 5215.18359375f;
  const float sx = 30.0f + r.Next() / 327.67f;
  const float sy = 30.0f + r.Next() / 327.67f;
  const float offset = r.Next() / 1638.35f;
  const float scale = 1.0f + r.Next() / 23405.0f;
  const float life = 1.4f + r.Next() / 54611.6640625f;
  EXPECT_FLOAT_EQ(P(1).vx, sx * std::sin(theta));
  // The spark is thrown upward by 50 on top of its random vertical speed, and then falls under 150
  // of gravity.
  EXPECT_FLOAT_EQ(P(1).vy, sy * std::cos(theta) - 50.0f);
  EXPECT_FLOAT_EQ(P(1).x, offset * std::sin(theta));
  EXPECT_FLOAT_EQ(P(1).scale, scale);
  EXPECT_FLOAT_EQ(P(1).life, life);
  EXPECT_EQ(P(1).ay, 150.0f);
}

// The other presets, particle by particle: the angle, then the speed, then the start offset, then
// the scale or the life; the ring its offset before its rotation; the sparkle its angle, its two
// radii, its colour's red, green and blue, then its scale.
TEST_F(EffectsTest, PresetsDrawEachParticlesRandomsInOrder) {
  g_effectsOn = 1;
  // kTwoPi is used only by the ring, whose angles are fixed rather than random.
  constexpr float kX = 300, kY = 400, kTwoPi = 6.2831855f;
  struct Row {
    const char* name;
    void (*fire)(CEffectsManager&);
    std::size_t first, count;  // the particles that draw, each alike
    // Checks particle p, the k-th of those, against the draws that come next.
    void (*check)(Lcg& r, const SpriteParticle& p, int k);
  };
  const Row rows[] = {
      {"star", [](CEffectsManager& f) { f.BurstStar(kX, kY, 0xFFFF0000, 1); }, 2, 20,
       [](Lcg& r, const SpriteParticle& p, int) {
         const float theta = r.Next() / 5215.18359375f;
         const float speed = 30.0f + r.Next() / 327.67f;
         const float offset = r.Next() / 1638.35f;
         // The spark life base comes from the current edition's roles, so this row follows
         // whichever edition is set.
         const float life = Roles().effectPresets.starSparkLifeBase + r.Next() / 81917.5f;
         EXPECT_FLOAT_EQ(p.vx, speed * std::sin(theta));
         EXPECT_FLOAT_EQ(p.vy, speed * std::cos(theta));
         EXPECT_FLOAT_EQ(p.x, kX + offset * std::sin(theta));
         EXPECT_FLOAT_EQ(p.life, life);
       }},
      {"radial", [](CEffectsManager& f) { f.BurstRadial(kX, kY, 0xFFFF0000, 25, 15, 1); }, 0, 15,
       [](Lcg& r, const SpriteParticle& p, int) {
         const float theta = r.Next() / 5215.18359375f;
         const float speed = 20.0f + r.Next() / 327.67f;
         const float offset = r.Next() / (32767.0f / 25);
         const float life = 1.4f + r.Next() / 81917.5f;
         EXPECT_FLOAT_EQ(p.vx, speed * std::sin(theta));
         EXPECT_FLOAT_EQ(p.y, kY + offset * std::cos(theta));
         EXPECT_FLOAT_EQ(p.life, life);
       }},
      {"ring", [](CEffectsManager& f) { f.BurstRing(kX, kY, 0xFFFF0000, 25, 10, 1); }, 1, 10,
       [](Lcg& r, const SpriteParticle& p, int k) {
         // Ring angles are evenly spaced by index, so only the distance and rotation consume
         // draws.
         const float theta = static_cast<float>(k) * kTwoPi / 10.0f;
         const float distance = 25 + r.Next() / 163835.0f;
         const float rotation = r.Next() / 10430.0595703125f;
         EXPECT_NEAR(p.x, kX + distance * std::sin(theta), 1e-3f);
         EXPECT_NEAR(p.y, kY + distance * std::cos(theta), 1e-3f);
         EXPECT_FLOAT_EQ(p.rotation, rotation);
       }},
      {"explosion", [](CEffectsManager& f) { f.BurstExplosion(kX, kY, 1.5f, 1); }, 0, 8,
       [](Lcg& r, const SpriteParticle& p, int) {
         const float theta = r.Next() / 5215.18359375f;
         // The explosion's size of 1.5 multiplies the speed, the start offset and the scale.
         const float speed = 1.5f * (80.0f + r.Next() / 655.34f);
         const float offset = 1.5f * (r.Next() / 1638.35f);
         const float scale = (1.2f + r.Next() / 54611.6640625f) * 1.5f;
         EXPECT_FLOAT_EQ(p.rotation, theta);
         EXPECT_FLOAT_EQ(p.vx, speed * std::cos(theta));
         EXPECT_FLOAT_EQ(p.x, kX + offset * std::cos(theta));
         EXPECT_FLOAT_EQ(p.scale, scale);
       }},
      {"puff", [](CEffectsManager& f) { f.BurstPuff(kX, kY, 1); }, 1, 4,
       [](Lcg& r, const SpriteParticle& p, int) {
         const float theta = r.Next() / 5215.18359375f;
         const float speed = 50.0f + r.Next() / 655.34f;
         const float offset = r.Next() / 10922.333f;
         const float scale = Roles().effectPresets.puffDebrisScaleBase + r.Next() / 81917.5f;
         EXPECT_FLOAT_EQ(p.rotation, theta);
         EXPECT_FLOAT_EQ(p.vy, speed * std::sin(theta));
         EXPECT_FLOAT_EQ(p.y, kY + offset * std::sin(theta));
         EXPECT_FLOAT_EQ(p.scale, scale);
       }},
      {"sparkle", [](CEffectsManager& f) { f.Sparkle(kX, kY, 40, 1); }, 0, 1,
       [](Lcg& r, const SpriteParticle& p, int) {
         const float a = r.Next() / 5215.03f;
         const float r1 = r.Next() / 46810.0f;
         const float r2 = r.Next() / 46810.0f;
         DWORD rgb = 0;
         for (int c = 0; c < 3; ++c)
           rgb = rgb << 8 |
                 (static_cast<DWORD>(static_cast<int>((0.5f + r.Next() / 65534.0f) * 255.0f)) & 0xFF);
         const float scale = 0.7f + r.Next() / 65534.0f;
         EXPECT_FLOAT_EQ(p.x, kX + 40 * std::cos(a) * r1);
         EXPECT_FLOAT_EQ(p.y, kY + 40 * std::sin(a) * r2);
         // The sparkle's alpha is fixed at 0x7F.
         EXPECT_EQ(p.colour, 0x7F000000u | rgb);
         EXPECT_FLOAT_EQ(p.scale, scale);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fx_->Clear();
    // Each row starts from the same seed, independent of the rows before it.
    std::srand(17);
    Lcg r{17};
    row.fire(*fx_);
    // Particles before first (the flash or glow, for example) draw no random values that need
    // checking here.
    ASSERT_GE(SpriteCount(), row.first + row.count);
    for (std::size_t k = 0; k < row.count; ++k) {
      SCOPED_TRACE(k);
      row.check(r, P(row.first + k), static_cast<int>(k));
    }
  }
}

TEST_F(EffectsTest, GameBStarAndPuffUseTheirOwnSizes) {
  // Game B's tables change the spark life and puff sizes; TearDown also restores game A.
  SetEdition(kOltavaEdition);
  g_effectsOn = 1;
  fx_->BurstStar(0, 0, 0xFFFFFFFF, 1);
  ASSERT_EQ(SpriteCount(), 42u);
  for (std::size_t i = 2; i < 42; ++i) {
    EXPECT_GE(P(i).life, 1.2f);
    EXPECT_LE(P(i).life, 1.6f);
  }
  fx_->Clear();
  fx_->BurstPuff(0, 0, 1);
  ASSERT_EQ(SpriteCount(), 5u);
  // Game B's central puff starts at 0.8 and shrinks by 0.5 per second.
  EXPECT_FLOAT_EQ(P(0).scale, 0.8f);
  EXPECT_FLOAT_EQ(P(0).scaleSpeed, -0.5f);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_FLOAT_EQ(P(i).life, 0.5f);
    EXPECT_GE(P(i).scale, 0.4f);
    EXPECT_LE(P(i).scale, 0.8f);
  }
  SetEdition(kBrakmereEdition);
  fx_->Clear();
  fx_->BurstPuff(0, 0, 1);
  // Back on game A the central puff is 1.0 and debris lives 0.4.
  EXPECT_FLOAT_EQ(P(0).scale, 1.0f);
  EXPECT_FLOAT_EQ(P(1).life, 0.4f);
}

TEST_F(EffectsTest, LoadMediaReportsAMissingBank) {
  // A fresh manager, so the fixture's loaded one is not disturbed; a nonzero result is the
  // failure.
  CEffectsManager other;
  EXPECT_NE(other.LoadMedia(5), 0);
}

}  // namespace

namespace {

// Game A's effects bank as the content builder made it, read through the real loaders: every
// animation and frame the presets draw is there and centred, and texture 0 is the trail strip.
class BuiltEffectsBankTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    // The built game A folder under the build's binary directory; without its media pack the test
    // is skipped.
    const std::filesystem::path game = std::filesystem::path(VQ_BIN_DIR) / "brakmere";
    if (!std::filesystem::exists(game / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    // Points the loaders at that folder in place of the fixture's own.
    SetWide(g_exeFolder, game.string() + "/");
    dev_ = platform::RecordingDevice::Create();
    fx_ = std::make_unique<CEffectsManager>();
    fx_->OnCreateDevice(dev_);
  }
  void TearDown() override {
    if (fx_) fx_->OnDestroyDevice();
    fx_.reset();
    if (dev_) {
      // Zero references left shows OnDestroyDevice released everything the manager took from the
      // device.
      EXPECT_EQ(dev_->Release(), 0u);
    }
    ResourceFolderTest::TearDown();
  }
  platform::RecordingDevice* dev_ = nullptr;
  std::unique_ptr<CEffectsManager> fx_;
};

TEST_F(BuiltEffectsBankTest, HoldsTheTrailStripAndEveryPresetAnimationCentred) {
  // The built bank is loaded through the same call the game uses.
  ASSERT_EQ(fx_->LoadMedia(56), 0);
  const CSpriteBank& bank = fx_->Bank();
  IDirect3DTexture9* strip = bank.Textures().GetTexture(0);
  ASSERT_NE(strip, nullptr);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(strip->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width % 16, 0u);  // 16 equal columns
  // Each column is lit in the band v 0..0.25 the trail quads map, and empty below it.
  ASSERT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(strip->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto alphaAt = [&](UINT x, UINT y) {
    const auto* row =
        static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
    return row[x * 4 + 3];
  };
  for (UINT column = 0; column < 16; ++column) {
    // The middle of each of the 16 columns: column × W / 16 plus half a column.
    const UINT x = column * desc.Width / 16 + desc.Width / 32;
    // H / 8 lies inside the v band 0..0.25, so it must be lit; H / 2 lies below the band, so it
    // must be empty.
    EXPECT_GT(alphaAt(x, desc.Height / 8), 0) << column;
    EXPECT_EQ(alphaAt(x, desc.Height / 2), 0) << column;
  }
  strip->UnlockRect(0);

  struct Use {
    int animation, frame;
  };
  // The animation and frame pairs the presets and trails draw, each checked for a nonempty image.
  const Use uses[] = {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {7, 1}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {24, 0}};
  for (const Use& u : uses) {
    SCOPED_TRACE(u.animation);
    CSpriteInstance s;
    s.Set(u.animation, 0, 0);
    s.frame = u.frame;
    RECT r{};
    s.Bounds(&r, bank);
    ASSERT_GT(r.right - r.left, 0);
    // Centred to within a pixel: left + right and top + bottom are 0 or ±1 for an odd size.
    EXPECT_LE(std::abs(r.left + r.right), 1);
    EXPECT_LE(std::abs(r.top + r.bottom), 1);
  }
}

}  // namespace
