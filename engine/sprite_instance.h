// A drawable, animated picture of a sprite bank: which animation, where, which of its frames and
// for how long, and the colour it is drawn with. A plain value, copied freely; the bank is passed
// to every call. Drawing goes through the shared sprite g_pSprite.
//
// Links between the bank's lists come from the file: a link that leads outside its list draws
// nothing (a broken frame or composite draws nothing at all, a broken piece is skipped).
#pragma once

#include "engine/sprite_bank.h"
#include "engine/util.h"
#include "platform/wintypes.h"

class CSpriteInstance {
 public:
  CSpriteInstance() { Reset(); }

  // Position 0, 0, not finished, plain colour; animation, time and frame are kept.
  CSpriteInstance* Reset();
  // Every field: the animation at its first frame, at (x, y), plain colour.
  CSpriteInstance* Set(int animation, int x, int y);
  // A new animation from its first frame; position and colour kept.
  void SetAnimation(int animation);

  // Steps the animation by dt seconds, at most one frame per call: 0 still in the same frame,
  // 1 stepped to another frame, 2 finished (a non-looping animation passed its last frame). With
  // applyMotion and the bank's motion flag, each step moves the instance by the frame's offset.
  int Advance(const CSpriteBank& bank, float dt, bool applyMotion);

  // Draws every piece of the current frame; the result of the last sprite draw.
  HRESULT Draw(const CSpriteBank& bank);
  // Limits the right and bottom edges to x + width, y + height; -1 means no limit on that axis.
  void DrawClipped(const CSpriteBank& bank, int width, int height);
  // Moves each source rectangle's left / top edge inward by srcDx / srcDy (when >= 0), keeping the
  // draw position, then clips as DrawClipped does.
  void DrawOffsetClipped(const CSpriteBank& bank, int srcDx, int srcDy, int width, int height);
  // Repeats the current frame over width x height (height -1: one row), clipping the last ones.
  void DrawTiled(const CSpriteBank& bank, int width, int height);

  // The current frame's composite box, or the zero box when the frame cannot be found.
  SpriteBox* FrameBox(SpriteBox* out, const CSpriteBank& bank) const;
  // The union of the current frame's piece rectangles relative to the position ({0,0,0,0} when
  // it has none).
  RECT* Bounds(RECT* out, const CSpriteBank& bank) const;
  int Width(const CSpriteBank& bank) const;
  int Height(const CSpriteBank& bank) const;

  int animation = 0;
  int x = 0, y = 0;
  float time = 0.0f;  // seconds spent in the current frame
  int frame = 0;      // position in the animation's frame list
  BYTE finished = 0;
  DWORD colour = 0xFFFFFFFF;

 private:
  // Draws the pieces; srcDx/srcDy < 0 shift nothing, width/height -1 clip nothing.
  HRESULT DrawPieces(const CSpriteBank& bank, int srcDx, int srcDy, int width, int height);
};
