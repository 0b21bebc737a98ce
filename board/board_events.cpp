/*
 * Maps the running edition's event type numbers to BoardEventType kinds, and finds and frees the
 * board's events. Code that makes or looks up events uses the EventTypes() numbers; code that runs
 * them asks EventKind.
 */
#include "board/board.h"
#include "board/board_event.h"
#include "engine/edition_roles.h"

const BoardEventTypeSet& EventTypes() {
  return *Roles().boardTables.eventTypes;
}

int EventKind(int type) {
  if (type < 0) return -1;
  const BoardEventTypeSet& t = EventTypes();
  // In BoardEventType's order.
  const int numbers[] = {t.projectile, t.chargeFlight,    t.timeBonusFlight, t.comboStrike,   t.swap,
                         t.goalFlash,  t.lightningStrike, t.becomeSpecial,   t.sceneItem,     t.exchange,
                         t.text,       t.bigText,         t.lightningActor,  t.reshuffleActor};
  static_assert(sizeof(numbers) / sizeof(numbers[0]) == ReshuffleActor + 1, "one number for each kind");
  // The first kind whose number matches wins. A -1 entry never matches, because negative types
  // return early.
  for (int kind = 0; kind <= ReshuffleActor; ++kind) {
    if (numbers[kind] == type) return kind;
  }
  return -1;
}

BoardEvent* CBoard::FindEvent(int type) {
  for (BoardEvent* e : events) {
    if (e->type == type) return e;
  }
  return nullptr;
}

void CBoard::ClearEvents() {
  // The list owns its events. Each one is deleted, then shrink_to_fit releases the storage.
  for (size_t i = events.size(); i-- > 0;) delete events[i];
  events.clear();
  events.shrink_to_fit();
}
