// Drawing of the map scene: the chapter picture with its swaying parts, the medallions of the
// finished chapters, and in the map view the buttons, the level bar, the texts and the station
// column.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/warp_grid.h"
#include "platform/d3dx9.h"
#include "scenes/map_scene.h"
#include "scenes/map_scene_draw.h"

namespace {
// Scale at which every station picture in the station column is drawn, about its origin at the
// station's position.
constexpr float kStationScale = 0.55f;
}  // namespace

namespace mapdraw {

// Clamps first, then truncates to a byte in the top eight bits, leaving the colour bytes zero;
// e.g. 0.5 gives 127, i.e. 0x7F000000.
DWORD Alpha(float a) {
  a = std::clamp(a, 0.0f, 1.0f);
  return static_cast<DWORD>(a * 255.0f) << 24;
}

// The colour bytes are all 0xFF, so White(1) is 0xFFFFFFFF and White(0) is still nonzero
// (0x00FFFFFF).
DWORD White(float a) {
  return Alpha(a) | 0xFFFFFFu;
}

DWORD Grey(float level, float a) {
  const DWORD g = static_cast<DWORD>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
  return Alpha(a) | (g << 16) | (g << 8) | g;
}

// A null centre makes the scale and rotation pivot on the sprite origin before the translation by
// (x, y). Every later sprite draw goes through this matrix until ResetSpriteTransform. Without the
// shared sprite this does nothing.
void SetSpriteTransform(float scale, float rotation, float x, float y) {
  if (!g_pSprite) return;
  D3DXMATRIX m;
  const D3DXVECTOR2 translation(x, y);
  D3DXMatrixAffineTransformation2D(&m, scale, nullptr, rotation, &translation);
  g_pSprite->SetTransform(&m);
}

// The identity matrix restores plain screen coordinates for draws that follow a transformed one.
void ResetSpriteTransform() {
  if (!g_pSprite) return;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_pSprite->SetTransform(&identity);
}

// Draws frame `frame` of `animation` at (x, y) in `colour`.
void DrawFrame(const CSpriteBank& bank, int animation, int frame, int x, int y, DWORD colour) {
  // A throwaway instance: Set places it, then the frame and colour are overridden before it draws
  // from the bank.
  CSpriteInstance s;
  s.Set(animation, x, y);
  s.frame = frame;
  s.colour = colour;
  s.Draw(bank);
}

// Draws the frame scaled and turned about its origin, the origin placed at (x, y).
void DrawFrameScaled(const CSpriteBank& bank, int animation, int frame, float x, float y, float scale,
                     float rotation, DWORD colour) {
  // Drawing at (0, 0) under the transform is what puts the frame's origin at (x, y) and makes it
  // the pivot. The reset keeps later plain draws unaffected.
  SetSpriteTransform(scale, rotation, x, y);
  DrawFrame(bank, animation, frame, 0, 0, colour);
  ResetSpriteTransform();
}

// Draws the first `count` pieces of the frame scaled about its origin at (x, y).
void DrawFirstPieces(const CSpriteBank& bank, int animation, int frame, int count, float x, float y,
                     float scale, DWORD colour) {
  // With no composite, no shared sprite, or a count of zero or less, nothing is drawn and the
  // transform is left untouched.
  const Composite* c = bank.GetAnimationComposite(animation, frame);
  if (!c || !g_pSprite || count <= 0) return;
  SetSpriteTransform(scale, 0.0f, x, y);
  int drawn = 0;
  for (int pieceIndex : c->pieces) {
    // drawn also counts pieces that are skipped below for missing data. So count caps the pieces
    // visited, not the pieces drawn; e.g. count 2 with a missing first piece draws at most one.
    if (drawn++ >= count) break;
    const SpritePiece* piece = bank.GetPiece(pieceIndex);
    if (!piece) continue;
    const ImageRect* ir = bank.GetImageRect(piece->imageRect);
    // A piece is skipped when its image rectangle is missing or names a texture outside the bank's
    // texture list.
    if (!ir || ir->textureIndex < 0 || ir->textureIndex >= bank.Textures().Count()) continue;
    // Each piece sits at its dx, dy from the frame origin, and the transform scales that offset
    // along with the piece.
    const D3DXVECTOR3 position(static_cast<float>(piece->dx), static_cast<float>(piece->dy), 0.0f);
    g_pSprite->Draw(bank.Textures().GetTexture(ir->textureIndex), &ir->source, &g_zeroVector, &position,
                    colour);
  }
  ResetSpriteTransform();
}

// The flush draws everything queued with the old blend before the state changes. Otherwise the
// queued sprites would be drawn with the new blend.
void SetDestBlend(IDirect3DDevice9* device, DWORD blend) {
  if (g_pSprite) g_pSprite->Flush();
  if (device) device->SetRenderState(D3DRS_DESTBLEND, blend);
}

// Flushing first means sprites queued earlier keep the world matrix they were queued under.
void SetWorld(IDirect3DDevice9* device, const D3DXMATRIX& world) {
  if (g_pSprite) g_pSprite->Flush();
  if (device) device->SetTransform(D3DTS_WORLD, &world);
}

}  // namespace mapdraw

