// Small drawing helpers the map scene's two games share: colours, sprite transforms and frames of
// a sprite bank drawn through the shared sprite.
#pragma once

#include "engine/sprite_bank.h"
#include "platform/d3d9.h"
#include "platform/d3dx9math.h"
#include "platform/wintypes.h"

namespace mapdraw {

// The alpha byte of opacity a (clamped to 0..1) in place.
DWORD Alpha(float a);
DWORD White(float a);
// Grey of brightness level (0..1) at opacity a.
DWORD Grey(float level, float a);
void SetSpriteTransform(float scale, float rotation, float x, float y);
void ResetSpriteTransform();
// Draws frame `frame` of `animation` at (x, y) in `colour`.
void DrawFrame(const CSpriteBank& bank, int animation, int frame, int x, int y, DWORD colour);
// Draws the frame scaled and turned about its origin, the origin placed at (x, y).
void DrawFrameScaled(const CSpriteBank& bank, int animation, int frame, float x, float y, float scale,
                     float rotation, DWORD colour);
// Draws the first `count` pieces of the frame scaled about its origin at (x, y).
void DrawFirstPieces(const CSpriteBank& bank, int animation, int frame, int count, float x, float y,
                     float scale, DWORD colour);
// Flushes the sprite and sets the destination blend (D3DBLEND_ONE additive, INVSRCALPHA normal).
void SetDestBlend(IDirect3DDevice9* device, DWORD blend);
// Flushes the sprite and sets the device's world transform.
void SetWorld(IDirect3DDevice9* device, const D3DXMATRIX& world);

}  // namespace mapdraw
