/*
 * Provides game B's loading-screen steps. The mesh mark loads the figure through the morpher,
 * queues four page meshes with the mesh manager before building all their buffers in one pass,
 * adds two page textures and takes the cursor setting. The indicator turns the loading clock into
 * an alpha per piece and draws the lit pieces from the background's loading picture with the
 * shared sprite.
 */
#include "game_b/shell_b.h"

#include <cmath>
#include <cstdlib>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/mesh_manager.h"
#include "engine/pack_file.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "engine/transitions.h"
#include "engine/util.h"
#include "game_b/morpher.h"
#include "platform/d3dx9sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"

void LoadAtMeshesMarkB() {
  LoadMorpherMedia(g_morpher);
  g_meshManager.FindOrAdd(u"media.sfp", 48, g_pageMeshB);
  g_meshManager.FindOrAdd(u"media.sfp", 49, g_pageMeshA);
  g_meshManager.FindOrAdd(u"media.sfp", 50, g_pageSnapshotMesh);
  g_meshManager.FindOrAdd(u"media.sfp", 51, g_pageOverlayMesh);
  g_meshManager.CreateAllBuffers();
  g_textureManager.AddTexture(u"media.sfp", 1, D3DFMT_A8R8G8B8, g_pageTexture);
  g_textureManager.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, g_pageOverlayTexture);
  TakeCustomCursorSetting();
}

int LoadingPieceAlpha(float loadingClock, int piece) {
  const float whole = std::floor(loadingClock);
  const int n = static_cast<int>(whole);
  if (piece < n) return 255;
  if (piece == n) return static_cast<int>((loadingClock - whole) * 255.0f);
  return 0;
}

void RenderLoadingIndicator() {
  if (g_loadingPhase <= 0 || !g_back.picture) return;
  for (int i = 0; i < 6; ++i) {
    const int alpha = LoadingPieceAlpha(g_loadingClock, i);
    if (alpha <= 0) continue;
    const LoadingPiece& p = kLoadingPieces[i];
    const RECT source = {p.left, p.top, p.right, p.bottom};
    const D3DXVECTOR3 position(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    const DWORD colour = (static_cast<DWORD>(alpha) << 24) | 0x00FFFFFFu;
    g_pSprite->Draw(g_back.picture, &source, nullptr, &position, colour);
  }
}
