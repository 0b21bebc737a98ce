// Burst presets: fixed recipes of sprite particles with random directions, speeds, sizes and lives.
// Every random quantity comes from rand() in a fixed expression, and the order of the draws within
// a particle is part of the look: the angle, then the speed, then the start offset, then the scale
// before the life.
#include <cmath>
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/edition_roles.h"
#include "engine/settings.h"

namespace {

// Each preset turns rand() draws into positions, velocities, scales and lives and hands every
// particle to AddSprite, which appends it to the manager's sprite list; nothing is kept here, and
// Update and the layer renderers take the particles on from there. Some sizes and lives come from
// the edition's EffectPresetRoles through Sizes(), and BurstStar also reads g_effectsOn. Because
// every call consumes rand() in a fixed order, adding, removing or reordering a draw shifts every
// later random value in the program, not just this preset's look.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kHalfWhite = 0x88FFFFFF;
constexpr float kTwoPi = 6.2831855f;

// Converts once to float so every divisor below is applied in float arithmetic, not as an integer
// division.
float Rand() {
  return static_cast<float>(std::rand());
}

// Random angle 0..2pi.
float RandomAngle() {
  // The angle grows linearly with the draw: a rand() of 0 gives 0 and 16384 gives about 3.14.
  return Rand() / 5215.18359375f;
}

// The sizes the editions set differently.
const EffectPresetRoles& Sizes() {
  // Read on every call, so the current edition's values are used each time a preset fires.
  return Roles().effectPresets;
}

}  // namespace

void CEffectsManager::BurstStar(float x, float y, DWORD colour, BYTE layer) {
  const float at[2] = {x, y};
  // Read before any particle is made; it is the shortest life of every spark, white and coloured
  // alike.
  const float lifeBase = Sizes().starSparkLifeBase;
  // The central flash comes first and draws no random numbers, so the spark draws that follow
  // start at the same point of the rand() stream whatever the setting.
  AddSprite(10, false, 0, at, nullptr, nullptr, 0.6f, 0.6f, 2.4f, 0.0f, 0.0f, 0.4f, 0.1f, kHalfWhite, layer);
  // One ring of 20 sparks; the coloured ring and the glow only with the effects setting on.
  auto sparks = [&](int animation, DWORD sparkColour) {
    for (int i = 0; i < 20; ++i) {
      const float theta = RandomAngle();
      const float dx = std::sin(theta), dy = std::cos(theta);
      // Four draws per spark, in this order: a rand() of 16384 gives a speed of about 30 + 50 = 80
      // pixels per second outward.
      const float speed = 30.0f + Rand() / 327.67f;
      const float offset = Rand() / 1638.35f;
      // With a life base of 1.0, a rand() of 16384 lives about 1.2 seconds.
      const float life = lifeBase + Rand() / 81917.5f;
      const float position[2] = {x + offset * dx, y + offset * dy};
      const float velocity[2] = {speed * dx, speed * dy};
      AddSprite(animation, false, 0, position, nullptr, velocity, life, 1.0f, -0.1f, 0.0f, 0.0f, 0.3f, 0.02f,
                sparkColour, layer);
    }
  };
  // With the setting off, the coloured flash and the 20 coloured sparks are skipped, so the white
  // ring takes the first 80 draws instead of the next 80.
  if (g_effectsOn == 1) {
    AddSprite(11, false, 0, at, nullptr, nullptr, 1.2f, 1.4f, -0.3f, 0.0f, 0.5f, 0.3f, 0.1f, colour, layer);
    sparks(2, colour);
  }
  // The white ring is added last, after the coloured ring, so it sits later in the oldest-first
  // list.
  sparks(1, kWhite);
}

