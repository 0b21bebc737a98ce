/*
 * Loads text meshes from pack entries and turns them into Direct3D 9 index and vertex buffers.
 * Callers register a mesh by pack name and entry through FindOrAdd and keep the returned index.
 * Buffers are built for every unbuilt record on device reset and released when the device is lost,
 * so records outlive lost devices. OnDestroyDevice drops all records, which makes earlier indices
 * return null from GetRecord.
 */
#include "engine/mesh_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/globals.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "platform/win32.h"
#include "platform/winfile.h"

// The one manager the engine uses; its device callbacks drive all buffer building.
CMeshManager g_meshManager;

namespace {

// Lines are read through a buffer of this size; a longer line is split.
constexpr int kLineBuffer = 255;
// 16-bit indices reach vertices 0..65535.
constexpr int kMaxVertices = 0x10000;
// The index buffer's size in bytes must fit its UINT length.
constexpr int kMaxFaces = 0x7FFFFFFF / 6;

// A line longer than the buffer comes back in pieces, the rest on the next call.
bool ReadLine(FILE* file, char (&line)[kLineBuffer]) {
  return std::fgets(line, kLineBuffer, file) != nullptr;
}

// Clearing built makes the next CreateAllBuffers rebuild the record.
void ReleaseRecordBuffers(MeshRecord& record) {
  SafeRelease(record.vertexBuffer);
  SafeRelease(record.indexBuffer);
  record.built = 0;
}

// Every failed build shows its box, also when a device reset tries the same mesh again.
void ShowFailure(const std::u16string& text, const WCHAR* caption) {
  MessageBoxW(nullptr, text.c_str(), caption, MB_OK | MB_ICONERROR);
}

}  // namespace

// Expects "Faces:N", "Indexes:3N", N lines of three indices, "Verts:V", then V lines of "p[x y z]
// n[x y z] t[u v]". For two faces the index count must be 6. Any mismatch returns false with out
// left empty.
bool ParseTextMesh(FILE* file, TextMesh& out) {
  out = TextMesh{};
  if (!file) return false;

  char line[kLineBuffer];
  int faces = 0, indexCount = 0, vertexCount = 0;
  if (!ReadLine(file, line) || std::sscanf(line, "Faces:%d", &faces) != 1) return false;
  if (!ReadLine(file, line) || std::sscanf(line, "Indexes:%d", &indexCount) != 1) return false;
  if (faces <= 0 || faces > kMaxFaces || indexCount != 3 * faces) return false;

  TextMesh mesh;
  mesh.faces = faces;
  // Counts come from the file: reserve no more than a real mesh needs, grow as lines arrive.
  mesh.indices.reserve(static_cast<std::size_t>(std::min(indexCount, 3 * kMaxVertices)));
  for (int f = 0; f < faces; ++f) {
    int a = -1, b = -1, c = -1;
    if (!ReadLine(file, line) || std::sscanf(line, "%d %d %d", &a, &b, &c) != 3) return false;
    for (int i : {a, b, c}) {
      // Indices are checked against the 16-bit range here. They are checked against the vertex
      // count once that count has been read further down.
      if (i < 0 || i >= kMaxVertices) return false;
      mesh.indices.push_back(static_cast<WORD>(i));
    }
  }

  if (!ReadLine(file, line) || std::sscanf(line, "Verts:%d", &vertexCount) != 1) return false;
  if (vertexCount <= 0 || vertexCount > kMaxVertices) return false;
  for (WORD i : mesh.indices)
    if (i >= vertexCount) return false;

  mesh.vertices.reserve(static_cast<std::size_t>(vertexCount));
  for (int v = 0; v < vertexCount; ++v) {
    MeshVertex vertex{};
    D3DXVECTOR3 normal{0, 0, 0};
    // The closing bracket must be there too: a line split by the buffer is refused.
    int matched = 0;
    if (!ReadLine(file, line) ||
        std::sscanf(line, "p[%f %f %f] n[%f %f %f] t[%f %f]%n", &vertex.position.x, &vertex.position.y,
                    &vertex.position.z, &normal.x, &normal.y, &normal.z, &vertex.u, &vertex.v,
                    &matched) != 8 ||
        matched == 0)
      return false;
    // Normals are stored at unit length whatever length the file gives.
    D3DXVec3Normalize(&vertex.normal, &normal);
    mesh.vertices.push_back(vertex);
  }
  out = std::move(mesh);
  return true;
}

CMeshManager::~CMeshManager() {
  for (auto& record : m_records) ReleaseRecordBuffers(*record);
}

