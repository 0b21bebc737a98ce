// The heads-up display of the play screen, from the in-game interface bank: power-up buttons
// filling with their charge, the bottom bar, the left column with the progress bar, the score and
// the level caption, the level's artefact, the ready and combo glows and the timed-play column.
// The board fade slides the bottom parts 70 pixels down and the left column 190 pixels left.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/board_draw.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/play_internal.h"
#include "engine/bitmap_font.h"
#include "engine/edition_hooks.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "scenes/back.h"

using namespace board_draw;

namespace {

constexpr int kHudAnimation = 0;
constexpr int kTimeAnimation = 1;
constexpr int kButtonFrame = 11;
constexpr int kButtonHeight = 56;
constexpr int kProgressFrame = 2;

int ButtonX(int i) {
  return 132 + 68 * i;
}

// The progress bar's fill, filling from the bottom: frame 2 cut to the shown part.
void DrawProgressBar(const CSpriteBank& hud, float f, float p, std::uint32_t colour) {
  CSpriteInstance bar;
  bar.Set(kHudAnimation, 0, 0);
  bar.frame = kProgressFrame;
  SpriteBox box;
  bar.FrameBox(&box, hud);
  const float h = static_cast<float>(box.height);
  bar.x = Trunc(2.0f - 190.0f * f);
  bar.y = Trunc(68.0f + h * (1.0f - p));
  bar.colour = colour;
  bar.DrawOffsetClipped(hud, -1, Trunc(h * (1.0f - p)), -1, Trunc(h * p));
}

}  // namespace

void CBoard::RenderHud(float time) {
  Hooks().renderHud(*this, time);
}

