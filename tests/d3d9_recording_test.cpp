// The recording device: Direct3D defaults and checks shared with the OpenGL device, working
// locks, and the record of draws.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/recording_device.h"

namespace {

// The layout is four floats (16 bytes), a colour at byte offset 16, then two floats, 28 bytes in
// all. The draw test checks this size as vertexSize and reads the colour back through DwordAt(3,
// 16).
struct Vertex144 {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// Each test gets a fresh device. TearDown expects Release to return 0, so a test fails if it
// leaves any extra reference on the device.
class RecordingDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { dev = platform::RecordingDevice::Create(); }
  void TearDown() override { EXPECT_EQ(dev->Release(), 0u); }
  platform::RecordingDevice* dev = nullptr;
};

// The device must start with these stock Direct3D values. Any value missing from the table is not
// checked.
TEST_F(RecordingDeviceTest, StartsWithDirect3DDefaults) {
  DWORD v = 0;
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_CULLMODE, D3DCULL_CCW},    {D3DRS_LIGHTING, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},      {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_VERTEXBLEND, D3DVBF_DISABLE}, {D3DRS_ALPHABLENDENABLE, FALSE},  {D3DRS_AMBIENT, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(dev->GetRenderState(c.state, &v), D3D_OK);
    EXPECT_EQ(v, c.value) << "state " << c.state;
  }
  dev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
  dev->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_SELECTARG1));
  dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
  dev->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
  D3DVIEWPORT9 vp{};
  dev->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 800u);
  EXPECT_EQ(vp.Height, 600u);
  // Valid render-state types are below kD3DRenderStateCount, so this one is refused. The
  // SetTransform call uses transform type 5 with a null matrix, and it must also fail.
  EXPECT_EQ(dev->SetRenderState(static_cast<D3DRENDERSTATETYPE>(kD3DRenderStateCount), 1),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(5), nullptr), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, RecordsUserPointerDrawWithItsState) {
  Vertex144 quad[4] = {{10, 10, 0, 1, 0xFF00FF00, 0, 0},
                       {20, 10, 0, 1, 0xFF00FF00, 1, 0},
                       {10, 20, 0, 1, 0xFF00FF00, 0, 1},
                       {20, 20, 0, 1, 0x8000FF00, 1, 1}};
  dev->SetFVF(0x144);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // A strip of 2 triangles uses 2 + 2 = 4 vertices, read at the 28-byte stride that matches
  // sizeof(Vertex144).
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex144)), D3D_OK);
  ASSERT_EQ(dev->draws.size(), 1u);
  const auto& d = dev->draws[0];
  EXPECT_EQ(d.method, "DrawPrimitiveUP");
  EXPECT_EQ(d.vertexCount, 4u);
  EXPECT_EQ(d.vertexSize, 28u);
  EXPECT_EQ(d.fvf, 0x144u);
  // Vertex 3 at byte offset 0 is its x, which is 20. Offset 16 is its colour, the one vertex with
  // alpha 0x80.
  EXPECT_FLOAT_EQ(d.FloatAt(3, 0), 20.0f);
  EXPECT_EQ(d.DwordAt(3, 16), 0x8000FF00u);
  // The record keeps the render state as it stood at draw time, here the DESTBLEND value set just
  // before the draw.
  EXPECT_EQ(d.RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(dev->calls.back(), "DrawPrimitiveUP");
  // A stride smaller than the format's vertex reads past the caller's data: refused.
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 24), D3DERR_INVALIDCALL);
  // A refused draw adds nothing to the record.
  EXPECT_EQ(dev->draws.size(), 1u);
}

TEST_F(RecordingDeviceTest, IndexedDrawsAreBoundsChecked) {
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  // The buffer is 128 bytes, which holds 4 vertices at the 32-byte stride set below.
  ASSERT_EQ(dev->CreateVertexBuffer(4 * 32, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
  // The buffer holds 6 16-bit indices, 12 bytes in all.
  ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  const WORD idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  // Unlocking twice is refused, because the buffer holds only one lock state.
  EXPECT_EQ(ib->Unlock(), D3DERR_INVALIDCALL);
  // Offset 100 plus size 100 ends at byte 200, past the 128-byte buffer.
  EXPECT_EQ(vb->Lock(100, 100, &p, 0), D3DERR_INVALIDCALL);
  dev->SetFVF(0x112);
  dev->SetStreamSource(0, vb, 0, 32);
  dev->SetIndices(ib);
  // Two triangles read indices 0 to 5 from start 0. The largest index is 3, inside the 4 declared
  // vertices, so the draw is accepted.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  struct Case {
    INT base;
    UINT minIndex, numVertices, startIndex, prims;
  };
  // Traces: with start 1, the draw reads indices 1 to 6, but only 0 to 5 exist. With base 1, index
  // 3 becomes vertex 4, and the buffer holds only 0 to 3. With 5 vertices, the range exceeds the 4
  // in the buffer.
  const Case bad[] = {
      {0, 0, 3, 0, 2},   // index 3 outside the declared range
      {0, 0, 4, 1, 2},   // reads past the index buffer
      {1, 0, 4, 0, 2},   // vertex 4 past the vertex buffer
      {-1, 0, 4, 0, 2},  // negative vertex
      {0, 0, 5, 0, 2},   // range past the vertex buffer
  };
  for (const Case& c : bad)
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, c.minIndex, c.numVertices, c.startIndex,
                                        c.prims),
              D3DERR_INVALIDCALL)
        << c.base << " " << c.minIndex << " " << c.numVertices << " " << c.startIndex;
  ASSERT_EQ(dev->draws.size(), 1u);
  // Indices are recorded widened to 32 bits, in buffer order.
  EXPECT_EQ(dev->draws[0].indices, std::vector<std::uint32_t>(idx, idx + 6));
  vb->Release();
  ib->Release();
}

