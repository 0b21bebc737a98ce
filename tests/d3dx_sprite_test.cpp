// The sprite's batching, geometry and state handling, observed through a memory-only device.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/d3dx9.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "tests/d3dx_fake_device.h"

namespace {

using d3dx_test::FakeDevice;
using d3dx_test::FakeTexture;
using d3dx_test::RecordedDraw;

// Fixture giving each test a sprite on a fake device held by value, plus two textures of different
// sizes so that UV and size checks can tell them apart.
class D3DXSprite : public ::testing::Test {
 protected:
  // texA is 16x16 and texB is 64x32; the quad and UV expectations below are computed from these
  // sizes.
  void SetUp() override {
    ASSERT_EQ(S_OK, D3DXCreateSprite(&dev, &sprite));
    texA = MakeTexture(16, 16);
    texB = MakeTexture(64, 32);
  }
  // The sprite is released first so any texture references it still holds go away. The device's
  // own stage-0 binding also holds a texture, so it is cleared before live textures are counted. A
  // device count of 1 shows the sprite took and then dropped its reference.
  void TearDown() override {
    if (sprite) sprite->Release();
    texA->Release();
    texB->Release();
    if (dev.texture0) dev.SetTexture(0, nullptr);
    EXPECT_EQ(0, dev.liveTextures);
    EXPECT_EQ(1u, dev.refs);  // the sprite gave back its device reference
  }
  // One level, managed pool, 32-bit ARGB; the result is not checked, so a failed creation would
  // show up later as a null texture.
  IDirect3DTexture9* MakeTexture(UINT w, UINT h) {
    IDirect3DTexture9* t = nullptr;
    dev.CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
    return t;
  }

  FakeDevice dev;
  ID3DXSprite* sprite = nullptr;
  IDirect3DTexture9* texA = nullptr;
  IDirect3DTexture9* texB = nullptr;
};

// Checks one recorded vertex against an expected position and texture coordinate. Positions get a
// looser tolerance than UVs because they pass through transforms. SCOPED_TRACE labels any failure
// with the vertex index.
void ExpectCorner(const RecordedDraw& d, int vertex, float x, float y, float u, float v) {
  SCOPED_TRACE(vertex);
  EXPECT_NEAR(x, d.vertices[vertex].x, 1e-4f);
  EXPECT_NEAR(y, d.vertices[vertex].y, 1e-4f);
  EXPECT_NEAR(u, d.vertices[vertex].u, 1e-6f);
  EXPECT_NEAR(v, d.vertices[vertex].v, 1e-6f);
}

TEST_F(D3DXSprite, QuadCornersComeFromTheRectCentrePositionAndTexelSize) {
  ASSERT_EQ(S_OK, sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE));
  RECT src{2, 4, 6, 12};
  D3DXVECTOR3 centre(1, 2, 0), pos(100, 50, 0.25f);
  // The quad spans the rect's 4x8 texels placed at position minus centre: (100-1, 50-2) = (99, 48)
  // to (103, 56). UVs are the rect edges divided by the 16-texel size.
  ASSERT_EQ(S_OK, sprite->Draw(texA, &src, &centre, &pos, 0x80FF4020));
  ASSERT_EQ(S_OK, sprite->Flush());
  ASSERT_EQ(1u, dev.draws.size());
  const RecordedDraw& d = dev.draws[0];
  EXPECT_EQ(texA, d.texture);
  // Position, diffuse colour and one texture coordinate set: the vertex format the sprite draws
  // with.
  EXPECT_EQ(0x142u, d.fvf);
  ASSERT_EQ(2u, d.primitives);
  // Triangles (top-left, top-right, bottom-left) and (top-right, bottom-right, bottom-left).
  ExpectCorner(d, 0, 99, 48, 2 / 16.f, 4 / 16.f);
  ExpectCorner(d, 1, 103, 48, 6 / 16.f, 4 / 16.f);
  ExpectCorner(d, 2, 99, 56, 2 / 16.f, 12 / 16.f);
  // Vertex 4 is the second triangle's bottom-right; vertices 3 and 5 repeat top-right and
  // bottom-left.
  ExpectCorner(d, 4, 103, 56, 6 / 16.f, 12 / 16.f);
  for (const auto& v : d.vertices) {
    EXPECT_EQ(0x80FF4020u, v.color);
    EXPECT_FLOAT_EQ(0.25f, v.z);
  }

