// The one sprite that all 2D drawing goes through. The device-reset callback creates it and the
// device-lost callback releases it; it is null in between and before the first reset.
#pragma once

#include "platform/d3dx9.h"

struct ID3DXSprite;

extern ID3DXSprite* g_pSprite;
// The sprite centre every plain draw uses: (0, 0, 0).
extern const D3DXVECTOR3 g_zeroVector;

// The sprite's batch so far is drawn, then its next draws add to the target (source alpha, one) /
// blend over it again (source alpha, inverse source alpha). A null device changes no state.
void BeginAdditive(IDirect3DDevice9* device);
void EndAdditive(IDirect3DDevice9* device);