using namespace mapdraw;

// Without the shared sprite nothing is drawn; otherwise the edition's renderMap hook gets the
// whole draw.
void CMapScene::Render(float dt, float time, bool menuView) {
  if (!g_pSprite) return;
  Hooks().renderMap(*this, dt, time, menuView);
}

void CMapScene::RenderStationMap(float /*dt*/, float time, bool menuView) {
  // The scene zooms out from 1.05 as the interface fades in; behind the menu it drifts sideways.
  if (menuView) fade = 0.7f;
  // hidden is how far the interface is faded out. At fade 0 the scale is 1.05 and the offset is
  // (-20, -15); both reach 1 and (0, 0) at fade 1. In menu view fade is pinned to 0.7 first, so
  // the scale stays at 1.015 and tx swings ±10 pixels with time.
  const float hidden = 1.0f - fade;
  const float scale = 1.0f + 0.05f * hidden;
  float tx = menuView ? 10.0f * std::sin(0.2f * time) : -20.0f * hidden;
  const float ty = menuView ? 0.0f : -15.0f * hidden;
  // During a chapter change, x moves by a fresh random amount of about ±2 pixels each frame, so
  // the picture shakes.
  if (sequence == 1) tx += static_cast<float>(std::rand()) / 32767.0f * 4.0f - 2.0f;
  D3DXMATRIX scaling, translation, world;
  D3DXMatrixScaling(&scaling, scale, scale, 1.0f);
  D3DXMatrixTranslation(&translation, tx, ty, 0.0f);
  // Scaling comes first, then translation, so the picture scales about the screen origin and is
  // then shifted.
  D3DXMatrixMultiply(&world, &scaling, &translation);
  // This world matrix holds for everything drawn until the identity is set near the end.
  SetWorld(device, world);

  DrawFrame(chapterBank, 0, 0, 0, 0, 0xFFFFFFFF);
  if (!swayGrids.empty()) {
    // The flush puts the picture on screen before the warp grids draw directly through the device.
    // The grids use the same world matrix and an offset swinging 4 and 3 pixels on two slow
    // cycles.
    g_pSprite->Flush();
    const float offset[2] = {4.0f * std::sin(time), 3.0f * std::cos(0.5f * time)};
    for (CWarpGrid* grid : swayGrids) grid->DrawTransformed(device, time, offset, &world);
  }

  // On a plain visit the light shows unless the map was entered with mode 2. During a chapter
  // change it shows only from phase 2, when the new picture is loaded.
  const bool lightShown = (sequence == 0 && g_mapEntryMode != 2) || (sequence == 1 && phase >= 2);
  // Drawn only for chapter banks 45 and 46: animation 4 at (50, 0), doubled in size, with opacity
  // pulsing between 0.6 and 1.0.
  if ((chapterBankId == 45 || chapterBankId == 46) && lightShown)
    DrawFrameScaled(chapterBank, 4, 0, 50.0f, 0.0f, 2.0f, 0.0f, White(0.8f + 0.2f * std::sin(2.0f * time)));

  // The back normal layer, which holds the smoke from UpdateAmbient, lies under the medallions.
  g_effectsManager.RenderSprites(kEffectsLayerBackNormal, false);

  // Medallions of the finished chapters, each with two slowly turning glows above it.
  const int n = MedallionCount();
  // Medallion i sits at x = 385 + 60·i (the third at 505). Its own frame i is at y 540, and frame
  // 0 is drawn twice at y 412, scaled 1.8 and 1.2 and turning the opposite way at 0.2 and 0.5
  // rad/s.
  for (int i = 0; i < n; ++i) {
    const int x = 385 + 60 * i;
    DrawFrame(chapterBank, 3, i, x, 540, 0xFFFFFFFF);
    DrawFrameScaled(chapterBank, 3, 0, static_cast<float>(x), 412.0f, 1.8f, 0.2f * time, 0xFFFFFFFF);
    DrawFrameScaled(chapterBank, 3, 0, static_cast<float>(x), 412.0f, 1.2f, -0.5f * time, 0xFFFFFFFF);
  }
  // During a chapter change the next medallion takes slot n. In phase 0 it starts 140 pixels low
  // and rises as timer goes from 0 to 1; afterwards it rests at y 540.
  if (sequence == 1) {
    const float lowered = phase == 0 ? 140.0f * (1.0f - timer) : 0.0f;
    DrawFrame(chapterBank, 3, n, 385 + 60 * n, 540 + static_cast<int>(lowered), 0xFFFFFFFF);
  }

  // Animations 1 and 2 are drawn after the medallions, so they cover them.
  DrawFrame(chapterBank, 1, 0, 0, 0, 0xFFFFFFFF);
  DrawFrame(chapterBank, 2, 0, 0, 0, 0xFFFFFFFF);

  // In phase 1 the flash fades in with timer; in phase 2 it fades out as 1 - timer. It is the
  // effects bank's animation 28 enlarged tenfold about (400, 300).
  if (sequence == 1 && (phase == 1 || phase == 2)) {
    const float a = phase == 1 ? timer : 1.0f - timer;
    DrawFrameScaled(g_effectsManager.Bank(), 28, 0, 400.0f, 300.0f, 10.0f, 0.0f, White(a));
  }

  // The back additive layer, with the medallion sparkles, is drawn while the world matrix still
  // moves the picture. The identity after it leaves the interface below unmoved.
  g_effectsManager.RenderSprites(kEffectsLayerBackAdditive, true);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  SetWorld(device, identity);

  // In menu view only the moving picture is drawn.
  if (menuView) return;

  DrawButtons(time);
  DrawLevelBar();

  // All four texts use White(fade), so they vanish with the interface.
  g_fonts[1].DrawString(62, 19, 56, White(fade), 0x11, nullptr);
  g_fonts[1].DrawString(195, 19, 58, White(fade), 0x14, nullptr);
  g_fonts[1].DrawString(400, 19, 207, White(fade), 0x12, nullptr);
  g_fonts[1].DrawString(400, 595, 206, White(fade), 0x12, nullptr);

  // While the pointer is over the picture-view hotspot, its marker is drawn at (6, 7).
  if (InHotspot(Roles().map.pictureViewHotspot)) DrawFrame(menuBank, 0, 2, 6, 7, White(fade));

  DrawProgress(time);

  // The selected shape and mode buttons pulse.
  SetDestBlend(device, D3DBLEND_ONE);
  // Negative glow marks an activated button. From the first shape button on, such a button is
  // redrawn additively as frame i + 9, at -glow × fade × a pulse between 0.5 and 1.0.
  for (int i = Roles().map.firstShapeButton; i < ButtonCount(); ++i) {
    if (glow[i] >= 0.0f) continue;
    const float a = -glow[i] * fade * (0.5f + 0.25f * (std::sin(4.0f * time) + 1.0f));
    DrawFrame(menuBank, 4, i + 9, 0, 0, White(a));
  }
  // Normal alpha blending is restored for everything after.
  SetDestBlend(device, D3DBLEND_INVSRCALPHA);

  // While the picture overlay is open on a plain visit, this text fades in opposite to the
  // interface (alpha 1 - fade). It turns pale blue for the first 0.4 s of each second.
  if (overlayOpen && sequence == 0) {
    const double whole = std::floor(time);
    const DWORD rgb = time - whole <= 0.4 ? 0xCCE5FFu : 0xFFFFFFu;
    g_fonts[1].DrawString(400, 595, 55, Alpha(1.0f - fade) | rgb, 0x12, nullptr);
  }

  // The board additive layer is drawn last, over the interface.
  g_effectsManager.RenderSprites(kEffectsLayerBoardAdditive, true);
}

