// The one sprite that all 2D drawing goes through. The device-reset callback creates it and the
// device-lost callback releases it; it is null in between and before the first reset.
#pragma once

#include "platform/d3dx9.h"

struct ID3DXSprite;

extern ID3DXSprite* g_pSprite;
// The sprite centre every plain draw uses: (0, 0, 0).
extern const D3DXVECTOR3 g_zeroVector;

// The identity matrix for world, view and sprite transforms.
extern D3DXMATRIX g_identityMatrix;

// Pre-transformed vertex: FVF XYZRHW | DIFFUSE | TEX1, 28 bytes.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
// The full-screen quad of the overlays in strip order (0, 0), (800, 0), (0, 600), (800, 600); its
// texture coordinates span the 400 x 300 corner of the 512 x 512 snapshot texture. Each user sets
// the vertex colours before drawing.
extern ScreenVertex g_screenQuad[4];
