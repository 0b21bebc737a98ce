/*
 * Builds a grid of cols × rows pretransformed vertices over one sprite piece's image rectangle,
 * two triangles per cell, and draws it with each vertex displaced by its own amplitude. Build
 * resolves composite, piece, image rectangle and texture entry from the bank, returning false with
 * the grid freed at the first missing link, then fills positions, texture coordinates and 16-bit
 * indices. Render rebuilds every vertex position from the stored origin and size on each call, so
 * amplitudes set after Build take effect at the next draw; Build resets them all to zero.
 */
#include "engine/warp_grid.h"

#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/sprite_bank.h"
#include "engine/texture_manager.h"

namespace {

// 16-bit indices reach vertices 0..65535.
constexpr int kMaxVertices = 0x10000;

}  // namespace

void CWarpGrid::Free() {
  m_vertices.clear();
  m_indices.clear();
  m_amplitudes.clear();
  m_primitiveCount = 0;
  m_cols = m_rows = 0;
  m_width = m_height = 0;
  m_texture = nullptr;
}

bool CWarpGrid::Build(int x, int y, int animation, int framePosition, int piecePosition,
                      const CSpriteBank* bank, int cols, int rows) {
  Free();
  // Build divides by cols - 1 and rows - 1, hence at least two per side; 256 × 256 = 65536
  // vertices is the largest square the 16-bit indices reach.
  if (!bank || cols < 2 || rows < 2 || cols > kMaxVertices || rows > kMaxVertices ||
      cols * rows > kMaxVertices)
    return false;

  const Composite* composite = bank->GetAnimationComposite(animation, framePosition);
  if (!composite || piecePosition < 0 || static_cast<std::size_t>(piecePosition) >= composite->pieces.size())
    return false;
  const SpritePiece* piece = bank->GetPiece(composite->pieces[static_cast<std::size_t>(piecePosition)]);
  if (!piece) return false;
  const ImageRect* rect = bank->GetImageRect(piece->imageRect);
  if (!rect) return false;
  const TextureEntry* entry = bank->Textures().GetEntry(rect->textureIndex);
  if (!entry) return false;
  // The texture coordinates divide by the picture's size less one.
  const float W = static_cast<float>(entry->imageInfo.Width);
  const float H = static_cast<float>(entry->imageInfo.Height);
  // This check keeps W - 1 and H - 1, the divisors of the texture coordinates below, from being
  // zero.
  if (entry->imageInfo.Width < 2 || entry->imageInfo.Height < 2) return false;

  m_cols = cols;
  m_rows = rows;
  m_x = x;
  m_y = y;
  m_width = rect->width;
  m_height = rect->height;
  m_texture = bank->Textures().GetTexture(rect->textureIndex);

  const float rx = static_cast<float>(rect->x), ry = static_cast<float>(rect->y);
  const float rw = static_cast<float>(rect->width), rh = static_cast<float>(rect->height);
  // For W = 256, a rectangle at x 0 that is 64 wide and cols = 5: stepU = (63.5 / 256) / 4 ≈
  // 0.062, so u runs from 0.5 / 255 ≈ 0.002 to about 0.25.
  const float stepU = ((rw - 0.5f) / W) / static_cast<float>(cols - 1);
  const float stepV = ((rh - 0.5f) / H) / static_cast<float>(rows - 1);
  const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  m_vertices.resize(count);
  m_amplitudes.assign(count, 0.0f);
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      WarpVertex& v = m_vertices[static_cast<std::size_t>(i + j * cols)];
      // The width spreads over cols - 1 gaps, so the last column lands on x + width.
      v.x = static_cast<float>(x) + static_cast<float>(i) * rw / static_cast<float>(cols - 1);
      v.y = static_cast<float>(y) + static_cast<float>(j) * rh / static_cast<float>(rows - 1);
      v.z = 0.0f;
      v.rhw = 1.0f;
      v.colour = 0xFFFFFFFF;
      v.u = (rx + 0.5f) / (W - 1.0f) + static_cast<float>(i) * stepU;
      v.v = (ry + 0.5f) / (H - 1.0f) + static_cast<float>(j) * stepV;
    }
  }

  // A 3 × 3 grid has 4 cells, hence 8 triangles and 24 indices.
  m_primitiveCount = 2 * (cols - 1) * (rows - 1);
  m_indices.resize(static_cast<std::size_t>(3 * m_primitiveCount));
  for (int j = 0; j < rows - 1; ++j) {
    for (int i = 0; i < cols - 1; ++i) {
      WORD* out = &m_indices[static_cast<std::size_t>(6 * (i + j * (cols - 1)))];
      const int a = i + j * cols;
      // Each cell is split along its top-left to bottom-right diagonal; with cols = 3 the cell at
      // a = 0 gives 0,1,4 and 0,4,3.
      const int corners[6] = {a, a + 1, a + cols + 1, a, a + cols + 1, a + cols};
      for (int k = 0; k < 6; ++k) out[k] = static_cast<WORD>(corners[k]);
    }
  }
  return true;
}

