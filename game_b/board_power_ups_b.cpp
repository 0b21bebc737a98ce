// Game B's lightning and reshuffle power-ups. The lightning's bolts leave the lightning button
// instead of a figure crossing the screen; the reshuffle shakes and flashes the board, recolours it
// in a diagonal sweep and shows the key-frame figure in front of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/device_callbacks.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/transitions.h"
#include "game_b/board_b.h"
#include "game_b/morpher.h"
#include "platform/d3dx9.h"

namespace {

// The number of strike attempts per lightning: each 0.1 s tick of phase 1 uses one, whether or not
// it finds a piece to hit.
constexpr int kLightningStrikes = 20;
// How many random cells one attempt tries; when all of them miss, that tick launches no bolt, so a
// crowded board can yield fewer than twenty bolts.
constexpr int kStrikeDraws = 20;
// Piece flag set on a piece once a bolt is aimed at it, so later draws in this lightning skip that
// piece.
constexpr std::uint8_t kStrikeTarget = 0x01;
constexpr float kButtonX = 285.0f, kButtonY = 570.0f;  // the lightning button, where the bolts start
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr BYTE kLayer = 32;

// A bolt from the lightning button to the piece in cell (cx, cy); false when it cannot be made.
bool LaunchBolt(CBoard& b, Piece& target, int cx, int cy) {
  BoardEvent* e = new (std::nothrow) BoardEvent();
  if (!e) return false;
  e->sprite.Reset();
  e->type = EventTypes().lightningStrike;
  e->startX = e->x = kButtonX;
  e->startY = e->y = kButtonY;
  // The target is kept in screen coordinates: the piece's board position plus the board's origin
  // and draw offset, matching the button point the bolt starts from.
  e->targetX = target.x + b.originX + b.drawOffsetX;
  e->targetY = target.y + b.originY + b.drawOffsetY;
  // Random bend of the bolt's path on each axis; with a RAND_MAX of 32767 each spans -100 to 100.
  e->arcX = rand() / 163.835f - 100.0f;
  e->arcY = rand() / 163.835f - 100.0f;
  e->slot = g_effectsManager.StartTrail(0, 15, 4.5f);
  e->valueA = cx;
  e->valueB = cy;
  e->clock = 0;
  const float dx = e->targetX - kButtonX, dy = e->targetY - kButtonY;
  // Flight time is the distance at 800 pixels per second plus a random delay of up to 0.4 s (with
  // a RAND_MAX of 32767); for example, a target 400 pixels away takes 0.5 to 0.9 s.
  e->duration = std::sqrt(dx * dx + dy * dy) / 800.0f + rand() / 81917.5f;
  e->sprite.Set(21, static_cast<int>(kButtonX), static_cast<int>(kButtonY));
  e->sprite.frame = 0;
  e->sprite.colour = 0xFF8EE3FF;
  // The bolt counts towards busy while it flies, and the selection is cleared before the event
  // joins the list.
  b.busy += 1;
  b.ClearSelection(true);
  try {
    b.events.push_back(e);
  } catch (const std::bad_alloc&) {
    // The event that would have given the count back is gone with it.
    b.busy -= 1;
    delete e;
    return false;
  }
  return true;
}

}  // namespace

// Phase 0 waits for a stable board, holds the refill and arms twenty attempts; phase 1 makes one
// attempt per tick; phase 2 waits a second, then releases the refill and ends the power-up.
void UpdateLightningB(CBoard& b, float dt) {
  if (b.powerUpPhase == 0) {
    if (!b.stable) return;
    SetRefillHeld(b, true);
    b.powerUpTimer = 1;
    b.powerUpPhase = 1;
    b.powerUpX = kLightningStrikes;
    return;
  }
  if (b.powerUpPhase == 1) {
    // The timer starts at 1 and falls by 10 per second, so an attempt comes every 0.1 s; a long
    // frame still makes only one attempt.
    b.powerUpTimer -= 10 * dt;
    if (b.powerUpTimer > 0) return;
    b.powerUpX -= 1;
    b.powerUpTimer = 1;
    Piece* found = nullptr;
    int cx = 0, cy = 0;
    for (int k = 0; k < kStrikeDraws && b.cells && b.columns > 0 && b.rows > 0; ++k) {
      cx = rand() % b.columns;
      cy = rand() % b.rows;
      Piece* p = b.cells[cx][cy].piece;
      if (p && p->state == Idle && !p->selected && IsHittableType(p->type) && !(p->flags & kStrikeTarget)) {
        found = p;
        break;
      }
    }
    if (found) {
      PlayBoardSoundOnce(24);
      found->flags |= kStrikeTarget;
      LaunchBolt(b, *found, cx, cy);
      // A spark at the button on every second attempt, judged by the count still left, and only
      // when a piece was found.
      if (b.powerUpX % 2 == 0) {
        const float at[2] = {kButtonX, kButtonY};
        g_effectsManager.AddSprite(24, false, 0, at, nullptr, nullptr, 0.5f, 1.3f, 4.0f, 0.0f, 0.0f, 0.05f,
                                   0.02f, kWhite, kLayer);
      }
    }
    if (b.powerUpX <= 0) {
      b.powerUpTimer = 1;
      b.powerUpPhase = 2;
    }
    return;
  }
  // Phase 2: a second's wait, then the refill runs again.
  b.powerUpTimer -= dt;
  if (b.powerUpTimer > 0) return;
  b.powerUpTimer = 0;
  b.StartShine();
  SetRefillHeld(b, false);
  FinishPowerUp(b);
}

