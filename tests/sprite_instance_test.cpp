#include "engine/sprite_instance.h"

#include <gtest/gtest.h>

#include "engine/formats/sprite_set_format.h"
#include "engine/shared_sprite.h"
#include "tests/resource_test_fixture.h"

namespace {

using namespace formats;

// Records the sprite draws.
struct DrawCall {
  IDirect3DTexture9* texture;
  RECT src;
  float x, y;
  D3DCOLOR colour;
};

class FakeSprite : public ID3DXSprite {
 public:
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  HRESULT GetTransform(D3DXMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetTransform(const D3DXMATRIX*) override { return E_NOTIMPL; }
  HRESULT Begin(DWORD) override { return S_OK; }
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* center,
               const D3DXVECTOR3* position, D3DCOLOR colour) override {
    EXPECT_NE(src, nullptr);
    EXPECT_EQ(center, &g_zeroVector);
    EXPECT_EQ(position->z, 0.0f);
    calls.push_back({texture, *src, position->x, position->y, colour});
    return static_cast<HRESULT>(calls.size());
  }
  HRESULT Flush() override { return S_OK; }
  HRESULT End() override { return S_OK; }
  HRESULT OnLostDevice() override { return S_OK; }
  HRESULT OnResetDevice() override { return S_OK; }

  std::vector<DrawCall> calls;
};

// Animations of the test set:
//  0: frames 0, 1, 2 (durations 10, 20, 30), not looping, motion (1, 2) (3, 4) (5, 6)
//  1: frames 0, 1 looping
//  2: frame 3 (a 50x10 piece at dx 0)
//  3: frame 4 (two pieces {0,0,10,40} and {10,0,20,10})
//  4: frame 5 (a 40x20 piece)
//  5: frame 6, whose composite does not exist
//  6: frame 7: pieces with broken links around one good piece
//  7: frame 99, which does not exist
//  8: frame 8: a composite without pieces
//  9: frame 3 six times: more frame positions than the set has composites
SpriteSetSource TestSet(bool motion) {
  SpriteSetSource s;
  s.flags = kSsTextureNames | kSsImageRects | kSsRectTextureIndex | kSsPieces | kSsComposites |
            kSsCompositeBox | kSsFrames | kSsFrameDuration | kSsAnimations | (motion ? kSsFrameMotion : 0);
  s.wordMask = 0x3FFF;
  s.names = {"pic.png"};
  s.rects = {{0, 100, 200, 50, 10},                                    // 0
             {0, 0, 0, 10, 40},                                        // 1
             {0, 5, 5, 10, 10},                                        // 2
             {0, 0, 0, 40, 20},                                        // 3
             {7, 0, 0, 5, 5}};                                         // 4: texture 7 does not exist
  s.pieces = {{0, 0, 0}, {1, 0, 0}, {2, 10, 0}, {3, 0, 0}, {9, 0, 0},  // 4: rect 9 does not exist
              {4, 0, 0}};                                              // 5: rect with a broken texture
  auto comp = [](std::vector<int> pieces, int w = 0, int h = 0) {
    SpriteSetSource::Composite c;
    c.pieces = std::move(pieces);
    c.boxX = 1;
    c.boxY = 2;
    c.boxWidth = w;
    c.boxHeight = h;
    return c;
  };
  s.composites = {comp({0}, 50, 10), comp({1, 2}, 20, 40), comp({3}), comp({4, 0, 5, 77}), comp({})};
  s.frames = {{0, 10, 1, 2}, {0, 20, 3, 4}, {0, 30, 5, 6}, {0, 1}, {1, 1}, {2, 1}, {42, 1}, {3, 1}, {4, 1}};
  s.animations = {
      {0, {0, 1, 2}}, {kAnimationLoops, {0, 1}}, {0, {3}}, {0, {4}}, {0, {5}}, {0, {6}}, {0, {7}}, {0, {99}},
      {0, {8}},       {0, {3, 3, 3, 3, 3, 3}}};
  return s;
}

class SpriteInstanceTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    std::vector<std::uint8_t> withMotion, without;
    ASSERT_TRUE(WriteSpriteSet(TestSet(true), withMotion));
    ASSERT_TRUE(WriteSpriteSet(TestSet(false), without));
    WritePack("media.sfp", {{"motion", withMotion}, {"still", without}, {"pic.png", {0}}});
    ASSERT_EQ(bank_.Load(0), 0);
    ASSERT_EQ(stillBank_.Load(1), 0);
    ASSERT_EQ(bank_.Textures().Count(), 1);
    saved_ = g_pSprite;
    g_pSprite = &sprite_;
  }
  void TearDown() override {
    g_pSprite = saved_;
    ResourceFolderTest::TearDown();
  }

  CSpriteBank bank_, stillBank_;
  FakeSprite sprite_;
  ID3DXSprite* saved_ = nullptr;
};

