// The ambient particles both games' backgrounds share: every one goes to the background's additive
// layer, not animated, without acceleration.
#pragma once

#include "engine/edition_roles.h"
#include "platform/wintypes.h"

void EmitAmbient(int animation, int frame, float x, float y, float vx, float vy, float life, float scale,
                 float scaleSpeed, float rotation, float rotationSpeed, float fadeOut, float fadeIn,
                 DWORD colour);
// A puff of smoke (draws x, y, scale, life, start frame).
void AmbientSmoke(const AmbientPuff& puff);
// A glow (draws x and y where they are not fixed, scale, life).
void AmbientGlow(const AmbientGlowStyle& glow);
// A mote of pollen, a sparkle (60 %) or a petal, at x0 + rand() / xDivisor, y0 - rand() / yDivisor
// (draws choice, velocity x and y, x, y, rotation speed, rotation, scale).
void AmbientPollen(float x0, float xDivisor, float y0, float yDivisor);
// Game B's rising glow under the menu's emblem, x in [340, 420] at y 470 (draws x, scale, life).
void AmbientRisingGlow();
// Dust in a slanting band from (x0, y0) along (dx, dy), 20 to 60 pixels wide, emitted on
// 60 % of the calls (draws the choice, the place along the band, x, y, velocity x and y, rotation
// speed, rotation, scale).
void AmbientDust(float x0, float y0, float dx, float dy);
// Game B's pollen rising under the menu's emblem, x in [340, 420], y in [430, 470].
void AmbientRisingPollen();