void UpdateReshuffleB(CBoard& b, float dt) {
  // The morpher advances every frame in every phase, so the figure keeps moving while the board
  // shakes.
  g_morpher.Update(dt);
  if (b.powerUpPhase == 0) {
    // The shaking builds up; nothing waits for the board to settle yet.
    b.powerUpTimer += 1.2f * dt;
    // Phase 0 ramps the shake from 0 to 5 pixels over about 0.83 s (1 / 1.2).
    if (b.powerUpTimer >= 1) {
      b.powerUpTimer = 1;
      b.powerUpPhase = 1;
      PlayBoardSound(22);
    }
    b.shakeAmplitude = 5 * b.powerUpTimer;
    return;
  }
  if (b.powerUpPhase == 1) {
    if (g_effectsOn) {
      // One flash per frame at a random point; with a RAND_MAX of 32767, x spans 100 to 700 and y
      // spans 100 to 500.
      const float x = rand() / 54.611668f + 100.0f;
      const float y = rand() / 81.9175f + 100.0f;
      g_effectsManager.BurstFlash(x, y, kWhite, 30, kLayer);
    }
    b.powerUpTimer -= dt;
    b.shakeAmplitude = 5;
    // Phase 1 lasts at least the one second left on the timer, and longer until the board is
    // stable.
    if (b.powerUpTimer > 0 || !b.stable) return;
    b.powerUpTimer = 1;
    b.powerUpPhase = 2;
    for (int x = 0; b.cells && x < b.columns; ++x) {
      for (int y = 0; y < b.rows; ++y) {
        Piece* p = b.cells[x][y].piece;
        // Only playable cells holding an unfrozen, unlocked colour piece are recoloured.
        if (!b.cells[x][y].playable || !p || !IsColourType(p->type) || p->frozen || p->lock > 0) continue;
        // The delay grows with x + y, so the recolour sweeps diagonally away from cell (0, 0); for
        // example, cell (2, 3) starts after 1.5 s.
        p->timer = 0.3f * x + 0.3f * y;
        p->state = Recolour;
      }
    }
    const float centre[2] = {400.0f, 300.0f};
    g_effectsManager.AddSprite(11, false, 0, centre, nullptr, nullptr, 0.7f, 3.0f, 8.0f, 0.0f, 0.6f, 0.3f,
                               0.05f, 0xFFAAAAFF, kLayer);
    g_effectsManager.AddSprite(11, false, 0, centre, nullptr, nullptr, 0.7f, 3.5f, 4.0f, 0.0f, -0.8f, 0.3f,
                               0.05f, 0xFFAAAAFF, kLayer);
    return;
  }
  b.powerUpTimer -= 1.2f * dt;
  // The shake fades with the timer over about 0.83 s; max keeps it from going negative on the last
  // frame.
  b.shakeAmplitude = 5 * std::max(b.powerUpTimer, 0.0f);
  if (b.powerUpTimer > 0) return;
  b.powerUpTimer = 0;
  b.StartShine();
  FinishPowerUp(b);
  PlayBoardSound(3);
  g_effectsManager.BurstFlash(400, 300, kWhite, 100, kLayer);
  // The last frame leaves a shake of 10 pixels, twice the sustained amplitude.
  b.shakeAmplitude = 10;
}

void RenderReshuffleB(CBoard& b, float time) {
  // s sets how much of the figure and glow is shown: it is full in phase 1 and follows the timer
  // otherwise, so it grows in phase 0 and shrinks in phase 2.
  const float s = b.powerUpPhase == 1 ? 1.0f : std::clamp(b.powerUpTimer, 0.0f, 1.0f);
  const CSpriteBank& bank = g_effectsManager.Bank();
  if (g_pSprite && bank.IsLoaded()) {
    CSpriteInstance glow;
    glow.Set(11, 0, 0);
    glow.frame = 2;
    // The alpha byte comes from s over white; for example, s = 0.5 gives 127.
    glow.colour = (static_cast<DWORD>(s * 255) << 24) | 0xFFFFFF;
    const D3DXVECTOR2 at(400.0f, 300.0f);
    D3DXMATRIX transform;
    // The glow's scale runs from 1 to 3 with s, and it turns at 0.5 radians per second about the
    // screen point (400, 300).
    D3DXMatrixAffineTransformation2D(&transform, 2 * s + 1, nullptr, time * 0.5f, &at);
    g_pSprite->SetTransform(&transform);
    glow.Draw(bank);
    g_pSprite->SetTransform(&g_identityMatrix);
  }
  IDirect3DDevice9* device = b.device;
  if (!device) return;
  // The figure is drawn in 3D through the page-transition camera, with its world scaled evenly by
  // 1.2 s; Restore2DRenderStates puts back the states the 2D drawing after it needs.
  SetPageTransitionCamera(device, true);
  D3DXMATRIX world;
  D3DXMatrixScaling(&world, 1.2f * s, 1.2f * s, 1.2f * s);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, g_morpher.GetTexture());
  g_morpher.Render();
  Restore2DRenderStates(device);
}
