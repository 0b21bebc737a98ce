// The D3DX sprite. Draw transforms the quad's corners on the CPU into a growing vertex array and
// groups consecutive quads of one texture into a run; Flush draws each run with one indexed
// triangle-list call. Nothing is allocated or sent to the device per Draw once the arrays have grown.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/d3dx9sprite.h"

namespace {

// Declares a position, one diffuse color and one 2D texture coordinate per vertex, in the same
// order as SpriteVertex's fields; DrawQueued sets it before drawing.
constexpr DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142

// One corner of a queued quad, already transformed on the CPU; vertices_ stores four per quad in
// corner order 0 to 3.
struct SpriteVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
// The stride passed to DrawIndexedPrimitiveUP is sizeof(SpriteVertex), so the layout must stay six
// 4-byte fields with no padding.
static_assert(sizeof(SpriteVertex) == 24);

// 16-bit indices reach 65536 vertices: at most this many quads per draw call.
constexpr UINT kQuadsPerCall = 16384;

// Builds the shared index list once, on first use, for kQuadsPerCall quads. Quad q uses vertices
// 4q to 4q+3, so quad 2 gives 8, 9, 10, 9, 11, 10. Every draw call points its vertex data at its
// own first quad, so this one table serves every chunk of every run.
const std::vector<WORD>& QuadIndices() {
  static const std::vector<WORD> indices = [] {
    std::vector<WORD> v;
    v.reserve(std::size_t(kQuadsPerCall) * 6);
    for (UINT q = 0; q < kQuadsPerCall; ++q) {
      auto b = static_cast<WORD>(q * 4);
      // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; both triangles clockwise on screen.
      for (WORD i : {WORD(0), WORD(1), WORD(2), WORD(1), WORD(3), WORD(2)})
        v.push_back(static_cast<WORD>(b + i));
    }
    return v;
  }();
  return indices;
}

// Device states Begin sets (and End restores when saving).
struct RenderStateValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
struct StageStateValue {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};
struct SamplerStateValue {
  D3DSAMPLERSTATETYPE type;
  DWORD value;
};

// Applied whenever Begin may modify render state; each entry also appears in kSavedRenderStates so
// End can put it back.
const RenderStateValue kCommonRenderStates[] = {
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_WRAP0, 0},
};
// Used with D3DXSPRITE_ALPHABLEND: source-over blending, plus an alpha test that discards texels
// whose alpha is 0.
const RenderStateValue kBlendOn[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},          {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHATESTENABLE, TRUE},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},       {D3DRS_ALPHAREF, 0},
};
// Used without D3DXSPRITE_ALPHABLEND; only the enable flags are turned off, so the blend factors
// keep the caller's values.
const RenderStateValue kBlendOff[] = {
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
};
// Every render state Begin may touch, for saving.
const D3DRENDERSTATETYPE kSavedRenderStates[] = {
    D3DRS_BLENDOP,
    D3DRS_CLIPPING,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_CULLMODE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_FILLMODE,
    D3DRS_FOGENABLE,
    D3DRS_LIGHTING,
    D3DRS_RANGEFOGENABLE,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_VERTEXBLEND,
    D3DRS_WRAP0,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHAFUNC,
    D3DRS_ALPHAREF,
};
// Stage 0 multiplies texture by vertex color in both color and alpha, and stage 1 is disabled so
// no later stage changes the result. SaveState and RestoreState walk this same table, so an entry
// added here is also saved and restored.
const StageStateValue kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},         {0, D3DTSS_TEXTURETRANSFORMFLAGS, 0},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
// Applied to sampler 0 only; clamping keeps linear filtering of a sub-rectangle at a texture
// border from pulling in texels from the opposite edge.
const SamplerStateValue kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_MIPMAPLODBIAS, 0},
};
// The three transforms SetPixelTransforms replaces; they are always saved but restored only when
// Begin replaced them.
const D3DTRANSFORMSTATETYPE kTransforms[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};

// The saved-state arrays are sized from these counts, and their slots line up index for index with
// the tables.
constexpr std::size_t kRenderStateCount = std::size(kSavedRenderStates);
constexpr std::size_t kStageStateCount = std::size(kStageStates);
constexpr std::size_t kSamplerStateCount = std::size(kSamplerStates);

