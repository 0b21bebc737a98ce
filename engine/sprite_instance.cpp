/*
 * Runs and draws one placement of a sprite bank's animations. Advance moves time and the frame
 * position through the bank's animation and frame lists. Every drawing and measuring call resolves
 * the current frame through the bank to a composite, its pieces and their image rectangles, and
 * skips any link outside its list. DrawPieces does the work for Draw and both clipped forms, and
 * DrawTiled repeats those calls while moving x and y, putting them back at the end.
 */
#include "engine/sprite_instance.h"

#include <algorithm>
#include <cstdint>

#include "engine/shared_sprite.h"

CSpriteInstance* CSpriteInstance::Reset() {
  x = 0;
  y = 0;
  finished = 0;
  colour = 0xFFFFFFFF;
  return this;
}

CSpriteInstance* CSpriteInstance::Set(int newAnimation, int newX, int newY) {
  animation = newAnimation;
  x = newX;
  y = newY;
  time = 0.0f;
  frame = 0;
  finished = 0;
  colour = 0xFFFFFFFF;
  return this;
}

void CSpriteInstance::SetAnimation(int newAnimation) {
  animation = newAnimation;
  time = 0.0f;
  frame = 0;
  finished = 0;
}

int CSpriteInstance::Advance(const CSpriteBank& bank, float dt, bool applyMotion) {
  if (finished) return 2;
  const Animation* anim = bank.GetAnimation(animation);
  const AnimFrame* f = bank.GetAnimationFrame(animation, frame);
  if (!anim || !f) return 0;
  time += dt;
  const float duration = static_cast<float>(f->duration) / 100.0f;
  if (time < duration) return 0;
  if (applyMotion && (bank.Flags() & 0x0800)) {
    // Motion is added as unsigned 32-bit, so offsets from the file that would overflow wrap around
    // instead.
    x = static_cast<int>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(f->dx));
    y = static_cast<int>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(f->dy));
  }
  time -= duration;
  ++frame;
  const int count = static_cast<int>(anim->frames.size());
  if (frame < count) return 1;
  // Bit 0 of the animation's flags loops back to position 0. Otherwise the last frame is kept, and
  // finished stays set until Set or SetAnimation clears it.
  if (anim->flags & 1) {
    frame = 0;
    return 1;
  }
  frame = count - 1;
  finished = 1;
  return 2;
}

