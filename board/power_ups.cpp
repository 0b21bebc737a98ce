// Special pieces and power-ups: stones breaking beside a removal, explosions, starting a power-up
// on its target, running it frame by frame and drawing its targeting marker.
#include <algorithm>
#include <cstdlib>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "platform/d3dx9.h"

namespace {

// Strikes per lightning, random cell draws allowed per strike, and the column flag bit that holds
// the refill.
constexpr int kLightningStrikes = 20;
constexpr int kStrikeDraws = 20;
constexpr std::uint8_t kRefillHeld = 0x02;

}  // namespace

// Hits each idle stone beside the cell, using the neighbour table for column x, and returns how
// many were hit.
int CBoard::BreakStonesAround(int x, int y) {
  int count = 0;
  const NeighbourStep* table = NeighbourTable(x, count);
  int hit = 0;
  for (int i = 0; i < count; ++i) {
    Piece* p = PieceAt(x + table[i].dx, y + table[i].dy);
    if (p && IsStoneType(p->type) && p->state == Idle) {
      p->state = Hit;
      p->timer = 0.001f;
      ++hit;
    }
  }
  return hit;
}

// Returns 0 for a missing or empty cell, and the centre piece itself is never hit. A big blast
// first runs a small blast from each neighbour, hitting its own neighbours, and only then hits
// that neighbour. Pieces already hit are skipped, and the inner blasts' hits are not counted in
// the result. Stones get a 0.001 timer; bombs and multi-strikes get 1.
int CBoard::Explode(int x, int y, bool big) {
  const BoardCell* centre = CellAt(x, y);
  if (!centre || centre->kind == 0 || !centre->piece) return 0;
  if (big) {
    g_effectsManager.BurstExplosion(centre->piece->x + originX + drawOffsetX,
                                    centre->piece->y + originY + drawOffsetY, 1.0f, 32);
  }
  int count = 0;
  const NeighbourStep* table = NeighbourTable(x, count);
  int hit = 0;
  for (int i = 0; i < count; ++i) {
    const int nx = x + table[i].dx, ny = y + table[i].dy;
    if (!InGrid(nx, ny)) continue;
    if (big) Explode(nx, ny, false);
    Piece* p = cells[nx][ny].piece;
    if (!p || p->type < 0 || p->type > PieceTypes().block || p->state != Idle) continue;
    p->state = Hit;
    if (IsStoneType(p->type)) {
      p->timer = 0.001f;
    } else if (p->type == PieceTypes().bomb || p->type == PieceTypes().multiStrike) {
      p->timer = 1.0f;
    }
    ++hit;
  }
  return hit;
}

// Timer and phase reset before the target is checked, so they reset even when it returns false. An
// unknown id returns true without raising busy or setting activePowerUp.
bool CBoard::StartPowerUp(int powerUp, int x, int y) {
  powerUpTimer = 0;
  powerUpPhase = 0;
  const Piece* target = PieceAt(x, y);
  switch (powerUp) {
    case DestroyOne:
      if (!target || target->type == PieceTypes().goal || target->type == PieceTypes().placeholder)
        return false;
      break;
    case BombPowerUp:
      if (!target || !IsMatchableType(target->type)) return false;
      break;
    case Lightning:
      break;
    case Reshuffle:
      if (IsRunMode(mode)) PregenerateColours();
      // The edition's figure plays its reshuffle frames.
      Hooks().beginReshuffleFigure();
      break;
    default:
      // Not a power-up: nothing to start, and no busy count that nothing would give back.
      return true;
  }
  activePowerUp = powerUp;
  powerUpX = x;
  powerUpY = y;
  busy += 1;
  powerUpsUsed += 1;
  PlayBoardSound(11);
  ClearSelection(true);
  return true;
}

// Sets or clears the held-refill bit in every column; nothing happens without column flags.
void SetRefillHeld(CBoard& b, bool held) {
  if (!b.columnFlags) return;
  for (int x = 0; x < b.columns; ++x) {
    if (held) {
      b.columnFlags[x] |= kRefillHeld;
    } else {
      b.columnFlags[x] &= static_cast<std::uint8_t>(~kRefillHeld);
    }
  }
}