void CMapScene::DrawButtons(float time) {
  const int shape = g_saveBlock[SaveSlot::ShapeChoice];
  const int level = g_saveBlock[SaveSlot::Level];
  // The marks of the modes already won at the level about to be played (a mask slot only).
  int mask = 0;
  // The mask is read only when level lies within the mask slot range and the save block; otherwise
  // it stays 0 and no mode marks appear.
  if (level >= 0 && level <= SaveSlot::LevelMasksLast - SaveSlot::LevelMasks &&
      SaveSlot::LevelMasks + level < SaveBlockSize())
    mask = g_saveBlock[SaveSlot::LevelMasks + level];

  const MapRoles& map = Roles().map;
  for (int i = 0; i < ButtonCount(); ++i) {
    // An activated button darkens toward 0.6 grey as its glow reaches -1; every other button is
    // plain white.
    const DWORD colour = glow[i] < 0.0f ? Grey(1.0f + 0.4f * glow[i], fade) : White(fade);
    // Offsetting by -glow moves an activated button up to a pixel right and down, and moves a
    // hovered one up and left.
    DrawFrameScaled(menuBank, 4, i, -glow[i], -glow[i], 1.0f, 0.0f, colour);
    float cx = 0, cy = 0, r = 0;
    // Buttons without a circle get no marks.
    if (!ButtonCircle(i, cx, cy, r)) continue;
    // When an event is due, the play button gets a marker 5 pixels above its centre.
    if (i == map.playButton && eventDue)
      DrawFrame(menuBank, 5, 1, static_cast<int>(cx), static_cast<int>(cy) - 5, White(fade));
    if (i >= map.firstModeButton) {
      const int m = i - map.firstModeButton;
      // Bit m records mode m won with square and bit m + 4 with hex; e.g. mask 0x12 gives hex for
      // mode 0 and square for mode 1.
      const bool square = (mask >> m) & 1, hex = (mask >> (m + 4)) & 1;
      DWORD mark = 0;
      // Shape 0 shows only hex wins and shape 2 only square wins. Shape 1 shows either: full
      // opacity when both are won, 0.7 when only one is, and darkened like an activated button.
      if (shape == 0 && hex) mark = White(fade);
      if (shape == 2 && square) mark = White(fade);
      if (shape == 1 && (hex || square)) {
        const float a = hex && square ? fade : 0.7f * fade;
        mark = glow[i] < 0.0f ? Grey(1.0f + 0.4f * glow[i], a) : White(a);
      }
      // Any colour assigned above has nonzero colour bytes, so mark is nonzero exactly when a mark
      // was chosen, even at zero opacity.
      if (mark) DrawFrame(menuBank, 7, 1, static_cast<int>(cx), static_cast<int>(cy), mark);
    }
  }

  // Hover halos.
  SetDestBlend(device, D3DBLEND_ONE);
  // Halos appear only for positive glow. The effects frame is scaled by 2r/42 (r 21 gives 1.0) and
  // turns one radian every six seconds. The button is then redrawn additively at half its glow.
  for (int i = 0; i < ButtonCount(); ++i) {
    if (glow[i] <= 0.0f) continue;
    float cx = 0, cy = 0, r = 0;
    if (!ButtonCircle(i, cx, cy, r)) continue;
    DrawFrameScaled(g_effectsManager.Bank(), 7, 1, cx, cy, 2.0f * r / 42.0f, time / 6.0f,
                    White(0.3f * glow[i] * fade));
    DrawFrameScaled(menuBank, 4, i, -glow[i], -glow[i], 1.0f, 0.0f, White(0.5f * glow[i] * fade));
  }
  SetDestBlend(device, D3DBLEND_INVSRCALPHA);
}

