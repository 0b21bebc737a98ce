// Rows of the editions' ambient emitter tables (data/<game>/chapter_scene.cpp): where and when an
// emitter runs, then what it emits.
#pragma once

#include "engine/edition_roles.h"

// Short names for the tables' rows.
constexpr AmbientPlace kBackground = AmbientPlace::Background;
constexpr AmbientPlace kScene = AmbientPlace::Scene;
constexpr AmbientTick k50ms = AmbientTick::Every50ms;
constexpr AmbientTick k250ms = AmbientTick::Every250ms;
constexpr AmbientTick k500ms = AmbientTick::Every500ms;
constexpr AmbientTick k1s = AmbientTick::EverySecond;
constexpr AmbientWhen kAlways = AmbientWhen::Always;
constexpr AmbientWhen kFromMarker = AmbientWhen::FromMarker;
constexpr AmbientWhen kFromVariant = AmbientWhen::FromVariant;
constexpr AmbientKind kPollen = AmbientKind::Pollen;
constexpr AmbientKind kDust = AmbientKind::Dust;

// Where and when: the place, its two scene banks (the same twice for one), the tick, and from which
// scene marker or variant on (with the group whose fade-in starts it one step early; -1: none).
struct AmbientTrigger {
  AmbientPlace place;
  int bank0, bank1;
  AmbientTick tick;
  AmbientWhen when;
  int from, group;
};

constexpr AmbientEmitter Emitter(const AmbientTrigger& t, AmbientKind kind) {
  return {.place = t.place,
          .banks = {t.bank0, t.bank1},
          .tick = t.tick,
          .when = t.when,
          .from = t.from,
          .group = t.group,
          .kind = kind};
}

// Smoke: a slow, large puff, then a fast, small one.
constexpr AmbientEmitter SmokeEmitter(const AmbientTrigger& t, const AmbientPuff& slow,
                                      const AmbientPuff& fast) {
  AmbientEmitter e = Emitter(t, AmbientKind::Smoke);
  e.slow = slow;
  e.fast = fast;
  return e;
}

constexpr AmbientEmitter GlowEmitter(const AmbientTrigger& t, const AmbientGlowStyle& glow) {
  AmbientEmitter e = Emitter(t, AmbientKind::Glow);
  e.glow = glow;
  return e;
}

// Pollen (x0, x divisor, y0, y divisor) or dust (x0, y0, dx, dy) over an area.
constexpr AmbientEmitter AreaEmitter(const AmbientTrigger& t, AmbientKind kind, float a0, float a1, float a2,
                                     float a3) {
  AmbientEmitter e = Emitter(t, kind);
  e.area[0] = a0;
  e.area[1] = a1;
  e.area[2] = a2;
  e.area[3] = a3;
  return e;
}
