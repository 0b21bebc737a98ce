// Game B's piece and event type numbers: eight colours and no time-bonus piece; the events 0 to 7
// in game A's order without the time bonus, no exchange and no power-up figures, the texts at 10
// and 11.
#include "board/board_event.h"
#include "board/board_types.h"

const PieceTypeSet kOltavaPieceTypes = {8, 8, 9, 10, 11, -1, 12, 13, 14, 15};
const BoardEventTypeSet kOltavaEventTypes = {0, 1, -1, 2, 3, 4, 5, 6, 7, -1, 10, 11, -1, -1};
