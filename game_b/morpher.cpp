/*
 * Loads a base mesh and key frames from text mesh files into Direct3D buffers, and draws the
 * figure by fixed-function vertex tweening between two of them. The base mesh supplies the shared
 * index buffer, the texture-coordinate buffer and frame 0; each key frame adds a position and
 * normal buffer with the same vertex count. Update steps through the frames in a loop and eases a
 * tween factor, and Render binds the "from" frame on stream 0 and the "to" frame on stream 1. The
 * device callbacks keep the vertex declaration in step with resets, and LoadMorpherMedia performs
 * the load order: texture, base mesh, key frames, then durations.
 */
#include "game_b/morpher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/globals.h"
#include "engine/log.h"
#include "engine/mesh_manager.h"
#include "engine/pack_file.h"
#include "platform/d3dx9tex.h"
#include "platform/win32.h"
#include "platform/winfile.h"

// The one morpher the interface's figure functions forward to.
CMorpher g_morpher;

namespace {

struct TexCoord {
  float u, v;
};
// Stream 2 is declared as FLOAT2 at offset 0 with this stride, so the struct must stay two packed
// floats.
static_assert(sizeof(TexCoord) == 8);

// Stream 0: the frame tweened from; stream 1: the frame tweened to; stream 2: texture coordinates.
const D3DVERTEXELEMENT9 kTweenDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
    {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
    {2, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

// Only the GPU buffer is released here; the frame object itself is freed when its unique_ptr
// leaves m_frames.
void ReleaseFrame(MorphKeyFrame& frame) {
  SafeRelease(frame.vertexBuffer);
}

// Widens the box (low, high) to hold every vertex of the mesh; an empty box (low above high)
// takes the first vertex as it is.
void WidenBox(const TextMesh& mesh, D3DXVECTOR3& low, D3DXVECTOR3& high) {
  for (const MeshVertex& v : mesh.vertices) {
    // low.x above high.x marks an empty box. With low (1,0,0) and high (0,0,0), the first vertex
    // seeds both corners.
    if (low.x > high.x) low = high = v.position;
    low.x = std::min(low.x, v.position.x);
    low.y = std::min(low.y, v.position.y);
    low.z = std::min(low.z, v.position.z);
    high.x = std::max(high.x, v.position.x);
    high.y = std::max(high.y, v.position.y);
    high.z = std::max(high.z, v.position.z);
  }
}

}  // namespace

// The destructor releases every buffer and the texture, just as a device destroy does.
CMorpher::~CMorpher() {
  Release();
}

HRESULT CMorpher::OnCreateDevice(IDirect3DDevice9* device) {
  m_device = device;
  return 0;
}

// OnLostDevice drops the declaration, so a reset must rebuild it. Without it Render returns at
// once, and the 1 reports the failure to the caller.
HRESULT CMorpher::OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC*) {
  m_device = device;
  SafeRelease(m_declaration);
  if (m_device) m_device->CreateVertexDeclaration(kTweenDeclaration, &m_declaration);
  if (!m_declaration) {
    LogMessage("Creating MORPHER vertex declaration failed.\n");
    MessageBoxA(nullptr, "Failed to create morpher vertex declaration", "Error", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  return 0;
}

HRESULT CMorpher::OnLostDevice() {
  SafeRelease(m_declaration);
  return 0;
}

HRESULT CMorpher::OnDestroyDevice() {
  Release();
  m_device = nullptr;
  return 0;
}

HRESULT CMorpher::LoadTexture(LPCWSTR pack, int entry) {
  // With no device nothing is read, and the current texture stays.
  if (!m_device) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  g_packFile.ReadEntry(pack, entry, bytes);  // a failed read reaches D3DX as zero bytes
  IDirect3DTexture9* texture = nullptr;
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      m_device, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture);
  // A failed decode keeps the old texture; the old one is released only once the new one exists.
  if (FAILED(hr)) return hr;
  SafeRelease(m_texture);
  m_texture = texture;
  return 0;
}

HRESULT CMorpher::ReadMesh(LPCWSTR path, TextMesh& mesh) const {
  // A null path is treated like a file that fails to open: a fatal message box, then 1. A parse
  // failure returns 1 without a box.
  FILE* file = path ? _wfopen(path, u"rt") : nullptr;
  if (!file) {
    const std::string text = "Failed to open mesh:\n" + PathForLog(path);
    MessageBoxA(nullptr, text.c_str(), "FATAL ERROR", MB_OK | MB_ICONERROR);
    return 1;
  }
  const bool parsed = ParseTextMesh(file, mesh);
  std::fclose(file);
  return parsed ? 0 : 1;
}

HRESULT CMorpher::MakeFrame(const TextMesh& mesh, const char* createFailure, bool boxCreateFailure,
                            std::unique_ptr<MorphKeyFrame>& frame) const {
  // The frame is built in a local and moved into `frame` only on success, so the caller's pointer
  // is untouched on any failure. Callers check m_device before calling.
  const UINT count = static_cast<UINT>(mesh.vertices.size());
  auto made = std::make_unique<MorphKeyFrame>();
  HRESULT hr = m_device->CreateVertexBuffer(count * sizeof(MorphVertex), D3DUSAGE_WRITEONLY, kMorphVertexFvf,
                                            D3DPOOL_MANAGED, &made->vertexBuffer, nullptr);
  if (FAILED(hr)) {
    made->vertexBuffer = nullptr;
    LogMessage("%s\n", createFailure);
    if (boxCreateFailure) MessageBoxA(nullptr, createFailure, "ERROR !", MB_OK | MB_ICONERROR);
    return hr;
  }
  void* data = nullptr;
  hr = made->vertexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) {
    LogMessage("Failed to lock mesh VB\n");
    // A failed lock releases the new buffer; `made` itself is freed on return.
    ReleaseFrame(*made);
    return hr;
  }
  auto* out = static_cast<MorphVertex*>(data);
  for (UINT i = 0; i < count; ++i) out[i] = MorphVertex{mesh.vertices[i].position, mesh.vertices[i].normal};
  made->vertexBuffer->Unlock();
  frame = std::move(made);
  return 0;
}

HRESULT CMorpher::LoadBaseMesh(LPCWSTR path) {
  TextMesh mesh;
  // The file is read before the device is checked, so a missing file is reported even without a
  // device.
  if (const HRESULT hr = ReadMesh(path, mesh); hr != 0) return hr;
  if (!m_device) return D3DERR_INVALIDCALL;

  // A new base mesh replaces the old one with all of its frames.
  for (auto& frame : m_frames) ReleaseFrame(*frame);
  m_frames.clear();
  SafeRelease(m_indexBuffer);
  SafeRelease(m_texCoordBuffer);
  // Stopping playback makes the next Update restart cleanly at frames 0 to 1 of the new mesh.
  m_playing = 0;
  m_tweenTime = m_tweenFactor = 0.0f;
  m_fromFrame = m_toFrame = 0;

  m_faceCount = mesh.faces;
  m_indexCount = static_cast<int>(mesh.indices.size());
  m_vertexCount = static_cast<int>(mesh.vertices.size());
  // Resets the box to empty, so the base mesh's first vertex seeds it.
  m_boxLow = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  m_boxHigh = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  WidenBox(mesh, m_boxLow, m_boxHigh);

  // indexBytes counts two bytes per index, matching D3DFMT_INDEX16.
  const UINT indexBytes = static_cast<UINT>(mesh.indices.size() * sizeof(WORD));
  HRESULT hr =
      m_device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_indexBuffer, nullptr);
  // By this point the old frames are gone, so a failure leaves the morpher with no frames, and
  // Render skips drawing.
  if (FAILED(hr)) {
    m_indexBuffer = nullptr;
    return hr;
  }
  void* data = nullptr;
  hr = m_indexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) {
    SafeRelease(m_indexBuffer);
    return hr;
  }
  std::memcpy(data, mesh.indices.data(), indexBytes);
  m_indexBuffer->Unlock();

  std::unique_ptr<MorphKeyFrame> frame;
  // The base mesh's positions become frame 0. No message box is shown here, unlike a key frame's
  // failure.
  hr = MakeFrame(mesh, "Failed to create morpher VB", false, frame);
  if (FAILED(hr)) return hr;
  m_frames.push_back(std::move(frame));

  // Only the base mesh's texture coordinates are kept; every key frame is drawn with them.
  const UINT count = static_cast<UINT>(mesh.vertices.size());
  hr = m_device->CreateVertexBuffer(count * sizeof(TexCoord), D3DUSAGE_WRITEONLY, D3DFVF_TEX1,
                                    D3DPOOL_MANAGED, &m_texCoordBuffer, nullptr);
  if (FAILED(hr)) {
    m_texCoordBuffer = nullptr;
    LogMessage("Failed to create morpher texture VB\n");
    MessageBoxA(nullptr, "Failed to create morpher texture VB", "ERROR !", MB_OK | MB_ICONERROR);
    return hr;
  }
  hr = m_texCoordBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) {
    LogMessage("Failed to lock mesh VB\n");
    SafeRelease(m_texCoordBuffer);
    return hr;
  }
  auto* uv = static_cast<TexCoord*>(data);
  for (UINT i = 0; i < count; ++i) uv[i] = TexCoord{mesh.vertices[i].u, mesh.vertices[i].v};
  m_texCoordBuffer->Unlock();
  return 0;
}

