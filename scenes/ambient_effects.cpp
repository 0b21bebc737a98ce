// The ambient particles of the chapter backgrounds and chapter scenes: chimney smoke, light glows
// and drifting pollen on the background's additive layer, emitted on the frame's tick flags so that
// their rates do not depend on the frame rate. In the third chapter's scene it also reveals one
// item once the first two relics are in place.
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "scenes/ambient_particles.h"
#include "scenes/back.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr DWORD kWhite = 0xFFFFFFFFu;

float Rand() {
  return static_cast<float>(std::rand());
}

}  // namespace

void EmitAmbient(int animation, int frame, float x, float y, float vx, float vy, float life, float scale,
                 float scaleSpeed, float rotation, float rotationSpeed, float fadeOut, float fadeIn,
                 DWORD colour) {
  const float position[2] = {x, y};
  const float velocity[2] = {vx, vy};
  g_effectsManager.AddSprite(animation, false, frame, position, nullptr, velocity, life, scale, scaleSpeed,
                             rotation, rotationSpeed, fadeOut, fadeIn, colour, kEffectsLayerBackAdditive);
}

// The glow in the top-left corner: x, y, scale, life.
void AmbientCornerGlow() {
  const float x = Rand() / 1638.35f - 10;
  const float y = Rand() / 1638.35f - 10;
  const float scale = 2 + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  EmitAmbient(16, 1, x, y, 0, 0, life, scale, 1.0f, kPi / 4, 0, 0.6f, 0.4f, 0x44FFFFFFu);
}

// The glow at the top of the town picture: x, y, scale, life.
void AmbientTopGlow() {
  const float x = 500 + Rand() / 1638.35f;
  const float y = Rand() / 1638.35f - 10;
  const float scale = 2 + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  EmitAmbient(16, 1, x, y, 0, 0, life, scale, 1.0f, 3 * kPi / 4, 0, 0.6f, 0.4f, 0x44FFFFFFu);
}

// One mote of pollen, a sparkle or a petal: choice, velocity x and y, x, y, rotation speed,
// rotation, scale.
void AmbientPollen(float x0, float xDivisor, float y0, float yDivisor) {
  const float choice = Rand() / 32.767f;
  const int animation = choice < 600 ? 1 : 2;
  const int frame = choice < 600 ? 0 : 1;
  const DWORD colour = choice < 600 ? 0x44FFFFFFu : 0x66FFFFFFu;
  const float vx = Rand() / 1092.2333f - 15;
  const float vy = -15 - Rand() / 1092.2333f;
  const float x = x0 + Rand() / xDivisor;
  const float y = y0 - Rand() / yDivisor;
  const float rotationSpeed = 2 - Rand() / 8191.75f;
  const float rotation = Rand() / 5217.675f;
  const float scale = 0.3f + Rand() / 40958.75f;
  EmitAmbient(animation, frame, x, y, vx, vy, 4.0f, scale, 0, rotation, rotationSpeed, 0.4f, 0.4f, colour);
}

