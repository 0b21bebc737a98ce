// Game B's heads-up display, from the in-game interface bank: a top bar with the running total,
// the level caption and the artefact; the progress bar down the left edge; a bottom bar with the
// power-up buttons filling with their charge, their icons, the combo lamps and the menu button.
// There is no time display.
#include <cmath>

#include "board/board.h"
#include "board/board_draw.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "board/play_internal.h"
#include "engine/bitmap_font.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "game_b/board_draw_b.h"
#include "scenes/back.h"

using namespace board_draw;

namespace {

constexpr int kHudAnimation = 0;
constexpr int kTopAnimation = 1;
constexpr int kProgressAnimation = 2;
constexpr int kButtonFrame = 11;
constexpr int kButtonHeight = 56;
constexpr int kMenuLitFrame = 15;
constexpr int kLockFrame = 16;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

int ButtonX(int i) {
  return 122 + 68 * i;
}

// The progress bar's fill, filling from the bottom: frame 0 of its animation cut to the shown part.
void DrawProgressBar(const CSpriteBank& hud, float f, float p, std::uint32_t colour) {
  CSpriteInstance bar;
  bar.Set(kProgressAnimation, 0, 0);
  bar.frame = 0;
  SpriteBox box;
  bar.FrameBox(&box, hud);
  const float h = static_cast<float>(box.height);
  bar.x = 5;
  bar.y = Trunc(static_cast<float>(Trunc(47.0f + 560.0f * f)) + h * (1.0f - p));
  bar.colour = colour;
  bar.DrawOffsetClipped(hud, -1, Trunc(h * (1.0f - p)), -1, Trunc(h * p));
}

// The level's artefact in the top bar: a dark silhouette of the whole frame, then the pieces found
// so far; the level's own piece only once it is won and its flight has landed.
void DrawArtefact(CBoard& b, int level, float top) {
  if (level < 0) return;
  const CSpriteBank& back = g_back.bank;
  const int animation = (level / 12) % 2 * 2 + 3, frame = (level / 3) % 4;
  const float ax = 25.0f, ay = 26.0f + top;
  SetTransform(0.7f, 0.0f, ax, ay);
  Picture(back, animation, frame, 0, 0, 0x99555555u);
  ResetTransform();
  const int own = level % 3;
  const bool ownShown = b.levelState == Won && !b.FindEvent(EventTypes().goalFlash);
  const Composite* c = back.GetAnimationComposite(animation, frame);
  for (int j = 0; c && j <= own; ++j) {
    if (j == own && !ownShown) break;
    if (j >= static_cast<int>(c->pieces.size())) break;
    const SpritePiece* piece = back.GetPiece(c->pieces[static_cast<std::size_t>(j)]);
    const ImageRect* rect = piece ? back.GetImageRect(piece->imageRect) : nullptr;
    if (!rect || rect->textureIndex < 0 || rect->textureIndex >= back.Textures().Count()) continue;
    SetTransform(0.7f, 0.0f, ax + 0.7f * piece->dx, ay + 0.7f * piece->dy);
    g_pSprite->Draw(back.Textures().GetTexture(rect->textureIndex), &rect->source, nullptr, &g_zeroVector,
                    kWhite);
    ResetTransform();
  }
}

}  // namespace

