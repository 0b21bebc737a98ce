// Small drawing helpers shared by the board's drawing, HUD and results table. Everything goes
// through the shared sprite g_pSprite; callers check it is there before drawing.
#pragma once

#include <cstdint>

#include "engine/sprite_bank.h"
#include "platform/d3dx9.h"
#include "platform/wintypes.h"

namespace board_draw {

// An opacity a (held to 0..1; a NaN counts as 0) as the colour (trunc(a x 255) << 24) | rgb.
std::uint32_t Alpha(float a, std::uint32_t rgb = 0xFFFFFFu);

// Scaling s, no rotation centre, rotation r, translation (tx, ty) on the sprite.
void SetTransform(float s, float r, float tx, float ty);
// The identity g_identityMatrix on the sprite again.
void ResetTransform();

// Animation `animation` of the bank at its frame `frame`, drawn at (x, y) in `colour`. A frame the
// bank does not hold draws nothing.
void Picture(const CSpriteBank& bank, int animation, int frame, int x, int y, std::uint32_t colour);
// The same at (0, 0) under transform (s, r, (tx, ty)); the identity is set again afterwards.
void Transformed(const CSpriteBank& bank, int animation, int frame, float s, float r, float tx, float ty,
                 std::uint32_t colour);

// trunc towards zero, as int.
inline int Trunc(float v) {
  return static_cast<int>(v);
}

}  // namespace board_draw