namespace {

void Emit(int animation, int frame, float x, float y, float vx, float vy, float life, float scale,
          float scaleSpeed, float rotation, float rotationSpeed, float fadeOut, float fadeIn, DWORD colour) {
  EmitAmbient(animation, frame, x, y, vx, vy, life, scale, scaleSpeed, rotation, rotationSpeed, fadeOut,
              fadeIn, colour);
}

// The mill's smoke at (130, 450): a slow, large puff and a fast, small one. The random values are
// drawn in the order x, y, scale, life, start frame.
void SmokeSlow() {
  const float x = 130 + Rand() / 1820.3889f;
  const float y = 450 + Rand() / 3276.7f;
  const float scale = 1.8f + Rand() / 54611.664f;
  const float life = 0.7f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  Emit(23, frame, x, y, 0, -14, life, scale, -0.16f, 0, 0, 0.3f, 0.3f, kWhite);
}

void SmokeFast() {
  const float x = 130 + Rand() / 1365.2916f;
  const float y = 450 + Rand() / 1638.35f;
  const float scale = 0.6f + Rand() / 81917.5f;
  const float life = 1.5f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  Emit(23, frame, x, y, 0, -50, life, scale, -0.16f, 0, 0, 0.2f, 0.2f, kWhite);
}

// A chimney's smoke with its left edge at x0, same draw order as the mill's.
void ChimneySlow(float x0) {
  const float x = x0 + Rand() / 2340.5f;
  const float y = 124 + Rand() / 3276.7f;
  const float scale = 0.8f + Rand() / 163835.0f;
  const float life = 0.6f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  Emit(23, frame, x, y, 0, -14, life, scale, -0.2f, 0, 0, 0.3f, 0.3f, kWhite);
}

void ChimneyFast(float x0) {
  const float x = x0 + Rand() / 1638.35f;
  const float y = 124 + Rand() / 1638.35f;
  const float scale = 0.3f + Rand() / 327670.0f;
  const float life = 1.4f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  Emit(23, frame, x, y, 0, -50, life, scale, -0.2f, 0, 0, 0.2f, 0.2f, kWhite);
}

void Chimney(float x0) {
  ChimneySlow(x0);
  ChimneyFast(x0);
}

void CornerGlow() {
  AmbientCornerGlow();
}

// A glow rising from the water: x, scale, life.
void RisingGlow() {
  const float x = 334 + Rand() / 234.05f;
  const float scale = 2 + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  Emit(16, 1, x, 415, 0, -40, life, scale, 1.0f, -kPi / 2, 0, 0.6f, 0.4f, 0xCCFFFFFFu);
}

void TopGlow() {
  AmbientTopGlow();
}

// Pollen over the mere, x in [334, 474], y in [400, 410].
void Pollen() {
  AmbientPollen(334, 234.05f, 410, 3276.7f);
}

// The chapter backgrounds behind the board (state INGAME).
void ChapterBackground(int bank, int marker) {
  switch (bank) {
    case 21:
      if (marker > 1 && g_tick250ms) {
        SmokeSlow();
        SmokeFast();
      }
      break;
    case 25:
      if (marker > 0) {
        if (g_tick500ms) CornerGlow();
        if (g_tick1s) RisingGlow();
        if (g_tick50ms) Pollen();
      }
      break;
    case 33:
      if (marker >= 1 && g_tick250ms) {
        Chimney(460);
        Chimney(555);
      }
      if (g_tick500ms) TopGlow();
      break;
    default:
      break;
  }
}

}  // namespace

void CBack::UpdateAmbientEffects(float dt, float /*time*/) {
  if (Edition().isGameB) {
    UpdateAmbientEffectsB(dt);
    return;
  }
  if (g_screenState == 5) return;
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  if (state == INGAME) {
    ChapterBackground(sceneBank, marker);
    return;
  }
  if (state != SCENE) return;
  switch (sceneBank) {
    case 20:
    case 21:
      if (g_tick250ms && (sceneVariant > 1 || groupFades[4] > 0)) {
        SmokeSlow();
        SmokeFast();
      }
      break;
    case 24:
    case 25:
      if (g_tick500ms && (marker > 0 || (marker == 0 && groupFades[5] > 0))) CornerGlow();
      if (marker > 0 || (marker == 0 && groupFades[4] > 0)) {
        if (g_tick1s) RisingGlow();
        if (g_tick50ms) Pollen();
      }
      break;
    case 28:
    case 29:
      // Once the first two relics are in place, item 4 fades in.
      if (groupFades[1] >= 1 && groupFades[2] >= 1 && groupFades[3] <= 0) {
        groupFades[3] = 0.01f;
        if (itemCount > 4) {
          itemStates[4] = 1;
          itemAlphas[4] = 0;
        }
      }
      break;
    case 32:
    case 33:
      if (g_tick250ms) {
        if (marker >= 1 || (marker == 0 && groupFades[4] > 0)) Chimney(460);
        if (marker >= 1 || (marker == 0 && groupFades[2] > 0)) Chimney(555);
      }
      break;
    default:
      break;
  }
}
