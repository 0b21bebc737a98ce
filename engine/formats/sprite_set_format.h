// Layout of a sprite-set record (one media.sfp entry), shared by the sprite-bank reader, the font
// reader and the content builder.
//
//   uint8  version (kSpriteSetVersion, the character '0')
//   uint16 flags (SpriteSetFlag bits: which sections and optional fields are present)
//   uint16 wordMask, uint16 byteMask (widths of the variable fields, see VariableFieldWidth)
//   uint8  name count C
//   then the sections in this order, each only when its flag is set:
//   names        C x { uint8 length, bytes }
//   image rects  uint16 count, { [uint8 texture], x s, y s, width u, height u }       field 0x1
//   pieces       uint16 count, { rect u (0x2), dx s, dy s (0x4), [extra u (0x8)] }
//   composites   uint16 count, { uint8 m, m x piece u (0x10), [box x s, y s, w u, h u (0x20)],
//                                [uint8 p, p x { x s, y s (0x40), [value u (0x80)] }] }
//   frames       uint16 count, { composite u (0x100), [duration u (0x200)],
//                                [dx s, dy s (0x400)], [extra u (0x800)] }
//   animations   uint16 count, { flags u (0x2000), uint8 m, m x frame u (0x1000) }
//
// "s" and "u" are variable fields read signed or unsigned; the value in brackets is the field's
// selector bit in the masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/byte_io.h"

namespace formats {

inline constexpr std::uint8_t kSpriteSetVersion = '0';
inline constexpr std::size_t kSpriteSetNameBuffer = 260;  // names are held with a terminator

// Section and option bits of the header's flags.
enum SpriteSetFlag : std::uint16_t {
  kSsTextureNames = 0x0001,
  kSsImageRects = 0x0002,
  kSsRectTextureIndex = 0x0004,
  kSsPieces = 0x0008,
  kSsPieceExtra = 0x0010,
  kSsComposites = 0x0020,
  kSsCompositeBox = 0x0040,
  kSsCompositePoints = 0x0080,
  kSsPointValue = 0x0100,
  kSsFrames = 0x0200,
  kSsFrameDuration = 0x0400,
  kSsFrameMotion = 0x0800,
  kSsFrameExtra = 0x1000,
  kSsAnimations = 0x2000,
};

// Selector bits of the variable fields in wordMask/byteMask.
enum SpriteSetField : std::uint16_t {
  kSfRect = 0x0001,
  kSfPieceRect = 0x0002,
  kSfPieceOffset = 0x0004,
  kSfPieceExtra = 0x0008,
  kSfCompositePiece = 0x0010,
  kSfCompositeBox = 0x0020,
  kSfPointPosition = 0x0040,
  kSfPointValue = 0x0080,
  kSfFrameComposite = 0x0100,
  kSfFrameDuration = 0x0200,
  kSfFrameMotion = 0x0400,
  kSfFrameExtra = 0x0800,
  kSfAnimationFrame = 0x1000,
  kSfAnimationFlags = 0x2000,
};

// Animation flag bit 0: the animation loops.
inline constexpr std::int32_t kAnimationLoops = 0x1;

// Source description of a record, as the content builder and the tests write it.
struct SpriteSetSource {
  std::uint16_t flags = 0;
  std::uint16_t wordMask = 0;
  std::uint16_t byteMask = 0;
  std::vector<std::string> names;  // written only with kSsTextureNames; the count is always written

  struct Rect {
    std::uint8_t texture = 0;  // written only with kSsRectTextureIndex
    std::int32_t x = 0, y = 0, width = 0, height = 0;
  };
  struct Piece {
    std::int32_t rect = 0, dx = 0, dy = 0, extra = 0;
  };
  struct Point {
    std::int32_t x = 0, y = 0, value = 0;
  };
  struct Composite {
    std::vector<std::int32_t> pieces;
    std::int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    std::vector<Point> points;
  };
  struct Frame {
    std::int32_t composite = 0, duration = 1, dx = 0, dy = 0, extra = 0;
  };
  struct Animation {
    std::int32_t flags = 0;
    std::vector<std::int32_t> frames;
  };