// The ID3DXSprite batcher. Calls must follow Begin, then any number of Draw and Flush, then End;
// Draw and Flush fail outside that pair. Each run holds a reference on its texture from the Draw
// that opened it until the queue is drawn or dropped.
class Sprite final : public ID3DXSprite {
 public:
  // Holds one device reference for its lifetime, released in the destructor; transform_ starts as
  // identity and persists across Begin/End pairs.
  explicit Sprite(IDirect3DDevice9* device) : device_(device) {
    device_->AddRef();
    D3DXMatrixIdentity(&transform_);
    vertices_.reserve(4096);
    runs_.reserve(64);
  }

  // refs_ starts at 1, so the caller of D3DXCreateSprite owns the first reference; the last
  // Release deletes the object, which is why the destructor is private.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // The returned device carries its own reference, which the caller must release.
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return S_OK;
  }

  HRESULT GetTransform(D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    *transform = transform_;
    return S_OK;
  }

  HRESULT SetTransform(const D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    transform_ = *transform;
    return S_OK;
  }

  // SaveState runs before SetSpriteState and SetPixelTransforms so it records the caller's values
  // rather than the sprite's. A second Begin without End fails and changes nothing.
  HRESULT Begin(DWORD flags) override {
    if (begun_) return D3DERR_INVALIDCALL;
    flags_ = flags;
    saved_ = !(flags & D3DXSPRITE_DONOTSAVESTATE);
    if (saved_) SaveState();
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) SetSpriteState();
    if (!(flags & D3DXSPRITE_OBJECTSPACE)) SetPixelTransforms();
    begun_ = true;
    return S_OK;
  }

  // A new run starts whenever the texture differs from the previous Draw's, so textures A, B, A in
  // turn make three runs and at least three draw calls; draws sorted by texture keep runs long.
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* center,
               const D3DXVECTOR3* position, D3DCOLOR color) override {
    if (!begun_ || !texture) return D3DERR_INVALIDCALL;
    if (runs_.empty() || runs_.back().texture != texture) {
      D3DSURFACE_DESC desc{};
      if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) {
        return D3DERR_INVALIDCALL;
      }
      texture->AddRef();  // kept alive until the run is drawn
      runs_.push_back({texture, static_cast<UINT>(vertices_.size() / 4), 0, 1.0f / float(desc.Width),
                       1.0f / float(desc.Height), desc.Width, desc.Height});
    }
    Run& run = runs_.back();
    // With no src rectangle the whole texture is drawn. An empty or inverted rectangle queues
    // nothing but still returns success, and may leave a run with zero quads, which DrawQueued
    // skips.
    LONG left = 0, top = 0, right = static_cast<LONG>(run.width), bottom = static_cast<LONG>(run.height);
    if (src) left = src->left, top = src->top, right = src->right, bottom = src->bottom;
    if (right <= left || bottom <= top) return S_OK;

    // Example with identity transform_, a 64 x 32 texture, no src or center and position (10, 20,
    // 0): corners land at (10, 20), (74, 20), (10, 52) and (74, 52) with UVs 0 to 1. Center is
    // subtracted before the transform, so it is measured in untransformed sprite units.
    float w = float(right - left), h = float(bottom - top);
    float ox = 0, oy = 0, oz = 0;
    if (position) ox = position->x, oy = position->y, oz = position->z;
    if (center) ox -= center->x, oy -= center->y, oz -= center->z;
    const D3DXMATRIX& m = transform_;
    // Corner (cx, cy) maps to base + cx * row 0 + cy * row 1.
    float bx = ox * m._11 + oy * m._21 + oz * m._31 + m._41;
    float by = ox * m._12 + oy * m._22 + oz * m._32 + m._42;
    float bz = ox * m._13 + oy * m._23 + oz * m._33 + m._43;
    // The quad's edges are row 0 scaled by the width and row 1 scaled by the height, so rotation,
    // scale or shear in transform_ carry over to the quad; row 2 affects only the origin.
    float xx = w * m._11, xy = w * m._12, xz = w * m._13;
    float yx = h * m._21, yy = h * m._22, yz = h * m._23;
    // Texture coordinates come from the rectangle in texels: src {16, 0, 48, 32} on a 64-wide
    // texture gives u from 0.25 to 0.75.
    float u0 = float(left) * run.invWidth, u1 = float(right) * run.invWidth;
    float v0 = float(top) * run.invHeight, v1 = float(bottom) * run.invHeight;

    // resize may reallocate vertices_, so q is taken after it; runs refer to their vertices by
    // quad index rather than by pointer and so survive the growth.
    std::size_t at = vertices_.size();
    vertices_.resize(at + 4);
    SpriteVertex* q = &vertices_[at];
    q[0] = {bx, by, bz, color, u0, v0};
    q[1] = {bx + xx, by + xy, bz + xz, color, u1, v0};
    q[2] = {bx + yx, by + yy, bz + yz, color, u0, v1};
    q[3] = {bx + xx + yx, by + xy + yy, bz + xz + yz, color, u1, v1};
    ++run.quadCount;
    return S_OK;
  }

  // Draws and drops the queue but keeps the state Begin set, so drawing can continue until End.
  HRESULT Flush() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    return DrawQueued();
  }

  // The queue is drawn before RestoreState so the sprite's own states apply to it; state is
  // restored and begun_ cleared even when a draw failed.
  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    HRESULT hr = DrawQueued();
    if (saved_) RestoreState();
    begun_ = false;
    return hr;
  }

  // Drops queued quads with their texture references and releases any saved texture and
  // declaration without restoring them; drawing again needs a new Begin.
  HRESULT OnLostDevice() override {
    DropQueued();
    if (begun_) {
      if (saved_) ReleaseSavedState();
      begun_ = false;
    }
    return S_OK;
  }

  HRESULT OnResetDevice() override { return S_OK; }

 private:
  // One group of consecutive quads sharing a texture. firstQuad indexes vertices_ in quads (vertex
  // index divided by 4); width and height give the default source rectangle, and their reciprocals
  // turn texel edges into UVs.
  struct Run {
    IDirect3DTexture9* texture;
    UINT firstQuad;
    UINT quadCount;
    float invWidth, invHeight;
    UINT width, height;
  };

  // Reached only through Release. If End was never called, saved references are released but the
  // device state the sprite set stays as it is.
  ~Sprite() override {
    DropQueued();
    if (begun_ && saved_) ReleaseSavedState();
    device_->Release();
  }

  // Returns the last failing draw's HRESULT but keeps drawing the remaining runs, and clears the
  // queue in every case. Runs longer than kQuadsPerCall are split: 20000 quads become calls of
  // 16384 and 3616, each pointing at its own first vertex so the shared index table fits.
  HRESULT DrawQueued() {
    HRESULT result = S_OK;
    bool anyQuads = std::any_of(runs_.begin(), runs_.end(), [](const Run& r) { return r.quadCount > 0; });
    if (anyQuads) {
      const std::vector<WORD>& indices = QuadIndices();
      // This FVF stays set on the device; only RestoreState puts back the caller's declaration or
      // FVF.
      device_->SetFVF(kSpriteFvf);
      for (const Run& run : runs_) {
        if (run.quadCount == 0) continue;
        device_->SetTexture(0, run.texture);
        for (UINT done = 0; done < run.quadCount;) {
          UINT quads = std::min(kQuadsPerCall, run.quadCount - done);
          HRESULT hr = device_->DrawIndexedPrimitiveUP(
              D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, indices.data(), D3DFMT_INDEX16,
              &vertices_[std::size_t(run.firstQuad + done) * 4], sizeof(SpriteVertex));
          if (FAILED(hr)) result = hr;
          done += quads;
        }
      }
    }
    DropQueued();
    return result;
  }

  // Releases the reference each run took in Draw; the vectors keep their capacity, so later
  // batches of similar size don't reallocate.
  void DropQueued() {
    for (Run& run : runs_) run.texture->Release();
    runs_.clear();
    vertices_.clear();
  }

  // The texture and vertex declaration getters hand back references that ReleaseSavedState later
  // gives up. Their output slots are cleared first so a failed call leaves null, which
  // RestoreState and ReleaseSavedState treat as nothing saved.
  void SaveState() {
    for (std::size_t i = 0; i < kRenderStateCount; ++i)
      device_->GetRenderState(kSavedRenderStates[i], &savedRender_[i]);
    for (std::size_t i = 0; i < kStageStateCount; ++i) {
      device_->GetTextureStageState(kStageStates[i].stage, kStageStates[i].type, &savedStage_[i]);
    }
    for (std::size_t i = 0; i < kSamplerStateCount; ++i) {
      device_->GetSamplerState(0, kSamplerStates[i].type, &savedSampler_[i]);
    }
    for (std::size_t i = 0; i < std::size(kTransforms); ++i)
      device_->GetTransform(kTransforms[i], &savedTransforms_[i]);
    savedTexture_ = nullptr;
    device_->GetTexture(0, &savedTexture_);
    savedFvf_ = 0;
    device_->GetFVF(&savedFvf_);
    savedDeclaration_ = nullptr;
    if (FAILED(device_->GetVertexDeclaration(&savedDeclaration_))) savedDeclaration_ = nullptr;
  }

  // A saved vertex declaration takes precedence over the FVF, and an FVF of 0 is not set back.
  // Transforms are written back only when Begin replaced them, that is, without
  // D3DXSPRITE_OBJECTSPACE.
  void RestoreState() {
    for (std::size_t i = 0; i < kRenderStateCount; ++i)
      device_->SetRenderState(kSavedRenderStates[i], savedRender_[i]);
    for (std::size_t i = 0; i < kStageStateCount; ++i) {
      device_->SetTextureStageState(kStageStates[i].stage, kStageStates[i].type, savedStage_[i]);
    }
    for (std::size_t i = 0; i < kSamplerStateCount; ++i) {
      device_->SetSamplerState(0, kSamplerStates[i].type, savedSampler_[i]);
    }
    if (!(flags_ & D3DXSPRITE_OBJECTSPACE)) {
      for (std::size_t i = 0; i < std::size(kTransforms); ++i)
        device_->SetTransform(kTransforms[i], &savedTransforms_[i]);
    }
    device_->SetTexture(0, savedTexture_);
    if (savedDeclaration_) {
      device_->SetVertexDeclaration(savedDeclaration_);
    } else if (savedFvf_ != 0) {
      device_->SetFVF(savedFvf_);
    }
    ReleaseSavedState();
  }

  void ReleaseSavedState() {
    if (savedTexture_) savedTexture_->Release();
    savedTexture_ = nullptr;
    if (savedDeclaration_) savedDeclaration_->Release();
    savedDeclaration_ = nullptr;
  }

  // The blend states are chosen by the flags captured in Begin.
  void SetSpriteState() {
    for (const RenderStateValue& s : kCommonRenderStates) device_->SetRenderState(s.state, s.value);
    if (flags_ & D3DXSPRITE_ALPHABLEND) {
      for (const RenderStateValue& s : kBlendOn) device_->SetRenderState(s.state, s.value);
    } else {
      for (const RenderStateValue& s : kBlendOff) device_->SetRenderState(s.state, s.value);
    }
    for (const StageStateValue& s : kStageStates) device_->SetTextureStageState(s.stage, s.type, s.value);
    for (const SamplerStateValue& s : kSamplerStates) device_->SetSamplerState(0, s.type, s.value);
  }

  // Screen space: identity world and view, and a projection that puts pixel (x, y) of the viewport
  // at sprite coordinates (x, y) with texel centres on pixel centres.
  void SetPixelTransforms() {
    // An unreadable or empty viewport leaves the transforms as they were. Example: a viewport at
    // (0, 0) of 800 x 600 gives left 0.5, right 800.5, bottom 600.5 and top 0.5, so y grows
    // downward. A MaxZ not above MinZ is replaced by MinZ + 1 because the orthographic matrix
    // divides by their difference.
    D3DVIEWPORT9 vp{};
    if (FAILED(device_->GetViewport(&vp)) || vp.Width == 0 || vp.Height == 0) return;
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    float l = float(vp.X) + 0.5f, t = float(vp.Y) + 0.5f;
    D3DXMatrixOrthoOffCenterLH(&projection, l, l + float(vp.Width), t + float(vp.Height), t, vp.MinZ,
                               vp.MaxZ > vp.MinZ ? vp.MaxZ : vp.MinZ + 1.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // Atomic so AddRef and Release from different threads don't lose counts.
  std::atomic<ULONG> refs_{1};
  IDirect3DDevice9* device_;
  D3DXMATRIX transform_;
  // Flags of the current or last Begin; RestoreState reads them to decide whether to restore
  // transforms.
  DWORD flags_ = 0;
  bool begun_ = false;
  // True after a Begin without D3DXSPRITE_DONOTSAVESTATE; End, OnLostDevice and the destructor
  // read it to know saved state exists.
  bool saved_ = false;
  std::vector<SpriteVertex> vertices_;
  std::vector<Run> runs_;

  // Captured values; slot i belongs to entry i of the matching table.
  std::array<DWORD, kRenderStateCount> savedRender_{};
  std::array<DWORD, kStageStateCount> savedStage_{};
  std::array<DWORD, kSamplerStateCount> savedSampler_{};
  std::array<D3DMATRIX, std::size(kTransforms)> savedTransforms_{};
  IDirect3DBaseTexture9* savedTexture_ = nullptr;
  DWORD savedFvf_ = 0;
  IDirect3DVertexDeclaration9* savedDeclaration_ = nullptr;
};

}  // namespace

// The returned sprite carries one reference for the caller; *sprite is null on every failure.
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  if (!sprite) return D3DERR_INVALIDCALL;
  *sprite = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  *sprite = new Sprite(device);
  return S_OK;
}
