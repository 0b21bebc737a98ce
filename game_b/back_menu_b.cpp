// Game B's main-menu background and chapter background: the menu with its swaying garland,
// floating emblem and twelve floating sprites, the chapter picture with its overlay, and the
// drawing of the floating sprites and the background's effect layers.
#include <cmath>
#include <memory>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/warp_grid.h"
#include "game_b/floating_sprite.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"
#include "platform/d3dx9sprite.h"
#include "scenes/back.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFFu;
constexpr int kMenuBankB = 21;
constexpr int kFloatingSprites = 12;

// The garland's warp grid: animation 2 laid at (140, 0) over 6 columns and 3 rows; its sway
// amplitudes in row order (the right-hand column stands still).
constexpr int kGarlandAnimation = 2;
constexpr int kGarlandX = 140;
constexpr int kGarlandY = 0;
constexpr int kGarlandCols = 6;
constexpr int kGarlandRows = 3;
constexpr float kGarlandAmplitudes[kGarlandRows][kGarlandCols] = {
    {1.2f, 1.0f, -0.7f, 0.9f, -1.0f, 0.0f},
    {1.0f, 1.4f, -0.8f, 1.1f, -0.6f, 0.0f},
    {1.3f, 1.0f, -1.0f, 0.9f, -1.0f, 0.0f},
};

// The floating emblem's place; it bobs by 5 pixels.
constexpr float kEmblemX = 380.0f;
constexpr float kEmblemY = 280.0f;

// The chapter whose background carries an overlay of light.
constexpr int kOverlayChapterBank = 7;

void DrawUnder(const CSpriteBank& bank, int animation, int frame, float scale, float rotation, float x,
               float y, DWORD colour) {
  D3DXMATRIX m;
  const D3DXVECTOR2 at(x, y);
  D3DXMatrixAffineTransformation2D(&m, scale, nullptr, rotation, &at);
  g_pSprite->SetTransform(&m);
  CSpriteInstance sprite;
  sprite.Set(animation, 0, 0);
  sprite.frame = frame;
  sprite.colour = colour;
  sprite.Draw(bank);
  g_pSprite->SetTransform(&g_identityMatrix);
}

}  // namespace

int CBack::EnterMenuB() {
  for (int i = 0; i < kFloatingSprites; ++i) records.push_back(new FloatingSprite(MakeMenuFloatingSprite(i)));
  const int result = bank.Load(kMenuBankB);
  if (result != 0) return result;
  for (int i = 0; i < 4; ++i) itemActivated[i] = itemGlow[i] = 0;
  auto grid = std::make_unique<CWarpGrid>();
  if (grid->Build(kGarlandX, kGarlandY, kGarlandAnimation, 0, 0, &bank, kGarlandCols, kGarlandRows)) {
    for (int row = 0; row < kGarlandRows; ++row) {
      for (int col = 0; col < kGarlandCols; ++col) {
        grid->SetAmplitude(row * kGarlandCols + col, kGarlandAmplitudes[row][col]);
      }
    }
  }
  warpGrids.push_back(grid.release());
  step = 0;
  return 0;
}

void CBack::RenderMenuB(float time) {
  DrawFrame(0, 0, 0, 0, kWhite);

  g_pSprite->Flush();
  const float displacement[2] = {10.0f * std::sin(2.0f * time), 5.0f * std::cos(time)};
  for (CWarpGrid* grid : warpGrids) grid->Draw(device, time, displacement);

  DrawFrame(3, 0, 200, 10, kWhite);
  DrawMenuItems(time);

  // Two slow halos turning behind the floating emblem.
  const float emblemY = kEmblemY + 5.0f * std::sin(time);
  BeginAdditive(device);
  const CSpriteBank& fx = g_effectsManager.Bank();
  DrawUnder(fx, 4, 2, 3.2f, time / 6.0f, kEmblemX, emblemY, 0x33FFFFFFu);
  DrawUnder(fx, 4, 2, 3.6f, -time / 8.0f, kEmblemX, emblemY, 0x33FFFFFFu);
  EndAdditive(device);

  for (int frame = 4; frame <= 7; ++frame) DrawFrame(1, frame, 0, 0, kWhite);
  DrawFrame(4, 0, static_cast<int>(kEmblemX), static_cast<int>(emblemY), kWhite);
  DrawMenuLabels(time);

  // The greeting and the profile line.
  g_fonts[1].DrawString(250, 540, 62, kWhite, kFontCentre, nullptr);
  g_fonts[2].DrawString(250, 570, 63, ProfileLineLit() ? 0xFFFF8888u : kWhite, kFontCentre, nullptr);

  DrawFloatingSprites(0);
}

void CBack::RenderIngameB() {
  // The chapter picture changes as the chapter's scenes are done.
  const int m = g_saveBlock[SaveSlot::SceneMarker];
  int animation = m > 0 ? m : 0;
  if (animation >= bank.AnimationCount()) animation = 0;
  DrawFrame(animation, 0, 0, 0, kWhite);
  if (sceneBank == kOverlayChapterBank) {
    BeginAdditive(device);
    DrawUnder(bank, 10, 0, 2.0f, 0.0f, 160.0f, 40.0f, kWhite);
    EndAdditive(device);
  }
  g_effectsManager.RenderSprites(kEffectsLayerBackNormal, false);
  g_effectsManager.RenderSprites(kEffectsLayerBackAdditive, true);
}

void CBack::DrawFloatingSprites(int /*unused*/) {
  if (state == MENU) {
    D3DXMATRIX m;
    for (FloatingSprite* s : records) {
      const D3DXVECTOR2 at(s->x, s->y);
      D3DXMatrixAffineTransformation2D(&m, s->scale, nullptr, s->rotation, &at);
      g_pSprite->SetTransform(&m);
      s->sprite.Draw(bank);
    }
    g_pSprite->SetTransform(&g_identityMatrix);
    g_effectsManager.RenderSprites(kEffectsLayerBackAdditive, true);
  } else if (state == SCENE) {
    g_effectsManager.RenderSprites(kEffectsLayerBackNormal, false);
    g_effectsManager.RenderSprites(kEffectsLayerBackAdditive, true);
  }
}
