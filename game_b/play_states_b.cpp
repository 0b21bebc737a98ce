// Game B's end of a level: the won state without a time count, which hands over to the results
// table with the key-frame figure.
#include <algorithm>
#include <climits>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "board/play_internal.h"
#include "engine/bitmap_font.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/string_table.h"
#include "game_b/board_b.h"
#include "game_b/morpher.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;

}  // namespace

void UpdateWonB(CBoard& b, float dt) {
  if (b.subState == 0) {
    if (play::PieceWave(b, dt)) {
      b.stateTime = 0;
      b.subState = 1;
      b.ClearSelection(true);
    }
    return;
  }
  b.stateTime = std::min(b.stateTime + dt, 1.0f);
  play_shell::ResetBackZoom();
  b.boardFade = b.stateTime;
  if (b.stateTime < 1) return;
  b.levelState = Results;
  b.subState = 0;
  play_shell::ClearTooltip();
  b.ClearSelection(true);
  b.Clear();
  b.AddTextEvent(Text, 400, 70, 36, 0, 1.0f, -1.0f, kWhite);
  b.AddTextEvent(Text, 400, 100, 40, 1, 1.0f, -1.0f, kWhite);
  b.resultsShown = 0;
  b.stateTime = 0;
  b.tallyDone = 0;
  g_morpher.SetFramePair(0, 5);
}
