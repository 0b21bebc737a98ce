// Drawing of game B's chapter map: the frame, the buttons, the chapter tokens, the level bar and
// texts, the station column with its art from the background object's chapter set, and the
// chapter book, made of the page-turn meshes, that opens over a darkened map.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "engine/util.h"
#include "platform/d3dx9.h"
#include "scenes/map_scene.h"
#include "scenes/map_scene_draw.h"

using namespace mapdraw;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr DWORD kStationDim = 0xAA444444;

// The open book's text page.
constexpr int kTextLeft = 440;
constexpr int kTextBandTop = 155;
constexpr int kTextBandHeight = 310;

// Sets the placement of the two page meshes and draws them: the pages (mesh A), then the cover
// (mesh B) with its title plate.
void DrawBookMeshes(IDirect3DDevice9* device, bool pages, bool cover) {
  SetPageTransitionCamera(device, true);
  if (pages) DrawTransitionMeshA(device);
  if (cover) DrawTransitionMeshB(device, true);
  Restore2DRenderStates(device);
}

void PlaceBook(float scale, const D3DXVECTOR3& translation, const D3DXVECTOR3& pagesRotation,
               const D3DXVECTOR3& coverRotation) {
  g_pageScale = scale;
  g_pageTranslation = translation;
  g_pageRotationA = pagesRotation;
  g_pageRotationB = coverRotation;
}

}  // namespace

void CMapScene::RenderB(float time) {
  DrawFrame(menuBank, 0, 0, 0, 0, 0xFFFFFFFF);
  DrawButtonsB(time);

  // The tokens of the chapters reached, turning gently together.
  int chapter = 1, kind = -1;
  LevelPosition(chapter, kind);
  SetSpriteTransform(1.0f, kPi / 4.0f + 0.1f * std::sin(0.5f * time), 400.0f, 290.0f + 5.0f * std::sin(time));
  for (int i = 0; i < std::min(chapter, 8); ++i) DrawFrame(menuBank, 10, i, 0, 0, 0xFFFFFFFF);
  ResetSpriteTransform();

  DrawLevelBarB();

  g_fonts[1].DrawString(10, 7, 45, 0xFFFFFFFF, 9, nullptr);
  g_fonts[1].DrawString(160, 5, 47, 0xFFFFFFFF, 12, nullptr);
  g_fonts[1].DrawString(382, 25, 194, 0xFFFFFFFF, 0x12, nullptr);
  g_fonts[1].DrawString(382, 595, 193, 0xFFFFFFFF, 0x12, nullptr);

  // Hover halos, and the pulse of the selected mode and shape.
  SetDestBlend(device, D3DBLEND_ONE);
  for (int i = 0; i < ButtonCount(); ++i) {
    float cx = 0, cy = 0, r = 0;
    if (!ButtonCircle(i, cx, cy, r)) continue;
    if (glow[i] > 0.0f) {
      DrawFrameScaled(g_effectsManager.Bank(), 7, 1, cx, cy, 2.0f * r / 42.0f, time / 6.0f,
                      White(0.3f * glow[i]));
      DrawFrameScaled(menuBank, 3, i, -glow[i], -glow[i], 1.0f, 0.0f, White(0.5f * glow[i]));
    } else if (glow[i] < 0.0f && i != Roles().map.backButton && i != Roles().map.playButton) {
      DrawFrameScaled(menuBank, 11, 0, cx, cy, 1.0f + 0.05f * std::sin(2.0f * time), time / 6.0f,
                      White(-0.6f * glow[i]));
    }
  }
  SetDestBlend(device, D3DBLEND_INVSRCALPHA);

  DrawFrame(menuBank, 4, 0, 0, 0, 0xFFFFFFFF);
  DrawProgress(time);
  DrawBook(time);
  g_effectsManager.RenderSprites(kEffectsLayerBackAdditive, true);
}

void CMapScene::DrawButtonsB(float /*time*/) {
  for (int i = 0; i < ButtonCount(); ++i) {
    const DWORD colour = glow[i] < 0.0f ? Grey(1.0f + 0.4f * glow[i], 1.0f) : 0xFFFFFFFF;
    DrawFrameScaled(menuBank, 3, i, -glow[i], -glow[i], 1.0f, 0.0f, colour);
  }
  float cx = 0, cy = 0, r = 0;
  if (eventDue && ButtonCircle(Roles().map.playButton, cx, cy, r))
    DrawFrame(menuBank, 6, 0, static_cast<int>(cx), static_cast<int>(cy), 0xFFFFFFFF);
}

void CMapScene::DrawLevelBarB() {
  int chapter = 1, kind = -1;
  const int level = LevelPosition(chapter, kind);
  CSpriteInstance fill;
  fill.Set(1, 0, 0);
  fill.frame = 1;
  const int h = fill.Height(menuBank);
  const int filled = std::clamp(h * level / 96, 0, std::max(h, 0));
  // The fill keeps its place; its top is cut away down to the level reached.
  fill.y = h - filled;
  if (filled > 0) fill.DrawOffsetClipped(menuBank, -1, h - filled, -1, -1);
  DrawFrame(menuBank, 1, 0, 0, 54, 0xFFFFFFFF);
  DrawFrame(menuBank, 8, 0, 35, 58 + h - filled, 0xFFFFFFFF);
  g_fonts[2].DrawString(140, 48 + h - filled, 48, 0xFFFFFFFF, 10, nullptr);
}

