// The small sprites that drift about two points of game B's main-menu picture. Each wanders from
// one random target to the next: it is pushed towards its target, its speed is capped, so it
// overshoots and circles, and a new target is drawn once it comes close. They are made by the
// background object's MENU state, steered by its ambient update and drawn by its
// DrawFloatingSprites.
#pragma once

#include "engine/sprite_instance.h"

class CSpriteBank;

struct FloatingSprite {
  float x = 0, y = 0;              // position, screen pixels
  float vx = 0, vy = 0;            // velocity, pixels per second
  float targetX = 0, targetY = 0;  // the point it is pushed towards
  CSpriteInstance sprite;          // an animation of the background's bank, at its own origin
  float scale = 1.0f;
  float rotation = 0;  // radians
  int group = 0;       // 0 or 1: the point of the picture it wanders about
};

// The most a floating sprite moves per second.
constexpr float kFloatingSpriteMaxSpeed = 30.0f;

// Menu sprite i (0 to 11) as the menu makes it, drawing its random values in a fixed order:
// animation, start frame, rotation, scale, target, position about the target, velocity. The first
// eight wander about group 0's point, the last four about group 1's.
FloatingSprite MakeMenuFloatingSprite(int i);

// A new random target in the sprite's group's box: x before y.
void NewFloatingTarget(FloatingSprite& s);

// One frame of steering: push towards the target, cap the speed, move, a new target once within
// 10 pixels, and the animation stepped (no motion) in the bank.
void SteerFloatingSprite(FloatingSprite& s, float dt, const CSpriteBank& bank);