  // No rectangle: the whole texture; no centre or position: the origin.
  ASSERT_EQ(S_OK, sprite->Draw(texB, nullptr, nullptr, nullptr, 0xFFFFFFFF));
  ASSERT_EQ(S_OK, sprite->End());
  ASSERT_EQ(2u, dev.draws.size());
  // The 64x32 texture with no rect fills (0,0) to (64,32) with UVs 0 to 1. End flushes it as its
  // own run because the texture changed.
  ExpectCorner(dev.draws[1], 0, 0, 0, 0, 0);
  ExpectCorner(dev.draws[1], 4, 64, 32, 1, 1);
}

TEST_F(D3DXSprite, TheTransformInForceAtEachDrawIsApplied) {
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  D3DXMATRIX m, id;
  D3DXVECTOR2 t(400, 300);
  // Scale by 2, turn a quarter about the origin, then translate to (400, 300).
  D3DXMatrixAffineTransformation2D(&m, 2.0f, nullptr, std::numbers::pi_v<float> / 2, &t);
  D3DXMatrixIdentity(&id);
  RECT src{0, 0, 10, 4};
  sprite->SetTransform(&m);
  // Each Draw takes the transform in force at that moment, so setting another one afterwards does
  // not move the queued quad.
  sprite->Draw(texA, &src, nullptr, nullptr, ~0u);
  sprite->SetTransform(&id);
  sprite->Draw(texA, &src, nullptr, nullptr, ~0u);
  D3DXMATRIX got;
  sprite->GetTransform(&got);
  EXPECT_EQ(id, got);
  sprite->End();
  // Both quads use texA, so they merge into one run of four triangles even though their transforms
  // differ.
  ASSERT_EQ(1u, dev.draws.size());  // one texture run
  const RecordedDraw& d = dev.draws[0];
  ASSERT_EQ(4u, d.primitives);
  // Scaled by 2 and turned a quarter (+x toward +y): the top-right corner (10, 0) lands at (400, 320),
  // the bottom-left (0, 4) at (392, 300).
  ExpectCorner(d, 0, 400, 300, 0, 0);
  ExpectCorner(d, 1, 400, 320, 10 / 16.f, 0);
  ExpectCorner(d, 2, 392, 300, 0, 4 / 16.f);
  // Index 7 is vertex 1 of the second quad, which sits at the rect's untransformed right edge
  // because the identity was in force.
  ExpectCorner(d, 7, 10, 0, 10 / 16.f, 0);  // second quad, untransformed
}

TEST_F(D3DXSprite, RunsKeepCallOrderAndDrawsMakeNoDeviceCalls) {
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  int before = dev.calls;
  IDirect3DTexture9* order[] = {texA, texA, texB, texA, texA, texA};
  // Neighbours with the same texture merge: A,A then B then A,A,A give runs of 4, 2 and 6
  // triangles. A texture seen earlier does not rejoin its old run, so call order is kept.
  for (IDirect3DTexture9* t : order) EXPECT_EQ(S_OK, sprite->Draw(t, nullptr, nullptr, nullptr, ~0u));
  // The unchanged device call counter shows that Draw only queues; every device call waits for the
  // flush.
  EXPECT_EQ(before, dev.calls);
  EXPECT_TRUE(dev.draws.empty());
  sprite->Flush();
  ASSERT_EQ(3u, dev.draws.size());
  EXPECT_EQ(texA, dev.draws[0].texture);
  EXPECT_EQ(4u, dev.draws[0].primitives);
  EXPECT_EQ(texB, dev.draws[1].texture);
  EXPECT_EQ(2u, dev.draws[1].primitives);
  EXPECT_EQ(texA, dev.draws[2].texture);
  EXPECT_EQ(6u, dev.draws[2].primitives);
  // A flush with nothing queued draws nothing.
  sprite->Flush();
  EXPECT_EQ(3u, dev.draws.size());
  sprite->End();
}

