// One timed animation of the board's event list: flights, swaps, strikes, power-up actors,
// floating texts and the chapter scene's reward item.
#pragma once

#include <vector>

#include "engine/sprite_instance.h"

// What an event is. The enumerators carry game A's type numbers; game B has fewer types and numbers
// them differently, so code that makes or looks for an event takes its number from EventTypes()
// and code that runs an event asks EventKind() what it is.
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

// The type numbers of an edition, -1 for a type it does not have. The members stand in the order of
// BoardEventType, so that EventKind() can read a number back as its kind.
struct BoardEventTypeSet {
  int projectile;
  int chargeFlight;
  int timeBonusFlight;
  int comboStrike;
  int swap;
  int goalFlash;
  int lightningStrike;
  int becomeSpecial;
  int sceneItem;
  int exchange;
  int text;
  int bigText;
  int lightningActor;
  int reshuffleActor;
};

// The two editions' numbers, in their data folders; the running edition's are reached through its
// roles.
extern const BoardEventTypeSet kBrakmereEventTypes;
extern const BoardEventTypeSet kOltavaEventTypes;

// The event type numbers of the running edition.
const BoardEventTypeSet& EventTypes();
// What event type number `type` of the running edition is (a BoardEventType), or -1 for a number
// the edition does not use.
int EventKind(int type);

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