HRESULT CMorpher::AddKeyFrame(LPCWSTR path, int& index) {
  TextMesh mesh;
  if (const HRESULT hr = ReadMesh(path, mesh); hr != 0) return hr;
  // A key frame is drawn over the base mesh's triangles: it needs exactly its vertices.
  if (m_frames.empty() || static_cast<int>(mesh.vertices.size()) != m_vertexCount) {
    LogMessage("Morpher key frame does not match the base mesh\n");
    return 1;
  }
  if (!m_device) return D3DERR_INVALIDCALL;
  std::unique_ptr<MorphKeyFrame> frame;
  if (const HRESULT hr = MakeFrame(mesh, "Failed to create morpher VB frame", true, frame); FAILED(hr))
    return hr;
  m_frames.push_back(std::move(frame));
  // Widening by each pose lets Middle centre the figure over all of its poses, not just the base
  // one.
  WidenBox(mesh, m_boxLow, m_boxHigh);
  // The new frame is always the last one in m_frames.
  index = FrameCount() - 1;
  return 0;
}

// An empty box gives the origin. Otherwise, for example, low (-1,0,-2) and high (1,4,2) give
// (0,2,0).
D3DXVECTOR3 CMorpher::Middle() const {
  if (m_boxLow.x > m_boxHigh.x) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return D3DXVECTOR3(0.5f * (m_boxLow.x + m_boxHigh.x), 0.5f * (m_boxLow.y + m_boxHigh.y),
                     0.5f * (m_boxLow.z + m_boxHigh.z));
}