// Gives back the busy count raised when the power-up started, and frees the slot.
void FinishPowerUp(CBoard& b) {
  b.busy -= 1;
  b.activePowerUp = -1;
}

namespace {

// Phase 2 of the lightning and the reshuffle: a second's wait, then the refill runs again.
void EndStorm(CBoard& b, float dt) {
  // Phase 1 leaves the timer at 1, so the wait lasts one second.
  b.powerUpTimer -= dt;
  if (b.powerUpTimer > 0) return;
  b.powerUpTimer = 0;
  b.StartShine();
  SetRefillHeld(b, false);
  FinishPowerUp(b);
}

}  // namespace

void CBoard::UpdatePowerUp(float dt, float /*time*/) {
  switch (activePowerUp) {
    case DestroyOne: {
      // At double speed the destroy fires after half a second.
      powerUpTimer += 2 * dt;
      if (powerUpTimer < 1) return;
      // The piece is looked up again now: the refill may have moved or removed the one targeted,
      // and an explosion may have taken it meanwhile (it is not hit a second time).
      Piece* p = PieceAt(powerUpX, powerUpY);
      if (p && p->state != Vanishing && p->type != PieceTypes().goal && p->type != PieceTypes().placeholder) {
        p->state = Hit;
        p->flags |= 0x02;
      }
      const float sx = CellPixelX(powerUpX) + originX + drawOffsetX;
      const float sy = CellPixelY(powerUpX, powerUpY) + originY + drawOffsetY;
      const BoardMarkRoles& marks = Roles().boardMarks;
      g_effectsManager.BurstFlash(sx, sy, marks.powerUpFlash, 40, 32);
      if (marks.powerUpHitBurst) g_effectsManager.BurstHit(sx, sy, marks.powerUpFlash, 32);
      shakeAmplitude = 10;
      PlayBoardSound(10);
      FinishPowerUp(*this);
      return;
    }
    case BombPowerUp:
      // The bomb fires after one second: the selection is cleared without its flag, then a big
      // explosion centred on the target.
      powerUpTimer += dt;
      if (powerUpTimer < 1) return;
      ClearSelection(false);
      Explode(powerUpX, powerUpY, true);
      shakeAmplitude = 10;
      PlayBoardSound(4);
      FinishPowerUp(*this);
      return;
    case Lightning:
      Hooks().updateLightning(*this, dt);
      return;
    case Reshuffle:
      Hooks().updateReshuffle(*this, dt);
      return;
    default:
      return;
  }
}

// Phase 0 waits for a stable board, holds the refill, stores the strike count in powerUpX and
// starts the figure. Phase 1 spends one strike every 0.1 seconds, so 20 strikes take about two
// seconds. If the figure is gone, it jumps to phase 2.
void CBoard::UpdateLightningStrikes(float dt) {
  if (powerUpPhase == 0) {
    if (!stable) return;
    SetRefillHeld(*this, true);
    powerUpTimer = 1;
    powerUpPhase = 1;
    powerUpX = kLightningStrikes;
    AddEvent(LightningActor, 400, 700, 400, -200, 0, 0, 0);
  } else if (powerUpPhase == 1) {
    powerUpTimer -= 10 * dt;
    if (powerUpTimer > 0) return;
    powerUpTimer = 1;
    const BoardEvent* figure = FindEvent(LightningActor);
    if (!figure) {
      powerUpPhase = 2;
      return;
    }
    powerUpX -= 1;
    const float fx = figure->x, fy = figure->y;
    Piece* found = nullptr;
    int cx = 0, cy = 0;
    // Up to 20 random cells are drawn. The first idle, unselected piece in the type range without
    // flag 0x01 is struck; a strike that finds nothing is still spent.
    for (int k = 0; k < kStrikeDraws && cells && columns > 0 && rows > 0; ++k) {
      cx = rand() % columns;
      cy = rand() % rows;
      Piece* p = cells[cx][cy].piece;
      if (p && p->state == Idle && !p->selected && p->type >= 0 && p->type <= PieceTypes().block &&
          !(p->flags & 0x01)) {
        found = p;
        break;
      }
    }
    if (found) {
      PlayBoardSoundOnce(25);
      // The flag keeps the same piece from being drawn again during this storm.
      found->flags |= 0x01;
      AddEvent(LightningStrike, fx, fy, found->x + originX + drawOffsetX, found->y + originY + drawOffsetY,
               cx, cy, 0);
      if (g_effectsOn) {
        const float position[2] = {fx, fy};
        // With RAND_MAX 32767, spin spans [-2, 2] and rotation spans [0, π].
        const float spin = rand() / 8191.75f - 2.0f;
        const float rotation = rand() / 10430.06f;
        g_effectsManager.AddSprite(5, false, 0, position, nullptr, nullptr, 1.0f, 9.0f, -3.0f, rotation, spin,
                                   0.1f, 0.02f, 0xFFFF8A00, 32);
      }
    }
    if (powerUpX <= 0) {
      powerUpTimer = 1;
      powerUpPhase = 2;
    }
  } else {
    EndStorm(*this, dt);
  }
}

