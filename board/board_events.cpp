#include "board/board.h"
#include "board/board_event.h"
#include "engine/edition.h"

const BoardEventTypeSet& EventTypes() {
  return Edition().isGameB ? kOltavaEventTypes : kBrakmereEventTypes;
}

int EventKind(int type) {
  if (!Edition().isGameB) return type >= Projectile && type <= ReshuffleActor ? type : -1;
  // Game B's numbers: 0 to 7 in the order of game A's types without the time bonus; 8 and 9 are
  // unused; the texts keep 10 and 11.
  static constexpr int kKinds[12] = {
      Projectile,    ChargeFlight, ComboStrike, SwapEvent, GoalFlash, LightningStrike,
      BecomeSpecial, SceneItem,    -1,          -1,        Text,      BigText};
  return type >= 0 && type < 12 ? kKinds[type] : -1;
}

BoardEvent* CBoard::FindEvent(int type) {
  for (BoardEvent* e : events) {
    if (e->type == type) return e;
  }
  return nullptr;
}

void CBoard::ClearEvents() {
  for (size_t i = events.size(); i-- > 0;) delete events[i];
  events.clear();
  events.shrink_to_fit();
}
