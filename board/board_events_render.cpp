// Drawing of the board events: the strikes and the goal flash, the swap's two pieces,
// become-special, the reward item, the power-up figures and the floating texts.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"
#include "scenes/back.h"

namespace {

// Alpha a (0 to 1) as the alpha byte over the RGB of `rgb`.
DWORD WithAlpha(float a, DWORD rgb) {
  const float clamped = std::clamp(a, 0.0f, 1.0f);
  return (static_cast<DWORD>(clamped * 255.0f) << 24) | (rgb & 0xFFFFFF);
}

void SetTransform(float scale, float rotation, float x, float y) {
  D3DXMATRIX m;
  const D3DXVECTOR2 translation(x, y);
  D3DXMatrixAffineTransformation2D(&m, scale, nullptr, rotation, &translation);
  g_pSprite->SetTransform(&m);
}

void ResetTransform() {
  g_pSprite->SetTransform(&g_identityMatrix);
}

// Draws `sprite` (at its own position) from `bank` under a scale, rotation and translation.
void DrawTransformed(CSpriteInstance& sprite, const CSpriteBank* bank, float scale, float rotation, float x,
                     float y) {
  if (!bank) return;
  SetTransform(scale, rotation, x, y);
  sprite.Draw(*bank);
}

// Board-bank picture of a piece type at (x, y).
void DrawPiecePicture(const CSpriteBank& bank, int type, int x, int y) {
  CSpriteInstance picture;
  picture.Set(type + 12, x, y);
  picture.Draw(bank);
}

// The level's artefact fragment, centred on (x, y), at natural size. A negative level count has no
// artefact: nothing is drawn, as on the board and in the heads-up display.
void DrawArtefact(const CSpriteBank* bank, float x, float y) {
  const int level = g_saveBlock[SaveSlot::Level];
  if (!bank || level < 0) return;
  const Composite* c = bank->GetAnimationComposite((level / 12) % 2 * 2 + 3, (level / 3) % 4);
  const int piece = level % 3;
  if (!c || piece >= static_cast<int>(c->pieces.size())) return;
  const SpritePiece* p = bank->GetPiece(c->pieces[static_cast<size_t>(piece)]);
  const ImageRect* ir = p ? bank->GetImageRect(p->imageRect) : nullptr;
  if (!ir || ir->textureIndex < 0 || ir->textureIndex >= bank->Textures().Count()) return;
  const float w = static_cast<float>(ir->source.right - ir->source.left);
  const float h = static_cast<float>(ir->source.bottom - ir->source.top);
  const D3DXVECTOR3 position(static_cast<float>(static_cast<int>(x)) - w * 0.5f,
                             static_cast<float>(static_cast<int>(y)) - h * 0.5f, 0.0f);
  g_pSprite->Draw(bank->Textures().GetTexture(ir->textureIndex), &ir->source, &g_zeroVector, &position,
                  0xFFFFFFFF);
}

void DrawSwap(const CBoard& b, const BoardEvent& e) {
  if (!b.spriteBank.IsLoaded()) return;
  auto point = [&](float column, float row, float& px, float& py) {
    const int cx = static_cast<int>(column), cy = static_cast<int>(row);
    px = static_cast<float>(b.originX) + b.drawOffsetX + static_cast<float>(b.columnStep * cx);
    py = static_cast<float>(b.originY) + b.drawOffsetY + static_cast<float>(b.rowStep * cy) +
         static_cast<float>((cx & 1) ? b.oddColumnOffset : 0);
  };
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  point(e.startX, e.startY, x1, y1);
  point(e.targetX, e.targetY, x2, y2);
  const float dx = x2 - x1, dy = y2 - y1;
  DrawPiecePicture(b.spriteBank, e.valueA, static_cast<int>(x1 + e.clock * dx),
                   static_cast<int>(y1 + e.clock * dy));
  DrawPiecePicture(b.spriteBank, e.valueB, static_cast<int>(x2 - e.clock * dx),
                   static_cast<int>(y2 - e.clock * dy));
}

void DrawSceneItem(const CBoard& b, BoardEvent& e, const CSpriteBank* backBank, float time) {
  float size = e.duration, alpha = 1;
  if (e.phase == 0) {
    size = e.duration * e.clock;
    alpha = e.clock;
  } else if (e.phase >= 2) {
    size = e.duration + (1 - e.clock);
    alpha = e.clock;
  }
  g_pSprite->Flush();
  if (b.device) {
    b.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  CSpriteInstance glow;
  glow.Set(4, 0, 0);
  glow.colour = WithAlpha(0.6f * alpha, 0xFFFFFF);
  const CSpriteBank* effects = &g_effectsManager.Bank();
  DrawTransformed(glow, effects, 6 * size, time / 5, e.x, e.y);
  DrawTransformed(glow, effects, 6.5f * size, -0.25f * time, e.x, e.y);
  g_pSprite->Flush();
  if (b.device) b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  e.sprite.colour = WithAlpha(alpha, 0xFFFFFF);
  DrawTransformed(e.sprite, backBank, size, 0, e.x, e.y);
}

void DrawReshuffleActor(BoardEvent& e, const CSpriteBank* bank) {
  const float a = std::sin(3.14159265f * e.clock);
  const float px = e.x + 40 * std::sin(5 * e.clock);
  const float py = e.y + 80 * std::cos(5 * e.clock);
  e.sprite.frame = 3;
  DrawTransformed(e.sprite, bank, 2.5f + a / 2, -10 * e.clock, px, py);
  DrawTransformed(e.sprite, bank, 2 + a / 2, -20 * e.clock, px, py);
  e.sprite.frame = 4;
  DrawTransformed(e.sprite, bank, 3.5f + a / 2, -30 * e.clock, px, py);
  e.sprite.frame = 3;
}

// A floating text, letter by letter. Only as many glyphs are drawn as the event has letters: the
// string may have been rewritten (made longer) since the text was made.
void DrawText(BoardEvent& e) {
  const int fontIndex = e.valueA;
  if (fontIndex < 0 || fontIndex >= 4) return;
  CBitmapFont& font = g_fonts[fontIndex];
  const GameString text = GetGameString(e.slot);
  const int count = std::min({text.length, e.glyphCount, static_cast<int>(e.letters.size())});
  const float s = e.duration;
  const float width = static_cast<float>(e.valueB);
  const bool fading = e.phase == 0 || e.phase == 2;
  const float fade = fading ? e.clock : 1.0f;
  float pen = e.startX - width * 0.5f;
  if (e.type == Text && fading) pen = e.startX - width * e.clock * 0.5f;

  CSpriteInstance glow;
  glow.Set(27, 0, 0);
  glow.colour = WithAlpha(0.6f * fade, 0xFFFFFF);
  DrawTransformed(glow, &g_effectsManager.Bank(), 2.5f * s * fade, 0, e.startX,
                  e.startY - static_cast<float>(font.lineHeight) * s * 0.2f);

  for (int i = 0; i < count; ++i) {
    const float l = e.letters[static_cast<size_t>(i)];
    const WORD g = text.glyphs[i];
    if (g == kGlyphSpace || g == kGlyphLineBreak) {
      pen += static_cast<float>(font.spaceWidth) * l * s;
      continue;
    }
    const RECT* source = font.GlyphRect(g);
    if (!source || !font.Texture()) continue;  // a glyph the font does not hold takes no room
    const float w = static_cast<float>(font.GlyphWidth(g));
    const float h = static_cast<float>(font.GlyphHeight(g));
    const float row = std::trunc(static_cast<float>(font.GlyphOffset(g)) * s + e.startY);
    if (e.type == Text) {
      SetTransform(s * l, (1 - l) * 6.28f, pen + w / 2 * s, row + h / 2 * s);
    } else {
      SetTransform(s, 0, pen + w / 2 * s, row + h / 2 * s - 100 * s * (1 - l));
    }
    const D3DXVECTOR3 centre(w / 2, h / 2, 0);
    g_pSprite->Draw(font.Texture(), source, &centre, &g_zeroVector, WithAlpha(l, e.sprite.colour));
    float advance = (w + static_cast<float>(font.letterSpacing)) * s;
    if (e.type == Text) advance *= l;
    pen += advance;
  }
}

}  // namespace

void CBoard::RenderEvents(float time) {
  if (!g_pSprite) return;
  const CSpriteBank* board = spriteBank.IsLoaded() ? &spriteBank : nullptr;
  // The background object's bank: in play it holds the level's artefact, in the chapter scene the
  // reward item.
  const CSpriteBank* backBank = g_back.bank.IsLoaded() ? &g_back.bank : nullptr;
  // The interface manager's in-game bank holds the power-up figures.
  const CSpriteBank* ingame =
      g_interfaceManager.ingameBank.IsLoaded() ? &g_interfaceManager.ingameBank : interfaceBank;
  for (BoardEvent* event : events) {
    BoardEvent& e = *event;
    bool transformed = true;  // the event drew under a transform of its own
    switch (EventKind(e.type)) {
      case Projectile:
      case ComboStrike:
      case LightningStrike:
        transformed = false;
        if (!board) break;
        e.sprite.x = static_cast<int>(e.x);
        e.sprite.y = static_cast<int>(e.y);
        e.sprite.Draw(*board);
        break;
      case SwapEvent:
        transformed = false;
        DrawSwap(*this, e);
        break;
      case GoalFlash: {
        if (board) {
          CSpriteInstance flash;
          flash.Set(10, 0, 0);
          DrawTransformed(flash, board, 1.2f, time / 5, e.x, e.y);
        }
        ResetTransform();
        transformed = false;
        DrawArtefact(backBank, e.x, e.y);
        break;
      }
      case BecomeSpecial:
        e.sprite.colour = WithAlpha(std::min(1.0f, 2 * (1 - e.clock)), 0xFFFFFF);
        DrawTransformed(e.sprite, board, 2 * e.clock + 1, 0, e.x, e.y);
        break;
      case SceneItem:
        DrawSceneItem(*this, e, backBank, time);
        break;
      case Text:
      case BigText:
        DrawText(e);
        break;
      case LightningActor:
        DrawTransformed(e.sprite, ingame, 1 + 0.5f * std::sin(3.14159265f * e.clock), 0, e.x, e.y);
        break;
      case ReshuffleActor:
        DrawReshuffleActor(e, ingame);
        break;
      default:
        transformed = false;
        break;
    }
    if (transformed) ResetTransform();
  }
}
