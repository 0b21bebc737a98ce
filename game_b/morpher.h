// The animated 3D figure of game B: one set of triangles and texture coordinates with several key
// frames of positions and normals, blended from one key frame to the next by the fixed-function
// vertex tweening of the device, frame after frame in a loop (0->1, 1->2, ..., last->0).
//
// Key frames are text meshes (engine/mesh_manager.h); every key frame lists the base mesh's
// vertices in the same order and number. Render leaves the world transform, texture stage 0 and
// the 3D render states to its caller, which sets them before (GetTexture gives the figure's
// texture) and restores the 2D states after.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"
#include "platform/wintypes.h"

struct TextMesh;

// One key frame's vertex: position and normal, FVF XYZ | NORMAL, 24 bytes.
struct MorphVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};
static_assert(sizeof(MorphVertex) == 24);
constexpr DWORD kMorphVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

struct MorphKeyFrame {
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // V MorphVertex
  float duration = 1.0f;                           // seconds of the tween that starts here
};

class CMorpher {
 public:
  CMorpher() = default;
  ~CMorpher();
  CMorpher(const CMorpher&) = delete;
  CMorpher& operator=(const CMorpher&) = delete;

  // Device hooks. OnResetDevice makes the tweening declaration: 0, or 1 when it cannot.
  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer = nullptr);
  HRESULT OnLostDevice();
  HRESULT OnDestroyDevice();

  // The figure's texture from a whole pack entry (full mip chain): 0 or the failing HRESULT.
  HRESULT LoadTexture(LPCWSTR pack, int entry);
  // Reads the base mesh (triangles, texture coordinates and key frame 0) from a text mesh file:
  // 0, 1 (file missing or unreadable) or the failing HRESULT. Loading a base mesh again starts
  // the figure over: the earlier frames and buffers are released.
  HRESULT LoadBaseMesh(LPCWSTR path);
  // Appends a key frame read from a text mesh file; index = its number (frame count - 1). 0, 1
  // (file missing or unreadable, no base mesh, or a vertex count other than the base mesh's) or
  // the failing HRESULT.
  HRESULT AddKeyFrame(LPCWSTR path, int& index);

  // Starts a tween from one frame to another; an invalid pair stops the tween.
  void SetFramePair(int from, int to);
  // Advances the tween by dt seconds (the second argument is not used).
  void Update(float dt, float time = 0.0f);
  // Draws the current blend (the argument is not used). Nothing without frames or declaration.
  void Render(int unused = 0);
  // Releases every buffer, the texture and the declaration and deletes every frame.
  void Release();

  // Sets the duration of a key frame's tween; false for a frame that does not exist or a
  // duration that is not above 0.
  bool SetFrameDuration(int frame, float seconds);
  float FrameDuration(int frame) const;  // 0 for a frame that does not exist
  int FrameCount() const { return static_cast<int>(m_frames.size()); }

  IDirect3DTexture9* GetTexture() const { return m_texture; }
  IDirect3DVertexDeclaration9* GetDeclaration() const { return m_declaration; }
  int IndexCount() const { return m_indexCount; }
  int FaceCount() const { return m_faceCount; }
  int VertexCount() const { return m_vertexCount; }
  bool IsPlaying() const { return m_playing != 0; }
  float TweenTime() const { return m_tweenTime; }
  float TweenFactor() const { return m_tweenFactor; }
  int FromFrame() const { return m_fromFrame; }
  int ToFrame() const { return m_toFrame; }
  // The middle of the box that holds the figure in every key frame, in model space; the origin
  // while there is no base mesh.
  D3DXVECTOR3 Middle() const;

 private:
  HRESULT ReadMesh(LPCWSTR path, TextMesh& mesh) const;
  HRESULT MakeFrame(const TextMesh& mesh, const char* createFailure, bool boxCreateFailure,
                    std::unique_ptr<MorphKeyFrame>& frame) const;

  IDirect3DDevice9* m_device = nullptr;
  IDirect3DVertexDeclaration9* m_declaration = nullptr;
  IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
  int m_indexCount = 0;
  int m_faceCount = 0;
  int m_vertexCount = 0;
  IDirect3DVertexBuffer9* m_texCoordBuffer = nullptr;  // V x (u, v)
  IDirect3DTexture9* m_texture = nullptr;
  std::vector<std::unique_ptr<MorphKeyFrame>> m_frames;
  BYTE m_playing = 0;
  float m_tweenTime = 0.0f;
  float m_tweenFactor = 0.0f;
  int m_fromFrame = 0;
  int m_toFrame = 0;
  // The box that holds every key frame's vertices; empty (low.x above high.x) without a base mesh.
  D3DXVECTOR3 m_boxLow{1.0f, 0.0f, 0.0f};
  D3DXVECTOR3 m_boxHigh{0.0f, 0.0f, 0.0f};
};

extern CMorpher g_morpher;

// The loading screen's step for the figure: the texture of media.sfp entry 0, the base mesh of
// entry 52 and the key frames of entries 53 to 57 (each copied to the scratch file first; an
// entry that cannot be copied is left out), then the durations of frames 0 to 5.
void LoadMorpherMedia(CMorpher& morpher);
