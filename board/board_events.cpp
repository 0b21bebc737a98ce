#include "board/board.h"
#include "board/board_event.h"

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
