// Drawing of the play screen: the board under its own translation and shake (borders, cells,
// pieces, additive glows, chain links, the held piece), then the results panel, the HUD, the
// effects, the power-up cursor and the results figures. One sprite batch per frame: the sprite is
// flushed only before a change of blending or of the world transform and before the results veil.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/board_draw.h"
#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "platform/d3dx9.h"
#include "scenes/back.h"

namespace board_draw {

std::uint32_t Alpha(float a, std::uint32_t rgb) {
  if (!(a > 0.0f)) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  return (static_cast<std::uint32_t>(a * 255.0f) << 24) | (rgb & 0xFFFFFFu);
}

void SetTransform(float s, float r, float tx, float ty) {
  D3DXMATRIX m;
  const D3DXVECTOR2 t(tx, ty);
  D3DXMatrixAffineTransformation2D(&m, s, nullptr, r, &t);
  g_pSprite->SetTransform(&m);
}

void ResetTransform() {
  g_pSprite->SetTransform(&g_identityMatrix);
}

void Picture(const CSpriteBank& bank, int animation, int frame, int x, int y, std::uint32_t colour) {
  CSpriteInstance sprite;
  sprite.Set(animation, x, y);
  sprite.frame = frame;
  sprite.colour = colour;
  sprite.Draw(bank);
}

void Transformed(const CSpriteBank& bank, int animation, int frame, float s, float r, float tx, float ty,
                 std::uint32_t colour) {
  SetTransform(s, r, tx, ty);
  Picture(bank, animation, frame, 0, 0, colour);
  ResetTransform();
}

}  // namespace board_draw

using namespace board_draw;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kPieceAnimationBase = 12;
constexpr int kGlowAnimation = 10;
constexpr int kLockAnimation = 11;

// The piece picture of a colour type, or -1 for any other type.
int PieceAnimation(int type) {
  return IsColourType(type) ? kPieceAnimationBase + type : -1;
}

// The level whose artefact is shown: the save block's level count.
int ArtefactLevel() {
  return g_saveBlock[SaveSlot::Level];
}

void SetBlend(IDirect3DDevice9* device, DWORD destination) {
  g_pSprite->Flush();
  if (!device) return;
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, destination);
}

// Radius factor of the bomb's blast area.
float BlastRadius(int shape) {
  return shape == Hex ? 4.0f : 3.5f;
}

}  // namespace

// The artefact picture of level `level`: one image rectangle of the background bank, drawn centred
// at (x, y). Every link of the look-up comes from the file and is checked: a missing animation,
// frame, piece or rectangle draws nothing.
static void DrawArtefactCentred(const CSpriteBank* bank, int level, float x, float y, std::uint32_t colour) {
  if (!bank || level < 0) return;
  const Composite* c = bank->GetAnimationComposite((level / 12) % 2 * 2 + 3, (level / 3) % 4);
  const int index = level % 3;
  if (!c || index >= static_cast<int>(c->pieces.size())) return;
  const SpritePiece* piece = bank->GetPiece(c->pieces[static_cast<std::size_t>(index)]);
  const ImageRect* rect = piece ? bank->GetImageRect(piece->imageRect) : nullptr;
  if (!rect || rect->textureIndex < 0 || rect->textureIndex >= bank->Textures().Count()) return;
  const D3DXVECTOR3 position(x - rect->width * 0.5f, y - rect->height * 0.5f, 0.0f);
  g_pSprite->Draw(bank->Textures().GetTexture(rect->textureIndex), &rect->source, nullptr, &position, colour);
}

