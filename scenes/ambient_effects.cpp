// The ambient particles of the chapter backgrounds and chapter scenes: smoke, glows, pollen and dust
// on the background's additive layer, emitted on the frame's tick flags so that their rates do not
// depend on the frame rate. Which emitters run where is each edition's table (its chapter scene
// tables); one scene also reveals an item once two groups are in place.
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "scenes/ambient_particles.h"
#include "scenes/back.h"

namespace {

// Colour of the smoke puffs: opaque white, so the sprite's own colours show unchanged.
constexpr DWORD kWhite = 0xFFFFFFFFu;

float Rand() {
  return static_cast<float>(std::rand());
}

// Each tick flag is a global that is non-zero on the frames where its interval elapsed, so an
// emitter fires at most once per frame and its rate follows its interval rather than the frame
// rate; an unknown tick value never fires.
bool TickOf(AmbientTick tick) {
  switch (tick) {
    case AmbientTick::Every50ms:
      return g_tick50ms != 0;
    case AmbientTick::Every250ms:
      return g_tick250ms != 0;
    case AmbientTick::Every500ms:
      return g_tick500ms != 0;
    case AmbientTick::EverySecond:
      return g_tick1s != 0;
  }
  return false;
}

// A group outside 0..31, such as -1 for no group, reads as fade 0, as if that group had not
// started.
float FadeOf(const float (&groupFades)[32], int group) {
  return group >= 0 && group < 32 ? groupFades[group] : 0.0f;
}

// Whether an emitter runs at this scene marker and variant with these group fades.
bool Runs(const AmbientEmitter& e, int marker, int variant, const float (&groupFades)[32]) {
  // FromMarker also runs one marker early once its group has begun to fade in: with from = 4 and
  // group 2, marker 3 runs when groupFades[2] = 0.2 and not when it is 0. FromVariant runs on any
  // variant once its group's fade is above zero.
  switch (e.when) {
    case AmbientWhen::Always:
      return true;
    case AmbientWhen::FromMarker:
      return marker >= e.from || (e.group >= 0 && marker == e.from - 1 && FadeOf(groupFades, e.group) > 0);
    case AmbientWhen::FromVariant:
      return variant >= e.from || (e.group >= 0 && FadeOf(groupFades, e.group) > 0);
  }
  return false;
}

// Smoke sends two puffs per tick, one from each style. The four area values mean x0, xDivisor, y0,
// yDivisor for pollen but x0, y0, dx, dy for dust.
void Emit(const AmbientEmitter& e) {
  switch (e.kind) {
    case AmbientKind::Smoke:
      AmbientSmoke(e.slow);
      AmbientSmoke(e.fast);
      break;
    case AmbientKind::Glow:
      AmbientGlow(e.glow);
      break;
    case AmbientKind::Pollen:
      AmbientPollen(e.area[0], e.area[1], e.area[2], e.area[3]);
      break;
    case AmbientKind::Dust:
      AmbientDust(e.area[0], e.area[1], e.area[2], e.area[3]);
      break;
  }
}

}  // namespace

void EmitAmbient(int animation, int frame, float x, float y, float vx, float vy, float life, float scale,
                 float scaleSpeed, float rotation, float rotationSpeed, float fadeOut, float fadeIn,
                 DWORD colour) {
  const float position[2] = {x, y};
  const float velocity[2] = {vx, vy};
  // Every ambient sprite goes to the background's additive layer.
  g_effectsManager.AddSprite(animation, false, frame, position, nullptr, velocity, life, scale, scaleSpeed,
                             rotation, rotationSpeed, fadeOut, fadeIn, colour, kEffectsLayerBackAdditive);
}

void AmbientSmoke(const AmbientPuff& p) {
  const float x = p.x0 + Rand() / p.xDivisor;
  const float y = p.y0 + Rand() / p.yDivisor + p.yOffset;
  const float scale = p.scale0 + Rand() / p.scaleDivisor;
  const float life = p.life0 + Rand() / p.lifeDivisor;
  // The smoke animation has three frames, 0 to 2, picked at random; the puff's fade serves as both
  // fade-out and fade-in time.
  const int frame = std::rand() % 3;
  EmitAmbient(23, frame, x, y, p.vx, p.vy, life, scale, p.scaleSpeed, 0, 0, p.fade, p.fade, kWhite);
}