void CEffectsManager::BurstRadial(float x, float y, DWORD colour, float size, int count, BYTE layer) {
  // A count below 1 adds nothing at all; neither ring nor any draw happens.
  if (count < 1) return;
  auto sparks = [&](int animation, DWORD sparkColour) {
    for (int i = 0; i < count; ++i) {
      const float theta = RandomAngle();
      const float dx = std::sin(theta), dy = std::cos(theta);
      const float speed = 20.0f + Rand() / 327.67f;
      // The start offset scales with `size`: for size 40 a rand() of 16384 starts the spark about
      // 20 pixels out.
      const float offset = Rand() / (32767.0f / size);
      const float life = 1.4f + Rand() / 81917.5f;
      const float position[2] = {x + offset * dx, y + offset * dy};
      const float velocity[2] = {speed * dx, speed * dy};
      AddSprite(animation, false, 0, position, nullptr, velocity, life, 1.0f, -0.1f, 0.0f, 0.0f, 0.3f, 0.0f,
                sparkColour, layer);
    }
  };
  // The coloured ring draws all its count * 4 numbers before the white ring starts.
  sparks(2, colour);
  sparks(1, kWhite);
}

void CEffectsManager::BurstFlash(float x, float y, DWORD colour, float size, BYTE layer) {
  const float at[2] = {x, y};
  // Both sprites scale with `size`: size 25 gives the coloured sprite scale 1.0 and the white one
  // 1.25, and the white one's scale speed of 4.0 makes it grow fast over its 0.4 seconds. No
  // random numbers are drawn.
  AddSprite(11, false, 0, at, nullptr, nullptr, 0.6f, size / 25.0f, -0.3f, 0.0f, 0.5f, 0.3f, 0.1f, colour,
            layer);
  AddSprite(24, false, 0, at, nullptr, nullptr, 0.4f, size / 20.0f, 4.0f, 0.0f, 0.5f, 0.4f, 0.1f, kWhite,
            layer);
}

void CEffectsManager::BurstRing(float x, float y, DWORD colour, float radius, int count, BYTE layer) {
  const float at[2] = {x, y};
  AddSprite(11, false, 0, at, nullptr, nullptr, 0.6f, radius / 25.0f, -0.3f, 0.0f, 0.5f, 0.3f, 0.1f, colour,
            layer);
  // Unlike the other rings, the angles are evenly spaced rather than random: count 4 puts sparks
  // at 0, pi/2, pi and 3pi/2. A count of 0 or less leaves only the flash.
  for (int i = 0; i < count; ++i) {
    const float theta = static_cast<float>(i) * kTwoPi / static_cast<float>(count);
    const float dx = std::sin(theta), dy = std::cos(theta);
    // The distance varies by only a fraction of a pixel, so the ring stays close to `radius`; the
    // rotation is the second and last draw per spark.
    const float distance = radius + Rand() / 163835.0f;
    const float rotation = Rand() / 10430.0595703125f;
    const float position[2] = {x + distance * dx, y + distance * dy};
    const float velocity[2] = {5.0f * dx, 5.0f * dy};
    // These sparks always go on the additive board layer, whatever `layer` the caller passes; only
    // the flash uses it.
    AddSprite(1, false, 0, position, nullptr, velocity, 2.0f, 1.0f, -0.1f, rotation, 0.6f, 0.3f, 0.1f, colour,
              kEffectsLayerBoardAdditive);
  }
}

void CEffectsManager::BurstExplosion(float x, float y, float s, BYTE layer) {
  for (int i = 0; i < 8; ++i) {
    const float theta = RandomAngle();
    // Here dx is the cosine and dy the sine, the reverse of BurstStar, and theta is also passed as
    // the rotation so each debris piece faces the way it flies.
    const float dx = std::cos(theta), dy = std::sin(theta);
    // `s` scales speed, offset and size together: at s 1 a rand() of 16384 gives a speed of about
    // 80 + 25 = 105 pixels per second.
    const float speed = s * (80.0f + Rand() / 655.34f);
    const float offset = s * (Rand() / 1638.35f);
    const float scale = (1.2f + Rand() / 54611.6640625f) * s;
    const float position[2] = {x + offset * dx, y + offset * dy};
    const float velocity[2] = {speed * dx, speed * dy};
    AddSprite(5, false, 0, position, nullptr, velocity, 0.7f, scale, 0.2f, theta, 0.0f, 0.3f, 0.0f, kWhite,
              layer);
  }
  const float at[2] = {x, y};
  // Starts at frame 1 of its animation and grows by 6.0 per second over half a second.
  AddSprite(7, false, 1, at, nullptr, nullptr, 0.5f, 0.8f * s, 6.0f, 0.0f, 0.6f, 0.2f, 0.05f, kWhite, layer);
  // A large sprite that shrinks by 6.0 per second; at s 1 it falls from 5.0 to about 3.2 over its
  // 0.3 seconds.
  AddSprite(4, false, 0, at, nullptr, nullptr, 0.3f, 5.0f * s, -6.0f, 0.0f, -0.4f, 0.18f, 0.0f, kWhite,
            layer);
}

