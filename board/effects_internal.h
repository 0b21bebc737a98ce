// Helpers shared by the effects manager's source files.
#pragma once

#include "platform/d3dx9math.h"
#include "platform/wintypes.h"

namespace effects_detail {

// An opacity as the alpha byte of an ARGB colour, in place: trunc(a x 255) << 24, with the opacity
// held to 0..1 first so that an overshoot or a negative value never wraps into another byte.
DWORD AlphaBits(float alpha);

// The identity, set on the sprite after transformed draws.
const D3DXMATRIX& IdentityMatrix();

}  // namespace effects_detail