// Phase 0 waits for a stable board and holds the refill. After 0.1 seconds, each playable,
// unfrozen, unlocked colour piece is set to recolour with timer [0, 2) + 0.4x, so the sweep runs
// left to right; column 5 starts between 2 and 4. Phase 2 follows at once.
void CBoard::UpdateReshuffleSweep(float dt) {
  if (powerUpPhase == 0) {
    if (!stable) return;
    SetRefillHeld(*this, true);
    powerUpTimer = 1;
    powerUpPhase = 1;
    AddEvent(ReshuffleActor, -200, 300, 1000, 300, 0, 0, 0);
  } else if (powerUpPhase == 1) {
    powerUpTimer -= 10 * dt;
    if (powerUpTimer > 0) return;
    powerUpTimer = 1;
    powerUpPhase = 2;
    for (int x = 0; cells && x < columns; ++x) {
      for (int y = 0; y < rows; ++y) {
        Piece* p = cells[x][y].piece;
        if (!cells[x][y].playable || !p || !IsColourType(p->type) || p->frozen || p->lock > 0) continue;
        p->timer = rand() / 16383.5f + 0.4f * x;
        p->state = Recolour;
      }
    }
  } else {
    EndStorm(*this, dt);
  }
}

// Only destroy and bomb draw a marker here; the reshuffle draws through the edition hook. The
// scale falls from 3 to 1 as the timer goes from 0 to 1, and the alpha is full from one third on.
// The destroy marker turns from 0.6 to -0.4 radians, while the bomb marker slides in from 100 left
// and 150 up.
void CBoard::RenderPowerUpTarget(float time) {
  if (activePowerUp == Reshuffle) {
    Hooks().renderReshuffle(*this, time);
    return;
  }
  if (activePowerUp != DestroyOne && activePowerUp != BombPowerUp) return;
  if (!interfaceBank || !interfaceBank->IsLoaded() || !g_pSprite) return;
  const float s = std::clamp(powerUpTimer, 0.0f, 1.0f);
  const float scale = 2 * (1 - s) + 1;
  D3DXVECTOR2 position(CellPixelX(powerUpX) + originX + drawOffsetX,
                       CellPixelY(powerUpX, powerUpY) + originY + drawOffsetY);
  float rotation = 0;
  CSpriteInstance marker;
  marker.Set(Roles().boardMarks.powerUpMarker, 0, 0);
  if (activePowerUp == DestroyOne) {
    marker.frame = 0;
    rotation = 0.6f - s;
  } else {
    marker.frame = 1;
    position.x -= 100 * (1 - s);
    position.y -= 150 * (1 - s);
  }
  const DWORD alpha = static_cast<DWORD>(std::min(3 * s, 1.0f) * 255);
  marker.colour = (alpha << 24) | 0xFFFFFF;
  D3DXMATRIX transform;
  D3DXMatrixAffineTransformation2D(&transform, scale, nullptr, rotation, &position);
  g_pSprite->SetTransform(&transform);
  marker.Draw(*interfaceBank);
  // The identity transform is restored so later sprites are not drawn with the marker's transform.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pSprite->SetTransform(&identity);
}
