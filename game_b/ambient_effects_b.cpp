// Game B's menu particles: the floating sprites steered, then the glows rising under the menu's
// emblem, the rays of its top-left light, dust and pollen. The rising glow and pollen also light
// game B's chapter map. All on the background's additive layer, emitted on the frame's tick flags.
#include <cstdlib>

#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "game_b/floating_sprite.h"
#include "scenes/ambient_particles.h"
#include "scenes/back.h"

namespace {

constexpr float kPi = 3.14159265f;

// A glow rising under the menu's emblem, x in [340, 420] at y 470.
constexpr AmbientGlowStyle kRisingGlow = {380 - 40, 409.5875f, 470, 0, 2, 0, -40, -kPi / 2, 0xCCFFFFFFu};
// A glow at the menu's top-left light.
constexpr AmbientGlowStyle kCornerRay = {120, 0, 0, 0, 2, 0, 0, kPi / 4, 0xCCFFFFFFu};

}  // namespace

void AmbientRisingGlow() {
  AmbientGlow(kRisingGlow);
}

void AmbientRisingPollen() {
  AmbientPollen(340, 409.5875f, 470, 819.175f);
}

void CBack::UpdateMenuAmbientB(float dt) {
  for (FloatingSprite* s : records) SteerFloatingSprite(*s, dt, bank);
  if (g_tick1s) {
    AmbientRisingGlow();
    if (std::rand() % 1000 < 500) AmbientGlow(kCornerRay);
  }
  if (g_tick50ms) {
    AmbientDust(120, 0, 255, 206);
    AmbientRisingPollen();
  }
}
