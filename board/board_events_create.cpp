// Creation of the board events started by the run search and the power-ups: charge flights,
// lightning strikes and the two power-up figures.
#include <cmath>
#include <cstdlib>
#include <new>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"

namespace {

// Start, target, clock, duration and picture of an event that flies from (x, y) to (tx, ty).
void SetUpFlight(BoardEvent& e, float x, float y, float tx, float ty) {
  e.startX = e.x = x;
  e.startY = e.y = y;
  e.targetX = tx;
  e.targetY = ty;
  e.clock = 0;
  e.duration = std::sqrt((tx - x) * (tx - x) + (ty - y) * (ty - y)) / 800.0f + rand() / 81917.5f;
  e.sprite.Set(23, static_cast<int>(x), static_cast<int>(y));
  e.sprite.frame = 0;
}

void SetRandomArc(BoardEvent& e) {
  e.arcX = rand() / 163.835f - 100.0f;
  e.arcY = rand() / 163.835f - 100.0f;
}

// A power-up figure crossing the screen from (x, y) to (tx, ty), frame `frame` of animation 4.
void SetUpFigure(BoardEvent& e, float x, float y, float tx, float ty, int frame) {
  e.startX = e.x = x;
  e.startY = e.y = y;
  e.targetX = tx;
  e.targetY = ty;
  e.clock = 0;
  e.sprite.Set(4, static_cast<int>(x), static_cast<int>(y));
  e.sprite.frame = frame;
  e.sprite.x = 0;
  e.sprite.y = 0;
}

}  // namespace

int CBoard::AddEvent(int type, float x, float y, float targetX, float targetY, int a, int b, int trailRow) {
  // Only the types set up here are created; any other type is refused and nothing is kept.
  if (type != ChargeFlight && type != LightningStrike && type != LightningActor && type != ReshuffleActor) {
    return -1;
  }
  BoardEvent* e = new (std::nothrow) BoardEvent();
  if (!e) return -1;
  e->sprite.Reset();
  e->type = type;
  switch (type) {
    case ChargeFlight:
      SetUpFlight(*e, x, y, targetX, targetY);
      e->slot = g_effectsManager.StartTrail(1, 15, 4.5f);
      e->valueA = a;
      g_effectsManager.PushTrailPoint(e->slot, x, y, 10);
      SetRandomArc(*e);
      break;
    case LightningStrike:
      SetUpFlight(*e, x, y, targetX, targetY);
      e->slot = g_effectsManager.StartTrail(trailRow, 15, 4.5f);
      e->valueA = a;
      e->valueB = b;
      SetRandomArc(*e);
      e->sprite.colour = 0xFF8EE3FF;
      busy += 1;
      ClearSelection(true);
      break;
    case LightningActor:
      SetUpFigure(*e, x, y, targetX, targetY, 2);
      break;
    case ReshuffleActor:
      SetUpFigure(*e, x, y, targetX, targetY, 3);
      e->hold = 0.2f;
      PlayBoardSoundOnce(30);
      break;
    default:
      break;
  }
  events.push_back(e);
  return static_cast<int>(events.size()) - 1;
}