bool CWarpGrid::SetAmplitude(int index, float amplitude) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_amplitudes.size()) return false;
  m_amplitudes[static_cast<std::size_t>(index)] = amplitude;
  return true;
}

float CWarpGrid::Amplitude(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_amplitudes.size()) return 0.0f;
  return m_amplitudes[static_cast<std::size_t>(index)];
}

void CWarpGrid::Render(IDirect3DDevice9* device, const float offset[2], const D3DXMATRIX* matrix) {
  if (!device || !IsBuilt()) return;
  const float ox = offset ? offset[0] : 0.0f;
  const float oy = offset ? offset[1] : 0.0f;
  for (int j = 0; j < m_rows; ++j) {
    for (int i = 0; i < m_cols; ++i) {
      const std::size_t k = static_cast<std::size_t>(i + j * m_cols);
      WarpVertex& v = m_vertices[k];
      const float a = m_amplitudes[k];
      // A vertex moves by the offset times its amplitude: offset (10, -4) with amplitude 0.5
      // shifts it by (5, -2), and amplitude 0 leaves it at rest.
      const float px = static_cast<float>(m_x) +
                       static_cast<float>(i) * static_cast<float>(m_width) / static_cast<float>(m_cols - 1) +
                       ox * a;
      const float py = static_cast<float>(m_y) +
                       static_cast<float>(j) * static_cast<float>(m_height) / static_cast<float>(m_rows - 1) +
                       oy * a;
      // The transformed w goes into rhw as it is; x, y and z are not divided by it.
      if (matrix) {
        const D3DXVECTOR3 p(px, py, 0.0f);
        D3DXVECTOR4 t;
        D3DXVec3Transform(&t, &p, matrix);
        v.x = t.x;
        v.y = t.y;
        v.z = t.z;
        v.rhw = t.w;
      } else {
        v.x = px;
        v.y = py;
        v.z = 0.0f;
        v.rhw = 1.0f;
      }
    }
  }
  device->SetTexture(0, m_texture);
  device->SetFVF(kWarpVertexFvf);
  // The world transform is reset only on the path without a matrix, and only when the edition's
  // shell rules ask for it.
  if (!matrix && Roles().shellRules.warpClearsWorldTransform) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
  }
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(m_vertices.size()),
                                 static_cast<UINT>(m_primitiveCount), m_indices.data(), D3DFMT_INDEX16,
                                 m_vertices.data(), sizeof(WarpVertex));
}

// time is not used; Draw and DrawTransformed differ only in whether Render gets a matrix.
void CWarpGrid::Draw(IDirect3DDevice9* device, float /*time*/, const float offset[2]) {
  Render(device, offset, nullptr);
}

void CWarpGrid::DrawTransformed(IDirect3DDevice9* device, float /*time*/, const float offset[2],
                                const D3DXMATRIX* matrix) {
  Render(device, offset, matrix);
}
