// Fixed-function state, resources, scenes, lost/reset and draw checks shared by both devices.
#include "platform/d3d9_device_base.h"

#include <algorithm>
#include <new>

namespace platform {

// Forwards to SimulateLost only when the device is a DeviceBase; any other IDirect3DDevice9
// implementation is left untouched and nothing is reported.
void SimulateDeviceLost(IDirect3DDevice9* device) {
  if (auto* d = dynamic_cast<d3d9::DeviceBase*>(device)) d->SimulateLost();
}

}  // namespace platform

namespace platform::d3d9 {

// Value-initialisation zeroes all sixteen entries, so only the four diagonal entries need setting
// to 1.
D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

namespace {

// Accepts view, projection, the eight texture matrices and the four world matrices.
// Set/GetTransform use the state value directly as an index into transforms_, so every other value
// must be rejected here first.
bool IsKnownTransform(DWORD state) {
  return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
         (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
         (state >= D3DTS_WORLD && state <= D3DTS_WORLD3);
}

// Binds the new object before unbinding the old one, and returns early when both are the same, so
// re-setting a bound object changes neither bind count. Passing nullptr only unbinds the old
// object and clears the slot.
template <class T>
void Rebind(T*& slot, T* object) {
  if (slot == object) return;
  if (object) object->Bind();
  if (slot) slot->Unbind();
  slot = object;
}

}  // namespace

// The device holds its own reference on the IDirect3D9, which the destructor drops. Every
// transform slot starts as identity. The creation arguments are stored as given, for
// GetCreationParameters.
DeviceBase::DeviceBase(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior)
    : d3d_(d3d), transforms_(kTransformSlots, IdentityMatrix()) {
  if (d3d_) d3d_->AddRef();
  creation_ = {adapter, type, focus, behavior};
}

// Bindings are dropped first so each bound texture, buffer and declaration gets its Unbind call
// while the device still exists.
DeviceBase::~DeviceBase() {
  ReleaseBindings();
  if (d3d_) d3d_->Release();
}

// Returns the count after the decrement. At zero the object deletes itself, so the caller must not
// touch it after a zero result.
ULONG DeviceBase::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Edits p in place: sizes below 800x600 are raised to that floor, then anything above 8192 is
// refused. For example, a width of 0 or 640 becomes 800, and 9000 fails. Reset passes a copy, so a
// failure here leaves the caller's struct unchanged.
HRESULT DeviceBase::NormalizeParameters(D3DPRESENT_PARAMETERS* p) {
  if (!p) return D3DERR_INVALIDCALL;
  p->BackBufferWidth = std::max(p->BackBufferWidth, 800u);
  p->BackBufferHeight = std::max(p->BackBufferHeight, 600u);
  if (p->BackBufferWidth > 8192 || p->BackBufferHeight > 8192) return D3DERR_INVALIDCALL;
  // An unknown format defaults to X8R8G8B8. After that, only the two 32-bit RGB formats pass.
  if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = D3DFMT_X8R8G8B8;
  if (p->BackBufferFormat != D3DFMT_X8R8G8B8 && p->BackBufferFormat != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  // A count of 0 means one back buffer. More than three is refused.
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  if (p->BackBufferCount > 3) return D3DERR_INVALIDCALL;
  // The depth format is checked only when an automatic depth buffer is requested; otherwise its
  // value is ignored.
  if (p->EnableAutoDepthStencil) {
    switch (p->AutoDepthStencilFormat) {
      case D3DFMT_D16:
      case D3DFMT_D24S8:
      case D3DFMT_D24X8:
      case D3DFMT_D32:
        break;
      default:
        return D3DERR_INVALIDCALL;
    }
  }
  // Only the default, one-per-refresh and immediate intervals are accepted; every other interval
  // value is refused.
  UINT interval = p->PresentationInterval;
  if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
      interval != D3DPRESENT_INTERVAL_IMMEDIATE)
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Textures are unbound directly because the textures_ slots are not Texture* and cannot go through
// Rebind. Streams also lose their offset and stride, not just their buffer.
void DeviceBase::ReleaseBindings() {
  for (auto& t : textures_) {
    if (t) static_cast<Texture*>(t)->Unbind();
    t = nullptr;
  }
  for (Stream& s : streams_) {
    Rebind(s.buffer, static_cast<VertexBuffer*>(nullptr));
    s = Stream{};
  }
  Rebind(indices_, static_cast<IndexBuffer*>(nullptr));
  Rebind(declaration_, static_cast<VertexDeclaration*>(nullptr));
}

// Reads params_ for the depth-enable default and the viewport size, so params_ must already hold
// the new parameters. Reset stores them before calling this.
void DeviceBase::ResetStateToDefaults() {
  ReleaseBindings();
  // Every render state is zeroed first, so states not listed below default to 0.
  renderStates_.fill(0);
  auto rs = [this](D3DRENDERSTATETYPE s, DWORD v) { renderStates_[s] = v; };
  rs(D3DRS_ZENABLE, params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
  rs(D3DRS_FILLMODE, D3DFILL_SOLID);
  rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  rs(D3DRS_ZWRITEENABLE, TRUE);
  rs(D3DRS_LASTPIXEL, TRUE);
  rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
  rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  rs(D3DRS_CULLMODE, D3DCULL_CCW);
  rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_FOGEND, D3DFloatToDword(1.0f));
  rs(D3DRS_FOGDENSITY, D3DFloatToDword(1.0f));
  // The value 1 is D3DSTENCILOP_KEEP for each of the three stencil operations.
  rs(D3DRS_STENCILFAIL, 1);
  rs(D3DRS_STENCILZFAIL, 1);
  rs(D3DRS_STENCILPASS, 1);
  rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_STENCILMASK, 0xFFFFFFFF);
  rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  rs(D3DRS_CLIPPING, TRUE);
  rs(D3DRS_LIGHTING, TRUE);
  rs(D3DRS_COLORVERTEX, TRUE);
  rs(D3DRS_LOCALVIEWER, TRUE);
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_POINTSIZE, D3DFloatToDword(1.0f));
  rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF);
  rs(D3DRS_COLORWRITEENABLE, 0xF);
  rs(D3DRS_TWEENFACTOR, D3DFloatToDword(0.0f));
  rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
  rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
  rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);

  std::fill(transforms_.begin(), transforms_.end(), IdentityMatrix());
  material_ = D3DMATERIAL9{};
  lights_.fill(LightSlot{});
  // The version is bumped so anything comparing it sees that the lights were cleared.
  ++lightsVersion_;
  for (DWORD stage = 0; stage < kD3DMaxTextureStages; ++stage) {
    auto& ts = stageStates_[stage];
    ts.fill(0);
    // Only stage 0 is active by default: it modulates colour and takes alpha from arg1. Every
    // later stage is disabled for both colour and alpha.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture-coordinate set matching its own stage number.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    auto& ss = samplerStates_[stage];
    ss.fill(0);
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    // Samplers default to wrap addressing, point filtering, no mipmapping and an anisotropy of 1.
    ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
  }
  fvf_ = 0;
  // The viewport covers the whole back buffer with a depth range of 0 to 1.
  viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
  inScene_ = false;
}