void CEffectsManager::BurstPuff(float x, float y, BYTE layer) {
  const EffectPresetRoles& sizes = Sizes();
  const float at[2] = {x, y};
  // The puff's scale and scale speed, and the debris life and base scale below, are the edition's
  // values.
  AddSprite(4, false, 0, at, nullptr, nullptr, 0.3f, sizes.puffScale, sizes.puffScaleSpeed, 0.0f, -0.4f, 0.1f,
            0.0f, kHalfWhite, layer);
  for (int i = 0; i < 4; ++i) {
    const float theta = RandomAngle();
    const float dx = std::cos(theta), dy = std::sin(theta);
    const float speed = 50.0f + Rand() / 655.34f;
    const float offset = Rand() / 10922.333f;
    // The scale is drawn after the angle, speed and offset, as in the other recipes.
    const float scale = sizes.puffDebrisScaleBase + Rand() / 81917.5f;
    const float position[2] = {x + offset * dx, y + offset * dy};
    const float velocity[2] = {speed * dx, speed * dy};
    AddSprite(5, false, 0, position, nullptr, velocity, sizes.puffDebrisLife, scale, 0.1f, theta, 0.0f, 0.2f,
              0.0f, kWhite, layer);
  }
}

void CEffectsManager::BurstFirework(float x, float y, BYTE layer) {
  // The cast to int truncates: a rand() of 16384 gives a channel of 127.
  auto channel = [] { return static_cast<DWORD>(static_cast<int>(Rand() / 32767.0f * 255.0f)) & 0xFF; };
  auto randomColour = [&] {
    const DWORD r = channel();
    const DWORD g = channel();
    const DWORD b = channel();
    return 0xFF000000u | r << 16 | g << 8 | b;
  };
  // Both colours take three draws each before any spark, so c1 is always drawn first; c1 colours
  // the flash and the 30 large sparks, c2 the 20 small ones.
  const DWORD c1 = randomColour();
  const DWORD c2 = randomColour();
  const float at[2] = {x, y};
  AddSprite(11, false, 0, at, nullptr, nullptr, 0.6f, 0.8f, -0.3f, 0.0f, 0.5f, 0.3f, 0.1f, c1, layer);
  // The downward acceleration of 150 pixels per second squared pulls the sparks back after the
  // upward push below.
  const float fall[2] = {0.0f, 150.0f};
  auto sparks = [&](int animation, int count, float scaleBase, DWORD colour) {
    for (int i = 0; i < count; ++i) {
      const float theta = RandomAngle();
      const float dx = std::sin(theta), dy = std::cos(theta);
      const float speedX = 30.0f + Rand() / 327.67f;
      const float speedY = 30.0f + Rand() / 327.67f;
      const float offset = Rand() / 1638.35f;
      const float scale = scaleBase + Rand() / 23405.0f;
      const float life = 1.4f + Rand() / 54611.6640625f;
      const float position[2] = {x + offset * dx, y + offset * dy};
      // The x and y speeds are drawn separately, so the burst is not a perfect circle, and the
      // 50-pixel-per-second upward bias lifts every spark before it falls.
      const float velocity[2] = {speedX * dx, speedY * dy - 50.0f};
      AddSprite(animation, false, 0, position, fall, velocity, life, scale, -0.1f, 0.0f, 0.0f, 0.3f, 0.0f,
                colour, layer);
    }
  };
  // Each spark draws five numbers: angle, two speeds, offset and scale, then the life.
  sparks(2, 30, 1.0f, c1);
  sparks(1, 20, 0.6f, c2);
}

