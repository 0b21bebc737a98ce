// A memory-only IDirect3DDevice9 for the D3DX tests: textures and surfaces hold their texels in
// vectors, states live in maps, and each indexed user-pointer draw is recorded with the texture and
// blend state it saw. Every device call is counted so tests can tell when none were made.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/d3d9.h"

namespace d3dx_test {

class FakeDevice;

// A 32-bit surface: either a texture level or a free-standing surface (a back buffer).
class FakeSurface final : public IDirect3DSurface9 {
 public:
  // Storage is one zeroed 32-bit word per texel, w * h words, and the surface starts with 1
  // reference.
  FakeSurface(UINT w, UINT h, D3DFORMAT fmt)
      : width(w), height(h), format(fmt), texels(std::size_t(w) * h, 0) {}

  ULONG AddRef() override { return ++refs; }
  // A texture level is never deleted here, even at 0 references. Its texture deletes it directly
  // when the texture itself is freed.
  ULONG Release() override {
    ULONG left = --refs;
    if (left == 0 && !ownedByTexture) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  // The pool is always reported as managed, whatever the surface came from.
  HRESULT GetDesc(D3DSURFACE_DESC* d) override {
    *d = {};
    d->Format = format;
    d->Type = D3DRTYPE_SURFACE;
    d->Pool = D3DPOOL_MANAGED;
    d->Width = width;
    d->Height = height;
    return S_OK;
  }
  // Only one lock may be open at a time. The rect only moves the start pointer; right and bottom
  // are ignored. For example, width 8 with left 2 and top 3 gives pBits at texel 26 and Pitch 32.
  // The flags are kept for tests to inspect.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* r, DWORD flags) override {
    if (lockedNow) return D3DERR_INVALIDCALL;
    lockedNow = true;
    lastLockFlags = flags;
    UINT x = r ? UINT(r->left) : 0, y = r ? UINT(r->top) : 0;
    locked->Pitch = static_cast<INT>(width * 4);
    locked->pBits = &texels[std::size_t(y) * width + x];
    return S_OK;
  }
  HRESULT UnlockRect() override {
    if (!lockedNow) return D3DERR_INVALIDCALL;
    lockedNow = false;
    return S_OK;
  }

  // The caller must keep x below width and y below height.
  std::uint32_t At(UINT x, UINT y) const { return texels[std::size_t(y) * width + x]; }

  UINT width, height;
  D3DFORMAT format;
  std::vector<std::uint32_t> texels;
  ULONG refs = 1;
  bool ownedByTexture = false;
  bool lockedNow = false;
  DWORD lastLockFlags = 0;
};

class FakeTexture final : public IDirect3DTexture9 {
 public:
  // Each texture raises the counter it is given. Level i is max(1, w >> i) by max(1, h >> i), so
  // 8x2 with 4 levels gives 8x2, 4x1, 2x1 and 1x1. The level count is used exactly as passed.
  FakeTexture(int* live, UINT w, UINT h, UINT levelCount, D3DFORMAT fmt) : format(fmt), live_(live) {
    ++*live_;
    for (UINT i = 0; i < levelCount; ++i) {
      auto* s = new FakeSurface(std::max(1u, w >> i), std::max(1u, h >> i), fmt);
      s->ownedByTexture = true;
      levels.push_back(s);
    }
  }

  ULONG AddRef() override { return ++refs; }
  // At 0 references, the levels are deleted outright whatever their own counts, and the live
  // counter drops by one.
  ULONG Release() override {
    ULONG left = --refs;
    if (left == 0) {
      for (FakeSurface* s : levels) delete s;
      --*live_;
      delete this;
    }
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* d) override {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level]->GetDesc(d);
    d->Type = D3DRTYPE_TEXTURE;
    return S_OK;
  }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** s) override {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    levels[level]->AddRef();  // the texture owns its levels; this count only balances Release
    *s = levels[level];
    return S_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* r, DWORD flags) override {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->LockRect(locked, r, flags);
  }
  HRESULT UnlockRect(UINT level) override {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->UnlockRect();
  }

  std::vector<FakeSurface*> levels;
  D3DFORMAT format;
  ULONG refs = 1;

 private:
  // The destructor is private, so the only way to destroy a texture is through Release.
  ~FakeTexture() override = default;
  // This points at the creating device's liveTextures, which must outlive the texture.
  int* live_;
};

