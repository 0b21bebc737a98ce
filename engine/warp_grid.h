// A grid mesh laid over one piece (one image rectangle) of one sprite frame and drawn with
// per-vertex sway: each vertex moves by the owner's offset times its own amplitude, so a grid
// whose amplitudes are 0 along one edge bends like a flag or a plant.
//
// Vertex (i, j), column i and row j, is at i + j x cols in the vertex and amplitude arrays.
#pragma once

#include <vector>

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"
#include "platform/wintypes.h"

class CSpriteBank;

// Pre-transformed vertex: FVF XYZRHW | DIFFUSE | TEX1, 28 bytes.
struct WarpVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(WarpVertex) == 28);
constexpr DWORD kWarpVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

class CWarpGrid {
 public:
  CWarpGrid() = default;
  CWarpGrid(const CWarpGrid&) = delete;
  CWarpGrid& operator=(const CWarpGrid&) = delete;

  // Lays a cols x rows grid at (x, y) over piece `piecePosition` of the composite shown at frame
  // position `framePosition` of `animation` in the bank, with every amplitude 0. Builds nothing
  // (and returns false) when the piece, its image rectangle or its texture's image size cannot be
  // found, the picture is narrower or lower than 2 pixels, cols or rows is below 2, or the grid
  // holds more vertices than 16-bit indices reach.
  bool Build(int x, int y, int animation, int framePosition, int piecePosition, const CSpriteBank* bank,
             int cols, int rows);

  // Draws the grid with every vertex displaced by offset x its amplitude. Nothing when not built.
  void Draw(IDirect3DDevice9* device, float time, const float offset[2]);
  // As Draw, with every displaced point (x, y, 0) transformed by the matrix; the result's x, y, z
  // and w become the vertex's x, y, z and rhw.
  void DrawTransformed(IDirect3DDevice9* device, float time, const float offset[2], const D3DXMATRIX* matrix);

  bool IsBuilt() const { return !m_vertices.empty(); }
  int Cols() const { return m_cols; }
  int Rows() const { return m_rows; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int VertexCount() const { return static_cast<int>(m_vertices.size()); }
  int PrimitiveCount() const { return m_primitiveCount; }
  int IndexCount() const { return static_cast<int>(m_indices.size()); }
  const WarpVertex* Vertices() const { return m_vertices.data(); }
  const WORD* Indices() const { return m_indices.data(); }
  IDirect3DTexture9* Texture() const { return m_texture; }

  // The amplitude of vertex `index` (i + j x cols); false and nothing set outside the grid.
  bool SetAmplitude(int index, float amplitude);
  float Amplitude(int index) const;

 private:
  void Free();
  // Moves every vertex to its displaced place (optionally transformed) and draws.
  void Render(IDirect3DDevice9* device, const float offset[2], const D3DXMATRIX* matrix);

  std::vector<WarpVertex> m_vertices;
  std::vector<WORD> m_indices;
  std::vector<float> m_amplitudes;
  int m_primitiveCount = 0;
  int m_x = 0, m_y = 0;
  int m_width = 0, m_height = 0;
  int m_cols = 0, m_rows = 0;
  IDirect3DTexture9* m_texture = nullptr;  // the bank's, not held
};