  std::vector<Rect> rects;
  std::vector<Piece> pieces;
  std::vector<Composite> composites;
  std::vector<Frame> frames;
  std::vector<Animation> animations;
};

// Serialises a record. Fails (returning false, out untouched) when a count or name does not fit
// its field or a value does not fit the width the masks give it.
inline bool WriteSpriteSet(const SpriteSetSource& s, std::vector<std::uint8_t>& out) {
  ByteWriter w;
  const std::uint16_t f = s.flags, wm = s.wordMask, bm = s.byteMask;
  auto var = [&](std::uint16_t sel, bool isSigned, std::int64_t v) {
    return w.Variable(wm, bm, sel, isSigned, v);
  };
  auto count16 = [&](std::size_t n) {
    if (n > 0xFFFF) return false;
    w.U16(static_cast<std::uint16_t>(n));
    return true;
  };

  if (s.names.size() > 0xFF) return false;
  w.U8(kSpriteSetVersion);
  w.U16(f);
  w.U16(wm);
  w.U16(bm);
  w.U8(static_cast<std::uint8_t>(s.names.size()));
  if (f & kSsTextureNames) {
    for (const std::string& n : s.names) {
      if (n.size() > 0xFF || n.size() >= kSpriteSetNameBuffer) return false;
      w.U8(static_cast<std::uint8_t>(n.size()));
      w.Bytes(n);
    }
  }
  if (f & kSsImageRects) {
    if (!count16(s.rects.size())) return false;
    for (const auto& r : s.rects) {
      if (f & kSsRectTextureIndex) w.U8(r.texture);
      if (!var(kSfRect, true, r.x) || !var(kSfRect, true, r.y) || !var(kSfRect, false, r.width) ||
          !var(kSfRect, false, r.height))
        return false;
    }
  }
  if (f & kSsPieces) {
    if (!count16(s.pieces.size())) return false;
    for (const auto& p : s.pieces) {
      if (!var(kSfPieceRect, false, p.rect) || !var(kSfPieceOffset, true, p.dx) ||
          !var(kSfPieceOffset, true, p.dy))
        return false;
      if ((f & kSsPieceExtra) && !var(kSfPieceExtra, false, p.extra)) return false;
    }
  }
  if (f & kSsComposites) {
    if (!count16(s.composites.size())) return false;
    for (const auto& c : s.composites) {
      if (c.pieces.size() > 0xFF) return false;
      w.U8(static_cast<std::uint8_t>(c.pieces.size()));
      for (std::int32_t p : c.pieces)
        if (!var(kSfCompositePiece, false, p)) return false;
      if ((f & kSsCompositeBox) &&
          (!var(kSfCompositeBox, true, c.boxX) || !var(kSfCompositeBox, true, c.boxY) ||
           !var(kSfCompositeBox, false, c.boxWidth) || !var(kSfCompositeBox, false, c.boxHeight)))
        return false;
      if (f & kSsCompositePoints) {
        if (c.points.size() > 0xFF) return false;
        w.U8(static_cast<std::uint8_t>(c.points.size()));
        for (const auto& pt : c.points) {
          if (!var(kSfPointPosition, true, pt.x) || !var(kSfPointPosition, true, pt.y)) return false;
          if ((f & kSsPointValue) && !var(kSfPointValue, false, pt.value)) return false;
        }
      }
    }
  }
  if (f & kSsFrames) {
    if (!count16(s.frames.size())) return false;
    for (const auto& fr : s.frames) {
      if (!var(kSfFrameComposite, false, fr.composite)) return false;
      if ((f & kSsFrameDuration) && !var(kSfFrameDuration, false, fr.duration)) return false;
      if ((f & kSsFrameMotion) && (!var(kSfFrameMotion, true, fr.dx) || !var(kSfFrameMotion, true, fr.dy)))
        return false;
      if ((f & kSsFrameExtra) && !var(kSfFrameExtra, false, fr.extra)) return false;
    }
  }
  if (f & kSsAnimations) {
    if (!count16(s.animations.size())) return false;
    for (const auto& a : s.animations) {
      if (!var(kSfAnimationFlags, false, a.flags)) return false;
      if (a.frames.size() > 0xFF) return false;
      w.U8(static_cast<std::uint8_t>(a.frames.size()));
      for (std::int32_t fr : a.frames)
        if (!var(kSfAnimationFrame, false, fr)) return false;
    }
  }
  out = w.Take();
  return true;
}

}  // namespace formats