// ---------------------------------------------------------------------------------------------
// Device-level calls

HRESULT DeviceBase::TestCooperativeLevel() {
  // The first query after a loss reports DEVICELOST and moves to kNotReset. Later queries report
  // DEVICENOTRESET until a successful Reset returns the state to kOk.
  switch (lostState_) {
    case LostState::kOk:
      return D3D_OK;
    case LostState::kLostUnseen:
      lostState_ = LostState::kNotReset;
      return D3DERR_DEVICELOST;
    case LostState::kNotReset:
      return D3DERR_DEVICENOTRESET;
  }
  // Reached only if lostState_ holds a value outside the enumerators.
  return D3D_OK;
}

// The caller receives its own reference and must release it.
HRESULT DeviceBase::GetDirect3D(IDirect3D9** d3d) {
  if (!d3d || !d3d_) return D3DERR_INVALIDCALL;
  d3d_->AddRef();
  *d3d = d3d_;
  return D3D_OK;
}

HRESULT DeviceBase::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  *params = creation_;
  return D3D_OK;
}

// A reset is refused while the device is in kLostUnseen, that is, before TestCooperativeLevel has
// reported the loss.
HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  if (lostState_ == LostState::kLostUnseen) return D3DERR_DEVICELOST;
  // Like Direct3D: every default-pool resource must be released before a reset.
  if (defaultPoolResources_ > 0) return D3DERR_INVALIDCALL;
  // The parameters are normalised on a copy. Only on success are params_ and the caller's struct
  // overwritten with the adjusted values.
  D3DPRESENT_PARAMETERS p = *params;
  if (FAILED(NormalizeParameters(&p))) return D3DERR_INVALIDCALL;
  params_ = p;
  *params = p;
  // All state is reset before OnReset runs. If OnReset fails, params_ and the reset state stay in
  // place but lostState_ keeps its old value.
  ResetStateToDefaults();
  HRESULT hr = OnReset();
  if (FAILED(hr)) return hr;
  lostState_ = LostState::kOk;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Resources

HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) {
  // A non-null shared handle is always refused. The output pointer is nulled before any check, so
  // a failed call leaves it null.
  if (!texture || sharedHandle) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Size, format, usage and pool are checked against MaxTextureSize() before anything is
  // allocated.
  HRESULT hr = ValidateTextureRequest(width, height, levels, usage, format, pool, MaxTextureSize());
  if (FAILED(hr)) return hr;
  try {
    *texture = new Texture(this, this, width, height, levels, usage, format, pool);
  } catch (const std::bad_alloc&) {
    // An allocation failure becomes E_OUTOFMEMORY instead of propagating as an exception.
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) {
  if (!buffer || sharedHandle) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The size must be between 1 byte and 256 MiB (268435456 bytes). Pools above D3DPOOL_SCRATCH,
  // the last standard pool, are refused.
  if (length == 0 || length > (256u << 20) || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // With an FVF, the buffer must hold at least one vertex of the size FvfVertexSize reports.
  if (fvf != 0 && length < FvfVertexSize(fvf)) return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(this, this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT DeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) {
  if (!buffer || sharedHandle) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // A zero IndexFormatSize marks an unsupported index format. This is what lets the draw code
  // divide by the index size of any buffer made here.
  if (length == 0 || length > (256u << 20) || pool > D3DPOOL_SCRATCH || IndexFormatSize(format) == 0)
    return D3DERR_INVALIDCALL;
  *buffer = new IndexBuffer(this, this, length, usage, format, pool);
  return D3D_OK;
}

HRESULT DeviceBase::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  std::vector<D3DVERTEXELEMENT9> parsed;
  // ParseDeclaration fills parsed, and the result is moved into the new declaration object.
  if (!ParseDeclaration(elements, &parsed)) return D3DERR_INVALIDCALL;
  *declaration = new VertexDeclaration(this, std::move(parsed));
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Scenes and viewport

HRESULT DeviceBase::BeginScene() {
  // Nested BeginScene calls are refused. Draw calls do not consult inScene_.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT DeviceBase::EndScene() {
  // EndScene without a matching BeginScene is refused.
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT9* v) {
  if (!v || v->Width == 0 || v->Height == 0) return D3DERR_INVALIDCALL;
  // The sums are done in 64 bits so X + Width cannot wrap. With 32-bit sums, X = 0xFFFFFFFF and
  // Width = 2 would give 1 and pass.
  if (static_cast<std::uint64_t>(v->X) + v->Width > params_.BackBufferWidth ||
      static_cast<std::uint64_t>(v->Y) + v->Height > params_.BackBufferHeight)
    return D3DERR_INVALIDCALL;
  // The check is written as a negation so that a NaN depth fails it.
  if (!(v->MinZ >= 0.0f && v->MinZ <= 1.0f && v->MaxZ >= 0.0f && v->MaxZ <= 1.0f)) return D3DERR_INVALIDCALL;
  viewport_ = *v;
  return D3D_OK;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT9* v) {
  if (!v) return D3DERR_INVALIDCALL;
  *v = viewport_;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Fixed-function state

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  // The same IsKnownTransform gate guards the indexing in both Set and Get.
  if (!matrix || !IsKnownTransform(state)) return D3DERR_INVALIDCALL;
  transforms_[state] = *matrix;
  return D3D_OK;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (!matrix || !IsKnownTransform(state)) return D3DERR_INVALIDCALL;
  *matrix = transforms_[state];
  return D3D_OK;
}

HRESULT DeviceBase::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  material_ = *material;
  return D3D_OK;
}

HRESULT DeviceBase::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = material_;
  return D3D_OK;
}

HRESULT DeviceBase::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || index >= kD3DMaxLights) return D3DERR_INVALIDCALL;
  // Only point, spot and directional lights are accepted.
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  // Spot and directional lights need a non-zero direction; the direction of a point light is not
  // checked.
  if (light->Type != D3DLIGHT_POINT) {
    const D3DVECTOR& d = light->Direction;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return D3DERR_INVALIDCALL;
  }
  // Replacing a light keeps the slot's enabled flag.
  lights_[index].light = *light;
  ++lightsVersion_;
  return D3D_OK;
}

