// The GL-free recording device used by tests.
#include "platform/recording_device.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Reports the caps of a fixed-function HAL device: shader versions 0.0, one texture stage and a
// point size of 1. A single value, maxTextureSize, bounds texture width, height and aspect ratio
// alike. The constructor passes 4096, and a test can overwrite the result in caps afterwards.
D3DCAPS9 DefaultDeviceCaps(DWORD maxTextureSize) {
  D3DCAPS9 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = 0;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
              D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
              D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
              D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
  constexpr DWORD kAllCmp = D3DCMPCAPS_NEVER | D3DCMPCAPS_LESS | D3DCMPCAPS_EQUAL | D3DCMPCAPS_LESSEQUAL |
                            D3DCMPCAPS_GREATER | D3DCMPCAPS_NOTEQUAL | D3DCMPCAPS_GREATEREQUAL |
                            D3DCMPCAPS_ALWAYS;
  c.ZCmpCaps = kAllCmp;
  c.AlphaCmpCaps = kAllCmp;
  constexpr DWORD kBlend = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                           D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                           D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                           D3DPBLENDCAPS_INVDESTCOLOR;
  c.SrcBlendCaps = kBlend;
  c.DestBlendCaps = kBlend;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  c.TextureCaps =
      D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                        D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
  c.MaxTextureWidth = maxTextureSize;
  c.MaxTextureHeight = maxTextureSize;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = maxTextureSize;
  c.MaxAnisotropy = 1;
  c.MaxVertexW = 1e10f;
  c.FVFCaps = 8;  // texture coordinate sets
  c.TextureOpCaps =
      D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
  // Only stage 0 is reported usable, which matches DoDraw capturing the texture, operations and
  // sampler filters of stage 0 alone.
  c.MaxTextureBlendStages = 1;
  c.MaxSimultaneousTextures = 1;
  c.VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                           D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TWEENING;
  c.MaxActiveLights = kD3DMaxLights;
  c.MaxPrimitiveCount = 0x7FFFFFFF;
  c.MaxVertexIndex = 0x7FFFFFFF;
  c.MaxStreams = kD3DMaxStreams;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = D3DVS_VERSION(0, 0);
  c.PixelShaderVersion = D3DPS_VERSION(0, 0);
  c.MaxPointSize = 1.0f;
  return c;
}

// The value's bytes start at i * vertexSize + offset. With vertexSize 16, vertex 2 at offset 12
// reads bytes 44 to 47, which needs at least 48 recorded bytes. A read that would pass the end
// gives 0.0f instead, and memcpy copies the bytes whatever their alignment.
float RecordingDevice::DrawCall::FloatAt(UINT i, UINT offset) const {
  float f = 0;
  size_t at = static_cast<size_t>(i) * vertexSize + offset;
  if (at + 4 <= vertices.size()) std::memcpy(&f, vertices.data() + at, 4);
  return f;
}

// Same bounds rule as FloatAt: a read past the recorded bytes gives 0, which cannot be told apart
// from a stored zero.
DWORD RecordingDevice::DrawCall::DwordAt(UINT i, UINT offset) const {
  DWORD d = 0;
  size_t at = static_cast<size_t>(i) * vertexSize + offset;
  if (at + 4 <= vertices.size()) std::memcpy(&d, vertices.data() + at, 4);
  return d;
}

// The back buffer starts as an 800x600 X8R8G8B8 render target and the depth surface as an 800x600
// D24X8 one; OnReset later sizes both from the present parameters.
RecordingDevice::RecordingDevice()
    : DeviceBase(nullptr, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING),
      backBuffer_(this, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, 800, 600, true),
      depthBuffer_(this, D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL, 800, 600, false) {
  // MaxTextureSize reads caps too, so textures are limited to 4096 a side until a test changes
  // caps.
  caps = DefaultDeviceCaps(4096);
  // The parameters start zeroed, with only windowing, discard and a D24X8 automatic depth buffer
  // set before NormalizeParameters sees them. D24X8 has no stencil, so Clear refuses
  // D3DCLEAR_STENCIL until the format becomes D24S8.
  params_ = D3DPRESENT_PARAMETERS{};
  params_.Windowed = TRUE;
  params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params_.EnableAutoDepthStencil = TRUE;
  params_.AutoDepthStencilFormat = D3DFMT_D24X8;
  NormalizeParameters(&params_);
  ResetStateToDefaults();
}

// The constructor and destructor are private, so a device exists only on the heap through Create.
RecordingDevice* RecordingDevice::Create() {
  return new RecordingDevice();
}

// Empties the logs and the presents count. Device state, caps, the back buffer's pixels and the
// last draw method name are kept.
void RecordingDevice::ClearRecord() {
  calls.clear();
  renderStateSets.clear();
  transformSets.clear();
  textureSets.clear();
  clears.clear();
  draws.clear();
  presents = 0;
}

// Takes the smaller of the two caps: lowering only MaxTextureWidth to 256, with MaxTextureHeight
// at 4096, gives 256.
UINT RecordingDevice::MaxTextureSize() const {
  return std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
}