// This is 24 bytes. Both draw calls refuse any stride that differs from sizeof.
struct SpriteVertexRecord {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

// One record is made per accepted draw. It holds the stage-0 texture, FVF, blend states and world
// matrix read at draw time, and primitives is the triangle count.
struct RecordedDraw {
  IDirect3DBaseTexture9* texture;
  DWORD fvf;
  UINT primitives;
  DWORD srcBlend, destBlend, alphaBlend;
  D3DMATRIX world;
  std::vector<SpriteVertexRecord> vertices;  // expanded through the indices: 3 per triangle
};

class FakeDevice final : public IDirect3DDevice9 {
 public:
  // Only the two blend factors are seeded. Any other render state reads as 0 until it is set.
  FakeDevice() {
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  }
  // This drops the reference SetTexture took on the stage-0 texture.
  ~FakeDevice() override {
    if (texture0) texture0->Release();
  }

  ULONG AddRef() override { return ++refs; }
  // Release never deletes the device, so the count only shows whether calls stay balanced.
  ULONG Release() override { return --refs; }  // owned by the test

  HRESULT TestCooperativeLevel() override { return Count(D3D_OK); }
  HRESULT GetDirect3D(IDirect3D9**) override { return Count(E_NOTIMPL); }
  HRESULT GetDeviceCaps(D3DCAPS9*) override { return Count(E_NOTIMPL); }
  HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return Count(E_NOTIMPL); }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override { return Count(E_NOTIMPL); }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return Count(E_NOTIMPL); }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return Count(E_NOTIMPL); }
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override {
    return Count(E_NOTIMPL);
  }
  // Usage and pool are ignored. Zero sizes, zero levels or failCreate are refused, but the call is
  // still counted.
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD, D3DFORMAT fmt, D3DPOOL, IDirect3DTexture9** t,
                        HANDLE*) override {
    ++calls;
    if (failCreate || w == 0 || h == 0 || levels == 0) return D3DERR_INVALIDCALL;
    *t = new FakeTexture(&liveTextures, w, h, levels, fmt);
    return D3D_OK;
  }
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override {
    return Count(E_NOTIMPL);
  }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override {
    return Count(E_NOTIMPL);
  }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return Count(E_NOTIMPL); }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return Count(E_NOTIMPL); }
  HRESULT BeginScene() override { return Count(D3D_OK); }
  HRESULT EndScene() override { return Count(D3D_OK); }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return Count(D3D_OK); }
  HRESULT SetViewport(const D3DVIEWPORT9* vp) override {
    viewport = *vp;
    return Count(D3D_OK);
  }
  HRESULT GetViewport(D3DVIEWPORT9* vp) override {
    *vp = viewport;
    return Count(D3D_OK);
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override {
    transforms[s] = *m;
    return Count(D3D_OK);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override {
    *m = TransformOf(s);
    return Count(D3D_OK);
  }
  HRESULT SetMaterial(const D3DMATERIAL9*) override { return Count(D3D_OK); }
  HRESULT GetMaterial(D3DMATERIAL9*) override { return Count(E_NOTIMPL); }
  HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return Count(D3D_OK); }
  HRESULT GetLight(DWORD, D3DLIGHT9*) override { return Count(E_NOTIMPL); }
  HRESULT LightEnable(DWORD, BOOL) override { return Count(D3D_OK); }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return Count(E_NOTIMPL); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    renderStates[s] = v;
    return Count(D3D_OK);
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override {
    *v = renderStates.count(s) ? renderStates[s] : 0;
    return Count(D3D_OK);
  }
  // Only stage 0 is kept. It takes the new reference before dropping the old one, so setting the
  // same texture again cannot free it.
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override {
    if (stage == 0) {
      if (t) t->AddRef();
      if (texture0) texture0->Release();
      texture0 = t;
    }
    return Count(D3D_OK);
  }
  // The caller owns the reference this adds. Every other stage reads as null.
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** t) override {
    *t = stage == 0 ? texture0 : nullptr;
    if (*t) (*t)->AddRef();
    return Count(D3D_OK);
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD v) override {
    stageStates[{stage, type}] = v;
    return Count(D3D_OK);
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* v) override {
    auto it = stageStates.find({stage, type});
    *v = it == stageStates.end() ? 0 : it->second;
    return Count(D3D_OK);
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD v) override {
    samplerStates[{sampler, type}] = v;
    return Count(D3D_OK);
  }
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* v) override {
    auto it = samplerStates.find({sampler, type});
    *v = it == samplerStates.end() ? 0 : it->second;
    return Count(D3D_OK);
  }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override {
    return Count(E_NOTIMPL);
  }
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return Count(E_NOTIMPL); }
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9**) override { return Count(E_NOTIMPL); }
  HRESULT SetFVF(DWORD f) override {
    fvf = f;
    return Count(D3D_OK);
  }
  HRESULT GetFVF(DWORD* f) override {
    *f = fvf;
    return Count(D3D_OK);
  }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return Count(E_NOTIMPL); }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return Count(E_NOTIMPL); }
  HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return Count(E_NOTIMPL); }
  HRESULT GetIndices(IDirect3DIndexBuffer9**) override { return Count(E_NOTIMPL); }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return Count(E_NOTIMPL); }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override {
    return Count(E_NOTIMPL);
  }
  // Only triangle lists at the record stride are accepted. The call copies count * 3 vertices
  // straight from data.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
    ++calls;
    if (type != D3DPT_TRIANGLELIST || stride != sizeof(SpriteVertexRecord)) return D3DERR_INVALIDCALL;
    RecordedDraw d = Snapshot(count);
    const auto* v = static_cast<const SpriteVertexRecord*>(data);
    d.vertices.assign(v, v + count * 3);
    draws.push_back(std::move(d));
    return D3D_OK;
  }
  // Each index is expanded into its vertex. With count 2 and indices {0,1,2,2,1,3}, 6 records are
  // made. An index at or past numVertices refuses the whole draw, and nothing is recorded. The
  // minimum-index argument is ignored.
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT numVertices, UINT count,
                                 const void* indexData, D3DFORMAT indexFormat, const void* data,
                                 UINT stride) override {
    ++calls;
    if (type != D3DPT_TRIANGLELIST || indexFormat != D3DFMT_INDEX16 || stride != sizeof(SpriteVertexRecord)) {
      return D3DERR_INVALIDCALL;
    }
    RecordedDraw d = Snapshot(count);
    const auto* idx = static_cast<const WORD*>(indexData);
    const auto* v = static_cast<const SpriteVertexRecord*>(data);
    for (UINT i = 0; i < count * 3; ++i) {
      if (idx[i] >= numVertices) return D3DERR_INVALIDCALL;
      d.vertices.push_back(v[idx[i]]);
    }
    draws.push_back(std::move(d));
    return D3D_OK;
  }

  // A transform that was never set reads as the identity matrix.
  D3DMATRIX TransformOf(D3DTRANSFORMSTATETYPE s) const {
    auto it = transforms.find(s);
    if (it != transforms.end()) return it->second;
    D3DMATRIX id{};
    id._11 = id._22 = id._33 = id._44 = 1;
    return id;
  }
  DWORD RenderState(D3DRENDERSTATETYPE s) const {
    auto it = renderStates.find(s);
    return it == renderStates.end() ? 0 : it->second;
  }

  // Every device call counts here, refused ones included, so 0 proves no call was made.
  int calls = 0;
  // Textures raise this when made and lower it when their last reference goes.
  int liveTextures = 0;
  // When this is set, every CreateTexture is refused.
  bool failCreate = false;
  ULONG refs = 1;
  DWORD fvf = 0;
  IDirect3DBaseTexture9* texture0 = nullptr;
  D3DVIEWPORT9 viewport{0, 0, 800, 600, 0, 1};
  std::map<D3DRENDERSTATETYPE, DWORD> renderStates;
  std::map<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>, DWORD> stageStates;
  std::map<std::pair<DWORD, D3DSAMPLERSTATETYPE>, DWORD> samplerStates;
  std::map<D3DTRANSFORMSTATETYPE, D3DMATRIX> transforms;
  std::vector<RecordedDraw> draws;

 private:
  HRESULT Count(HRESULT hr) {
    ++calls;
    return hr;
  }
  // This takes the state at draw time. It leaves vertices empty for the calling draw to fill.
  RecordedDraw Snapshot(UINT count) const {
    return {texture0,
            fvf,
            count,
            RenderState(D3DRS_SRCBLEND),
            RenderState(D3DRS_DESTBLEND),
            RenderState(D3DRS_ALPHABLENDENABLE),
            TransformOf(D3DTS_WORLD),
            {}};
  }
};

}  // namespace d3dx_test