TEST_F(RecordingDeviceTest, LostDeviceCycleKeepsManagedTexturesAndRefusesDefaultPool) {
  IDirect3DTexture9* managed = nullptr;
  IDirect3DTexture9* dynamic = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  ASSERT_EQ(
      dev->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic, nullptr),
      D3D_OK);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  platform::SimulateDeviceLost(dev);
  // After the simulated loss, the first check reports the device lost and the second reports that
  // it needs a reset.
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);  // a default-pool texture is still alive
  dynamic->Release();
  // Releasing the default-pool texture lets the same parameters reset the device.
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);
  // Width and format were left zero, so Reset fills them with the device's 800-pixel width and
  // X8R8G8B8.
  EXPECT_EQ(pp.BackBufferWidth, 800u);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  DWORD lighting = 0;
  dev->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));  // a reset restores the default state
  D3DLOCKED_RECT lr{};
  // A managed texture survives the reset and can still be locked.
  EXPECT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(managed->UnlockRect(0), D3D_OK);
  managed->Release();
}

TEST_F(RecordingDeviceTest, ATextureThatCannotBeMadeIsNotCountedAndKeepsNoReference) {
  // Within the limits the device states, but level 0 alone would be 2^58 bytes: no memory for it.
  dev->caps.MaxTextureWidth = dev->caps.MaxTextureHeight = 1u << 28;
  // The pointer is seeded with a non-null value, its own address, so the check below proves the
  // device writes nullptr on failure.
  IDirect3DTexture9* huge = reinterpret_cast<IDirect3DTexture9*>(&huge);
  EXPECT_EQ(dev->CreateTexture(1u << 28, 1u << 28, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                               &huge, nullptr),
            E_OUTOFMEMORY);
  EXPECT_EQ(huge, nullptr);
  // No default-pool texture is alive: a reset goes through, and the device holds no stray reference.
  platform::SimulateDeviceLost(dev);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  EXPECT_EQ(dev->Reset(&pp), D3D_OK);
  // The fixture holds 1 reference and this call adds 1, so 2 shows the device kept nothing from
  // the failed create. The Release puts the count back for TearDown.
  EXPECT_EQ(dev->AddRef(), 2u);
  EXPECT_EQ(dev->Release(), 1u);
}

TEST_F(RecordingDeviceTest, BoundObjectsDoNotKeepTheDeviceAlive) {
  // Releasing every reference frees the device even with a texture and a buffer still bound
  // (TearDown checks the final count).
  IDirect3DTexture9* t = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  // A level count of 0 asks for the full chain: 8, 4, 2 and 1 make 4 levels.
  EXPECT_EQ(t->GetLevelCount(), 4u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(t->GetLevelDesc(3, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(t->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
  ASSERT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  dev->SetTexture(0, t);
  dev->SetStreamSource(1, vb, 0, 16);
  // These calls drop the test's own references. Only the device's bindings remain, yet TearDown
  // still expects the device to free.
  t->Release();
  vb->Release();
  IDirect3DBaseTexture9* bound = nullptr;
  // GetTexture hands out a new reference, which is balanced by the Release below.
  ASSERT_EQ(dev->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(t));
  bound->Release();
}

TEST_F(RecordingDeviceTest, ClearFillsTheBackBufferMemoryInsideTheViewport) {
  // The viewport covers x 10 to 39 and y 20 to 59, from X plus Width and Y plus Height.
  D3DVIEWPORT9 vp{10, 20, 30, 40, 0, 1};
  ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF123456, 1.0f, 0), D3D_OK);
  ASSERT_EQ(dev->clears.size(), 1u);
  EXPECT_EQ(dev->clears[0].color, 0xFF123456u);
  IDirect3DSurface9* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    D3DCOLOR c;
    // The pixel at (x, y) is 4 bytes at y * Pitch + x * 4. memcpy avoids an unaligned read.
    std::memcpy(&c, static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
    return c;
  };
  // The two inside corners hold the clear colour. One step past the right edge, or one row above
  // the top, the buffer still reads 0.
  EXPECT_EQ(at(10, 20), 0xFF123456u);
  EXPECT_EQ(at(39, 59), 0xFF123456u);
  EXPECT_EQ(at(40, 59), 0u);
  EXPECT_EQ(at(10, 19), 0u);
  bb->UnlockRect();
  bb->Release();
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(dev->GetDepthStencilSurface(&depth), D3D_OK);
  EXPECT_EQ(depth->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // depth is not lockable
  depth->Release();
}

// Only a Begin then End order is accepted. An End with no open scene, or a second Begin, is
// refused.
TEST_F(RecordingDeviceTest, ScenesDoNotNest) {
  EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->BeginScene(), D3D_OK);
  EXPECT_EQ(dev->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->EndScene(), D3D_OK);
}

}  // namespace
