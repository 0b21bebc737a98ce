// State keeping shared by the OpenGL device and the recording device: every Set/Get of the
// fixed-function state with Direct3D 9's defaults and checks, resource creation, scenes, the
// lost/reset cycle and the checks and attribute lookup of draw calls. No GL here.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_resources.h"

namespace platform::d3d9 {

// Where one vertex attribute of vertex 0 of a draw lies in memory.
struct AttribSource {
  const BYTE* data = nullptr;  // null when the vertices lack the attribute
  UINT stride = 0;
  BYTE type = D3DDECLTYPE_UNUSED;  // D3DDECLTYPE_*
};

// The attributes a draw reads, resolved from the FVF or the vertex declaration and the streams.
struct VertexInput {
  bool pretransformed = false;  // position is x, y, z, rhw in screen pixels
  bool tween = false;           // position1/normal1 blend with position/normal by the tween factor
  float tweenFactor = 0;
  AttribSource position, normal, color, texcoord, position1, normal1;
};

// A draw whose checks passed. vertexCount vertices starting at input's vertex 0 are readable;
// indices (null for a non-indexed draw) hold indexCount values below vertexCount.
struct Draw {
  D3DPRIMITIVETYPE type;
  UINT primitiveCount;
  UINT vertexCount;
  const void* indices;
  UINT indexCount;
  UINT indexSize;  // 2 or 4
  bool userPointer;
};

constexpr UINT kTransformSlots = 260;  // D3DTS_* values below this are kept

class DeviceBase : public IDirect3DDevice9, protected ResourceOwner {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDirect3D(IDirect3D9** d3d) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;

  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

  // Draws: checked here, then handed to DoDraw with the vertices resolved.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                               UINT numVertices, UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                          UINT vertexStride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                 UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                 const void* vertexData, UINT vertexStride) override;

  // Test hook behind platform::SimulateDeviceLost.
  void SimulateLost() { lostState_ = LostState::kLostUnseen; }
  bool IsLost() const { return lostState_ != LostState::kOk; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }

 protected:
  DeviceBase(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior);
  ~DeviceBase() override;

  using Draw = d3d9::Draw;
  virtual HRESULT DoDraw(const Draw& draw, const VertexInput& input) = 0;
  // Called by Reset after the state went back to the defaults, with the checked parameters.
  virtual HRESULT OnReset() { return D3D_OK; }
  virtual UINT MaxTextureSize() const { return 4096; }

  // Fills in the parameters' defaults (size at least 800x600, format X8R8G8B8) and checks them.
  static HRESULT NormalizeParameters(D3DPRESENT_PARAMETERS* params);
  // Direct3D's state after creation or Reset; releases every bound object.
  void ResetStateToDefaults();
  void ReleaseBindings();

  void OnTextureDestroyed(unsigned) override {}
  void OnDefaultPoolResource(bool created) override { defaultPoolResources_ += created ? 1 : -1; }
  bool ReadTextureLevel(Texture*, UINT, ZeroedBlock&) override { return false; }

  enum class LostState { kOk, kLostUnseen, kNotReset };

  std::atomic<ULONG> refs_{1};
  IDirect3D9* d3d_;
  D3DDEVICE_CREATION_PARAMETERS creation_{};
  D3DPRESENT_PARAMETERS params_{};
  LostState lostState_ = LostState::kOk;
  bool inScene_ = false;
  int defaultPoolResources_ = 0;

  std::array<DWORD, kD3DRenderStateCount> renderStates_{};
  std::vector<D3DMATRIX> transforms_;  // kTransformSlots entries
  D3DMATERIAL9 material_{};
  struct LightSlot {
    D3DLIGHT9 light{};
    bool enabled = false;
  };
  std::array<LightSlot, kD3DMaxLights> lights_{};
  unsigned lightsVersion_ = 0;  // changes with every SetLight and LightEnable
  std::array<IDirect3DBaseTexture9*, kD3DMaxTextureStages> textures_{};
  std::array<std::array<DWORD, kD3DTextureStageStateCount>, kD3DMaxTextureStages> stageStates_{};
  std::array<std::array<DWORD, kD3DSamplerStateCount>, kD3DMaxTextureStages> samplerStates_{};
  struct Stream {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0, stride = 0;
  };
  std::array<Stream, kD3DMaxStreams> streams_{};
  IndexBuffer* indices_ = nullptr;
  VertexDeclaration* declaration_ = nullptr;
  DWORD fvf_ = 0;
  D3DVIEWPORT9 viewport_{};

 private:
  // Resolves the attributes for vertices [first, first + count) of the bound streams (or of the
  // user pointer) and checks they are readable; input's vertex 0 is vertex `first`.
  HRESULT ResolveInput(INT first, UINT count, const BYTE* userData, UINT userStride, VertexInput* input);
};

// Identity matrix.
D3DMATRIX IdentityMatrix();

}  // namespace platform::d3d9

namespace platform {

// The capabilities both devices report (MaxTextureWidth/Height given).
D3DCAPS9 DefaultDeviceCaps(DWORD maxTextureSize);

}  // namespace platform

namespace platform::d3d9 {}  // namespace platform::d3d9
