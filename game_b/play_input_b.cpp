// Game B's swap made by a press.
#include <new>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "game_b/board_b.h"

// Queues a swap event from the first piece's cell to the second's (column as x, row as y),
// carrying both piece types.
void AddSwapB(CBoard& b, const Piece& first, const Piece& second) {
  BoardEvent* e = new (std::nothrow) BoardEvent();
  if (!e) return;
  e->sprite.Reset();
  e->type = EventTypes().swap;
  e->phase = 0;
  e->startX = static_cast<float>(first.column);
  e->startY = static_cast<float>(first.row);
  e->targetX = static_cast<float>(second.column);
  e->targetY = static_cast<float>(second.row);
  e->valueA = first.type;
  e->valueB = second.type;
  e->clock = 0;
  PlayBoardSound(24);
  // If the list cannot grow, the event is freed after its sound has already played.
  try {
    b.events.push_back(e);
  } catch (const std::bad_alloc&) {
    delete e;
  }
}