void CMapScene::DrawLevelBar() {
  int chapter = 1, kind = -1;
  // The returned level fills the bar out of 96.
  const int level = LevelPosition(chapter, kind);
  DrawFrame(menuBank, 0, 0, 0, 0, White(fade));
  CSpriteInstance fill;
  fill.Set(0, 0, 0);
  fill.frame = 1;
  // filled = h·level/96 clamped to 0..h; e.g. h 200 and level 48 give 100. top = 72 + h - filled,
  // so the fill grows upward from a fixed bottom at 72 + h.
  const int h = fill.Height(menuBank);
  const int filled = std::clamp(h * level / 96, 0, std::max(h, 0));
  const int top = 72 + h - filled;
  fill.y = top;
  fill.colour = White(fade);
  // An empty fill is not drawn.
  if (filled > 0) fill.DrawOffsetClipped(menuBank, -1, h - filled, -1, -1);
  // The marker and the text follow the fill's top edge.
  DrawFrame(menuBank, 0, 3, 5, top, White(fade));
  g_fonts[2].DrawString(120, top, 59, White(fade), 0xA, nullptr);
  for (int a = 1; a <= 3; ++a) DrawFrame(menuBank, a, 0, 0, 0, White(fade));
}

int CMapScene::LitStations() const {
  // The double modulo keeps stage in 0..23 for negative levels too; e.g. -1 gives 23.
  const int stage = ((g_saveBlock[SaveSlot::Level] % 24) + 24) % 24;
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  // One station lights per three stages, plus 4 once stage is 12 or more with marker at least 2;
  // e.g. stage 14 with marker 2 gives 8. Stage 0 with marker 2 lights all 12.
  if (stage == 0 && marker == 2) return 12;
  return stage / 3 + ((stage >= 12 && marker >= 2) ? 4 : 0);
}

