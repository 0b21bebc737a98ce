// The play screen's frame: the board's animations, the level states (intro, play, won, time up,
// results), timed play, the hint timer and the automatic reshuffle.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "board/play_internal.h"
#include "engine/bitmap_font.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "platform/d3dx9math.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;

}  // namespace

namespace play {

bool TimedPlayOn() {
  // Only 1 is timed play. -1 (never asked) counts as untimed like 0: the clock never runs for it,
  // so neither the time bar, its tooltip, the time-bonus piece nor the won level's time bonus
  // (twice the unspent limit) may apply; nor in a game without timed play.
  return g_saveBlock[SaveSlot::TimedPlay] == 1 && Roles().boardRules.timedPlay;
}

// Writes the decimal digits of value into string table entry id, widening each ASCII character to
// one UTF-16 unit; -42 becomes u"-42". Does nothing without a string table.
void SetNumberString(int id, long long value) {
  if (!g_pStringTable) return;
  const std::string digits = std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  g_pStringTable->SetString(id, text.c_str());
}

// Floors v and holds it within ±2e15 before converting, so a huge score cannot overflow long long;
// 3.9 gives 3 and -0.5 gives -1.
long long ClampedFloor(double v) {
  return static_cast<long long>(std::clamp(std::floor(v), -2.0e15, 2.0e15));
}

// stateTime rises at half speed and is capped at 1, so the wave takes two seconds. Each inner
// cell's piece gets scale 1 + 0.15(x + y) - 6t, clamped to [0, 1], so pieces farther down and
// right shrink later; cell (1, 1) is gone at t ≈ 0.22. Border rows and columns are skipped.
// Returns true once stateTime reaches 1.
bool PieceWave(CBoard& b, float dt) {
  b.stateTime = std::min(b.stateTime + 0.5f * dt, 1.0f);
  for (int x = 1; b.cells && x <= b.columns - 2; ++x) {
    for (int y = 1; y <= b.rows - 2; ++y) {
      BoardCell& c = b.cells[x][y];
      if (c.kind == 0 || !c.piece) continue;
      c.piece->entryScale = std::clamp(1.0f + 0.15f * x + 0.15f * y - 6.0f * b.stateTime, 0.0f, 1.0f);
    }
  }
  return b.stateTime >= 1.0f;
}

// Screen position of a cell: its grid pixel position plus the board origin and draw offset. The y
// lookup also takes x.
void CellCentre(const CBoard& b, int x, int y, float out[2]) {
  out[0] = b.CellPixelX(x) + b.originX + b.drawOffsetX;
  out[1] = b.CellPixelY(x, y) + b.originY + b.drawOffsetY;
}

// Uses the piece's own x and y, not its cell's, with the same origin and draw offset.
void PieceCentre(const CBoard& b, const Piece& p, float out[2]) {
  out[0] = b.originX + b.drawOffsetX + p.x;
  out[1] = b.originY + b.drawOffsetY + p.y;
}

// Widens ASCII text to UTF-16 and asks the string table for glyph indices; returns an empty list
// without a table.
std::vector<WORD> TextGlyphs(const std::string& text) {
  if (!g_pStringTable) return {};
  const std::u16string wide(text.begin(), text.end());
  return g_pStringTable->ToGlyphs(wide.c_str());
}

// Text that moves only vertically at vy for life seconds, changing scale at scaleSpeed; nothing is
// added when the text yields no glyphs.
void RisingText(const std::string& text, int font, const float position[2], float vy, float life,
                float scaleSpeed) {
  const std::vector<WORD> glyphs = TextGlyphs(text);
  if (glyphs.empty()) return;
  const float velocity[2] = {0.0f, vy};
  g_effectsManager.AddText(glyphs.data(), static_cast<int>(glyphs.size()), font, position, nullptr, velocity,
                           life, 1.0f, scaleSpeed, 0.0f, 0.0f, 0.2f, 0.0f, kWhite, 1);
}

// The pitch is set on the sound's slot before play and stays set on that slot. Nothing happens
// with sound off or no manager.
void PlayPitched(int id, float factor) {
  if (!g_soundOn || !g_pSoundManager) return;
  if (SoundSlot* slot = g_pSoundManager->Slot(id)) slot->SetPitch(factor);
  g_pSoundManager->Play(id, 0);
}

void StopIfPlaying(int id) {
  if (g_soundOn && g_pSoundManager && g_pSoundManager->IsPlaying(id)) g_pSoundManager->Stop(id);
}

}  // namespace play