void CMorpher::SetFramePair(int from, int to) {
  // An out-of-range pair stops playback. The next Update then restarts at 0 to 1 when two or more
  // frames exist.
  if (from >= 0 && from < FrameCount() && to >= 0 && to < FrameCount()) {
    m_fromFrame = from;
    m_toFrame = to;
    m_tweenTime = 0.0f;
    m_playing = 1;
  } else {
    m_playing = 0;
    m_tweenTime = 0.0f;
  }
}

// When stopped with two or more frames, this starts at 0 to 1. When playing, the tween time grows,
// and once it reaches the "from" frame's duration the pair steps forward, wrapping at the end:
// with three frames, (0,1) then (1,2) then (2,0) then (0,1). Time past the duration is dropped
// rather than carried.
void CMorpher::Update(float dt, float) {
  if (!m_playing) {
    if (FrameCount() > 1) {
      m_fromFrame = 0;
      m_toFrame = 1;
      m_tweenTime = 0.0f;
      m_playing = 1;
    } else {
      m_tweenTime = 0.0f;
    }
  } else {
    m_tweenTime += dt;
    // m_playing is set only after a range check against existing frames, and it is cleared
    // whenever frames are removed, so this index is valid.
    if (m_tweenTime >= m_frames[static_cast<std::size_t>(m_fromFrame)]->duration) {
      int next = m_toFrame + 1;
      if (next == FrameCount()) next = 0;
      m_fromFrame = m_toFrame;
      m_toFrame = next;
      m_tweenTime = 0.0f;
    }
  }
  // While stopped with fewer than two frames, the time is 0, so the factor stays 0.
  if (m_frames.empty()) return;
  // The smooth step 3s^2 - 2s^3: four times the height of the Hermite curve from (0, 0) to
  // (1, 0.25) with level tangents.
  const float s = m_tweenTime / m_frames[static_cast<std::size_t>(m_fromFrame)]->duration;
  const D3DXVECTOR2 start(0.0f, 0.0f), end(1.0f, 0.25f), tangent(1.0f, 0.0f);
  D3DXVECTOR2 curve;
  D3DXVec2Hermite(&curve, &start, &tangent, &end, &tangent, s);
  // For s = 0.5 the curve gives y = 0.125, so the factor is 0.5; for s = 0.25 the factor is
  // 0.15625.
  m_tweenFactor = 4.0f * curve.y;
}

