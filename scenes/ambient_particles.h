// The ambient particles both games' backgrounds share: every one goes to the background's additive
// layer, not animated, without acceleration.
#pragma once

#include "platform/wintypes.h"

void EmitAmbient(int animation, int frame, float x, float y, float vx, float vy, float life, float scale,
                 float scaleSpeed, float rotation, float rotationSpeed, float fadeOut, float fadeIn,
                 DWORD colour);
// The glow in the top-left corner (draws x, y, scale, life).
void AmbientCornerGlow();
// The glow at the top of a picture about (510, 0) (draws x, y, scale, life).
void AmbientTopGlow();
// A mote of pollen, a sparkle (60 %) or a petal, at x0 + rand() / xDivisor, y0 - rand() / yDivisor
// (draws choice, velocity x and y, x, y, rotation speed, rotation, scale).
void AmbientPollen(float x0, float xDivisor, float y0, float yDivisor);
