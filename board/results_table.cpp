// The results table of a won level: rows revealed at three per second with a burst and a sound
// each, drawn label left and value right, inside a panel over a dark veil, with two figures that
// slide in from the screen's edges.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/board_draw.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/interface_manager.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "engine/transitions.h"

using namespace board_draw;

namespace {

constexpr int kMaxResultRows = 15;
constexpr int kResultSound = 16;

int RowHeight() {
  return g_fonts[0].lineHeight;
}

// Rows the table may show: the filled count held to the table's size.
int RowLimit(int resultCount) {
  return std::clamp(resultCount, 0, kMaxResultRows);
}

}  // namespace

void CBoard::UpdateResults(float x, float y, float dt, float /*time*/) {
  if (tallyDone) return;
  const float before = resultsShown;
  resultsShown += 3.0f * dt;
  const float e = std::floor(resultsShown);
  // A row starts coming in when its index is crossed; row 0 starts without a burst.
  if (before < e && e <= resultsShown && e < static_cast<float>(resultCount)) {
    const float by = y + e * static_cast<float>(RowHeight());
    const float bx = x + Roles().results.burstColumn;
    g_effectsManager.BurstFlash(bx, by, 0xFFFFFFFFu, 30.0f, kEffectsLayerBoardAdditive);
    g_effectsManager.BurstFirework(bx, by, kEffectsLayerBoardAdditive);
    PlayBoardSound(kResultSound);
  }
  if (resultsShown >= static_cast<float>(resultCount)) {
    tallyDone = 1;
    resultsShown = 0.0f;
  }
}

void CBoard::RenderResults(float x, float y, float /*time*/) {
  if (!g_pSprite) return;
  const int limit = RowLimit(resultCount);
  const float shownFloor = std::floor(std::max(0.0f, resultsShown));
  int n = shownFloor < static_cast<float>(limit) ? static_cast<int>(shownFloor) : limit;
  float u = resultsShown - shownFloor;
  if (tallyDone == 1) {
    n = limit;
    u = 0.0f;
  }
  const int lineHeight = RowHeight();
  CBitmapFont& font = g_fonts[0];
  auto drawRow = [&](int i, int rowY, float scale, std::uint32_t colour) {
    const GameString label = GetGameString(resultRows[i][0]);
    const GameString value = GetGameString(resultRows[i][1]);
    font.DrawScaled(Trunc(x + Roles().results.labelColumn), rowY, label.glyphs, label.length, colour,
                    kFontReturnAdvance, scale, nullptr);
    font.DrawScaled(Trunc(x + Roles().results.valueColumn), rowY, value.glyphs, value.length, colour,
                    kFontRight, scale, nullptr);
  };
  for (int i = 0; i < n; ++i)
    drawRow(i, Trunc(y + static_cast<float>(i * lineHeight)), 1.0f, resultColours[i]);
  // The row coming in drops 20 pixels into place, shrinking from 1.4 to 1 and fading in.
  if (u > 0.0f && n < limit) {
    const float rest = 1.0f - u;
    drawRow(n, Trunc(y + static_cast<float>(n * lineHeight) + 20.0f * rest), 1.0f + 0.4f * rest,
            Alpha(u, resultColours[n]));
  }
}

void CBoard::RenderResultsPanel(float a, float time) {
  const ResultsRoles& r = Roles().results;
  // The veil over the whole screen (the screen quad flushes the sprite first).
  if (device) DrawScreenQuad(device, subState == 0 ? Alpha(a * 0.5f, 0) : 0x7F000000u, nullptr);
  g_interfaceManager.DrawFrame(r.frameAnimation, r.frameX, r.frameY, r.frameWidth, r.frameHeight, -1,
                               0.8f * a);
  // Two lanterns close in from the sides.
  if (r.lanternAnimation >= 0) {
    const CSpriteBank& ingame = g_interfaceManager.ingameBank;
    Picture(ingame, r.lanternAnimation, 0, Trunc(200.0f + 50.0f * a), 40, Alpha(a));
    Picture(ingame, r.lanternAnimation, 1, Trunc(600.0f - 50.0f * a), 40, Alpha(a));
  }
  RenderResults(400.0f, r.tableTop, time);
  // The prompt waits for the click once the total has counted up, blinking with the half-second
  // tick.
  if (subState == 3)
    g_fonts[1].DrawString(400, 550, r.promptString, g_tick500msClock < 0.3f ? 0xFFFFFFFFu : 0xFF888888u,
                          kFontCentre, nullptr);
}

void CBoard::RenderResultsFigures(float a) {
  Hooks().renderResultsFigures(*this, a);
}

void CBoard::RenderSlidingFigures(float a) {
  const CSpriteBank& bank = g_interfaceManager.interfaceBank;
  Picture(bank, 14, 0, Trunc(70.0f - 170.0f * (1.0f - a)), 600, 0xFFFFFFFFu);
  Picture(bank, 15, 0, Trunc(735.0f + 200.0f * (1.0f - a)), 600, 0xFFFFFFFFu);
}