TEST_F(SpriteInstanceTest, AdvanceStepsOneFrameAndCarriesTheExcess) {
  CSpriteInstance s;
  s.Set(0, 0, 0);
  EXPECT_EQ(s.Advance(bank_, 0.05f, false), 0);
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.Advance(bank_, 0.20f, false), 1);  // 0.25 s in a 0.1 s frame: one step only
  EXPECT_EQ(s.frame, 1);
  EXPECT_NEAR(s.time, 0.15f, 1e-5);
  EXPECT_EQ(s.Advance(bank_, 0.06f, false), 1);  // 0.2 s passed
  EXPECT_EQ(s.frame, 2);
  EXPECT_NEAR(s.time, 0.01f, 1e-5);
  EXPECT_EQ(s.Advance(bank_, 0.31f, false), 2);  // passing the end of a non-looping animation
  EXPECT_EQ(s.frame, 2);
  EXPECT_TRUE(s.finished);
  const float time = s.time;
  EXPECT_EQ(s.Advance(bank_, 5.0f, false), 2);
  EXPECT_EQ(s.time, time);
  EXPECT_EQ(s.frame, 2);
}

TEST_F(SpriteInstanceTest, LoopingAnimationsReturnToTheFirstFrame) {
  CSpriteInstance s;
  s.Set(1, 0, 0);
  EXPECT_EQ(s.Advance(bank_, 0.1f, false), 1);
  EXPECT_EQ(s.Advance(bank_, 0.25f, false), 1);
  EXPECT_EQ(s.frame, 0);
  EXPECT_NEAR(s.time, 0.05f, 1e-5);
  EXPECT_FALSE(s.finished);
  s.SetAnimation(0);
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.time, 0.0f);
}

TEST_F(SpriteInstanceTest, MotionNeedsTheBankFlagAndTheCallersConsent) {
  CSpriteInstance s;
  s.Set(0, 10, 20);
  s.Advance(bank_, 0.1f, true);
  EXPECT_EQ(s.x, 11);
  EXPECT_EQ(s.y, 22);
  s.Advance(bank_, 0.2f, true);
  EXPECT_EQ(s.x, 14);
  EXPECT_EQ(s.y, 26);
  s.Advance(bank_, 0.3f, false);
  EXPECT_EQ(s.x, 14);

  CSpriteInstance still;
  still.Set(0, 10, 20);
  for (int i = 0; i < 4; ++i) still.Advance(stillBank_, 0.3f, true);
  EXPECT_TRUE(still.finished);
  EXPECT_EQ(still.x, 10);
  EXPECT_EQ(still.y, 20);
}

TEST_F(SpriteInstanceTest, DrawPlacesEveryPieceWithItsSourceAndColour) {
  CSpriteInstance s;
  s.Set(3, 7, 8);
  s.colour = 0x80FF0000;
  EXPECT_EQ(s.Draw(bank_), 2);  // the result of the last draw
  ASSERT_EQ(sprite_.calls.size(), 2u);
  EXPECT_EQ(sprite_.calls[1].src.left, 5);
  EXPECT_EQ(sprite_.calls[1].src.right, 15);
  EXPECT_EQ(sprite_.calls[1].x, 17.0f);
  EXPECT_EQ(sprite_.calls[1].y, 8.0f);
  EXPECT_EQ(sprite_.calls[1].colour, 0x80FF0000u);
}