HRESULT DeviceBase::GetLight(DWORD index, D3DLIGHT9* light) {
  // A Type of 0 matches no light type, so it marks a slot that was never set or enabled.
  if (!light || index >= kD3DMaxLights || lights_[index].light.Type == 0) return D3DERR_INVALIDCALL;
  *light = lights_[index].light;
  return D3D_OK;
}

HRESULT DeviceBase::LightEnable(DWORD index, BOOL enable) {
  if (index >= kD3DMaxLights) return D3DERR_INVALIDCALL;
  LightSlot& slot = lights_[index];
  if (slot.light.Type == 0) {
    // Enabling a light that was never set makes Direct3D's default light: white, directional, +z.
    slot.light = D3DLIGHT9{};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = {0.0f, 0.0f, 1.0f};
  }
  // Any non-zero BOOL counts as enabled.
  slot.enabled = enable != FALSE;
  ++lightsVersion_;
  return D3D_OK;
}

HRESULT DeviceBase::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= kD3DMaxLights || lights_[index].light.Type == 0) return D3DERR_INVALIDCALL;
  *enable = lights_[index].enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // Only the index is checked. The value is stored exactly as given.
  if (state >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
  renderStates_[state] = value;
  return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || state >= kD3DRenderStateCount) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= kD3DMaxTextureStages) return D3DERR_INVALIDCALL;
  Texture* t = nullptr;
  if (texture) {
    // The cast refuses textures from other IDirect3DBaseTexture9 implementations, including cube
    // and volume textures that are not Texture.
    t = dynamic_cast<Texture*>(texture);
    if (!t) return D3DERR_INVALIDCALL;
    IDirect3DDevice9* owner = nullptr;
    // GetDevice adds a reference, which is dropped at once. After that, owner is only compared as
    // a pointer.
    t->GetDevice(&owner);
    owner->Release();
    if (owner != this) return D3DERR_INVALIDCALL;
  }
  // Rebind needs a Texture*& slot, so it works on a local copy and the result is written back to
  // textures_.
  Texture* old = static_cast<Texture*>(textures_[stage]);
  Rebind(old, t);
  textures_[stage] = t;
  return D3D_OK;
}

HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (!texture || stage >= kD3DMaxTextureStages) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  // The caller owns the returned reference; an empty stage yields nullptr.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // Type 0 is refused because the Direct3D stage-state enumeration starts at 1.
  if (stage >= kD3DMaxTextureStages || type >= kD3DTextureStageStateCount || type == 0)
    return D3DERR_INVALIDCALL;
  stageStates_[stage][type] = value;
  return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= kD3DMaxTextureStages || type >= kD3DTextureStageStateCount || type == 0)
    return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

HRESULT DeviceBase::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  // As with stage states, sampler type 0 is refused and the upper bound keeps the array index
  // valid.
  if (sampler >= kD3DMaxTextureStages || type >= kD3DSamplerStateCount || type == 0)
    return D3DERR_INVALIDCALL;
  samplerStates_[sampler][type] = value;
  return D3D_OK;
}

HRESULT DeviceBase::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (!value || sampler >= kD3DMaxTextureStages || type >= kD3DSamplerStateCount || type == 0)
    return D3DERR_INVALIDCALL;
  *value = samplerStates_[sampler][type];
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertex input

HRESULT DeviceBase::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  VertexDeclaration* d = nullptr;
  if (declaration) {
    // Only this library's declaration objects are accepted; their device is not checked.
    d = dynamic_cast<VertexDeclaration*>(declaration);
    if (!d) return D3DERR_INVALIDCALL;
  }
  Rebind(declaration_, d);
  // A declaration and an FVF are mutually exclusive. Setting either one clears the other, and
  // ResolveInput uses the declaration whenever one is bound.
  fvf_ = 0;
  return D3D_OK;
}

HRESULT DeviceBase::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = declaration_;
  if (declaration_) declaration_->AddRef();
  return D3D_OK;
}

HRESULT DeviceBase::SetFVF(DWORD fvf) {
  // An FVF for which FvfVertexSize reports 0 is refused. An FVF of 0 is allowed and simply clears
  // the vertex format.
  if (fvf != 0 && FvfVertexSize(fvf) == 0) return D3DERR_INVALIDCALL;
  Rebind(declaration_, static_cast<VertexDeclaration*>(nullptr));
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT DeviceBase::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = fvf_;
  return D3D_OK;
}

HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  // The offset and stride are stored even with a null buffer. A zero stride is only refused later,
  // when a draw reads the stream.
  if (stream >= kD3DMaxStreams) return D3DERR_INVALIDCALL;
  VertexBuffer* b = nullptr;
  if (buffer) {
    b = dynamic_cast<VertexBuffer*>(buffer);
    if (!b) return D3DERR_INVALIDCALL;
  }
  Rebind(streams_[stream].buffer, b);
  streams_[stream].offset = offset;
  streams_[stream].stride = stride;
  return D3D_OK;
}

HRESULT DeviceBase::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) {
  if (stream >= kD3DMaxStreams || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
  *buffer = streams_[stream].buffer;
  if (*buffer) (*buffer)->AddRef();
  *offset = streams_[stream].offset;
  *stride = streams_[stream].stride;
  return D3D_OK;
}

// Passing null unbinds the current index buffer.
HRESULT DeviceBase::SetIndices(IDirect3DIndexBuffer9* indices) {
  IndexBuffer* b = nullptr;
  if (indices) {
    b = dynamic_cast<IndexBuffer*>(indices);
    if (!b) return D3DERR_INVALIDCALL;
  }
  Rebind(indices_, b);
  return D3D_OK;
}

HRESULT DeviceBase::GetIndices(IDirect3DIndexBuffer9** indices) {
  if (!indices) return D3DERR_INVALIDCALL;
  *indices = indices_;
  if (indices_) indices_->AddRef();
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Draw checks

HRESULT DeviceBase::ResolveInput(INT first, UINT count, const BYTE* userData, UINT userStride,
                                 VertexInput* in) {
  *in = VertexInput{};
  // The output is reset before this check, so a failed call leaves in fully defaulted.
  if (first < 0) return D3DERR_INVALIDCALL;
  // Highest byte read per stream, relative to a vertex's start.
  std::array<UINT, kD3DMaxStreams> vertexEnd{};
  // Only streams that feed a wanted attribute are bounds-checked or need a bound buffer.
  std::array<bool, kD3DMaxStreams> used{};
  // Attributes are collected first. Their pointers are filled only after every stream they use has
  // passed its checks.
  struct Pending {
    AttribSource* target;
    UINT stream, offset;
    BYTE type;
  };
  // The six are position, normal, color, texcoord, position1 and normal1, each wanted at most
  // once.
  std::array<Pending, 6> pending{};  // at most six attributes
  size_t pendingCount = 0;
  // Each wanted attribute extends its stream's vertexEnd to offset + DeclTypeSize(type). For
  // example, a 12-byte normal at offset 12 raises the end to 24.
  auto want = [&](AttribSource* target, UINT stream, UINT offset, BYTE type) {
    pending[pendingCount++] = {target, stream, offset, type};
    used[stream] = true;
    vertexEnd[stream] = std::max(vertexEnd[stream], offset + DeclTypeSize(type));
  };
  // The low 16 bits select the coordinate set; the high bits carry generation flags. Only stage
  // 0's set is resolved.
  DWORD texSet = stageStates_[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF;

  if (declaration_) {
    const VertexDeclaration& d = *declaration_;
    // A POSITIONT element takes precedence, must be FLOAT4 and marks the draw as pretransformed.
    // Otherwise POSITION must be FLOAT3 or FLOAT4, and with neither the draw fails.
    if (const D3DVERTEXELEMENT9* e = d.Find(D3DDECLUSAGE_POSITIONT, 0)) {
      if (e->Type != D3DDECLTYPE_FLOAT4) return D3DERR_INVALIDCALL;
      in->pretransformed = true;
      want(&in->position, e->Stream, e->Offset, e->Type);
    } else if (const D3DVERTEXELEMENT9* p = d.Find(D3DDECLUSAGE_POSITION, 0)) {
      if (p->Type != D3DDECLTYPE_FLOAT3 && p->Type != D3DDECLTYPE_FLOAT4) return D3DERR_INVALIDCALL;
      want(&in->position, p->Stream, p->Offset, p->Type);
    } else {
      return D3DERR_INVALIDCALL;
    }
    if (const D3DVERTEXELEMENT9* e = d.Find(D3DDECLUSAGE_NORMAL, 0)) {
      if (e->Type != D3DDECLTYPE_FLOAT3) return D3DERR_INVALIDCALL;
      want(&in->normal, e->Stream, e->Offset, e->Type);
    }
    if (const D3DVERTEXELEMENT9* e = d.Find(D3DDECLUSAGE_COLOR, 0)) {
      if (e->Type != D3DDECLTYPE_D3DCOLOR) return D3DERR_INVALIDCALL;
      want(&in->color, e->Stream, e->Offset, e->Type);
    }
    // The TEXCOORD usage index must equal the set chosen by stage 0. Types above FLOAT4 are
    // refused, which leaves only FLOAT1 through FLOAT4.
    if (const D3DVERTEXELEMENT9* e = d.Find(D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(texSet))) {
      if (e->Type > D3DDECLTYPE_FLOAT4) return D3DERR_INVALIDCALL;
      want(&in->texcoord, e->Stream, e->Offset, e->Type);
    }
    // Tweening is reached only when POSITION usage 0 was found above, so p0 cannot be null here.
    if (!in->pretransformed && renderStates_[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING) {
      const D3DVERTEXELEMENT9* p0 = d.Find(D3DDECLUSAGE_POSITION, 0);
      const D3DVERTEXELEMENT9* p1 = d.Find(D3DDECLUSAGE_POSITION, 1);
      if (p1) {
        if (p1->Type != p0->Type) return D3DERR_INVALIDCALL;
        in->tween = true;
        in->tweenFactor = D3DDwordToFloat(renderStates_[D3DRS_TWEENFACTOR]);
        want(&in->position1, p1->Stream, p1->Offset, p1->Type);
        const D3DVERTEXELEMENT9* n1 = d.Find(D3DDECLUSAGE_NORMAL, 1);
        // The second normal is used only when a first normal exists and it is FLOAT3; otherwise
        // the draw tweens positions alone.
        if (n1 && d.Find(D3DDECLUSAGE_NORMAL, 0) && n1->Type == D3DDECLTYPE_FLOAT3)
          want(&in->normal1, n1->Stream, n1->Offset, n1->Type);
      }
    }
  } else {
    // FVF vertices always sit in stream 0. Fields follow in FVF order, and offset tracks where the
    // next field begins.
    DWORD fvf = fvf_;
    UINT offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
      case D3DFVF_XYZ:
        want(&in->position, 0, 0, D3DDECLTYPE_FLOAT3);
        offset = 12;
        break;
      case D3DFVF_XYZRHW:
        in->pretransformed = true;
        want(&in->position, 0, 0, D3DDECLTYPE_FLOAT4);
        offset = 16;
        break;
      case D3DFVF_XYZW:
        want(&in->position, 0, 0, D3DDECLTYPE_FLOAT4);
        offset = 16;
        break;
      case D3DFVF_XYZB1:
      case D3DFVF_XYZB2:
      case D3DFVF_XYZB3:
      case D3DFVF_XYZB4:
      case D3DFVF_XYZB5:
        want(&in->position, 0, 0, D3DDECLTYPE_FLOAT3);
        offset = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
        break;
      default:
        return D3DERR_INVALIDCALL;  // no position
    }
    if (fvf & D3DFVF_NORMAL) {
      want(&in->normal, 0, offset, D3DDECLTYPE_FLOAT3);
      offset += 12;
    }
    // Point size and specular are not read, but they still advance the offset so the following
    // fields land correctly.
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
      want(&in->color, 0, offset, D3DDECLTYPE_D3DCOLOR);
      offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    // The texture-coordinate set count comes from the D3DFVF_TEXCOUNT bits.
    UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT i = 0; i < texCount; ++i) {
      static constexpr BYTE kType[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                        D3DDECLTYPE_FLOAT1};
      // Each set has a two-bit format code starting at bit 16 + 2*i: 0 means FLOAT2, 1 FLOAT3, 2
      // FLOAT4 and 3 FLOAT1. For example, set 1 reads bits 18-19.
      BYTE type = kType[(fvf >> (16 + 2 * i)) & 3];
      // Only the set chosen by stage 0 is wanted; the other sets only advance the offset.
      if (i == texSet) want(&in->texcoord, 0, offset, type);
      offset += DeclTypeSize(type);
    }
    // Stream 0 must hold a whole FVF vertex, including trailing fields that are never read.
    vertexEnd[0] = std::max(vertexEnd[0], offset);
  }

  // Where each stream's vertex `first` starts, checking that every vertex of the draw is readable.
  std::array<const BYTE*, kD3DMaxStreams> base{};
  std::array<UINT, kD3DMaxStreams> stride{};
  for (UINT s = 0; s < kD3DMaxStreams; ++s) {
    if (!used[s]) continue;
    // User memory has no known length, so only the stride is checked. It must cover every field
    // read, and only stream 0 may be used.
    if (userData) {
      if (s != 0 || userStride < vertexEnd[s]) return D3DERR_INVALIDCALL;
      base[s] = userData + static_cast<size_t>(first) * userStride;
      stride[s] = userStride;
      continue;
    }
    const Stream& st = streams_[s];
    // A used stream needs both a bound buffer and a non-zero stride.
    if (!st.buffer || st.stride == 0) return D3DERR_INVALIDCALL;
    std::uint64_t size = st.buffer->Data().Size();
    // The end of the last vertex's last read byte is computed in 64 bits. For example, offset 0,
    // first 10, count 3, stride 32 and vertexEnd 24 give 12*32 + 24 = 408, which must not exceed
    // the buffer size. A count of 0 skips this check.
    if (count > 0) {
      std::uint64_t lastEnd =
          st.offset + (static_cast<std::uint64_t>(first) + count - 1) * st.stride + vertexEnd[s];
      if (lastEnd > size) return D3DERR_INVALIDCALL;
    }
    base[s] = st.buffer->Data().Data() + st.offset + static_cast<size_t>(first) * st.stride;
    stride[s] = st.stride;
  }
  // Attribute pointers are written only after every stream passed, so a failure leaves in
  // defaulted.
  for (size_t i = 0; i < pendingCount; ++i) {
    const Pending& p = pending[i];
    p.target->data = base[p.stream] + p.offset;
    p.target->stride = stride[p.stream];
    p.target->type = p.type;
  }
  return D3D_OK;
}

namespace {

// Copies the indices rebased by -minIndex; false when one lies outside [minIndex, minIndex + count).
template <class Index>
bool CheckIndices(const Index* src, UINT n, UINT minIndex, UINT numVertices,
                  std::vector<std::uint32_t>* rebased) {
  // The output is sized only when rebasing. On a false return it may be partly filled, and callers
  // then discard it.
  if (rebased) rebased->resize(n);
  for (UINT i = 0; i < n; ++i) {
    // Indices are widened to 64 bits so v - minIndex is only taken once v >= minIndex is known.
    // For example, with minIndex 10 and numVertices 5, indices 10-14 pass and 12 becomes 2, while
    // 9 and 15 fail.
    std::uint64_t v = src[i];
    if (v < minIndex || v - minIndex >= numVertices) return false;
    if (rebased) (*rebased)[i] = static_cast<std::uint32_t>(v - minIndex);
  }
  return true;
}

// An index size of 2 reads 16-bit indices; any other size reads 32-bit ones.
bool CheckIndexData(const void* data, UINT size, UINT n, UINT minIndex, UINT numVertices,
                    std::vector<std::uint32_t>* rebased) {
  return size == 2 ? CheckIndices(static_cast<const std::uint16_t*>(data), n, minIndex, numVertices, rebased)
                   : CheckIndices(static_cast<const std::uint32_t*>(data), n, minIndex, numVertices, rebased);
}

}  // namespace

HRESULT DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  // A zero vertex count with a non-zero primitive count means VertexCountFor did not accept the
  // type. Zero primitives succeed without drawing, but only after that check.
  std::uint64_t n = VertexCountFor(type, primitiveCount);
  if (n == 0 && primitiveCount > 0) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  // Both limits keep the cast to INT non-negative.
  if (n > 0x7FFFFFFF || startVertex > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
  VertexInput in;
  HRESULT hr = ResolveInput(static_cast<INT>(startVertex), static_cast<UINT>(n), nullptr, 0, &in);
  if (FAILED(hr)) return hr;
  return DoDraw({type, primitiveCount, static_cast<UINT>(n), nullptr, 0, 2, false}, in);
}

HRESULT DeviceBase::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) {
  std::uint64_t n = VertexCountFor(type, primitiveCount);
  if (n == 0 && primitiveCount > 0) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  // An indexed draw needs bound indices and at least one vertex in the range.
  if (!indices_ || numVertices == 0) return D3DERR_INVALIDCALL;
  UINT indexSize = IndexFormatSize(indices_->Format());
  // For example, a 600-byte 16-bit buffer holds 300 indices; startIndex 298 with n = 3 needs 301
  // and fails. The sum is 64-bit so startIndex cannot wrap.
  std::uint64_t available = indices_->Data().Size() / indexSize;
  if (static_cast<std::uint64_t>(startIndex) + n > available) return D3DERR_INVALIDCALL;
  // Vertices are read from baseVertexIndex + minVertexIndex onward. For example, base 100 and min
  // 5 give first 105, and index 7 is rebased to 2, which reaches vertex 107, the same as base + 7.
  std::int64_t first = static_cast<std::int64_t>(baseVertexIndex) + minVertexIndex;
  if (first < 0 || first > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
  const BYTE* indexData = indices_->Data().Data() + static_cast<size_t>(startIndex) * indexSize;
  std::vector<std::uint32_t> rebased;
  // With a zero minVertexIndex the index data is used as is. Otherwise the rebased copy is passed,
  // always as 32-bit indices.
  bool rebase = minVertexIndex != 0;
  if (!CheckIndexData(indexData, indexSize, static_cast<UINT>(n), minVertexIndex, numVertices,
                      rebase ? &rebased : nullptr))
    return D3DERR_INVALIDCALL;
  VertexInput in;
  // ResolveInput bounds-checks that all numVertices vertices from first are readable, which
  // together with the index check covers every fetch.
  HRESULT hr = ResolveInput(static_cast<INT>(first), numVertices, nullptr, 0, &in);
  if (FAILED(hr)) return hr;
  if (rebase)
    return DoDraw({type, primitiveCount, numVertices, rebased.data(), static_cast<UINT>(n), 4, false}, in);
  return DoDraw({type, primitiveCount, numVertices, indexData, static_cast<UINT>(n), indexSize, false}, in);
}

HRESULT DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) {
  std::uint64_t n = VertexCountFor(type, primitiveCount);
  // Arguments are validated before any state changes, so a refused call keeps the current stream 0
  // binding.
  if (!vertexData || vertexStride == 0 || (n == 0 && primitiveCount > 0) || n > 0x7FFFFFFF)
    return D3DERR_INVALIDCALL;
  // As in Direct3D, drawing from user memory leaves stream 0 unset.
  DeviceBase::SetStreamSource(0, nullptr, 0, 0);
  if (primitiveCount == 0) return D3D_OK;
  VertexInput in;
  // The user pointer is treated as vertex 0, so no start offset applies.
  HRESULT hr = ResolveInput(0, static_cast<UINT>(n), static_cast<const BYTE*>(vertexData), vertexStride, &in);
  if (FAILED(hr)) return hr;
  return DoDraw({type, primitiveCount, static_cast<UINT>(n), nullptr, 0, 2, true}, in);
}

HRESULT DeviceBase::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride) {
  std::uint64_t n = VertexCountFor(type, primitiveCount);
  UINT indexSize = IndexFormatSize(indexFormat);
  if (!vertexData || !indexData || vertexStride == 0 || indexSize == 0 || (n == 0 && primitiveCount > 0) ||
      n > 0x7FFFFFFF || minVertexIndex > 0x7FFFFFFF)
    return D3DERR_INVALIDCALL;
  // As in Direct3D, drawing from user memory leaves stream 0 and the indices unset.
  DeviceBase::SetStreamSource(0, nullptr, 0, 0);
  // The index binding is cleared before the zero-primitive early return, matching stream 0 above.
  DeviceBase::SetIndices(nullptr);
  if (primitiveCount == 0) return D3D_OK;
  // Unlike the primitive count, a zero vertex range is refused only after the bindings have
  // already been cleared.
  if (numVertices == 0) return D3DERR_INVALIDCALL;
  std::vector<std::uint32_t> rebased;
  bool rebase = minVertexIndex != 0;
  if (!CheckIndexData(indexData, indexSize, static_cast<UINT>(n), minVertexIndex, numVertices,
                      rebase ? &rebased : nullptr))
    return D3DERR_INVALIDCALL;
  VertexInput in;
  // Passing minVertexIndex as the first vertex places the base at vertexData + minVertexIndex *
  // vertexStride, which the rebased indices are relative to.
  HRESULT hr = ResolveInput(static_cast<INT>(minVertexIndex), numVertices,
                            static_cast<const BYTE*>(vertexData), vertexStride, &in);
  if (FAILED(hr)) return hr;
  if (rebase)
    return DoDraw({type, primitiveCount, numVertices, rebased.data(), static_cast<UINT>(n), 4, true}, in);
  return DoDraw({type, primitiveCount, numVertices, indexData, static_cast<UINT>(n), indexSize, true}, in);
}

}  // namespace platform::d3d9