void CBoard::RenderHudColumn(float time) {
  if (levelState == Results || !g_pSprite) return;
  const CSpriteBank& hud = g_interfaceManager.ingameBank;
  const float f = boardFade;
  const int level = g_saveBlock[SaveSlot::Level];
  const int bottom = Trunc(70.0f * f);
  const int left = Trunc(-190.0f * f);
  const bool dimmed = g_interfaceManager.dimming != 0;

  // Which buttons are charged and ready; a power-up outside the threshold table never is.
  bool ready[kPowerUpCount] = {};
  for (int i = 0; i < kPowerUpCount; ++i) {
    float threshold = 0;
    ready[i] = i != selectedPowerUp && ChargeThreshold(mode, i, threshold) && charges[i] >= threshold;
  }

  // 1. Power-up buttons: grey, the charged part from the bottom in white, and the lock.
  ResetTransform();
  for (int i = 0; i < kPowerUpCount; ++i) {
    const int x = ButtonX(i);
    Picture(hud, kHudAnimation, kButtonFrame + i, x, Trunc(541.0f + 70.0f * f), 0xFF666666u);
    float threshold = 0;
    if (i != selectedPowerUp && ChargeThreshold(mode, i, threshold) && threshold > 0.0f) {
      const int h = Trunc((1.0f - shownCharges[i] / threshold) * kButtonHeight);
      CSpriteInstance button;
      button.Set(kHudAnimation, x, Trunc(541.0f + 70.0f * f + static_cast<float>(h)));
      button.frame = kButtonFrame + i;
      button.DrawOffsetClipped(hud, -1, h, -1, kButtonHeight - h);
    }
    if (i > level / 3) Picture(hud, kHudAnimation, 15, x - 7, Trunc(540.0f + 70.0f * f), 0xFFFFFFFFu);
  }

  // 2. The bottom bar and the left column.
  Picture(hud, kHudAnimation, 1, 0, bottom, 0xFFFFFFFFu);
  Picture(hud, kHudAnimation, 0, left, 0, 0xFFFFFFFFu);

  // 3. The progress bar under its glass.
  DrawProgressBar(hud, f, shownProgress, 0xFFFFFFFFu);
  Picture(hud, kHudAnimation, 3, left, 0, 0xFFFFFFFFu);

  // 4. The running total and the level caption.
  g_fonts[1].DrawString(Trunc(157.0f - 190.0f * f), 25, 37, 0xFFFFFFFFu, kFontTopNone | kFontRight, nullptr);
  g_fonts[2].DrawString(Trunc(120.0f - 190.0f * f), 52, 76, 0xFFFFFFFFu, kFontTopNone | kFontRight, nullptr);

  // 5. The level's artefact: a dark silhouette of the whole frame, then the pieces found so far; the
  // level's own piece only once it is won and its flight has landed.
  if (const CSpriteBank* back = &g_back.bank; level >= 0) {
    const int animation = (level / 12) % 2 * 2 + 3, frame = (level / 3) % 4;
    const float ax = 32.0f - 190.0f * f, ay = 32.0f;
    SetTransform(0.75f, 0.0f, ax, ay);
    Picture(*back, animation, frame, 0, 0, 0x99555555u);
    ResetTransform();
    const int own = level % 3;
    const bool ownShown = levelState == Won && !FindEvent(EventTypes().goalFlash);
    const Composite* c = back->GetAnimationComposite(animation, frame);
    for (int j = 0; c && j <= own; ++j) {
      if (j == own && !ownShown) break;
      if (j >= static_cast<int>(c->pieces.size())) break;
      const SpritePiece* piece = back->GetPiece(c->pieces[static_cast<std::size_t>(j)]);
      const ImageRect* rect = piece ? back->GetImageRect(piece->imageRect) : nullptr;
      if (!rect || rect->textureIndex < 0 || rect->textureIndex >= back->Textures().Count()) continue;
      SetTransform(0.75f, 0.0f, ax + 0.75f * piece->dx, ay + 0.75f * piece->dy);
      g_pSprite->Draw(back->Textures().GetTexture(rect->textureIndex), &rect->source, nullptr, &g_zeroVector,
                      0xFFFFFFFFu);
      ResetTransform();
    }
  }

  // 6. The power-up icons (a piece of the level's colours) and the ready rings.
  for (int i = 0; i < kPowerUpCount; ++i) {
    const int type = colourPermutation[i];
    if (type >= 0 && type <= 9)
      Transformed(spriteBank, 12 + type, 0, 0.65f + 0.3f * buttonFlash[i], 0.0f, 125.0f + 68.0f * i,
                  590.0f + 70.0f * f, 0xFFFFFFFFu);
    if (ready[i]) Picture(hud, kHudAnimation, 16, ButtonX(i), Trunc(540.0f + 70.0f * f), 0xAAFFFFFFu);
  }
  ResetTransform();

  // 7. The menu button lit while a dimming window is open.
  if (dimmed) Picture(hud, kHudAnimation, 4, 404, Trunc(559.0f + 150.0f * f), 0xFFFFFFFFu);

  // 8. Additive glows: combo flash over the bar, pulsing ready buttons, the hovered menu button and
  // the combo lamps.
  g_pSprite->Flush();
  if (device) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  if (comboFlash > 0.0f) DrawProgressBar(hud, f, shownProgress, Alpha(0.7f * comboFlash));
  const std::uint32_t pulse = Alpha(0.5f + 0.25f * (1.0f + std::sin(3.0f * time)));
  for (int i = 0; i < kPowerUpCount; ++i) {
    if (!ready[i]) continue;
    Picture(hud, kHudAnimation, kButtonFrame + i, ButtonX(i), Trunc(541.0f + 70.0f * f), pulse);
    Picture(hud, kHudAnimation, 16, ButtonX(i), Trunc(540.0f + 70.0f * f), pulse);
  }
  if (!dimmed && play::OverMenuButton(g_mouseX, g_mouseY))
    Picture(hud, kHudAnimation, 4, 404, 559, 0xFFFFFFFFu);
  for (int k = 0; k < 6; ++k) {
    if (comboLamps[k] > 0.0f) Picture(hud, kHudAnimation, 5 + k, left, 0, Alpha(comboLamps[k]));
  }
  Picture(hud, kHudAnimation, 17, left, 0, Alpha(comboFlash));
  g_pSprite->Flush();
  if (device) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  // 9. Timed play: the column at the right edge with the time bar emptying from the top, and the
  // warning blinking in the last 15 per cent.
  if (play::TimedPlayOn()) {
    const float x0 = 800.0f + 90.0f * f;
    Picture(hud, kTimeAnimation, 0, Trunc(x0), 0, 0xFFFFFFFFu);
    const float r = timeLimit > 0.0f ? std::max(0.0f, 1.0f - elapsed / timeLimit) : 0.0f;
    CSpriteInstance bar;
    bar.Set(kTimeAnimation, 0, 0);
    bar.frame = 1;
    SpriteBox box;
    bar.FrameBox(&box, hud);
    const float h = static_cast<float>(box.height);
    bar.x = Trunc(x0 - 19.0f);
    bar.y = Trunc(178.0f + h * (1.0f - r));
    bar.DrawOffsetClipped(hud, -1, Trunc(h * (1.0f - r)), -1, Trunc(h * r));
    if (r < 0.15f && time - std::floor(time) > 0.3f && levelState == Play)
      Picture(hud, kTimeAnimation, 3, Trunc(x0), 0, 0xAAFFFFFFu);
    Picture(hud, kTimeAnimation, 2, Trunc(x0), 0, 0xFFFFFFFFu);
  }
}
