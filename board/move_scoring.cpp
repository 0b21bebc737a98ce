// How a move pays off: the scoring of a finished group or chain with its charges, bombs, praise
// and combo, and the checks of the first frame on which the board has settled (cascades, the goal
// piece, the combo strikes, the special piece after a good move, the search for a move).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "board/play_internal.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/sound_manager.h"

namespace {

// Bit of Piece::flags set on a piece once a combo strike has chosen it, so that the later strikes
// of the same burst pick other pieces.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr std::uint8_t kFlagStrikeTarget = 0x01;
// Bit of Piece::flags set on pieces that have just landed in the run modes; SettledChecks clears
// it and looks for runs only through pieces that carry it.
constexpr std::uint8_t kFlagLanded = 0x04;

// Praise for a move or cascade of n pieces: the great text at n >= greatSize, otherwise the good
// text at n >= goodSize. The great check comes first, so a big move shows one text, not two.
// Either text asks SettledChecks for one special piece through spawnSpecial.
void Praise(CBoard& b, int n) {
  const BoardStringRoles& r = Roles().boardStrings;
  if (n >= b.greatSize) {
    b.AddTextEvent(BigText, 400, 300, r.praiseGreat, 0, r.praiseScale, 0.6f, kWhite);
    b.spawnSpecial = 1;
  } else if (n >= b.goodSize) {
    b.AddTextEvent(BigText, 400, 300, r.praiseGood, 0, r.praiseScale, 0.6f, kWhite);
    b.spawnSpecial = 1;
  }
}

// Up to 20 random cells are tried for one that passes `fits`; its coordinates, or false.
template <typename Fits>
bool RandomCell(CBoard& b, Fits fits, int& cx, int& cy) {
  // Each try picks a column and a row with rand(), so the same cell may come up twice, and after
  // 20 misses the caller gets false even if a fitting piece exists. The size check keeps rand() %
  // 0 from running on an empty board.
  for (int k = 0; k < 20 && b.columns > 0 && b.rows > 0; ++k) {
    cx = rand() % b.columns;
    cy = rand() % b.rows;
    const Piece* p = b.cells[cx][cy].piece;
    if (p && fits(*p)) return true;
  }
  return false;
}

// Adds one sprite with p's animation, colour and motion, but with the life, scale and rotation
// given, so the sparks can vary them.
void AddMeterSprite(const EffectSprite& p, const float* position, float life, float scale, float rotation) {
  g_effectsManager.AddSprite(p.animation, false, 0, position, nullptr, nullptr, life, scale, p.scaleSpeed,
                             rotation, p.rotationSpeed, p.fadeOut, p.fadeIn, p.colour,
                             kEffectsLayerBoardAdditive);
}

// The burst at the combo meter when the combo strikes fire: its fixed sprites, then the sparks,
// each of random life and scale, turned a little further round than the one before.
void ComboMeterEffects() {
  const ComboMeterRoles& r = Roles().comboMeter;
  const float meter[2] = {r.x, r.y};
  for (int i = 0; i < r.spriteCount; ++i) {
    const EffectSprite& p = r.sprites[i];
    AddMeterSprite(p, meter, p.life, p.scale, p.rotation);
  }
  const EffectSprite& spark = r.spark;
  for (int i = 0; i < r.sparkCount; ++i) {
    // With rand() up to 32767, this adds between 0 and about 1 to the base scale; the next line
    // adds between 0 and about 0.2 to the base life.
    const float scale = rand() / 32767.0f + spark.scale;
    const float life = rand() / 163835.0f + spark.life;
    AddMeterSprite(spark, meter, life, scale, spark.rotation - 0.5f * i);
  }
}

}  // namespace