TEST_F(D3DXSprite, NullTextureAndEmptyOrInvertedRectsDrawNothing) {
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  RECT empty{5, 5, 5, 9}, inverted{8, 2, 4, 6};
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Draw(nullptr, nullptr, nullptr, nullptr, ~0u));
  // A zero-width rect returns success but queues no quad; the inverted rect (left 8, right 4) is
  // treated the same way.
  EXPECT_EQ(S_OK, sprite->Draw(texA, &empty, nullptr, nullptr, ~0u));
  EXPECT_EQ(S_OK, sprite->Draw(texB, &inverted, nullptr, nullptr, ~0u));
  sprite->End();
  EXPECT_TRUE(dev.draws.empty());
  // Outside Begin/End nothing is queued.
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Draw(texA, nullptr, nullptr, nullptr, ~0u));
  // After End, Draw, Flush and End all fail with INVALIDCALL.
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Flush());
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite->End());
}

TEST_F(D3DXSprite, QueuedTexturesStayAliveUntilDrawn) {
  IDirect3DTexture9* temp = MakeTexture(8, 8);
  sprite->Begin(D3DXSPRITE_OBJECTSPACE);
  sprite->Draw(temp, nullptr, nullptr, nullptr, ~0u);
  temp->Release();  // the caller lets go before the flush
  // Three live textures: the fixture's two plus temp, which the sprite's queue still holds after
  // the caller's release.
  EXPECT_EQ(3, dev.liveTextures);
  sprite->End();
  ASSERT_EQ(1u, dev.draws.size());
  // Only the pointer value is compared; the texture itself has been released by this point.
  EXPECT_EQ(temp, dev.draws[0].texture);
  // The sprite let go after drawing, and End put back the device's earlier (empty) binding.
  EXPECT_EQ(2, dev.liveTextures);
}

TEST_F(D3DXSprite, FlushHonoursTheBlendStateTheAppSetAfterBegin) {
  // These values differ from what Begin sets, so the checks after End can tell restored state from
  // sprite state.
  dev.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  dev.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  // Begin with ALPHABLEND sets source-alpha over inverse-source-alpha blending, no culling and no
  // lighting, and modulates texture with vertex colour for both colour and alpha.
  EXPECT_EQ(DWORD(TRUE), dev.RenderState(D3DRS_ALPHABLENDENABLE));
  EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), dev.RenderState(D3DRS_SRCBLEND));
  EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), dev.RenderState(D3DRS_DESTBLEND));
  EXPECT_EQ(DWORD(D3DCULL_NONE), dev.RenderState(D3DRS_CULLMODE));
  EXPECT_EQ(DWORD(FALSE), dev.RenderState(D3DRS_LIGHTING));
  DWORD v = 0;
  dev.GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(DWORD(D3DTOP_MODULATE), v);
  dev.GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
  EXPECT_EQ(DWORD(D3DTOP_MODULATE), v);
  dev.GetTextureStageState(0, D3DTSS_ALPHAARG1, &v);
  EXPECT_EQ(DWORD(D3DTA_TEXTURE), v);
  dev.GetTextureStageState(0, D3DTSS_ALPHAARG2, &v);
  EXPECT_EQ(DWORD(D3DTA_DIFFUSE), v);

  // The additive pass: flush, destination blend one, draw, flush, back to inverse source alpha.
  sprite->Draw(texA, nullptr, nullptr, nullptr, ~0u);
  // Flushing before changing the blend state makes the first quad draw with the old state: the
  // device state is read at flush time, not at Draw time.
  sprite->Flush();
  dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  sprite->Draw(texA, nullptr, nullptr, nullptr, ~0u);
  sprite->Flush();
  dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  sprite->Draw(texA, nullptr, nullptr, nullptr, ~0u);
  // The world transform at the flush is the one used (the zoom set between Begin and the draws).
  D3DXMATRIX zoom;
  D3DXMatrixScaling(&zoom, 2, 2, 0);
  // Set after the third Draw but before End's flush, so it applies to that draw.
  dev.SetTransform(D3DTS_WORLD, &zoom);
  sprite->End();
  ASSERT_EQ(3u, dev.draws.size());
  EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), dev.draws[0].destBlend);
  EXPECT_EQ(DWORD(D3DBLEND_ONE), dev.draws[1].destBlend);
  EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), dev.draws[2].destBlend);
  EXPECT_EQ(2.0f, dev.draws[2].world._11);

  // End restored what Begin changed; the object-space sprite left the transforms alone.
  EXPECT_EQ(DWORD(FALSE), dev.RenderState(D3DRS_ALPHABLENDENABLE));
  EXPECT_EQ(DWORD(D3DBLEND_ONE), dev.RenderState(D3DRS_SRCBLEND));
  // DESTBLEND comes back as ZERO, the value from before Begin, not any of the values the app set
  // in between.
  EXPECT_EQ(DWORD(D3DBLEND_ZERO), dev.RenderState(D3DRS_DESTBLEND));
  dev.GetSamplerState(0, D3DSAMP_MINFILTER, &v);
  EXPECT_EQ(DWORD(D3DTEXF_POINT), v);
  // The world transform keeps the app's zoom, since an object-space Begin neither set nor saved
  // it.
  EXPECT_EQ(2.0f, dev.TransformOf(D3DTS_WORLD)._11);
  EXPECT_EQ(nullptr, dev.texture0);
}