void CMapScene::DrawProgressB() {
  const int level = g_saveBlock[SaveSlot::Level];
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  const int stage = ((level % 24) + 24) % 24;
  const int lit = LitStations();
  const CSpriteBank* stations = StationBank();

  for (int i = 0; i < 12; ++i) {
    const POINT p = StationPosition(i);
    const int animation = 3 + i / 4, frame = i % 4;
    if (i < lit) {
      if (stations) DrawFrame(*stations, animation, frame, p.x, p.y, 0xFFFFFFFF);
    } else if (marker < 1 && i >= 4 && i <= 7) {
      // Mid-chapter stations whose scenes are not yet open.
      DrawFrame(menuBank, 6, 0, p.x, p.y, 0xFFFFFFFF);
      DrawFrame(menuBank, 7, 0, p.x, p.y, 0xFFFFFFFF);
    } else if ((marker < 2 && i >= 8) || (marker == -1 && i <= 3)) {
      DrawFrame(menuBank, 7, 0, p.x, p.y, 0xFFFFFFFF);
    } else if (stations) {
      DrawFrame(*stations, animation, frame, p.x, p.y, kStationDim);
    }
  }
  // The station being played shows one piece per level won in it.
  if (lit < 12 && stations) {
    const POINT p = StationPosition(lit);
    DrawFirstPieces(*stations, 3 + lit / 4, lit % 4, stage % 3, static_cast<float>(p.x),
                    static_cast<float>(p.y), 1.0f, 0xFFFFFFFF);
  }
  for (int i = 0; i < 4 * marker && i < 12; ++i) {
    const POINT p = StationPosition(i);
    DrawFrame(menuBank, 5, 0, p.x, p.y, 0xFFFFFFFF);
  }
}

void CMapScene::DrawBook(float time) {
  if (!device) return;
  // A closing step is drawn as the opening step of the same size, its clock running backwards.
  const int step = std::abs(bookState);
  const float s = EaseInOut(bookTimer);
  const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);

  if (step >= 2) {
    const float a = step == 2 ? 0.8f * bookTimer : 0.8f;
    const DWORD alpha = static_cast<DWORD>(std::clamp(a, 0.0f, 1.0f) * 255.0f) << 24;
    DrawScreenQuad(device, alpha, nullptr);
  }

  switch (step) {
    case 0: {
      // Closed in the corner; it rocks while the mouse is over it.
      const D3DXVECTOR3 rock(0.0f, 0.2f * bookTimer * std::sin(4.0f * time), 0.0f);
      PlaceBook(1.0f, D3DXVECTOR3(900.0f, -150.0f, 0.0f), rock, rock);
      DrawBookMeshes(device, true, true);
      DrawFrame(menuBank, 2, 6, 0, 0, 0xFFFFFFFF);
      break;
    }
    case 1: {
      // Lifts and straightens.
      const D3DXVECTOR3 roll(0.0f, 0.0f, 0.1f * s - 0.1f);
      PlaceBook(1.0f, D3DXVECTOR3(900.0f, 300.0f * s - 150.0f, 0.0f), roll, roll);
      DrawBookMeshes(device, true, true);
      DrawFrame(menuBank, 2, 7, 0, 0, 0xFFFFFFFF);
      break;
    }
    case 2: {
      // Flies to the middle, turning over once as it grows.
      const D3DXVECTOR3 turn(0.0f, -2.0f * kPi * s, 0.0f);
      PlaceBook(1.0f + 3.0f * s, D3DXVECTOR3(900.0f * (1.0f - s), 150.0f * (1.0f - s), 0.0f), turn, turn);
      DrawBookMeshes(device, true, true);
      break;
    }
    case 3:
      // The cover swings open over the page.
      PlaceBook(4.0f, none, none, D3DXVECTOR3(kPi * s, 0.0f, 0.0f));
      DrawBookMeshes(device, false, true);
      DrawFrame(menuBank, 9, 8, 402, 95, 0xFFFFFFFF);
      DrawStationText();
      DrawBookMeshes(device, true, false);
      break;
    case 4: {
      PlaceBook(4.0f, none, none, D3DXVECTOR3(kPi, 0.0f, 0.0f));
      DrawBookMeshes(device, true, true);
      DrawFrame(menuBank, 9, 9, 402, 95, 0xFFFFFFFF);
      DrawStationText();
      const DWORD prompt = g_tick1sClock < 0.4f ? 0xFFAAAAFF : 0xFFFFFFFF;
      g_fonts[3].DrawString(400, 595, 44, prompt, 0x12, nullptr);
      break;
    }
    default:
      break;
  }
}

void CMapScene::DrawStationText() {
  const GameString text = GetGameString(stationText);
  CBitmapFont& font = g_fonts[3];
  // A long text is wrapped wider and drawn smaller so that it keeps to the page.
  float scale = 0.75f;
  int width = 320;
  int height = font.WrappedHeight(0, 0, width, font.lineHeight, text.glyphs, text.length);
  if (scale * static_cast<float>(height) > 300.0f) {
    scale = 0.6f;
    width = 399;
    height = font.WrappedHeight(0, 0, width, font.lineHeight, text.glyphs, text.length);
  }
  const float top = static_cast<float>(kTextBandTop) +
                    (static_cast<float>(kTextBandHeight) - scale * static_cast<float>(height)) / 2.0f;
  SetSpriteTransform(scale, 0.0f, static_cast<float>(kTextLeft), top);
  font.DrawWrapped(0, 0, width, font.lineHeight, text.glyphs, text.length, 0xFF000000, nullptr, kFontTopNone);
  ResetSpriteTransform();
}