HRESULT CSpriteInstance::DrawPieces(const CSpriteBank& bank, int srcDx, int srcDy, int width, int height) {
  HRESULT hr = S_OK;
  const Composite* c = bank.GetAnimationComposite(animation, frame);
  if (!c || !g_pSprite) return hr;
  // Empty or inverted rectangles are skipped only when a shift or a limit was asked for. With no
  // shift and no limit, the source rectangle is passed on as it stands.
  const bool altered = srcDx >= 0 || srcDy >= 0 || width != -1 || height != -1;
  for (int pieceIndex : c->pieces) {
    const SpritePiece* piece = bank.GetPiece(pieceIndex);
    if (!piece) continue;
    const ImageRect* ir = bank.GetImageRect(piece->imageRect);
    if (!ir || ir->textureIndex < 0 || ir->textureIndex >= bank.Textures().Count()) continue;
    // Worked in 64 bits: every value here may come straight from the file.
    std::int64_t l = ir->source.left, t = ir->source.top, r = ir->source.right, b = ir->source.bottom;
    if (srcDx >= 0) l += srcDx;
    if (srcDy >= 0) t += srcDy;
    if (width != -1) {
      // The limit is measured from the instance position, so the piece offset counts. A piece at
      // dx 4, cut 10 wide, with width 12 overflows by 2; its right edge moves in by 2, so it ends
      // at x + 12.
      const std::int64_t overflow = piece->dx + (r - l) - width;
      if (overflow > 0) r -= overflow;
    }
    if (height != -1) {
      const std::int64_t overflow = piece->dy + (b - t) - height;
      if (overflow > 0) b -= overflow;
    }
    if (altered && (r <= l || b <= t)) continue;  // clipped away
    const RECT src = {static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    const D3DXVECTOR3 position(static_cast<float>(static_cast<std::int64_t>(x) + piece->dx),
                               static_cast<float>(static_cast<std::int64_t>(y) + piece->dy), 0.0f);
    hr =
        g_pSprite->Draw(bank.Textures().GetTexture(ir->textureIndex), &src, &g_zeroVector, &position, colour);
  }
  return hr;
}

HRESULT CSpriteInstance::Draw(const CSpriteBank& bank) {
  return DrawPieces(bank, -1, -1, -1, -1);
}

void CSpriteInstance::DrawClipped(const CSpriteBank& bank, int width, int height) {
  DrawPieces(bank, -1, -1, width, height);
}

void CSpriteInstance::DrawOffsetClipped(const CSpriteBank& bank, int srcDx, int srcDy, int width,
                                        int height) {
  DrawPieces(bank, srcDx, srcDy, width, height);
}

void CSpriteInstance::DrawTiled(const CSpriteBank& bank, int width, int height) {
  // Tiles take the size of the current frame's Bounds. For example, width 70 with a 32-wide tile
  // draws whole tiles at x and x + 32, then one clipped to 6 at x + 64.
  RECT bounds;
  Bounds(&bounds, bank);
  const std::int64_t tw64 = static_cast<std::int64_t>(bounds.right) - bounds.left;
  const std::int64_t th64 = static_cast<std::int64_t>(bounds.bottom) - bounds.top;
  if (tw64 <= 0 || th64 <= 0 || tw64 > INT32_MAX || th64 > INT32_MAX) return;  // nothing to repeat
  const int tw = static_cast<int>(tw64), th = static_cast<int>(th64);
  const int savedX = x, savedY = y;
  if (height == -1) height = th;
  while (height >= th) {
    x = savedX;
    int rest = width;
    for (; rest >= tw; rest -= tw, x += tw) Draw(bank);
    if (rest > 0) DrawClipped(bank, rest, -1);
    y += th;
    height -= th;
  }
  // In a leftover strip lower than one tile, every tile is clipped to that height.
  if (height > 0) {
    x = savedX;
    int rest = width;
    for (; rest >= tw; rest -= tw, x += tw) DrawClipped(bank, -1, height);
    if (rest > 0) DrawClipped(bank, rest, height);
  }
  x = savedX;
  y = savedY;
}

SpriteBox* CSpriteInstance::FrameBox(SpriteBox* out, const CSpriteBank& bank) const {
  // The frame position must also lie below the bank's composite count (a position, not the
  // composite it names, is compared): beyond it the box is the zero box.
  const Composite* c = frame < bank.CompositeCount() ? bank.GetAnimationComposite(animation, frame) : nullptr;
  *out = c ? c->box : SpriteBox{0, 0, 0, 0};
  return out;
}

RECT* CSpriteInstance::Bounds(RECT* out, const CSpriteBank& bank) const {
  *out = RECT{0, 0, 0, 0};
  const Composite* c = bank.GetAnimationComposite(animation, frame);
  if (!c) return out;
  // The first piece found starts the union, so the origin is included only when a piece covers it.
  // Pieces at dx -5 width 10 and dx 3 width 4 give left -5 and right 7.
  bool first = true;
  for (int pieceIndex : c->pieces) {
    const SpritePiece* piece = bank.GetPiece(pieceIndex);
    const ImageRect* ir = piece ? bank.GetImageRect(piece->imageRect) : nullptr;
    if (!ir) continue;
    const RECT r = {piece->dx, piece->dy, static_cast<LONG>(static_cast<std::int64_t>(piece->dx) + ir->width),
                    static_cast<LONG>(static_cast<std::int64_t>(piece->dy) + ir->height)};
    if (first) {
      *out = r;
      first = false;
    } else {
      out->left = std::min(out->left, r.left);
      out->top = std::min(out->top, r.top);
      out->right = std::max(out->right, r.right);
      out->bottom = std::max(out->bottom, r.bottom);
    }
  }
  return out;
}

int CSpriteInstance::Width(const CSpriteBank& bank) const {
  RECT r;
  Bounds(&r, bank);
  return static_cast<int>(static_cast<std::int64_t>(r.right) - r.left);
}

int CSpriteInstance::Height(const CSpriteBank& bank) const {
  RECT r;
  Bounds(&r, bank);
  return static_cast<int>(static_cast<std::int64_t>(r.bottom) - r.top);
}