// Starts a reshuffle with no target cell, as StartPowerUp's reshuffle branch does, but it may also
// show the reshuffle text and it drops the selected power-up button. It refuses while any power-up
// runs. The busy count raised here is given back by FinishPowerUp.
bool CBoard::StartAutoReshuffle(bool showText) {
  // A running power-up would never end (nor give back its busy count) once replaced.
  if (activePowerUp != -1) return false;
  if (showText) {
    const BoardStringRoles& r = Roles().boardStrings;
    AddTextEvent(Text, 400, 120, r.reshuffle, 0, r.reshuffleScale, 1.0f, kWhite);
  }
  // Timer and phase start at zero so the reshuffle update begins at its first phase.
  powerUpTimer = 0;
  powerUpPhase = 0;
  activePowerUp = Reshuffle;
  powerUpX = powerUpY = 0;
  if (IsRunMode(mode)) PregenerateColours();
  // The edition's figure plays its reshuffle frames.
  Hooks().beginReshuffleFigure();
  busy += 1;
  powerUpsUsed += 1;
  PlayBoardSound(11);
  ClearSelection(true);
  selectedPowerUp = -1;
  return true;
}

// Runs each frame in order: events, decaying effects, the cursor, the level state, the running
// power-up, input, then the hint arrow and column pass. The last two run only in play. Time-up
// returns early and skips everything after the state switch.
void CBoard::Update(float dt, float time) {
  UpdateEvents(dt);

  if (goalShown && goalGlow < 1) goalGlow = std::min(goalGlow + dt, 1.0f);

  // On each 25 ms tick the amplitude loses 10% and the offset takes a random direction of that
  // length. With RAND_MAX 32767, rand()/16383.5 - 1 spans [-1, 1]. From 10 it falls below 0.1
  // after 44 ticks, about 1.1 seconds.
  if (shakeAmplitude > 0) {
    if (g_tick25ms) {
      shakeAmplitude *= 0.9f;
      const float dx = rand() / 16383.5f - 1.0f;
      const float dy = rand() / 16383.5f - 1.0f;
      D3DXVECTOR2 v(dx, dy);
      D3DXVec2Normalize(&v, &v);
      shakeX = shakeAmplitude * v.x;
      shakeY = shakeAmplitude * v.y;
    }
    // Below 0.1 the amplitude and both offsets are zeroed so the board settles exactly.
    if (shakeAmplitude <= 0.1f) shakeAmplitude = shakeX = shakeY = 0;
  }

  g_effectsManager.UpdateTrails(dt, time);

  // The shine restarts every 20 seconds.
  shineTimer -= dt;
  if (shineTimer <= 0) {
    StartShine();
    shineTimer = 20;
  }

  if (comboFlash > 0) {
    comboFlash -= 2 * dt;
    if (comboFlash <= 0) comboFlash = 0;
  }

  // Fades the held piece in or out over a quarter second. Its state is reset below and set again
  // only in play, so this frame's fade follows the previous frame's state.
  if (Roles().boardRules.hasHeldPiece) {
    if (heldPiece.state != 0) {
      heldPiece.opacity = std::min(heldPiece.opacity + 4 * dt, 1.0f);
    } else {
      heldPiece.opacity = std::max(heldPiece.opacity - 4 * dt, 0.0f);
    }
  }

  // The target is the fraction of layers cleared; a remaining count below 1 counts as 0. The shown
  // value only rises, at 0.2 per second. With 10 layers and 4 left the target is 0.6, reached from
  // 0 in 3 seconds.
  if (layersAtStart != 0) {
    const int r = layersRemaining < 1 ? 0 : layersRemaining;
    const float target = static_cast<float>(layersAtStart - r) / static_cast<float>(layersAtStart);
    if (shownProgress < target) shownProgress = std::min(shownProgress + 0.2f * dt, target);
  }

  // Lamp i lights while combo exceeds i; each lamp fades in or out at 2 per second.
  for (int i = 0; i < 6; ++i) {
    if (combo > i) {
      comboLamps[i] = std::min(comboLamps[i] + 2 * dt, 1.0f);
    } else {
      comboLamps[i] = std::max(comboLamps[i] - 2 * dt, 0.0f);
    }
  }

  // Shown charges move toward the real charges at 20 per second from either side, never
  // overshooting.
  for (int i = 0; i < kPowerUpCount; ++i) {
    if (buttonFlash[i] > 0) buttonFlash[i] = std::max(buttonFlash[i] - 2 * dt, 0.0f);
    if (shownCharges[i] < charges[i]) {
      shownCharges[i] = std::min(shownCharges[i] + 20 * dt, charges[i]);
    } else if (shownCharges[i] > charges[i]) {
      shownCharges[i] = std::max(shownCharges[i] - 20 * dt, charges[i]);
    }
  }

  // The cursor: validity and movement refer to the cell of the previous frame.
  const bool cursorValid = InGrid(cursorX, cursorY);
  // The last cell is updated before the new lookup, so the next frame compares against this
  // frame's cell.
  const bool cursorDiffers = cursorX != lastCursorX || cursorY != lastCursorY;
  const bool cursorMoved = cursorValid && cursorDiffers;
  if (cursorDiffers) {
    lastCursorX = cursorX;
    lastCursorY = cursorY;
  }
  // The new cell under the mouse; one outside the grid stays as computed, and is no valid cursor.
  CellUnder(g_mouseX, g_mouseY, cursorX, cursorY);

  // Cleared every frame; only the play state sets it back to 1.
  heldPiece.state = 0;
  switch (levelState) {
    // The board fades in over half a second with input blocked. Play then starts with stateTime 1
    // and counts it down, so busy clears and the mode hint is queued one second later.
    case Intro:
      busy = 1;
      stateTime += 2 * dt;
      if (stateTime >= 1) {
        stateTime = 1;
        levelState = Play;
      }
      boardFade = 1 - stateTime;
      break;

    case Play:
      // Time-up waits for a stable board; until then elapsed stays at the limit and play goes on.
      // Failing returns at once, so the power-up and input updates are skipped this frame.
      if (play::TimedPlayOn()) {
        elapsed += dt;
        if (elapsed >= timeLimit) {
          elapsed = timeLimit;
          if (stable) {
            ClearSelection(true);
            StopShine();
            stateTime = 0;
            levelState = Failed;
            subState = 0;
            PlayBoardSoundOnce(8);
            play::StopIfPlaying(9);
            play_shell::ClearTooltip();
            AddTextEvent(Text, 400, 300, 52, 0, 1.6f, 1.0f, kWhite);
            return;
          }
        }
      }
      boardFade = 0;
      if (Roles().boardRules.hasHeldPiece) heldPiece.state = 1;
      // Counts down what the intro left. At zero it releases input and queues hint 50 + mode after
      // 2 seconds, unless a dimming window is open.
      if (stateTime > 0) {
        stateTime -= dt;
        if (stateTime <= 0) {
          stateTime = 0;
          busy = 0;
          if (!play_shell::DimmingWindowOpen()) play_shell::QueueHint(2.0f, 50 + mode, false, true);
        }
      }
      // The timer runs only with no hint shown, no drag and nothing selected. When it drops below
      // zero on a frame the board is stable, a found move becomes hintState; with no move left,
      // the board reshuffles itself and shows the text. Either way the timer is rearmed to 5
      // seconds.
      if (hintTimer > 0 && hintState == 0 && !dragging && selectionCount() <= 0) {
        hintTimer -= dt;
        if (hintTimer < 0 && stable) {
          const int r = FindMove();
          if (r != 0) {
            hintState = r;
          } else {
            StartAutoReshuffle(true);
          }
          hintTimer = 5;
        }
      }
      // A right-button state of 3 first drops a selected power-up. Only otherwise does it clear
      // the piece selection, except in Group mode.
      if (g_rightButton == 3) {
        if (selectedPowerUp != -1) {
          selectedPowerUp = -1;
          PlayBoardSound(Roles().boardSounds.powerUpDeselected);
        } else if (mode != Group) {
          ClearSelection(true);
          PlayBoardSound(12);
        }
      }
      break;

    case Won:
      busy = 1;
      Hooks().updateWon(*this, dt);
      break;

    // Step 0 runs the piece wave. Step 1 fades the board out over one second, then enters the
    // results, saves and leaves for the map with argument 1, closing the interface only when
    // effects equal 1.
    case Failed:
      busy = 1;
      if (subState == 0) {
        if (play::PieceWave(*this, dt)) {
          stateTime = 0;
          subState = 1;
          ClearSelection(true);
        }
      } else {
        stateTime = std::min(stateTime + dt, 1.0f);
        play_shell::ResetBackZoom();
        boardFade = stateTime;
        if (stateTime >= 1) {
          stateTime = 0;
          levelState = Results;
          subState = 0;
          play_shell::ClearTooltip();
          ClearSelection(true);
          Clear();
          resultsShown = 0;
          tallyDone = 0;
          SaveProgress();
          play_shell::LeaveToMap(1, g_effectsOn == 1);
        }
      }
      break;

    // The total is the saved score plus this level's score. Step 0 waits a quarter second, then
    // fills the rows; step 1 waits a second; step 2 counts the total up; step 3 waits for a click.
    case Results: {
      busy = 1;
      // The edition's figure stands beside the table.
      Hooks().updateResultsFigure(dt, time);
      const ResultsRoles& r = Roles().results;
      const double total = static_cast<double>(g_saveBlock[SaveSlot::Score]) + levelScore;
      if (subState == 0) {
        stateTime += 4 * dt;
        if (stateTime >= 1) {
          play::SetNumberString(r.removedString, piecesRemoved);
          play::SetNumberString(r.powerUpsString, powerUpsUsed);
          play::SetNumberString(r.bestMoveString, bestMove);
          // The total stays blank until it starts counting up in step 2.
          if (g_pStringTable) g_pStringTable->SetString(r.totalString, u" ");
          struct Row {
            int label, value;
            std::uint32_t colour;
          };
          // The best-move label is offset by mode, one label per mode. The score row's value
          // string is not written here.
          const Row rows[5] = {{r.removedLabel, r.removedString, kWhite},
                               {r.powerUpsLabel, r.powerUpsString, kWhite},
                               {r.bestMoveLabel + mode, r.bestMoveString, kWhite},
                               {r.scoreLabel, r.scoreString, kWhite},
                               {r.totalLabel, r.totalString, r.totalColour}};
          for (int i = 0; i < 5; ++i) {
            resultRows[i][0] = rows[i].label;
            resultRows[i][1] = rows[i].value;
            resultColours[i] = rows[i].colour;
          }
          resultCount = 5;
          resultsShown = 0;
          tallyDone = 0;
          stateTime = 0;
          subState = 1;
        }
      } else if (subState == 1) {
        stateTime += dt;
        if (stateTime >= 1) {
          stateTime = 0;
          subState = 2;
        }
      } else if (subState == 2) {
        // At 0.6 per second the count-up takes about 1.67 seconds, with a tick sound every 50 ms.
        stateTime += 0.6f * dt;
        play::SetNumberString(r.totalString, play::ClampedFloor(total * stateTime));
        if (g_tick50ms) PlayBoardSound(1);
        if (stateTime >= 1) {
          play::SetNumberString(r.totalString, play::ClampedFloor(total));
          subState = 3;
          // The burst sits below the last row: row count times the line height, plus burstTop.
          const float y = static_cast<float>(resultCount * g_fonts[0].lineHeight) + r.burstTop;
          g_effectsManager.BurstFlash(r.burstX, y, kWhite, 30, kEffectsLayerBoardAdditive);
          g_effectsManager.BurstFirework(r.burstX, y, kEffectsLayerBoardAdditive);
          PlayBoardSound(16);
        }
      }
      if (subState >= 1 && subState <= 3) UpdateResults(400, 150, dt, time);
      // A press before the rows exist (step 0) waits for them.
      if (g_leftButton == 1) {
        // A click in step 1 or 2 shows every row at once and sets the count to 0.9, so the total
        // finishes in about 0.17 seconds.
        if (subState == 1 || subState == 2) {
          subState = 2;
          stateTime = 0.9f;
          tallyDone = 1;
          resultsShown = static_cast<float>(resultCount);
        } else if (subState == 3) {
          // Marks bit 4 × shape + mode in this level's mask, one nibble per shape; mode 1 with
          // shape value 1 sets 0x20. The guards keep the slot inside both the mask range and the
          // save block.
          const int level = g_saveBlock[SaveSlot::Level];
          const int slot = SaveSlot::LevelMasks + level;
          if (r.recordsLevelMask && level >= 0 && slot <= SaveSlot::LevelMasksLast &&
              slot < SaveBlockSize() && mode >= 0 && mode < kGameModeCount &&
              (shape == Rect || shape == Hex)) {
            g_saveBlock[slot] |= (1 << mode) << (4 * shape);
          }
          g_saveBlock[SaveSlot::Level] += 1;
          // The floored level score is added in long long and clamped to the int32 range before it
          // is stored.
          const long long score = g_saveBlock[SaveSlot::Score] + play::ClampedFloor(levelScore);
          g_saveBlock[SaveSlot::Score] =
              static_cast<std::int32_t>(std::clamp<long long>(score, INT32_MIN, INT32_MAX));
          SaveProgress();
          play_shell::LeaveToMap(0, false);
        }
      }
      break;
    }

    default:
      break;
  }

  UpdatePowerUp(dt, time);
  // Input runs only while nothing holds the busy count, using the cursor flags taken before this
  // frame's lookup.
  if (busy <= 0) UpdateInput(cursorValid, cursorMoved);

  // Run modes glow at a fixed 0.5; other modes gain 0.1 per selected piece, reaching 1 at ten.
  selectionGlow = IsRunMode(mode) ? 0.5f : std::min(selectionCount() / 10.0f, 1.0f);

  if (levelState != Play) return;
  // A negative hintState -n places its arrow at index n - 1. Every 500 ms a sprite drops from it
  // at 25 pixels per second; hintState -3 starts at hintArrowX + 2 × hintArrowStep.
  if (hintState < 0 && g_tick500ms) {
    const int i = -hintState - 1;
    const BoardPlaceRoles& places = Roles().boardPlaces;
    const float position[2] = {places.hintArrowX + places.hintArrowStep * i, places.hintArrowY};
    const float velocity[2] = {0.0f, 25.0f};
    g_effectsManager.AddSprite(25, false, 1, position, nullptr, velocity, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1f,
                               0.1f, kWhite, 1);
  }
  ColumnPass(dt);
}