void CEffectsManager::BurstHit(float x, float y, DWORD colour, int /*unused*/) {
  // A rand() of 0 spins at -1 radian per second and 16384 at about 0.
  auto rotationSpeed = [] { return Rand() / 16383.5f - 1.0f; };
  auto rotation = [] { return Rand() / 10435.35f; };
  // Always negative, so both glow sprites rise.
  auto riseSpeed = [] { return -(15.0f + Rand() / 6553.4f); };
  {
    const float velocity[2] = {0.0f, riseSpeed()};
    const float spin = rotationSpeed();
    const float turn = rotation();
    const float scale = 1.4f + Rand() / 81917.5f;
    const float at[2] = {x, y};
    AddSprite(9, false, 0, at, nullptr, velocity, 1.4f, scale, -0.4f, turn, spin, 0.5f, 0.1f, colour,
              kEffectsLayerBoardAdditive);
  }
  {
    const float velocity[2] = {0.0f, riseSpeed()};
    // The second glow sits within about 40 pixels right and down of the corner at (x - 20, y -
    // 20); a rand() of 16384 puts it at about (x, y).
    const float px = x - 20.0f + Rand() / 819.175f;
    const float py = y - 20.0f + Rand() / 819.175f;
    const float spin = rotationSpeed();
    const float turn = rotation();
    const float scale = 0.7f + Rand() / 81917.5f;
    const float at[2] = {px, py};
    AddSprite(9, false, 0, at, nullptr, velocity, 1.2f, scale, 0.4f, turn, spin, 0.5f, 0.1f, colour,
              kEffectsLayerBoardAdditive);
  }
  {
    const float spin = rotationSpeed();
    const float turn = rotation();
    const float at[2] = {x, y};
    AddSprite(10, false, 0, at, nullptr, nullptr, 0.6f, 0.4f, 0.7f, turn, spin, 0.5f, 0.0f, colour,
              kEffectsLayerBoardAdditive);
  }
  // Every particle in this preset ignores any caller layer: the glows go on the additive board
  // layer and the three chips on the debris layer.
  const float fall[2] = {0.0f, 200.0f};
  for (int i = 0; i < 3; ++i) {
    const float theta = RandomAngle();
    const float dx = std::cos(theta), dy = std::sin(theta);
    const float speed = 30.0f + Rand() / 3276.7f;
    const float offset = Rand() / 10922.333f;
    const float scale = 0.3f + Rand() / 81917.5f;
    const float position[2] = {x + offset * dx, y + offset * dy};
    const float velocity[2] = {speed * dx, speed * dy};
    // The chips fall under 200 pixels per second squared after their small outward push.
    AddSprite(12, false, 0, position, fall, velocity, 1.0f, scale, -0.2f, 0.0f, 0.0f, 0.2f, 0.0f, colour,
              kEffectsLayerDebris);
  }
}

void CEffectsManager::Sparkle(float x, float y, float radius, BYTE layer) {
  // Seven draws in all, in this order: angle, the two radius fractions, red, green, blue, then
  // scale.
  const float a = Rand() / 5215.03f;
  // The x and y fractions are drawn separately, so the point's distance from (x, y) varies with
  // the angle as well as with the draws.
  const float r1 = Rand() / 46810.0f;
  const float r2 = Rand() / 46810.0f;
  const float position[2] = {x + radius * std::cos(a) * r1, y + radius * std::sin(a) * r2};
  auto channel = [] {
    // Each channel lies between about 127 and 255, so the twinkle is never dark; a rand() of 0
    // gives 127.
    return static_cast<DWORD>(static_cast<int>((0.5f + Rand() / 65534.0f) * 255.0f)) & 0xFF;
  };
  const DWORD red = channel();
  const DWORD green = channel();
  const DWORD blue = channel();
  const float scale = 0.7f + Rand() / 65534.0f;
  // The alpha byte is fixed at 0x7F, so every sparkle starts half transparent.
  AddSprite(9, false, 0, position, nullptr, nullptr, 0.8f, scale, 0.5f, 0.0f, 0.0f, 0.4f, 0.4f,
            0x7F000000u | (red << 16) | (green << 8) | blue, layer);
}
