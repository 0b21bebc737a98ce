// A Direct3D 9 device without any GL, for tests of code that draws: it keeps the whole
// fixed-function state with Direct3D's defaults and checks (same as the OpenGL device), makes
// memory-backed textures and buffers whose locks work, and records what the code did: every call
// by name in order, render states, transforms, textures bound and each draw with a copy of its
// vertices and the state it was drawn with.
//
//   platform::RecordingDevice* dev = platform::RecordingDevice::Create();
//   ... code under test draws with dev ...
//   EXPECT_EQ(dev->draws.size(), 1u);
//   dev->Release();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_device_base.h"

namespace platform {

class RecordingDevice final : public d3d9::DeviceBase {
 public:
  struct RenderStateSet {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  struct TransformSet {
    D3DTRANSFORMSTATETYPE state;
    D3DMATRIX matrix;
  };
  struct TextureSet {
    DWORD stage;
    IDirect3DBaseTexture9* texture;  // not referenced: compare only
  };
  struct ClearCall {
    DWORD rectCount;
    DWORD flags;
    D3DCOLOR color;
    float z;
    DWORD stencil;
  };
  struct DrawCall {
    std::string method;  // "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP", ...
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount;
    DWORD fvf;                           // 0 when a declaration was used
    UINT vertexSize;                     // bytes per vertex in `vertices`
    std::vector<BYTE> vertices;          // the draw's vertices, packed: the FVF layout, or with a
                                         // declaration the POSITION0 floats (12 bytes)
    std::vector<std::uint32_t> indices;  // relative to the first vertex; empty when not indexed
    IDirect3DBaseTexture9* texture0;     // stage 0 texture at draw time (not referenced)
    D3DMATRIX world, view, projection;   // transforms at draw time
    std::vector<DWORD> renderStates;     // every render state at draw time, by D3DRS_* value
    DWORD colorOp, alphaOp;              // stage 0 operations at draw time
    DWORD minFilter, magFilter;          // sampler 0 filters at draw time
    bool tween;
    float tweenFactor;

    DWORD RenderState(D3DRENDERSTATETYPE s) const { return renderStates[s]; }
    // Vertex i's float at byte offset `offset` within the vertex.
    float FloatAt(UINT i, UINT offset) const;
    // Vertex i's 32-bit value at byte offset `offset` within the vertex (colours).
    DWORD DwordAt(UINT i, UINT offset) const;
  };

  // A device with 800x600 X8R8G8B8 present parameters and a 24-bit depth buffer.
  static RecordingDevice* Create();

  // Device calls this device implements beyond the shared state.
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;

  // Recorded versions of the shared state calls (they log, then behave as the base).
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                               UINT numVertices, UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                          UINT vertexStride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                 UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                 const void* vertexData, UINT vertexStride) override;

  // Forgets everything recorded so far (state stays).
  void ClearRecord();

  // What was recorded.
  std::vector<std::string> calls;  // every recorded call's method name, in order
  std::vector<RenderStateSet> renderStateSets;
  std::vector<TransformSet> transformSets;
  std::vector<TextureSet> textureSets;
  std::vector<ClearCall> clears;
  std::vector<DrawCall> draws;
  int presents = 0;

  // What GetDeviceCaps reports; tests may change it (for instance a smaller MaxTextureWidth).
  D3DCAPS9 caps{};

 protected:
  HRESULT DoDraw(const Draw& draw, const d3d9::VertexInput& input) override;
  HRESULT OnReset() override;
  UINT MaxTextureSize() const override;

 private:
  RecordingDevice();
  ~RecordingDevice() override = default;

  std::string pendingMethod_;
  d3d9::DeviceSurface backBuffer_;
  d3d9::DeviceSurface depthBuffer_;
};

}  // namespace platform