void CBoard::Render(float time) {
  if (!g_pSprite) return;
  const float f = boardFade;
  const CSpriteBank& bank = spriteBank;
  const CSpriteBank& fx = g_effectsManager.Bank();

  // 1. The board draws in its own coordinates and moves with the shake.
  g_pSprite->Flush();
  if (device) {
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, drawOffsetX + shakeX, drawOffsetY + shakeY, 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
  }

  if (levelState != Results && cells) {
    // 3. Borders: all of them with effects on, else only the second half of the list.
    const std::uint32_t borderColour = Alpha(std::max(0.0f, 2.0f * (1.0f - f) - 1.0f));
    const std::size_t firstBorder = g_effectsOn == 1 ? 0 : borders.size() / 2;
    for (std::size_t i = firstBorder; i < borders.size(); ++i) {
      if (!borders[i]) continue;
      borders[i]->colour = borderColour;
      borders[i]->Draw(bank);
    }

    // The cell order of every pass: row by row; in a hexagonal board the even columns of a row
    // first, then the odd ones, which sit half a row lower and overlap them.
    auto forEachCell = [this](auto&& visit) {
      for (int y = 0; y < rows; ++y) {
        if (shape == Hex) {
          for (int x = 0; x < columns; x += 2) visit(x, y);
          for (int x = 1; x < columns; x += 2) visit(x, y);
        } else {
          for (int x = 0; x < columns; ++x) visit(x, y);
        }
      }
    };

    // 4. Cells, their shine and the goal column's glow.
    forEachCell([&](int x, int y) {
      const BoardCell& cell = cells[x][y];
      if (cell.kind == 0) return;
      const int qx = Trunc(CellPixelX(x)), qy = Trunc(CellPixelY(x, y));
      Picture(bank, cellAnimationBase, cell.kind - 1, qx, qy, Alpha(1.0f - f));
      if (cell.shineDelay > 0.0f && cell.shineDelay <= 1.0f)
        Picture(bank, cellAnimationBase, 4, qx, qy, Alpha((1.0f - f) * cell.shineDelay));
      if (goalShown && x == goalColumn && y <= goalLastRow)
        Picture(bank, cellAnimationBase, 4, qx, qy,
                Alpha((1.0f - f) * (0.5f + 0.1f * std::sin(4.0f * time)) * goalGlow, 0xFFB233u));
    });

    // 5. Pieces.
    forEachCell([&](int x, int y) {
      const BoardCell& cell = cells[x][y];
      const Piece* p = cell.piece;
      if (cell.kind == 0 || !p) return;
      const float a = std::max(0.0f, p->opacity);
      const float s = std::max(0.0f, p->entryScale);
      const float px = originX + p->x, py = originY + p->y;
      const bool vanishing = p->state == Vanishing;
      const int pieceAnim = PieceAnimation(p->type);
      if (pieceAnim >= 0) {
        if (vanishing || p->state == Swapping) return;
        if (p->selected && p->lock == 0 && !p->frozen) {
          SetTransform(s, 0.2f * std::sin(8.0f * p->selectedTime), px + selectionGlow * p->jitterX,
                       py + selectionGlow * p->jitterY);
          Picture(bank, pieceAnim, 0, 0, 0, 0xFFFFFFFFu);
          Picture(bank, pieceAnim, 1, 0, 0, Alpha(p->highlight));
          ResetTransform();
          return;
        }
        const std::uint32_t colour = Alpha((1.0f - f) * a);
        const bool scaled = s < 1.0f;
        const int dx = scaled ? 0 : Trunc(px), dy = scaled ? 0 : Trunc(py);
        if (scaled) SetTransform(s, 0.0f, px, py);
        if (p->lock > 0) Picture(bank, kLockAnimation, 2 * p->lock - 2, dx, dy, colour);
        Picture(bank, pieceAnim, 0, dx, dy, colour);
        if (p->highlight > 0.0f) Picture(bank, pieceAnim, 1, dx, dy, Alpha(p->highlight));
        if (p->lock > 0) Picture(bank, kLockAnimation, 2 * p->lock - 1, dx, dy, colour);
        if (scaled) ResetTransform();
        if (p->frozen) Picture(bank, cellAnimationBase + 2, 0, Trunc(p->x), Trunc(p->y), 0xFFFFFFFFu);
        return;
      }
      switch (KindOf(p->type)) {
        case PieceKind::Wildcard: {
          if (vanishing) return;
          const float b = std::max(0.0f, (1.0f - f) * p->opacity);
          const float ring = (1.0f - f) * b * (p->selected ? 1.0f : 0.5f);
          // The wildcard's own picture holds its overlay (0) and its ring (1).
          const int wildcardAnimation = kPieceAnimationBase + p->type;
          Transformed(bank, wildcardAnimation, 1, s, time, px, py, Alpha(ring));
          // The colour it shows: the cycle blends one colour of the permutation into the next.
          const float k = std::floor(p->wildcardCycle);
          const float u = p->wildcardCycle - k;
          if (colourCount > 0 && colourCount <= 10 && k >= 0.0f && k < 10.0f) {
            const int first = static_cast<int>(k);
            const int second = (first + 1) % colourCount;
            Transformed(bank, PieceAnimation(colourPermutation[first]), 0, 0.6f * s, 0.0f, px, py,
                        Alpha((1.0f - u) * b));
            Transformed(bank, PieceAnimation(colourPermutation[second]), 0, 0.6f * s, 0.0f, px, py,
                        Alpha(u * b));
          }
          Transformed(bank, wildcardAnimation, 0, s, 0.0f, px, py, Alpha((1.0f - f) * b));
          return;
        }
        case PieceKind::Stone:
        case PieceKind::FixedStone:
          if (vanishing) return;
          Picture(bank, cellAnimationBase + 1, p->type == PieceTypes().stone ? 0 : 1, Trunc(p->x),
                  Trunc(p->y), Alpha((1.0f - f) * a));
          return;
        case PieceKind::Block:
          if (vanishing) return;
          Picture(bank, cellAnimationBase + 4, 0, Trunc(p->x), Trunc(p->y), Alpha(1.0f - f));
          return;
        case PieceKind::Bomb:
        case PieceKind::MultiStrike:
        case PieceKind::TimeBonus: {
          const int anim = kPieceAnimationBase + p->type;
          Transformed(bank, anim, 1, 1.3f, 0.5f * time, px, py, Alpha(0.8f * (1.0f - f) * a));
          Picture(bank, anim, 0, Trunc(px), Trunc(py), Alpha(vanishing ? a : 1.0f - f));
          return;
        }
        case PieceKind::Goal:
          if (levelState != Intro && levelState != Play) return;
          Transformed(bank, kGlowAnimation, 0, 1.2f, time / 5.0f, px, py, Alpha(p->opacity));
          DrawArtefactCentred(&g_back.bank, ArtefactLevel(), px, py, Alpha(p->opacity));
          return;
        default:
          return;
      }
    });

    const float blast = BlastRadius(shape);
    // 6. Additive glows while the level runs.
    if (levelState == Intro || levelState == Play) {
      SetBlend(device, D3DBLEND_ONE);
      forEachCell([&](int x, int y) {
        const BoardCell& cell = cells[x][y];
        const Piece* p = cell.piece;
        if (cell.kind == 0 || !p) return;
        const float px = originX + p->x, py = originY + p->y;
        if (IsMatchableType(p->type) && p->state == Idle && p->highlight > 0.0f)
          Transformed(bank, kGlowAnimation, 0, 1.1f, time / 5.0f, px, py, Alpha(p->highlight));
        if (p->type == PieceTypes().goal)
          Picture(fx, 25, 0, Trunc(px), Trunc(py + 20.0f + 3.0f * std::sin(6.0f * time)),
                  Alpha(0.4f * goalGlow));
        if (p->type == PieceTypes().bomb && p->highlight > 0.0f)
          Transformed(fx, 24, 1, blast + 0.1f * std::sin(4.0f * time), 0.0f, px, py,
                      Alpha(((std::sin(time) + 1.0f) * 0.2f + 0.4f) * p->highlight));
      });
      const int count = selectionCount();
      if (mode == Chain && count > 0 && count >= bombChainSmall && selection.back()) {
        const Piece* last = selection.back();
        const float px = originX + last->x, py = originY + last->y;
        if (count >= bombChainBig) Transformed(fx, 7, 0, 0.7f, 0.25f * time, px, py, 0x88FFFFFFu);
        const float radius = count < bombChainBig ? blast * 0.5f : blast;
        Transformed(fx, 24, 1, radius + 0.1f * std::sin(4.0f * time), 0.0f, px, py,
                    Alpha((std::sin(time) + 1.0f) * 0.2f + 0.4f));
      }
      SetBlend(device, D3DBLEND_INVSRCALPHA);
    }

    // 7. Chain links, bobbing towards the next piece.
    if (mode == Chain && selectionCount() > 1) {
      for (std::size_t k = 0; k + 1 < selection.size(); ++k) {
        const Piece* a = selection[k];
        const Piece* b = selection[k + 1];
        if (!a || !b) continue;
        const float angle = -std::atan2(a->x - b->x, a->y - b->y) - kPi / 2.0f;
        float dx = b->x - a->x, dy = b->y - a->y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
          dx /= length;
          dy /= length;
        }
        const float bob = 4.0f * std::fabs(std::sin(4.0f * time));
        Transformed(bank, kGlowAnimation, 2, 1.0f, angle, originX + a->x + bob * dx,
                    originY + a->y + bob * dy, 0xFFFFFFFFu);
      }
    }

    // 8. The held piece follows the mouse.
    if (mode == Exchange && Roles().boardRules.hasHeldPiece) {
      const float mx = g_mouseX - drawOffsetX, my = g_mouseY - drawOffsetY;
      const float h = heldPiece.opacity;
      const int anim = PieceAnimation(heldPiece.type);
      Picture(bank, anim, 0, Trunc(mx - 8.0f), Trunc(my + 8.0f), Alpha(h * 0.5f, 0));
      Transformed(fx, 4, 0, 0.8f + 0.05f * std::sin(time), 0.3f * time, mx, my, Alpha(0.8f * h));
      Picture(bank, anim, 0, Trunc(mx), Trunc(my), Alpha(h));
    }
  }

  // 9. Back to screen coordinates.
  g_pSprite->Flush();
  if (device) device->SetTransform(D3DTS_WORLD, &g_identityMatrix);

  // 10. The results panel.
  const float panelAlpha = subState == 0 ? stateTime : 1.0f;
  if (levelState == Results) RenderResultsPanel(panelAlpha, time);

  // 11. The HUD.
  RenderHud(time);

  // 12. The play screen's effects.
  g_effectsManager.RenderSprites(kEffectsLayerBoard, false);
  g_effectsManager.RenderTexts(kEffectsLayerBoard, false);
  g_effectsManager.RenderSprites(kEffectsLayerBoardAdditive, true);
  g_effectsManager.RenderTrails();

  // 13. The board events.
  RenderEvents(time);

  // 14. The cursor of a power-up waiting for its target.
  if (selectedPowerUp == DestroyOne || selectedPowerUp == BombPowerUp) {
    const int cursorAnimation = Roles().boardMarks.powerUpMarker;
    int markX = 0, markY = 0;
    MouseOnScreen(&markX, &markY);
    Picture(g_interfaceManager.ingameBank, cursorAnimation, selectedPowerUp, markX, markY, 0xFFFFFFFFu);
    if (selectedPowerUp == BombPowerUp)
      Transformed(fx, 24, 1, BlastRadius(shape) + 0.1f * std::sin(4.0f * time), 0.0f,
                  static_cast<float>(markX), static_cast<float>(markY),
                  Alpha((std::sin(time) + 1.0f) * 0.2f + 0.4f));
  }

  // 15. The running power-up's marker.
  RenderPowerUpTarget(time);

  // 16. The results figures, over everything.
  if (levelState == Results) RenderResultsFigures(panelAlpha);
}

HRESULT CBoard::OnCreateDevice(IDirect3DDevice9* newDevice, const D3DSURFACE_DESC* /*backBuffer*/,
                               void* /*userContext*/) {
  device = newDevice;
  const HRESULT hr = spriteBank.OnCreateDevice(newDevice);
  return hr < 0 ? hr : 0;
}

int CBoard::OnLostDevice() {
  device = nullptr;
  spriteBank.OnLostDevice();
  return 0;
}

int CBoard::OnDestroyDevice() {
  device = nullptr;
  spriteBank.OnDestroyDevice();
  return 0;
}
