// Game B's ambient particles: the main menu's rising glows, dust and pollen (after the floating
// sprites are steered), the smoke, chimneys and glows of its chapter backgrounds and chapter scenes.
// All on the background's additive layer, emitted on the frame's tick flags.
#include <cstdlib>

#include "engine/globals.h"
#include "engine/save_block.h"
#include "game_b/floating_sprite.h"
#include "scenes/ambient_particles.h"
#include "scenes/back.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr DWORD kWhite = 0xFFFFFFFFu;

float Rand() {
  return static_cast<float>(std::rand());
}

// Smoke from the tower at (134, 209), drifting right: a slow, large puff and a fast, small one.
// Each draws x, y, scale, life, start frame.
void TowerSmokeSlow() {
  const float x = 134 + Rand() / 2340.5f;
  const float y = 209 + Rand() / 3276.7f;
  const float scale = 1.6f + Rand() / 54611.664f;
  const float life = 0.6f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, 7, -14, life, scale, -0.2f, 0, 0, 0.3f, 0.3f, kWhite);
}

void TowerSmokeFast() {
  const float x = 131 + Rand() / 1638.35f;
  const float y = 204 + Rand() / 1638.35f;
  const float scale = 0.5f + Rand() / 81917.5f;
  const float life = 1.4f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, 10, -50, life, scale, -0.2f, 0, 0, 0.2f, 0.2f, kWhite);
}

// The cottage chimney at (165, 267).
void CottageSmokeSlow() {
  const float x = 165 + Rand() / 2340.5f;
  const float y = 267 + Rand() / 8191.75f - 2;
  const float scale = 0.8f + Rand() / 163835.0f;
  const float life = 0.6f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, 0, -16, life, scale, -0.1f, 0, 0, 0.3f, 0.3f, kWhite);
}

void CottageSmokeFast() {
  const float x = 162 + Rand() / 1638.35f;
  const float y = 267 + Rand() / 8191.75f - 2;
  const float scale = 0.2f + Rand() / 327670.0f;
  const float life = 1.4f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, 0, -50, life, scale, -0.2f, 0, 0, 0.2f, 0.2f, kWhite);
}

// The second chimney at (607, 185), lit from the chapter's third scene on.
void MillSmokeSlow() {
  const float x = 607 + Rand() / 2340.5f;
  const float y = 185 + Rand() / 3276.7f;
  const float scale = 0.8f + Rand() / 163835.0f;
  const float life = 0.6f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, 0, -14, life, scale, -0.2f, 0, 0, 0.3f, 0.3f, kWhite);
}

void MillSmokeFast() {
  const float x = 607 + Rand() / 1638.35f;
  const float y = 185 + Rand() / 1638.35f;
  const float scale = 0.3f + Rand() / 327670.0f;
  const float life = 1.4f + Rand() / 163835.0f;
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, 0, -50, life, scale, -0.2f, 0, 0, 0.2f, 0.2f, kWhite);
}

void TowerSmoke() {
  TowerSmokeSlow();
  TowerSmokeFast();
}
void CottageSmoke() {
  CottageSmokeSlow();
  CottageSmokeFast();
}
void MillSmoke() {
  MillSmokeSlow();
  MillSmokeFast();
}

// The lamp's glow at (722, 65): x, y, scale, life.
void LampGlow() {
  const float x = 722 - 10 + Rand() / 1638.35f;
  const float y = 65 - 10 + Rand() / 1638.35f;
  const float scale = 1.4f + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  EmitAmbient(16, 1, x, y, 0, 0, life, scale, 1.0f, 3 * kPi / 4, 0, 0.6f, 0.4f, 0x88FFFFFFu);
}

// A glow at the menu's top-left light: scale, life.
void CornerRay() {
  const float scale = 2 + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  EmitAmbient(16, 1, 120, 0, 0, 0, life, scale, 1.0f, kPi / 4, 0, 0.6f, 0.4f, 0xCCFFFFFFu);
}

}  // namespace

// A glow rising under the menu's emblem: x, scale, life.
void AmbientRisingGlow() {
  const float x = 380 - 40 + Rand() / 409.5875f;
  const float scale = 2 + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  EmitAmbient(16, 1, x, 470, 0, -40, life, scale, 1.0f, -kPi / 2, 0, 0.6f, 0.4f, 0xCCFFFFFFu);
}

// Dust in a slanting band from (x0, y0) along (dx, dy), 20 to 60 pixels wide; emitted only on 60 %
// of the calls. Draws the choice, the place along the band, x, y, velocity x and y, rotation speed,
// rotation, scale.
void AmbientDust(float x0, float y0, float dx, float dy) {
  const float c = Rand() / 32.767f;
  if (!(c < 600)) return;
  const float r = Rand() / 32767.0f;
  const float w = 20 + 40 * r;
  const float x = x0 + r * dx + Rand() * w / 32767.0f;
  const float y = y0 + r * dy + Rand() * w / 32767.0f;
  const float vx = Rand() / 1638.35f - 10;
  const float vy = Rand() / 1638.35f - 10;
  const float rotationSpeed = 2 - Rand() / 8191.75f;
  const float rotation = Rand() / 5217.675f;
  const float scale = 0.3f + Rand() / 40958.75f;
  EmitAmbient(2, 1, x, y, vx, vy, 3.0f, scale, 0, rotation, rotationSpeed, 0.4f, 0.4f, 0x66FFFFFFu);
}

// Pollen rising under the menu's emblem, x in [340, 420], y in [430, 470].
void AmbientRisingPollen() {
  AmbientPollen(340, 409.5875f, 470, 819.175f);
}

void CBack::UpdateAmbientEffectsB(float dt) {
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  if (state == MENU) {
    for (FloatingSprite* s : records) SteerFloatingSprite(*s, dt, bank);
    if (g_tick1s) {
      AmbientRisingGlow();
      if (std::rand() % 1000 < 500) CornerRay();
    }
    if (g_tick50ms) {
      AmbientDust(120, 0, 255, 206);
      AmbientRisingPollen();
    }
    return;
  }
  if (state == INGAME) {
    switch (sceneBank) {
      case 7:
        if (g_tick250ms) TowerSmoke();
        if (g_tick50ms) AmbientDust(190, 100, 355, 306);
        break;
      case 11:
        if (g_tick500ms) AmbientCornerGlow();
        break;
      case 15:
        if (g_tick250ms) {
          CottageSmoke();
          if (marker >= 2) MillSmoke();
        }
        if (g_tick500ms) LampGlow();
        break;
      case 19:
        if (g_tick500ms) AmbientTopGlow();
        break;
      default:
        break;
    }
    return;
  }
  if (state != SCENE) return;
  switch (sceneBank) {
    case 6:
    case 7:
      if (g_tick250ms) TowerSmoke();
      if (g_tick50ms && (groupFades[1] > 0 || sceneVariant >= 0)) AmbientDust(190, 100, 355, 306);
      break;
    case 10:
    case 11:
      if (g_tick500ms) AmbientCornerGlow();
      break;
    case 14:
    case 15:
      if (g_tick250ms) {
        if (marker >= 0 || (marker == -1 && groupFades[1] > 0)) CottageSmoke();
        if (marker >= 2 || (marker == 1 && groupFades[2] > 0)) MillSmoke();
      }
      if (g_tick500ms && (marker >= 0 || (marker == -1 && groupFades[0] > 0))) LampGlow();
      break;
    default:
      break;
  }
}