// Always returns 0. A name is cut to MAX_PATH - 1 characters before comparison, and a null name
// matches an empty one. A new record has no buffers until the next CreateAllBuffers.
int CMeshManager::FindOrAdd(LPCWSTR packName, int entry, int& index) {
  // Names are held in MAX_PATH units: compare what would be stored.
  WCHAR name[MAX_PATH] = {};
  if (packName) wcsncpy_s(name, MAX_PATH, packName, _TRUNCATE);

  for (std::size_t i = 0; i < m_records.size(); ++i) {
    if (m_records[i]->packEntry == entry && wcscmp(m_records[i]->packName, name) == 0) {
      index = static_cast<int>(i);
      return 0;
    }
  }
  auto record = std::make_unique<MeshRecord>();
  std::memcpy(record->packName, name, sizeof name);
  record->packEntry = entry;
  m_records.push_back(std::move(record));
  index = static_cast<int>(m_records.size()) - 1;
  return 0;
}

// A record that fails is logged and stays unbuilt, so each later call tries it again. Always
// returns 0.
int CMeshManager::CreateAllBuffers() {
  for (auto& record : m_records) {
    if (record->built) continue;
    if (createBuffers(*record) != 0) {
      LogMessage("Failed to createBuffers in CMeshManager\n");
      continue;
    }
    record->indexCount = 3 * record->faceCount;
    record->built = 1;
  }
  return 0;
}

// Old buffers are released and the counts zeroed first, so a failed build leaves an empty record.
// The record receives buffers only when both were created and filled.
HRESULT CMeshManager::createBuffers(MeshRecord& record) {
  ReleaseRecordBuffers(record);
  record.vertexCount = 0;
  record.faceCount = 0;
  record.indexCount = 0;

  FILE* file = nullptr;
  if (g_packFile.ExtractEntry(record.packName, record.packEntry) == S_OK)
    file = _wfopen(g_tempFilePath, u"rt");
  if (!file) {
    ShowFailure(u"Failed to open mesh:\n" + FromUtf8(PathForLog(g_tempFilePath)), u"FATAL ERROR");
    return 1;
  }
  TextMesh mesh;
  const bool parsed = ParseTextMesh(file, mesh);
  std::fclose(file);
  // A parse failure returns 1 without a message box.
  if (!parsed) return 1;
  if (!m_device) return D3DERR_INVALIDCALL;

  // Both sizes fit a UINT: at most 3 × kMaxFaces indices of 2 bytes, and at most 65536 vertices.
  const UINT indexBytes = static_cast<UINT>(mesh.indices.size() * sizeof(WORD));
  const UINT vertexBytes = static_cast<UINT>(mesh.vertices.size() * sizeof(MeshVertex));

  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  HRESULT hr =
      m_device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer, nullptr);
  if (FAILED(hr)) return hr;
  void* data = nullptr;
  hr = indexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) {
    indexBuffer->Release();
    return hr;
  }
  std::memcpy(data, mesh.indices.data(), indexBytes);
  indexBuffer->Unlock();

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  hr = m_device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kMeshVertexFvf, D3DPOOL_MANAGED,
                                    &vertexBuffer, nullptr);
  if (FAILED(hr)) {
    LogMessage("Failed to create mesh VB\n");
    indexBuffer->Release();
    ShowFailure(u"Failed to create MESH VB", u"ERROR !");
    return 1;
  }
  hr = vertexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) {
    LogMessage("Failed to lock mesh VB\n");
    vertexBuffer->Release();
    indexBuffer->Release();
    return 1;
  }
  std::memcpy(data, mesh.vertices.data(), vertexBytes);
  vertexBuffer->Unlock();

  record.indexBuffer = indexBuffer;
  record.vertexBuffer = vertexBuffer;
  record.faceCount = mesh.faces;
  record.vertexCount = static_cast<int>(mesh.vertices.size());
  return 0;
}

int CMeshManager::ReleaseBuffers() {
  for (auto& record : m_records) ReleaseRecordBuffers(*record);
  return 0;
}

// Only stores the device; buffers are built on reset.
HRESULT CMeshManager::OnCreateDevice(IDirect3DDevice9* device) {
  m_device = device;
  return 0;
}

HRESULT CMeshManager::OnResetDevice(IDirect3DDevice9* device) {
  m_device = device;
  CreateAllBuffers();
  return 0;
}

// Records stay, so the next reset rebuilds every mesh.
HRESULT CMeshManager::OnLostDevice() {
  ReleaseBuffers();
  return 0;
}

HRESULT CMeshManager::OnDestroyDevice() {
  ReleaseBuffers();
  m_records.clear();
  m_device = nullptr;
  return 0;
}

// Indices from before OnDestroyDevice, or outside the list, give null.
MeshRecord* CMeshManager::GetRecord(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) return nullptr;
  return m_records[static_cast<std::size_t>(index)].get();
}