// Scores the finished selection: a group, or in Chain mode a chain, of three or more pieces. It
// marks each piece Hit and sends its charge flight, sets off Chain bombs or board shake, adds 5·n²
// points in Chain or 4·n² otherwise, praises the move and moves the combo. For example, a group of
// 6 gives 4·36 = 144 points.
void CBoard::CompleteMove() {
  const int n = selectionCount();
  // Fewer than three selected pieces is no move, and the selection is left untouched.
  if (n < 3 || !cells) return;
  const BoardPlaceRoles& places = Roles().boardPlaces;
  if (g_soundOn && g_pSoundManager) {
    if (SoundSlot* slot = g_pSoundManager->Slot(14)) slot->PlayNextVoice(0);
  }

  bool layerHit = false;
  // Every selected piece is hit. layerHit records whether any of them sat on a cell of kind above
  // 1; it decides between raising and resetting the combo below.
  for (Piece* p : selection) {
    p->selected = 0;
    p->state = Hit;
    const int c = p->colourIndex;
    float threshold = 0;
    // A charge flight goes only for a colour that has a threshold in this mode, is not yet charged
    // up to it and is unlocked by the saved level, and only from a piece that is neither frozen
    // nor locked.
    if (c >= 0 && c < kPowerUpCount && ChargeThreshold(mode, c, threshold) && charges[c] < threshold &&
        !p->frozen && p->lock == 0 && IsPowerUpUnlocked(c)) {
      float centre[2];
      play::PieceCentre(*this, *p, centre);
      // The flight ends at the power-up's button.
      const bool chain = mode == Chain;
      // Chain mode has its own row of power-up buttons, so its flights end at different
      // coordinates.
      const float tx = chain ? places.chainChargeTargetX + places.chainChargeTargetStep * c
                             : places.chargeTargetX + places.chargeTargetStep * c;
      const float ty = chain ? places.chainChargeTargetY : places.chargeTargetY;
      AddEvent(EventTypes().chargeFlight, centre[0], centre[1], tx, ty, c, 0, 0);
    }
    const BoardCell* cell = CellAt(p->column, p->row);
    if (cell && cell->kind > 1) layerHit = true;
  }

  // Both are read before selection is cleared below; the pieces stay on the board in the Hit state
  // for StepPiece to handle.
  const Piece& first = *selection.front();
  const Piece& last = *selection.back();
  float points = 0;
  if (mode == Chain) {
    // A long chain explodes at its last piece. bombChainBig and over gives the big explosion with
    // shake 10; bombChainSmall and over gives the small one with a burst and shake 5. The big
    // check comes first, so only one of them fires.
    if (n >= bombChainBig) {
      PlayBoardSoundOnce(3);
      Explode(last.column, last.row, true);
      shakeAmplitude = 10;
    } else if (n >= bombChainSmall) {
      PlayBoardSoundOnce(2);
      Explode(last.column, last.row, false);
      float centre[2];
      play::PieceCentre(*this, last, centre);
      g_effectsManager.BurstExplosion(centre[0], centre[1], 0.7f, kEffectsLayerBoardAdditive);
      shakeAmplitude = 5;
    }
    // For example, a chain of 5 gives 5·25 = 125 points.
    points = 5.0f * n * n;
  } else {
    if (n >= greatSize) {
      PlayBoardSound(3);
      shakeAmplitude = 10;
    } else if (n >= goodSize) {
      PlayBoardSound(2);
      shakeAmplitude = 5;
    }
    points = 4.0f * n * n;
  }

  AddScore(points);
  float at[2];
  // The score text rises from 20 pixels above the chain's last piece or the group's first piece.
  play::PieceCentre(*this, mode == Chain ? last : first, at);
  at[1] -= 20;
  play::RisingText(std::to_string(static_cast<long long>(std::floor(points))), 0, at, -40.0f, 0.7f, -0.2f);

  Praise(*this, n);
  bestMove = std::max(bestMove, n);
  selection.clear();

  // A move that hit a layer cell raises the combo by one, up to 6, each step pitched an eighth
  // higher (combo 3 plays at 1.375). At 6, busy is raised and the selection cleared; SettledChecks
  // sees combo > 5 and fires the strikes. A move that hits no layer resets the combo, playing
  // sound 13 if one was running.
  if (layerHit) {
    if (combo < 6) {
      combo += 1;
      play::PlayPitched(21, 1.0f + 0.125f * combo);
      if (combo > 5) PlayBoardSound(23);
      const int comboHint = Roles().boardHints.combo;
      // The combo hint is queued only while its save slot is still 0, once the combo passes 2, and
      // while no dimming window is open.
      if (g_saveBlock[comboHint] == 0 && combo > 2 && !play_shell::DimmingWindowOpen()) {
        play_shell::QueueHint(1.0f, comboHint, false, true);
      }
      // The input waits for the strikes of the next settled frame, which give this count back.
      if (combo > 5) {
        busy += 1;
        combo = 6;
        ClearSelection(false);
      }
    }
    comboFlash = 1;
  } else {
    if (combo > 0) PlayBoardSound(13);
    combo = 0;
  }
}

