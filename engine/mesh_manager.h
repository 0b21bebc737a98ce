// Small triangle meshes stored as text in a resource pack (the page-turn transition's pages and
// game B's meshes), turned into Direct3D vertex and index buffers and rebuilt after every device
// reset.
//
// Text mesh (8-bit text, one line each):
//   Faces:F
//   Indexes:I                      (I = 3F)
//   F lines "a b c"               (three vertex indices of one triangle)
//   Verts:V
//   V lines "p[x y z] n[x y z] t[u v]"
// The text comes from outside: a mesh whose lines do not match, whose index count is not 3F,
// whose indices reach past its vertices or whose counts do not fit 16-bit indices is refused.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"
#include "platform/wintypes.h"

// One vertex of a text mesh: FVF XYZ | NORMAL | TEX1, 32 bytes.
struct MeshVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;  // normalised when read
  float u, v;
};
static_assert(sizeof(MeshVertex) == 32);
constexpr DWORD kMeshVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112

// A parsed text mesh.
struct TextMesh {
  int faces = 0;
  std::vector<WORD> indices;  // 3 x faces
  std::vector<MeshVertex> vertices;
};

// Reads a text mesh from a stream; false (out emptied) when it is malformed.
bool ParseTextMesh(FILE* file, TextMesh& out);

struct MeshRecord {
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // null when not built
  int vertexCount = 0;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;  // 16-bit indices
  int indexCount = 0;                            // 3 x faces when built
  WCHAR packName[MAX_PATH] = {};
  int packEntry = 0;
  int faceCount = 0;
  BYTE built = 0;
};

class CMeshManager {
 public:
  CMeshManager() = default;
  ~CMeshManager();
  CMeshManager(const CMeshManager&) = delete;
  CMeshManager& operator=(const CMeshManager&) = delete;

  // index: the record of (pack name, entry), compared exactly; an unbuilt record is appended
  // when there is none. Returns 0.
  int FindOrAdd(LPCWSTR packName, int entry, int& index);
  // Builds every record not yet built; a failure logs and leaves the record unbuilt. Returns 0.
  int CreateAllBuffers();
  // Extracts, parses and uploads one mesh: 0, 1 or the failing HRESULT. On failure the record
  // holds no buffers.
  HRESULT createBuffers(MeshRecord& record);
  // Releases every record's buffers and marks all unbuilt. Returns 0.
  int ReleaseBuffers();

  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  HRESULT OnResetDevice(IDirect3DDevice9* device);
  HRESULT OnLostDevice();
  // ReleaseBuffers, then every record is deleted.
  HRESULT OnDestroyDevice();

  int Count() const { return static_cast<int>(m_records.size()); }
  // The record at index, null outside 0..Count()-1. Drawing code must not draw a record whose
  // built flag is clear.
  MeshRecord* GetRecord(int index) const;

 private:
  IDirect3DDevice9* m_device = nullptr;
  std::vector<std::unique_ptr<MeshRecord>> m_records;
};

extern CMeshManager g_meshManager;