// Step 0 takes the unspent time as stateTime and doubles it into the bonus; with no timed play it
// skips to the wave. Step 1 drains 200 per second while elapsed fills the bar, so 30 seconds left
// gives a bonus of 60 and drains in 0.15 seconds. Step 2 runs the wave; step 3 fades the board and
// enters the results.
void CBoard::UpdateWonCountdown(float dt) {
  if (subState == 0) {
    if (play::TimedPlayOn()) {
      stateTime = timeLimit - elapsed;
      timeBonus = 2 * stateTime;
      subState = 1;
    } else {
      subState = 2;
    }
  } else if (subState == 1) {
    stateTime -= 200 * dt;
    elapsed += 200 * dt;
    PlayBoardSoundOnce(17);
    if (stateTime <= 0) {
      stateTime = 0;
      subState = 2;
      // A bonus of 10 or less is neither added nor shown.
      if (timeBonus > 10) {
        AddScore(timeBonus);
        g_effectsManager.BurstFirework(120, 20, kEffectsLayerBoardAdditive);
        std::string bonus = "+";
        bonus += std::to_string(static_cast<int>(timeBonus));
        const std::vector<WORD> g = play::TextGlyphs(bonus);
        const float position[2] = {120, 10};
        const float velocity[2] = {0, 0};
        if (!g.empty()) {
          g_effectsManager.AddText(g.data(), static_cast<int>(g.size()), 0, position, nullptr, velocity, 1.0f,
                                   1.0f, -0.2f, 0.0f, 0.0f, 0.2f, 0.0f, kWhite, 1);
        }
      }
    }
    // Every 100 ms a "+10" rises from the time bar at x 785, its y running from 185 to 535 with
    // the elapsed fraction. The nonzero-limit check keeps the division defined.
    if (g_tick100ms && timeLimit > 0) {
      const float position[2] = {785, elapsed / timeLimit * 350 + 185};
      play::RisingText("+10", 1, position, -40.0f, 0.7f, -0.2f);
    }
  } else if (subState == 2) {
    if (play::PieceWave(*this, dt)) {
      stateTime = 0;
      subState = 3;
      ClearSelection(true);
    }
  } else {
    stateTime = std::min(stateTime + dt, 1.0f);
    play_shell::ResetBackZoom();
    boardFade = stateTime;
    if (stateTime >= 1) {
      levelState = Results;
      subState = 0;
      stateTime = 0;
      play_shell::ClearTooltip();
      ClearSelection(true);
      Clear();
      AddTextEvent(Text, 400, 70, 43, 0, 1.0f, -1.0f, kWhite);
      AddTextEvent(Text, 400, 100, 47, 1, 1.0f, -1.0f, kWhite);
      resultsShown = 0;
      tallyDone = 0;
    }
  }
}
