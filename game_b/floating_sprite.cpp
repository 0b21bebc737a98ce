/*
 * Builds and steers the menu's floating sprites. MakeMenuFloatingSprite seeds a sprite's look,
 * target, position and velocity from rand. SteerFloatingSprite moves the sprite each frame and
 * calls NewFloatingTarget to draw a fresh point near its group's centre once the sprite arrives.
 */
#include "game_b/floating_sprite.h"

#include <cmath>
#include <cstdlib>

#include "engine/sprite_bank.h"
#include "platform/d3dx9math.h"

namespace {

float Rand() {
  return static_cast<float>(std::rand());
}

// The two points the sprites wander about.
constexpr float kGroupCentres[2][2] = {{270.0f, 150.0f}, {730.0f, 430.0f}};
constexpr int kSpritesInGroup0 = 8;
constexpr float kPush = 100.0f;  // pixels per second, per second

}  // namespace

FloatingSprite MakeMenuFloatingSprite(int i) {
  FloatingSprite s;
  // Animation 5 or 6 and start frame 0 to 3 come from the low bits of rand.
  const int animation = (std::rand() & 1) + 5;
  const int frame = std::rand() & 3;
  s.sprite.Set(animation, 0, 0);
  s.sprite.frame = frame;
  // With a RAND_MAX of 32767, the rotation spans -0.2 to 0.2 radians and the scale 0.35 to 0.75.
  s.rotation = Rand() / 81917.5f - 0.2f;
  s.scale = Rand() / 81917.5f + 0.35f;
  s.group = i < kSpritesInGroup0 ? 0 : 1;
  s.targetX = kGroupCentres[s.group][0] + Rand() / 327.67f - 50.0f;
  s.targetY = kGroupCentres[s.group][1] + Rand() / 327.67f - 50.0f;
  s.x = s.targetX + (Rand() / 327.67f - 50.0f);
  s.y = s.targetY + (Rand() / 327.67f - 50.0f);
  s.vx = Rand() / 546.11664f - 30.0f;
  s.vy = Rand() / 546.11664f - 30.0f;
  return s;
}

void NewFloatingTarget(FloatingSprite& s) {
  // Any group other than 1 uses group 0's point, so the table index stays 0 or 1.
  const int g = s.group == 1 ? 1 : 0;
  s.targetX = kGroupCentres[g][0] - 50.0f + Rand() / 327.67f;
  s.targetY = kGroupCentres[g][1] - 50.0f + Rand() / 327.67f;
}

void SteerFloatingSprite(FloatingSprite& s, float dt, const CSpriteBank& bank) {
  const float push = kPush * dt;
  // The push uses only the sign of the offset on each axis, so the sprite accelerates at a
  // constant rate past its target and then turns back.
  s.vx += s.targetX <= s.x ? -push : push;
  s.vy += s.targetY <= s.y ? -push : push;
  if (std::sqrt(s.vx * s.vx + s.vy * s.vy) > kFloatingSpriteMaxSpeed) {
    D3DXVECTOR2 v(s.vx, s.vy);
    D3DXVec2Normalize(&v, &v);
    s.vx = v.x * kFloatingSpriteMaxSpeed;
    s.vy = v.y * kFloatingSpriteMaxSpeed;
  }
  s.x += s.vx * dt;
  s.y += s.vy * dt;
  const float dx = s.targetX - s.x, dy = s.targetY - s.y;
  // The test compares squared distance, so 100 means within 10 pixels.
  if (dx * dx + dy * dy < 100.0f) NewFloatingTarget(s);
  s.sprite.Advance(bank, dt, false);
}
