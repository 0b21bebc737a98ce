// One timed animation of the board's event list: flights, swaps, strikes, power-up actors,
// floating texts and the chapter scene's reward item.
#pragma once

#include <vector>

#include "engine/sprite_instance.h"

enum BoardEventType : int {
  Projectile = 0,
  ChargeFlight = 1,
  TimeBonusFlight = 2,
  ComboStrike = 3,
  SwapEvent = 4,
  GoalFlash = 5,
  LightningStrike = 6,
  BecomeSpecial = 7,
  SceneItem = 8,
  ExchangeEvent = 9,
  Text = 10,
  BigText = 11,
  LightningActor = 12,
  ReshuffleActor = 13,
};

struct BoardEvent {
  int type = 0;
  int phase = 0;
  float x = 0, y = 0;
  float arcX = 0, arcY = 0;
  float startX = 0, startY = 0;
  float targetX = 0, targetY = 0;
  int valueA = 0, valueB = 0;
  float clock = 0;
  float duration = 0;
  float hold = 0;
  int slot = 0;
  int glyphCount = 0;
  CSpriteInstance sprite;
  // A text's per-glyph state, one per glyph; empty for every other type.
  std::vector<float> letters;
};