void CMapScene::DrawProgress(float time) {
  Hooks().drawMapProgress(*this, time);
}

void CMapScene::DrawStationColumn(float /*time*/) {
  const int level = g_saveBlock[SaveSlot::Level];
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  const int stage = ((level % 24) + 24) % 24;
  const int lit = LitStations();
  const CSpriteBank* stations = StationBank();

  // Station i uses animation 3 + i/4 and frame i%4 of the station bank; e.g. station 6 uses
  // animation 4, frame 2.
  for (int i = 0; i < 12; ++i) {
    const POINT p = StationPosition(i);
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    const int animation = 3 + i / 4, frame = i % 4;
    if (i < lit) {
      // A lit station gets its halo and its picture in full colour.
      DrawFrame(menuBank, 3, 1, p.x - 20, p.y - 20, White(fade));
      if (stations) DrawFrameScaled(*stations, animation, frame, x, y, kStationScale, 0.0f, White(fade));
    } else if (marker < 1 && i >= 4 && i <= 7) {
      // Stations 4..7 while marker is below 1, 8..11 while it is below 2, and 0..3 while it is -1
      // are drawn from the menu bank's frames instead of their pictures.
      DrawFrameScaled(menuBank, 5, frame, x, y, kStationScale, 0.0f, White(fade));
      DrawFrameScaled(menuBank, 8, frame, x, y, kStationScale, 0.0f, White(fade));
    } else if (marker < 2 && i >= 8) {
      DrawFrameScaled(menuBank, 8, frame, x, y, kStationScale, 0.0f, White(fade));
    } else if (marker == -1 && i <= 3) {
      DrawFrameScaled(menuBank, 8, frame, x, y, kStationScale, 0.0f, White(fade));
    } else {
      // The first unlit station's halo is clipped to stage%3 thirds of its width; e.g. stage 7
      // with marker below 2 gives station 2 one third.
      if (i == lit) {
        CSpriteInstance g;
        g.Set(3, p.x - 20, p.y - 20);
        g.frame = 1;
        g.colour = White(fade);
        const int width = g.Width(menuBank) * (stage % 3) / 3;
        if (width > 0) g.DrawClipped(menuBank, width, -1);
      }
      // The remaining stations are drawn dark grey (0x4C) at 0.7 of the fade.
      if (stations)
        DrawFrameScaled(*stations, animation, frame, x, y, kStationScale, 0.0f,
                        Alpha(0.7f * fade) | 0x4C4C4Cu);
    }
  }
  // The current station also draws its first stage%3 pieces in full colour over its grey picture,
  // so it builds up piece by piece. Zero pieces draws nothing.
  if (lit < 12 && stations) {
    const POINT p = StationPosition(lit);
    DrawFirstPieces(*stations, 3 + lit / 4, lit % 4, stage % 3, static_cast<float>(p.x),
                    static_cast<float>(p.y), kStationScale, White(fade));
  }
  // Frame 0 of menu animation 7 covers the first 4·marker stations, capped at 12; a marker of zero
  // or less draws none.
  for (int i = 0; i < 4 * marker && i < 12; ++i) {
    const POINT p = StationPosition(i);
    DrawFrameScaled(menuBank, 7, 0, static_cast<float>(p.x), static_cast<float>(p.y), kStationScale, 0.0f,
                    White(fade));
  }
}