void RenderHudB(CBoard& b, float time) {
  if (b.levelState == Results || !g_pSprite) return;
  const CSpriteBank& hud = g_interfaceManager.ingameBank;
  const float f = b.boardFade;
  const int level = g_saveBlock[SaveSlot::Level];
  const float top = -170.0f * f;
  const int topY = Trunc(top);
  const int barY = Trunc(600.0f + 150.0f * f);
  const int underY = Trunc(600.0f + 330.0f * f);
  const int buttonY = Trunc(543.0f + 150.0f * f);
  const bool dimmed = g_interfaceManager.dimming != 0;

  // A button is ready when it is charged to its threshold and not the one being aimed; a power-up
  // outside the threshold table never is.
  bool ready[kPowerUpCount] = {};
  for (int i = 0; i < kPowerUpCount; ++i) {
    float threshold = 0;
    ready[i] = i != b.selectedPowerUp && ChargeThreshold(b.mode, i, threshold) && b.charges[i] >= threshold;
  }

  // 1-4. The shade under the bottom bar, the top bar, the progress bar under its glass and the top
  // bar's glass.
  ResetTransform();
  Picture(hud, kHudAnimation, 2, 0, underY, kWhite);
  Picture(hud, kTopAnimation, 0, 0, topY, kWhite);
  DrawProgressBar(hud, f, b.shownProgress, kWhite);
  Picture(hud, kProgressAnimation, 1, 0, Trunc(44.0f + 560.0f * f), kWhite);
  Picture(hud, kTopAnimation, 1, 0, topY, kWhite);

  // 5. The running total and the level caption.
  g_fonts[1].DrawString(140, Trunc(24.0f + top), 34, kWhite, kFontTopNone | kFontRight, nullptr);
  g_fonts[2].DrawString(120, Trunc(48.0f + top), 65, kWhite, kFontTopNone | kFontRight, nullptr);

  // 6. The artefact.
  DrawArtefact(b, level, top);

  // 7. The bottom bar's trim and the bar itself.
  Picture(hud, kHudAnimation, 1, 0, underY, kWhite);
  Picture(hud, kHudAnimation, 0, 0, barY, kWhite);

  // 8. The charged part of each button, filling from the bottom, and the locks.
  for (int i = 0; i < kPowerUpCount; ++i) {
    const int x = ButtonX(i);
    float threshold = 0;
    if (i != b.selectedPowerUp && ChargeThreshold(b.mode, i, threshold) && threshold > 0.0f) {
      const int h = Trunc((1.0f - b.shownCharges[i] / threshold) * kButtonHeight);
      CSpriteInstance button;
      button.Set(kHudAnimation, x, Trunc(543.0f + 150.0f * f + static_cast<float>(h)));
      button.frame = kButtonFrame + i;
      button.DrawOffsetClipped(hud, -1, h, -1, kButtonHeight - h);
    }
    if (i > level / 3) Picture(hud, kHudAnimation, kLockFrame, x, buttonY, kWhite);
  }

  // 9. The power-up icons: a piece of the level's colours on each button.
  for (int i = 0; i < kPowerUpCount; ++i) {
    const int type = b.colourPermutation[i];
    if (IsColourType(type))
      Transformed(b.spriteBank, 12 + type, 0, 0.65f + 0.3f * b.buttonFlash[i], 0.0f,
                  115.0f + 68.0f * static_cast<float>(i), 590.0f + 150.0f * f, kWhite);
  }
  ResetTransform();

  // 10. The menu button lit while a dimming window is open.
  if (dimmed) Picture(hud, kHudAnimation, kMenuLitFrame, 389, Trunc(565.0f + 150.0f * f), kWhite);

  // 11. Additive glows: the combo flash over the progress bar, the pulsing ready buttons with two
  // turning glows each, the hovered menu button, the combo lamps and their flash.
  g_pSprite->Flush();
  if (b.device) {
    b.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  if (b.comboFlash > 0.0f) DrawProgressBar(hud, f, b.shownProgress, Alpha(0.7f * b.comboFlash));
  const std::uint32_t pulse = Alpha(0.5f + 0.25f * (1.0f + std::sin(3.0f * time)));
  const CSpriteBank& fx = g_effectsManager.Bank();
  for (int i = 0; i < kPowerUpCount; ++i) {
    if (!ready[i]) continue;
    Picture(hud, kHudAnimation, kButtonFrame + i, ButtonX(i), buttonY, pulse);
    const float gx = 150.0f + 68.0f * static_cast<float>(i), gy = 570.0f + 150.0f * f;
    Transformed(fx, 0, 1, 1.3f, 0.125f * time, gx, gy, 0x55FFFFFFu);
    Transformed(fx, 0, 1, 1.4f, -time / 6.0f, gx, gy, 0x55FFFFFFu);
  }
  ResetTransform();
  if (!dimmed && play::OverMenuButton(g_mouseX, g_mouseY))
    Picture(hud, kHudAnimation, kMenuLitFrame, 389, 564, kWhite);
  for (int k = 0; k < 6; ++k) {
    if (b.comboLamps[k] > 0.0f) Picture(hud, kHudAnimation, 5 + k, 0, barY, Alpha(b.comboLamps[k]));
  }
  Picture(hud, kHudAnimation, 3, 0, barY, Alpha(b.comboFlash));

  // 12. Normal blending again; the bottom bar's glass over the buttons.
  g_pSprite->Flush();
  if (b.device) b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Picture(hud, kHudAnimation, 4, 0, barY, kWhite);
}