TEST_F(D3DXSprite, DoNotSaveStateLeavesTheSpriteStatesAfterEnd) {
  dev.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // With DONOTSAVESTATE, End restores nothing, so the blend enable that Begin set stays on.
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_DONOTSAVESTATE);
  sprite->End();
  EXPECT_EQ(DWORD(TRUE), dev.RenderState(D3DRS_ALPHABLENDENABLE));
}

TEST_F(D3DXSprite, ScreenSpaceSetsPixelTransformsAndRestoresThem) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 5, 6, 7);
  dev.SetTransform(D3DTS_WORLD, &world);
  // Without OBJECTSPACE, Begin sets a pixel-mapped projection and an identity world, and keeps the
  // old world for End.
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  D3DXMATRIX expected;
  // The off-centre bounds are shifted by half a pixel and run top-down, so vertex coordinates land
  // on pixel centres with y growing downward.
  D3DXMatrixOrthoOffCenterLH(&expected, 0.5f, 800.5f, 600.5f, 0.5f, 0, 1);
  EXPECT_EQ(expected, D3DXMATRIX(dev.TransformOf(D3DTS_PROJECTION)));
  EXPECT_EQ(1.0f, dev.TransformOf(D3DTS_WORLD)._11);
  EXPECT_EQ(0.0f, dev.TransformOf(D3DTS_WORLD)._41);
  sprite->End();
  // End puts the app's translation back.
  EXPECT_EQ(world, D3DXMATRIX(dev.TransformOf(D3DTS_WORLD)));
}

TEST_F(D3DXSprite, LostDeviceDropsTheQueueAndBeginWorksAfterReset) {
  sprite->Begin(D3DXSPRITE_OBJECTSPACE);
  sprite->Draw(texA, nullptr, nullptr, nullptr, ~0u);
  // A second Begin while already begun fails and leaves the first Begin and its queue in place.
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Begin(D3DXSPRITE_OBJECTSPACE));  // already begun
  // Losing the device discards the queued quad without drawing it and leaves the sprite not begun,
  // so the next Begin succeeds.
  EXPECT_EQ(S_OK, sprite->OnLostDevice());
  EXPECT_EQ(S_OK, sprite->OnResetDevice());
  EXPECT_EQ(S_OK, sprite->Begin(D3DXSPRITE_OBJECTSPACE));
  sprite->End();
  EXPECT_TRUE(dev.draws.empty());
  IDirect3DDevice9* got = nullptr;
  ASSERT_EQ(S_OK, sprite->GetDevice(&got));
  // GetDevice hands back the device with a reference added, hence the Release below.
  EXPECT_EQ(&dev, got);
  got->Release();
}

