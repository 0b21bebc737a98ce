// Game A's piece and event type numbers.
#include "board/board_event.h"
#include "board/board_types.h"

const PieceTypeSet kBrakmerePieceTypes = {10, 10, 11, 12, 13, 14, 15, 16, 17, 18};
const BoardEventTypeSet kBrakmereEventTypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