TEST_F(SpriteInstanceTest, ClippedDraws) {
  struct Case {
    int srcDx, srcDy, width, height;
    bool drawn;
    RECT src;
  };
  // Animation 2: rectangle {100, 200, 150, 210} at dx 0.
  const Case cases[] = {
      {-1, -1, 30, -1, true, {100, 200, 130, 210}},
      {-1, -1, -1, -1, true, {100, 200, 150, 210}},
      {-1, -1, -1, 4, true, {100, 200, 150, 204}},
      {-1, -1, 60, 60, true, {100, 200, 150, 210}},
      {-1, -1, 0, -1, false, {}},
      {-1, -1, -1, 0, false, {}},
      {10, 2, 30, -1, true, {110, 202, 140, 210}},
      {10, -1, -1, -1, true, {110, 200, 150, 210}},
      {50, -1, -1, -1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srcDx << " " << c.srcDy << " " << c.width << " " << c.height);
    sprite_.calls.clear();
    CSpriteInstance s;
    s.Set(2, 5, 6);
    s.DrawOffsetClipped(bank_, c.srcDx, c.srcDy, c.width, c.height);
    ASSERT_EQ(sprite_.calls.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const RECT& r = sprite_.calls[0].src;
    EXPECT_EQ(r.left, c.src.left);
    EXPECT_EQ(r.top, c.src.top);
    EXPECT_EQ(r.right, c.src.right);
    EXPECT_EQ(r.bottom, c.src.bottom);
    EXPECT_EQ(sprite_.calls[0].x, 5.0f);
    if (c.srcDx < 0 && c.srcDy < 0) {
      sprite_.calls.clear();
      s.DrawClipped(bank_, c.width, c.height);
      ASSERT_EQ(sprite_.calls.size(), 1u);
      EXPECT_EQ(sprite_.calls[0].src.right, c.src.right);
      EXPECT_EQ(sprite_.calls[0].src.bottom, c.src.bottom);
    }
  }
}

TEST_F(SpriteInstanceTest, DrawTiledRepeatsAndClipsTheLastTiles) {
  CSpriteInstance s;
  s.Set(4, 10, 20);  // a 40x20 tile
  s.DrawTiled(bank_, 100, -1);
  ASSERT_EQ(sprite_.calls.size(), 3u);
  EXPECT_EQ(sprite_.calls[0].x, 10.0f);
  EXPECT_EQ(sprite_.calls[1].x, 50.0f);
  EXPECT_EQ(sprite_.calls[2].x, 90.0f);
  EXPECT_EQ(sprite_.calls[2].src.right - sprite_.calls[2].src.left, 20);
  EXPECT_EQ(sprite_.calls[2].src.bottom - sprite_.calls[2].src.top, 20);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 20);

  // Two and a half rows of two and a half tiles.
  sprite_.calls.clear();
  s.DrawTiled(bank_, 100, 50);
  ASSERT_EQ(sprite_.calls.size(), 9u);
  EXPECT_EQ(sprite_.calls[3].y, 40.0f);
  EXPECT_EQ(sprite_.calls[6].y, 60.0f);
  EXPECT_EQ(sprite_.calls[6].src.bottom - sprite_.calls[6].src.top, 10);
  EXPECT_EQ(sprite_.calls[8].src.right - sprite_.calls[8].src.left, 20);
  EXPECT_EQ(sprite_.calls[8].src.bottom - sprite_.calls[8].src.top, 10);
  EXPECT_EQ(s.y, 20);

  // A frame without pieces is a tile of zero size: nothing, and no endless loop.
  sprite_.calls.clear();
  s.SetAnimation(8);
  s.DrawTiled(bank_, 100, 100);
  EXPECT_TRUE(sprite_.calls.empty());
}

TEST_F(SpriteInstanceTest, BoundsAndFrameBox) {
  CSpriteInstance s;
  s.Set(3, 100, 100);
  RECT r;
  s.Bounds(&r, bank_);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 40);
  EXPECT_EQ(s.Width(bank_), 20);
  EXPECT_EQ(s.Height(bank_), 40);
  SpriteBox box;
  s.FrameBox(&box, bank_);
  EXPECT_EQ(box.x, 1);
  EXPECT_EQ(box.y, 2);
  EXPECT_EQ(box.width, 20);
  EXPECT_EQ(box.height, 40);
  s.SetAnimation(8);
  s.Bounds(&r, bank_);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  // The frame position is held below the set's composite count (5) as well as below the
  // animation's frame count (6): position 4 has its box, position 5 the zero box.
  s.SetAnimation(9);
  s.frame = 4;
  s.FrameBox(&box, bank_);
  EXPECT_EQ(box.width, 50);
  EXPECT_EQ(box.height, 10);
  s.frame = 5;
  s.FrameBox(&box, bank_);
  EXPECT_EQ(box.width, 0);
  EXPECT_EQ(box.x, 0);
}

TEST_F(SpriteInstanceTest, BrokenLinksDrawNothing) {
  for (int animation : {5, 7, 42, -1}) {
    SCOPED_TRACE(animation);
    CSpriteInstance s;
    s.Set(animation, 0, 0);
    EXPECT_EQ(s.Draw(bank_), S_OK);
    s.DrawTiled(bank_, 100, 100);
    if (animation != 5) {
      EXPECT_EQ(s.Advance(bank_, 1.0f, true), 0);  // no frame to time
    }
    SpriteBox box;
    s.FrameBox(&box, bank_);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(s.Width(bank_), 0);
  }
  EXPECT_TRUE(sprite_.calls.empty());

  // A frame position outside the animation.
  CSpriteInstance s;
  s.Set(2, 0, 0);
  s.frame = 5;
  s.Draw(bank_);
  EXPECT_TRUE(sprite_.calls.empty());

  // Pieces with a missing rectangle, a missing texture or a missing piece are skipped.
  s.Set(6, 0, 0);
  s.Draw(bank_);
  ASSERT_EQ(sprite_.calls.size(), 1u);
  EXPECT_EQ(sprite_.calls[0].src.left, 100);

  // Without a sprite nothing is drawn.
  g_pSprite = nullptr;
  s.Draw(bank_);
  EXPECT_EQ(sprite_.calls.size(), 1u);
}

}  // namespace