// Runs against the recording device to check the full state seen at each draw call, and that
// drawing with an FVF does not leave the app's vertex declaration replaced.
TEST(D3DXSpriteOnRecordingDevice, DrawsEachRunWithTheSpriteStatesAndRestoresTheDeclaration) {
  platform::RecordingDevice* dev = platform::RecordingDevice::Create();
  IDirect3DTexture9 *a = nullptr, *b = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateTexture(dev, 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a));
  ASSERT_EQ(S_OK, D3DXCreateTexture(dev, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b));
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(S_OK, dev->CreateVertexDeclaration(elements, &decl));
  // An app-set declaration that the sprite must put back by the end of End.
  dev->SetVertexDeclaration(decl);
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateSprite(dev, &sprite));
  ASSERT_EQ(S_OK, dev->BeginScene());
  ASSERT_EQ(S_OK, sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE));
  D3DXVECTOR3 pos(10, 20, 0);
  // The order a, a, b gives two runs; the first holds two quads, so four triangles.
  for (IDirect3DTexture9* t : {a, a, b}) ASSERT_EQ(S_OK, sprite->Draw(t, nullptr, nullptr, &pos, 0xFF808080));
  ASSERT_EQ(S_OK, sprite->End());
  ASSERT_EQ(S_OK, dev->EndScene());
  ASSERT_EQ(2u, dev->draws.size());
  const auto& first = dev->draws[0];
  EXPECT_EQ(a, first.texture0);
  EXPECT_EQ(0x142u, first.fvf);
  EXPECT_EQ(4u, first.primitiveCount);
  EXPECT_EQ(DWORD(TRUE), first.RenderState(D3DRS_ALPHABLENDENABLE));
  EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), first.RenderState(D3DRS_SRCBLEND));
  EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), first.RenderState(D3DRS_DESTBLEND));
  EXPECT_EQ(DWORD(D3DTOP_MODULATE), first.colorOp);
  EXPECT_EQ(DWORD(D3DTOP_MODULATE), first.alphaOp);
  EXPECT_EQ(DWORD(D3DTEXF_LINEAR), first.minFilter);
  // Vertex 1 is the top-right corner; bytes 0 and 12 are its x and its colour in the position,
  // colour, UV layout.
  EXPECT_FLOAT_EQ(42.0f, first.FloatAt(1, 0));  // top-right corner: 10 + 32
  EXPECT_EQ(0xFF808080u, first.DwordAt(1, 12));
  EXPECT_EQ(b, dev->draws[1].texture0);
  IDirect3DVertexDeclaration9* now = nullptr;
  ASSERT_EQ(S_OK, dev->GetVertexDeclaration(&now));
  // GetVertexDeclaration added a reference, which the next line drops.
  EXPECT_EQ(decl, now);
  now->Release();
  sprite->Release();
  decl->Release();
  a->Release();
  b->Release();
  dev->Release();
}

TEST(RecordingSprite, RecordsDrawsWithTheirTransform) {
  platform::RecordingSprite rec;
  // A made-up pointer; here the recorder only stores it so it can be compared.
  auto* fakeTexture = reinterpret_cast<IDirect3DTexture9*>(0x1000);
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, 3, 3, 1);
  RECT src{1, 2, 3, 4};
  D3DXVECTOR3 pos(10, 20, 0);
  // Draw before Begin is refused but still recorded, and it is counted in misuse.
  EXPECT_EQ(D3DERR_INVALIDCALL, rec.Draw(fakeTexture, &src, nullptr, &pos, 0xFF00FF00));  // not begun
  EXPECT_EQ(1, rec.misuse);
  rec.Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  rec.SetTransform(&scale);
  rec.Draw(fakeTexture, &src, nullptr, &pos, 0xFF00FF00);
  rec.Flush();
  rec.End();
  // Refused draw, Begin, SetTransform, Draw, Flush, End: six calls, which puts Begin at index 1
  // and Flush at index 4.
  ASSERT_EQ(6u, rec.calls.size());
  EXPECT_EQ(platform::RecordedSpriteCall::kBegin, rec.calls[1].kind);
  EXPECT_EQ(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE, rec.calls[1].flags);
  // Draws() keeps only the draw entries, the refused one included, so the real draw is the second.
  std::vector<platform::RecordedSpriteCall> draws = rec.Draws();
  ASSERT_EQ(2u, draws.size());
  const auto& d = draws[1];
  EXPECT_EQ(fakeTexture, d.texture);
  EXPECT_TRUE(d.hasSrc);
  EXPECT_EQ(3, d.src.right);
  EXPECT_FALSE(d.hasCenter);
  EXPECT_TRUE(d.hasPosition);
  EXPECT_EQ(20.0f, d.position.y);
  EXPECT_EQ(0xFF00FF00u, d.color);
  // The recorded transform is the one set before the draw.
  EXPECT_EQ(scale, d.transform);
  EXPECT_EQ(platform::RecordedSpriteCall::kFlush, rec.calls[4].kind);
  EXPECT_EQ(platform::RecordedSpriteCall::kEnd, rec.calls[5].kind);
  EXPECT_FALSE(rec.begun);
}

}  // namespace