// Runs when the board has come to rest, because ColumnPass calls it only while stable is 0. It
// refreshes the hover group, scores cascade runs, handles the goal piece, fires the combo strikes,
// makes the special piece and reshuffles when no move is left. The returns after runs or strikes
// set stable, so the remaining steps wait for the next settle once the new falls end.
void CBoard::SettledChecks() {
  if (!cells) return;
  // In Group mode, with nothing busy and no power-up chosen, the group under the cursor is
  // selected again, since the pieces under it may have changed.
  if (busy == 0 && mode == Group && selectedPowerUp == -1) FindGroup(cursorX, cursorY, false, false);

  bool runsFound = false;
  if (IsRunMode(mode)) {
    // Only pieces that are Idle and flagged as landed are checked, and the flag is cleared first,
    // so each landing is scored once. With cascade true, FindRuns marks the runs Hit and scores
    // them itself.
    for (int x = 0; x < columns; ++x) {
      for (int y = rows - 1; y >= 0; --y) {
        Piece* p = cells[x][y].piece;
        if (!p || p->state != Idle || !(p->flags & kFlagLanded)) continue;
        p->flags &= static_cast<std::uint8_t>(~kFlagLanded);
        bool scratch = false;
        if (FindRuns(x, y, scratch, true) > 2) runsFound = true;
      }
    }
  }

  // Runs extend the cascade and pitch its sound higher (a cascade of 2 plays at 2.5). A settle
  // with no runs praises the cascade length, records it as a best move and resets it to 0.
  if (runsFound) {
    cascadeCount += 1;
    PlayBoardSound(14);
    play::PlayPitched(Roles().boardSounds.cascade, 2.0f + 0.25f * cascadeCount);
  } else {
    Praise(*this, cascadeCount);
    bestMove = std::max(bestMove, cascadeCount);
    cascadeCount = 0;
  }

  // When no layers remain (0) and no cascade is running, the piece in the goal column's first row
  // becomes the goal. layersRemaining then goes to -1, so this happens only once. While it is -1,
  // the goal piece resting in the last row wins the level.
  Piece* goalEntry = PieceAt(goalColumn, goalFirstRow);
  Piece* goalArrival = PieceAt(goalColumn, goalLastRow);
  if (layersRemaining == 0 && !runsFound && goalEntry) {
    layersRemaining = -1;
    goalEntry->type = PieceTypes().goal;
    PlayBoardSound(5);
    if (g_saveBlock[SaveSlot::Level] == 0) play_shell::QueueHint(1.0f, Roles().boardHints.goal, false, true);
    float centre[2];
    play::CellCentre(*this, goalColumn, goalFirstRow, centre);
    g_effectsManager.BurstStar(centre[0], centre[1], kWhite, kEffectsLayerBoardAdditive);
    goalShown = 1;
  } else if (layersRemaining == -1 && goalArrival && goalArrival->type == PieceTypes().goal &&
             goalArrival->state == Idle) {
    ClearSelection(true);
    StopShine();
    // The Won state starts from time 0 and sub-state 0. The return skips the strikes, the special
    // piece and the move search.
    stateTime = 0;
    levelState = Won;
    subState = 0;
    PlayBoardSoundOnce(8);
    play::StopIfPlaying(9);
    play_shell::ClearTooltip();
    float centre[2];
    play::CellCentre(*this, goalColumn, goalLastRow, centre);
    const BoardPlaceRoles& places = Roles().boardPlaces;
    AddEvent(EventTypes().goalFlash, centre[0], centre[1], places.goalFlashWidth, places.goalFlashHeight, 0,
             0, 0);
    AddTextEvent(Text, 400, 300, 9, 0, places.goalTextScale, 1.0f, kWhite);
    return;
  } else if (runsFound) {
    stable = 1;
    return;
  }

  // combo > 5 is left only by CompleteMove, which raised busy. Here busy drops back and up to six
  // strikes fly, each to a different idle hittable piece that RandomCell finds. If no strike was
  // sent, the settle goes on to the later steps.
  if (combo > 5) {
    busy -= 1;
    combo = 0;
    int sent = 0;
    for (int strike = 0; strike < 6; ++strike) {
      PlayBoardSound(22);
      int cx = 0, cy = 0;
      const bool found = RandomCell(
          *this,
          [](const Piece& p) {
            return p.state == Idle && IsHittableType(p.type) && !(p.flags & kFlagStrikeTarget);
          },
          cx, cy);
      if (!found) continue;
      Piece* p = cells[cx][cy].piece;
      p->flags |= kFlagStrikeTarget;
      float to[2];
      play::PieceCentre(*this, *p, to);
      AddEvent(EventTypes().comboStrike, 101, 507, to[0], to[1], cx, cy, 1);
      ++sent;
    }
    ComboMeterEffects();
    if (sent > 0) {
      stable = 1;
      return;
    }
  }

  // One special piece per good or great move: a random free, idle, matchable piece becomes a
  // multi-strike with a chance of 201 in 1000, or otherwise a bomb, through the becomeSpecial
  // event. If 20 tries find no piece, the request is dropped.
  if (spawnSpecial) {
    spawnSpecial = 0;
    int cx = 0, cy = 0;
    if (RandomCell(
            *this,
            [](const Piece& p) {
              return p.state == Idle && IsMatchableType(p.type) && !p.frozen && p.lock == 0;
            },
            cx, cy)) {
      const int special = rand() % 1000 < 201 ? PieceTypes().multiStrike : PieceTypes().bomb;
      float centre[2];
      play::CellCentre(*this, cx, cy, centre);
      AddEvent(EventTypes().becomeSpecial, centre[0], centre[1], static_cast<float>(cx),
               static_cast<float>(cy), special, 0, 0);
    }
  }

  // FindMove returns 0 only when no match, no special piece and no charged power-up is left; that
  // starts the automatic reshuffle.
  if (FindMove() == 0) StartAutoReshuffle(true);
  ClearHint();
  stable = 1;
}