// The name is logged even when out is null and the call fails.
HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* out) {
  calls.push_back("GetDeviceCaps");
  if (!out) return D3DERR_INVALIDCALL;
  *out = caps;
  return D3D_OK;
}

// Not logged. Reports the back buffer size from the present parameters at a fixed 60 Hz and
// X8R8G8B8, whatever the back buffer's format; only swap chain 0 is answered.
HRESULT RecordingDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  if (!mode || swapChain != 0) return D3DERR_INVALIDCALL;
  *mode = {params_.BackBufferWidth, params_.BackBufferHeight, 60, D3DFMT_X8R8G8B8};
  return D3D_OK;
}

// The name is logged before any check, so calls also lists refused presents, while presents counts
// only successful ones. Any source or destination rectangle or dirty region is refused, the window
// override is ignored, and while IsLost reports true the answer is D3DERR_DEVICELOST.
HRESULT RecordingDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND,
                                 const void* dirtyRegion) {
  calls.push_back("Present");
  if (sourceRect || destRect || dirtyRegion) return D3DERR_INVALIDCALL;
  if (IsLost()) return D3DERR_DEVICELOST;
  ++presents;
  return D3D_OK;
}

// Only swap chain 0, buffer 0, mono is answered. The caller gets the device's own back buffer with
// one more reference and owes a Release.
HRESULT RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                       IDirect3DSurface9** surface) {
  calls.push_back("GetBackBuffer");
  if (!surface || swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  backBuffer_.AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

HRESULT RecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface || index != 0) return D3DERR_INVALIDCALL;
  backBuffer_.AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

// Gives D3DERR_NOTFOUND when the present parameters ask for no automatic depth buffer; otherwise
// it gives the device's depth surface with one more reference.
HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  if (!params_.EnableAutoDepthStencil) return D3DERR_NOTFOUND;
  depthBuffer_.AddRef();
  *surface = &depthBuffer_;
  return D3D_OK;
}

// Every attempt is logged in calls, but clears gets an entry only once the checks pass. A
// rectangle count needs rectangles and rectangles need a count; a depth clear needs the automatic
// depth buffer, and a stencil clear needs D24S8. Only the colour reaches memory; depth and stencil
// values are just recorded.
HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil) {
  calls.push_back("Clear");
  if ((count > 0) != (rects != nullptr)) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && !params_.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && params_.AutoDepthStencilFormat != D3DFMT_D24S8) return D3DERR_INVALIDCALL;
  clears.push_back({count, flags, color, z, stencil});
  if (flags & D3DCLEAR_TARGET) {
    // The back buffer's memory takes the colour inside the viewport (and the rectangles).
    auto fill = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
      x1 = std::max<LONG>(x1, static_cast<LONG>(viewport_.X));
      y1 = std::max<LONG>(y1, static_cast<LONG>(viewport_.Y));
      x2 = std::min<LONG>(x2, static_cast<LONG>(viewport_.X + viewport_.Width));
      y2 = std::min<LONG>(y2, static_cast<LONG>(viewport_.Y + viewport_.Height));
      for (LONG y = y1; y < y2; ++y)
        for (LONG x = x1; x < x2; ++x)
          std::memcpy(backBuffer_.Pixels().data() + (static_cast<size_t>(y) * backBuffer_.Width() + x) * 4,
                      &color, 4);
    };
    if (count == 0) {
      fill(0, 0, static_cast<LONG>(backBuffer_.Width()), static_cast<LONG>(backBuffer_.Height()));
    } else {
      for (DWORD i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
  }
  return D3D_OK;
}

// These overrides push the name before calling the base, so calls also lists calls the base then
// rejects.
HRESULT RecordingDevice::BeginScene() {
  calls.push_back("BeginScene");
  return DeviceBase::BeginScene();
}
HRESULT RecordingDevice::EndScene() {
  calls.push_back("EndScene");
  return DeviceBase::EndScene();
}
// The pair is kept in renderStateSets even when the base refuses it.
HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  calls.push_back("SetRenderState");
  renderStateSets.push_back({state, value});
  return DeviceBase::SetRenderState(state, value);
}
// A null matrix is logged and passed to the base but adds nothing to transformSets.
HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  calls.push_back("SetTransform");
  if (matrix) transformSets.push_back({state, *matrix});
  return DeviceBase::SetTransform(state, matrix);
}
// The pair is kept before the base checks the stage, so textureSets can hold sets the base
// refused.
HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  calls.push_back("SetTexture");
  textureSets.push_back({stage, texture});
  return DeviceBase::SetTexture(stage, texture);
}
HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  calls.push_back("SetTextureStageState");
  return DeviceBase::SetTextureStageState(stage, type, value);
}
HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  calls.push_back("SetSamplerState");
  return DeviceBase::SetSamplerState(sampler, type, value);
}
HRESULT RecordingDevice::SetFVF(DWORD fvf) {
  calls.push_back("SetFVF");
  return DeviceBase::SetFVF(fvf);
}
HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  calls.push_back("SetVertexDeclaration");
  return DeviceBase::SetVertexDeclaration(declaration);
}
HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                         UINT stride) {
  calls.push_back("SetStreamSource");
  return DeviceBase::SetStreamSource(stream, buffer, offset, stride);
}
HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* indices) {
  calls.push_back("SetIndices");
  return DeviceBase::SetIndices(indices);
}
HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL9* material) {
  calls.push_back("SetMaterial");
  return DeviceBase::SetMaterial(material);
}
HRESULT RecordingDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
  calls.push_back("SetLight");
  return DeviceBase::SetLight(index, light);
}
HRESULT RecordingDevice::LightEnable(DWORD index, BOOL enable) {
  calls.push_back("LightEnable");
  return DeviceBase::LightEnable(index, enable);
}
HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  calls.push_back("SetViewport");
  return DeviceBase::SetViewport(viewport);
}
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  calls.push_back("Reset");
  return DeviceBase::Reset(params);
}

