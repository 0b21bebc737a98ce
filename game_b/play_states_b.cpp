// Game B's end of a level: the won state without a time count, and the results table, during which
// the key-frame figure plays; leaving the results records the level without a level mask.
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

void UpdateResultsB(CBoard& b, float dt, float time) {
  g_morpher.Update(dt, time);
  const double total = static_cast<double>(g_saveBlock[SaveSlot::Score]) + b.levelScore;
  if (b.subState == 0) {
    b.stateTime += 4 * dt;
    if (b.stateTime >= 1) {
      play::SetNumberString(56, b.piecesRemoved);
      play::SetNumberString(57, b.powerUpsUsed);
      play::SetNumberString(58, b.bestMove);
      if (g_pStringTable) g_pStringTable->SetString(59, u" ");
      struct Row {
        int label, value;
        std::uint32_t colour;
      };
      const Row rows[5] = {{38, 56, kWhite},
                           {39, 57, kWhite},
                           {41 + b.mode, 58, kWhite},
                           {35, 33, kWhite},
                           {37, 59, 0xFFFF8800u}};
      for (int i = 0; i < 5; ++i) {
        b.resultRows[i][0] = rows[i].label;
        b.resultRows[i][1] = rows[i].value;
        b.resultColours[i] = rows[i].colour;
      }
      b.resultCount = 5;
      b.resultsShown = 0;
      b.tallyDone = 0;
      b.stateTime = 0;
      b.subState = 1;
    }
  } else if (b.subState == 1) {
    b.stateTime += dt;
    if (b.stateTime >= 1) {
      b.stateTime = 0;
      b.subState = 2;
    }
  } else if (b.subState == 2) {
    b.stateTime += 0.6f * dt;
    play::SetNumberString(59, play::ClampedFloor(total * b.stateTime));
    if (g_tick50ms) PlayBoardSound(1);
    if (b.stateTime >= 1) {
      play::SetNumberString(59, play::ClampedFloor(total));
      b.subState = 3;
      const float y = static_cast<float>(b.resultCount * g_fonts[0].lineHeight + 150);
      g_effectsManager.BurstFlash(600, y, kWhite, 30, kEffectsLayerBoardAdditive);
      g_effectsManager.BurstFirework(600, y, kEffectsLayerBoardAdditive);
      PlayBoardSound(16);
    }
  }
  if (b.subState >= 1 && b.subState <= 3) b.UpdateResults(400, 150, dt, time);
  // A press before the rows exist (step 0) waits for them.
  if (g_leftButton != 1) return;
  if (b.subState == 1 || b.subState == 2) {
    b.subState = 2;
    b.stateTime = 0.9f;
    b.tallyDone = 1;
    b.resultsShown = static_cast<float>(b.resultCount);
  } else if (b.subState == 3) {
    g_saveBlock[SaveSlot::Level] += 1;
    const long long score = g_saveBlock[SaveSlot::Score] + play::ClampedFloor(b.levelScore);
    g_saveBlock[SaveSlot::Score] =
        static_cast<std::int32_t>(std::clamp<long long>(score, INT32_MIN, INT32_MAX));
    SaveProgress();
    play_shell::LeaveToMap(0, false);
  }
}