void AmbientGlow(const AmbientGlowStyle& g) {
  // A zero divisor keeps that coordinate fixed at its base instead of dividing by zero.
  const float x = g.xDivisor != 0 ? g.x0 + Rand() / g.xDivisor : g.x0;
  const float y = g.yDivisor != 0 ? g.y0 + Rand() / g.yDivisor : g.y0;
  const float scale = g.scale0 + Rand() / 32767.0f;
  const float life = 1.5f + Rand() / 32767.0f;
  EmitAmbient(16, 1, x, y, g.vx, g.vy, life, scale, 1.0f, g.rotation, 0, 0.6f, 0.4f, g.colour);
}

void AmbientPollen(float x0, float xDivisor, float y0, float yDivisor) {
  const float choice = Rand() / 32.767f;
  // One draw picks the whole look, so animation, frame and colour always match: below 600 gives
  // animation 1, frame 0 with alpha 0x44, else animation 2, frame 1 with alpha 0x66.
  const int animation = choice < 600 ? 1 : 2;
  const int frame = choice < 600 ? 0 : 1;
  const DWORD colour = choice < 600 ? 0x44FFFFFFu : 0x66FFFFFFu;
  const float vx = Rand() / 1092.2333f - 15;
  // vy is at most -15, so pollen always drifts towards smaller y, and y starts at y0 or below.
  const float vy = -15 - Rand() / 1092.2333f;
  const float x = x0 + Rand() / xDivisor;
  const float y = y0 - Rand() / yDivisor;
  const float rotationSpeed = 2 - Rand() / 8191.75f;
  const float rotation = Rand() / 5217.675f;
  const float scale = 0.3f + Rand() / 40958.75f;
  EmitAmbient(animation, frame, x, y, vx, vy, 4.0f, scale, 0, rotation, rotationSpeed, 0.4f, 0.4f, colour);
}

void AmbientDust(float x0, float y0, float dx, float dy) {
  const float c = Rand() / 32.767f;
  // Dust is skipped on a share of its ticks, so its rate is thinner than its tick.
  if (!(c < 600)) return;
  // The same r places the base point along the line from (x0, y0) by (dx, dy) and widens the
  // scatter: r = 0.5 gives the line's midpoint and w = 40.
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

void CBack::UpdateAmbientEffects(float dt, float /*time*/) {
  // On the map screen of an edition whose ambient rests there, nothing is emitted.
  if (Roles().ambient.restsOnMap && g_screenState == 5) return;
  if (state == MENU) {
    // The edition's menu may have particles and floating sprites of its own.
    Hooks().updateMenuAmbient(*this, dt);
    return;
  }
  AmbientPlace place;
  if (state == INGAME) {
    place = AmbientPlace::Background;
  } else if (state == SCENE) {
    place = AmbientPlace::Scene;
    // Runs on each scene update before the emitters, so an emitter tied to the revealed group can
    // start on the same frame.
    RevealSceneItem();
  } else {
    return;
  }
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  const ChapterSceneTables& tables = *Roles().chapterTables;
  for (int i = 0; i < tables.emitterCount; ++i) {
    const AmbientEmitter& e = tables.emitters[i];
    // An emitter matches its place and either of its two banks.
    if (e.place != place || (sceneBank != e.banks[0] && sceneBank != e.banks[1])) continue;
    if (TickOf(e.tick) && Runs(e, marker, sceneVariant, groupFades)) Emit(e);
  }
}

void CBack::RevealSceneItem() {
  const SceneReveal& r = Roles().chapterRules.reveal;
  // A negative first bank turns the reveal off.
  if (r.banks[0] < 0 || (sceneBank != r.banks[0] && sceneBank != r.banks[1])) return;
  // Fires once: setting the group's fade to 0.01 makes the "not started" test fail on every later
  // call. The range test keeps the write inside groupFades.
  if (FadeOf(groupFades, r.afterGroups[0]) >= 1 && FadeOf(groupFades, r.afterGroups[1]) >= 1 &&
      FadeOf(groupFades, r.group) <= 0 && r.group >= 0 && r.group < 32) {
    groupFades[r.group] = 0.01f;
    // The item starts fully transparent in state 1.
    if (r.item >= 0 && r.item < itemCount) {
      itemStates[r.item] = 1;
      itemAlphas[r.item] = 0;
    }
  }
}