// Sizes both surfaces from params_: the back buffer in its format, and the depth surface in the
// automatic depth format at the same width and height.
HRESULT RecordingDevice::OnReset() {
  backBuffer_.Resize(params_.BackBufferFormat, params_.BackBufferWidth, params_.BackBufferHeight);
  depthBuffer_.Resize(params_.AutoDepthStencilFormat, params_.BackBufferWidth, params_.BackBufferHeight);
  return D3D_OK;
}

// pendingMethod_ is set before the base runs because DoDraw takes the recorded method name from
// it. Nothing clears it, so it holds the last of these four calls.
HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  calls.push_back("DrawPrimitive");
  pendingMethod_ = "DrawPrimitive";
  return DeviceBase::DrawPrimitive(type, startVertex, primitiveCount);
}
HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                              UINT numVertices, UINT startIndex, UINT primitiveCount) {
  calls.push_back("DrawIndexedPrimitive");
  pendingMethod_ = "DrawIndexedPrimitive";
  return DeviceBase::DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                                          primitiveCount);
}
HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                         UINT vertexStride) {
  calls.push_back("DrawPrimitiveUP");
  pendingMethod_ = "DrawPrimitiveUP";
  return DeviceBase::DrawPrimitiveUP(type, primitiveCount, vertexData, vertexStride);
}
HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                                UINT primitiveCount, const void* indexData,
                                                D3DFORMAT indexFormat, const void* vertexData,
                                                UINT vertexStride) {
  calls.push_back("DrawIndexedPrimitiveUP");
  pendingMethod_ = "DrawIndexedPrimitiveUP";
  return DeviceBase::DrawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indexData,
                                            indexFormat, vertexData, vertexStride);
}

// Nothing is rasterised; the draw becomes a DrawCall holding copies. For each vertex, vertexSize
// bytes are copied from the position pointer at the input's stride and packed, so vertex i starts
// at i * vertexSize. With vertexSize 16, stride 32 and 3 vertices, 48 bytes are kept; with a
// declaration, only 12 per vertex.
HRESULT RecordingDevice::DoDraw(const Draw& draw, const d3d9::VertexInput& in) {
  DrawCall c{};
  c.method = pendingMethod_;
  c.type = draw.type;
  c.primitiveCount = draw.primitiveCount;
  c.vertexCount = draw.vertexCount;
  c.fvf = declaration_ ? 0 : fvf_;
  c.vertexSize = declaration_ ? 12 : FvfVertexSize(fvf_);
  c.vertices.resize(static_cast<size_t>(c.vertexSize) * draw.vertexCount);
  for (UINT i = 0; i < draw.vertexCount; ++i)
    std::memcpy(c.vertices.data() + static_cast<size_t>(i) * c.vertexSize,
                in.position.data + static_cast<size_t>(i) * in.position.stride, c.vertexSize);
  // Indices are widened to 32 bits: an index size of 2 reads 16-bit values, and any other size
  // reads 32-bit ones. Without index data the vector stays empty.
  if (draw.indices) {
    c.indices.resize(draw.indexCount);
    for (UINT i = 0; i < draw.indexCount; ++i) {
      if (draw.indexSize == 2) {
        c.indices[i] = static_cast<const std::uint16_t*>(draw.indices)[i];
      } else {
        c.indices[i] = static_cast<const std::uint32_t*>(draw.indices)[i];
      }
    }
  }
  // The state in force now is copied, the whole render state array included, so later Set calls do
  // not alter a recorded draw.
  c.texture0 = textures_[0];
  c.world = transforms_[D3DTS_WORLD];
  c.view = transforms_[D3DTS_VIEW];
  c.projection = transforms_[D3DTS_PROJECTION];
  c.renderStates.assign(renderStates_.begin(), renderStates_.end());
  c.colorOp = stageStates_[0][D3DTSS_COLOROP];
  c.alphaOp = stageStates_[0][D3DTSS_ALPHAOP];
  c.minFilter = samplerStates_[0][D3DSAMP_MINFILTER];
  c.magFilter = samplerStates_[0][D3DSAMP_MAGFILTER];
  c.tween = in.tween;
  c.tweenFactor = in.tweenFactor;
  draws.push_back(std::move(c));
  return D3D_OK;
}

}  // namespace platform