// In tweening mode, the fixed-function pipeline blends stream 0's and stream 1's positions and
// normals by the tween factor. The declaration and blend mode are cleared afterwards so later
// draws are not tweened.
void CMorpher::Render(int) {
  if (!m_device || !m_declaration || m_frames.empty() || !m_indexBuffer || !m_texCoordBuffer) return;
  const MorphKeyFrame& from = *m_frames[static_cast<std::size_t>(m_fromFrame)];
  const MorphKeyFrame& to = *m_frames[static_cast<std::size_t>(m_toFrame)];
  if (!from.vertexBuffer || !to.vertexBuffer) return;
  m_device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  // The render state takes the float's bits in a DWORD.
  m_device->SetRenderState(D3DRS_TWEENFACTOR, D3DFloatToDword(m_tweenFactor));
  m_device->SetVertexDeclaration(m_declaration);
  m_device->SetStreamSource(0, from.vertexBuffer, 0, sizeof(MorphVertex));
  m_device->SetStreamSource(1, to.vertexBuffer, 0, sizeof(MorphVertex));
  m_device->SetStreamSource(2, m_texCoordBuffer, 0, sizeof(TexCoord));
  m_device->SetIndices(m_indexBuffer);
  m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_vertexCount), 0,
                                 static_cast<UINT>(m_faceCount));
  m_device->SetVertexDeclaration(nullptr);
  m_device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
}

// Also empties the box and resets the frame pair, so Update and Render find nothing to index.
void CMorpher::Release() {
  SafeRelease(m_indexBuffer);
  SafeRelease(m_texCoordBuffer);
  SafeRelease(m_texture);
  SafeRelease(m_declaration);
  for (auto& frame : m_frames) ReleaseFrame(*frame);
  m_frames.clear();
  m_indexCount = m_faceCount = m_vertexCount = 0;
  m_boxLow = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  m_boxHigh = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  // Without frames nothing may point at one.
  m_playing = 0;
  m_tweenTime = 0.0f;
  m_tweenFactor = 0.0f;
  m_fromFrame = m_toFrame = 0;
}

bool CMorpher::SetFrameDuration(int frame, float seconds) {
  // The negated test also rejects NaN seconds.
  if (frame < 0 || frame >= FrameCount() || !(seconds > 0.0f)) return false;
  m_frames[static_cast<std::size_t>(frame)]->duration = seconds;
  return true;
}

float CMorpher::FrameDuration(int frame) const {
  // Out-of-range frames report 0 seconds.
  if (frame < 0 || frame >= FrameCount()) return 0.0f;
  return m_frames[static_cast<std::size_t>(frame)]->duration;
}

// Each step's result is ignored, so a failed entry is simply skipped. On a fresh morpher with no
// base mesh, AddKeyFrame refuses every key frame because m_frames is empty.
void LoadMorpherMedia(CMorpher& morpher) {
  morpher.LoadTexture(u"media.sfp", 0);
  if (g_packFile.ExtractEntry(u"media.sfp", 52) == S_OK) morpher.LoadBaseMesh(g_tempFilePath);
  for (int entry = 53; entry <= 57; ++entry) {
    int index = 0;
    // Key frames take the next free index, so a skipped entry shifts the later frames down by one.
    if (g_packFile.ExtractEntry(u"media.sfp", entry) == S_OK) morpher.AddKeyFrame(g_tempFilePath, index);
  }
  // The durations follow frame index, not entry: the base gets 1.5 s and frame 2 gets 1.0 s.
  const float durations[6] = {1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f};
  for (int frame = 0; frame < 6 && frame < morpher.FrameCount(); ++frame)
    morpher.SetFrameDuration(frame, durations[frame]);
}
